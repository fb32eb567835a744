/*
 * Runs the single process-wide sleep countdown. Starting always cancels any previous timer, stores
 * the length, and schedules a one-shot timer. When it fires, it reaches countdownFinish through
 * sharedInstance, which clears the timer before telling the delegate.
 */
#include "room/QBPlayerLiveSettingTimer.h"

#include "platform/base/Log.h"
#include "room/PlayManager.h"

QBPlayerLiveSettingTimer& QBPlayerLiveSettingTimer::sharedInstance()
{
    static QBPlayerLiveSettingTimer shared;
    return shared;
}

void QBPlayerLiveSettingTimer::setupTimeRunningWithTime(int seconds)
{
    // Cancelling first makes a restart count from the full length and keeps two timers from ever
    // running at once.
    setupTimeDestroy();
    if (seconds == 0) {
        PlayManager::setRegularSleep(0);
        return;
    }
    PlayManager::setRegularSleep(seconds);
    base::log("定时休眠存储时间 = " + std::to_string(PlayManager::getRegularSleep()));
    timer = base::Timer::scheduled(static_cast<double>(seconds), false,
                                   [](base::Timer&) { sharedInstance().countdownFinish(); });
}

void QBPlayerLiveSettingTimer::setupTimeDestroy()
{
    if (!timer) return;
    timer->invalidate();
    timer.reset();
}

void QBPlayerLiveSettingTimer::countdownFinish()
{
    setupTimeDestroy();
    if (auto d = delegate.get()) d->liveSettingTimeFinish();
}
