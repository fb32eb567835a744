#pragma once
// A label that counts up (stopwatch) or down (timer) on run-loop timers and shows the time in a
// format ("HH:mm:ss" by default). It writes into itself, or into another label it wraps.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace base { class Timer; }

namespace kits {

class TimerLabel;

enum class TimerLabelType { Stopwatch, Timer };

class TimerLabelDelegate {
public:
    virtual ~TimerLabelDelegate() = default;
    // A countdown reached zero.
    virtual void timerLabelDidFinish(TimerLabel&, double countTime) {}
    virtual void timerLabelDidCountTo(TimerLabel&, double time) {}
};

class TimerLabel : public ui::Label {
public:
    explicit TimerLabel(TimerLabelType type = TimerLabelType::Stopwatch);
    // Wraps `label`: the time is written into it.
    explicit TimerLabel(std::shared_ptr<ui::Label> label, TimerLabelType type = TimerLabelType::Stopwatch);
    ~TimerLabel() override;

    TimerLabelType timerType() const { return type_; }
    void setTimerType(TimerLabelType t) { type_ = t; reset(); }
    std::shared_ptr<ui::Label> timeLabel() const { return target_.lock(); }
    // Tokens: HH, mm, ss, SS (hundredths).
    const std::string& timeFormat() const { return format_; }
    void setTimeFormat(const std::string& f) { format_ = f; refresh(); }
    void setCountDownTime(double seconds);
    double countDownTime() const { return countDown_; }
    bool resetTimerAfterFinish() const { return resetAfterFinish_; }
    void setResetTimerAfterFinish(bool r) { resetAfterFinish_ = r; }
    void setDelegate(ui::Weak<TimerLabelDelegate> d) { delegate_ = d; }
    void setEndedBlock(std::function<void(double)> fn) { ended_ = std::move(fn); }

    void start();
    void pause();
    // Back to zero (or the full countdown); keeps running when it was.
    void reset();
    bool isCounting() const { return counting_; }
    double timeCounted() const;
    double timeRemaining() const;
    // The text for a number of seconds in this label's format.
    std::string format(double seconds) const;

private:
    void tick();
    void refresh();
    void schedule();
    TimerLabelType type_;
    std::weak_ptr<ui::Label> target_;
    bool wraps_ = false;
    std::string format_ = "HH:mm:ss";
    double countDown_ = 0;
    bool resetAfterFinish_ = false;
    bool counting_ = false;
    double elapsedBefore_ = 0;  // counted before the current run
    double startedAt_ = 0;
    std::shared_ptr<base::Timer> timer_;
    ui::Weak<TimerLabelDelegate> delegate_;
    std::function<void(double)> ended_;
};

} // namespace kits
