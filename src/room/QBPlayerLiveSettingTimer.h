#pragma once
// The sleep timer: one process-wide one-shot countdown that closes the room on screen when it runs
// out. The chosen length is kept in the player settings (kRegularSleep).
#include "platform/base/RunLoop.h"
#include "platform/ui/Responder.h"

#include <memory>

class QBPlayerLiveSettingTimerDelegate {
public:
    virtual ~QBPlayerLiveSettingTimerDelegate() = default;
    virtual void liveSettingTimeFinish() {}
};

class QBPlayerLiveSettingTimer {
public:
    static QBPlayerLiveSettingTimer& sharedInstance();

    // Starts (or restarts from the full length) a countdown of `seconds`; 0 stops it. Stores the value.
    void setupTimeRunningWithTime(int seconds);
    void setupTimeDestroy();
    void countdownFinish();

    bool isRunning() const { return timer && timer->isValid(); }

    std::shared_ptr<base::Timer> timer;
    ui::Weak<QBPlayerLiveSettingTimerDelegate> delegate;

private:
    QBPlayerLiveSettingTimer() = default;
};
