/*
 * Runs the single countdown that every box shares. setupTimeRunning creates one repeating timer
 * whose tick reaches the current delegate through the shared instance. Pause and continue only
 * move the next firing, and destroy or reset drop the timer.
 */
#include "roompanels/QBPlayerLiveBoxTimeModel.h"

#include "platform/base/RunLoop.h"

QBPlayerLiveBoxTimeModel& QBPlayerLiveBoxTimeModel::sharedInstance() {
    static auto* instance = new QBPlayerLiveBoxTimeModel();
    return *instance;
}

void QBPlayerLiveBoxTimeModel::setupTimeRunning() {
    if (timer_) return;
    // The callback reaches the model through sharedInstance instead of capturing this, and a
    // second call while a timer exists starts nothing new.
    timer_ = base::Timer::scheduled(1.0, true, [](base::Timer&) { sharedInstance().boxTimeRunning(); });
}

void QBPlayerLiveBoxTimeModel::boxTimeRunning() {
    if (auto d = delegate_.get()) d->boxTimeRunningDelegate();
}

void QBPlayerLiveBoxTimeModel::setupTimeDestroy() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (auto d = delegate_.get()) d->boxTimeDestroyDelegate();
}

void QBPlayerLiveBoxTimeModel::setupTimePause() {
    if (timer_) timer_->setFireDate(base::Timer::distantFuture());
}

void QBPlayerLiveBoxTimeModel::setupTimeContinue() {
    // An invalidated timer stays stopped here.
    if (timer_ && timer_->isValid()) timer_->setFireDate(base::RunLoop::main().now());
}

void QBPlayerLiveBoxTimeModel::reset() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    delegate_.reset();
}
