#pragma once
// The one treasure-box countdown timer of the process: a repeating 1.0 s main-loop timer with a single
// delegate box (held weakly: a released box gets no tick).
#include "platform/ui/Responder.h"

#include <memory>

namespace base { class Timer; }

class QBPlayerLiveBoxTimeModelDelegate {
public:
    virtual ~QBPlayerLiveBoxTimeModelDelegate() = default;
    virtual void boxTimeRunningDelegate() {}
    virtual void boxTimeDestroyDelegate() {}
};

class QBPlayerLiveBoxTimeModel {
public:
    static QBPlayerLiveBoxTimeModel& sharedInstance();

    // Starts the repeating timer unless one exists.
    void setupTimeRunning();
    // One tick: the delegate's boxTimeRunningDelegate.
    void boxTimeRunning();
    // Stops and drops the timer, then tells the delegate in any case.
    void setupTimeDestroy();
    // Background: the next firing moves to the far future.
    void setupTimePause();
    // Foreground: a valid timer fires now and every second after.
    void setupTimeContinue();

    void setDelegate(ui::Weak<QBPlayerLiveBoxTimeModelDelegate> d) { delegate_ = d; }
    QBPlayerLiveBoxTimeModelDelegate* delegate() const { return delegate_.get(); }
    std::shared_ptr<base::Timer> timer() const { return timer_; }
    // Tests: no timer, no delegate.
    void reset();

private:
    QBPlayerLiveBoxTimeModel() = default;
    std::shared_ptr<base::Timer> timer_;
    ui::Weak<QBPlayerLiveBoxTimeModelDelegate> delegate_;
};
