/*
 * Counts up or down on one-shot run-loop timers. The time counted is elapsedBefore_ plus, while
 * counting, the clock since startedAt_; pause folds the running part into elapsedBefore_. start,
 * reset and each tick re-arm the timer through schedule for the next change of the shown second.
 * refresh writes the text into the wrapped label, or into this label when nothing is wrapped.
 */
#include "platform/kits/TimerLabel.h"

#include <cmath>
#include <cstdio>

#include "platform/base/RunLoop.h"

namespace kits {

namespace {
double now() { return base::RunLoop::main().now(); }

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
}

std::string two(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}
} // namespace

TimerLabel::TimerLabel(TimerLabelType type) : type_(type) { refresh(); }

TimerLabel::TimerLabel(std::shared_ptr<ui::Label> label, TimerLabelType type)
    : type_(type), target_(label), wraps_(label != nullptr) {
    refresh();
}

TimerLabel::~TimerLabel() {
    if (timer_) timer_->invalidate();
}

void TimerLabel::setCountDownTime(double seconds) {
    countDown_ = std::max(0.0, seconds);
    refresh();
}

double TimerLabel::timeCounted() const { return elapsedBefore_ + (counting_ ? now() - startedAt_ : 0); }

double TimerLabel::timeRemaining() const {
    return type_ == TimerLabelType::Timer ? std::max(0.0, countDown_ - timeCounted()) : 0;
}

std::string TimerLabel::format(double seconds) const {
    // Whole seconds are shown as counted so far: a countdown rounds up, a stopwatch down.
    long long hundredths = static_cast<long long>(std::floor(seconds * 100 + 1e-6));
    // With 59.4 s, a timer shows 00:01:00 (ceil) and a stopwatch shows 00:00:59 (floor of the
    // hundredths).
    long long whole = type_ == TimerLabelType::Timer ? static_cast<long long>(std::ceil(seconds - 1e-6))
                                                     : hundredths / 100;
    std::string out = format_;
    replaceAll(out, "HH", two(whole / 3600));
    replaceAll(out, "mm", two(whole / 60 % 60));
    replaceAll(out, "ss", two(whole % 60));
    replaceAll(out, "SS", two(hundredths % 100));
    return out;
}

void TimerLabel::refresh() {
    double value = type_ == TimerLabelType::Timer ? timeRemaining() : timeCounted();
    std::string text = format(value);
    if (wraps_) {
        // When the wrapped label is gone, the text is dropped; it is not written into this label
        // instead.
        if (auto l = target_.lock()) l->setText(text);
    } else {
        setText(text);
    }
}

void TimerLabel::schedule() {
    if (timer_) timer_->invalidate();
    // Next whole second of the count, so a long advance of the clock does not fire needlessly often.
    double counted = timeCounted();
    // For a stopwatch at 2.3 s counted, the timer fires 0.7 s later, at 3.0.
    double next = std::floor(counted + 1e-9) + 1 - counted;
    if (type_ == TimerLabelType::Timer) {
        double remaining = timeRemaining();
        // For a timer with 4.25 s remaining, it fires after 0.25 s, when the ceil-rounded display
        // drops from 5 to 4. An exact whole number waits a full second. The wait is capped at what
        // remains so the end is not overshot.
        double frac = remaining - std::floor(remaining + 1e-9);
        next = frac > 1e-9 ? frac : 1;
        next = std::min(next, remaining);
    }
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    timer_ = base::Timer::scheduled(std::max(next, 0.0), false, [this, weak](base::Timer&) {
        if (weak.lock()) tick();
    });
}

void TimerLabel::tick() {
    if (!counting_) return;
    // A strong reference keeps the label alive when delegate or ended callbacks drop its last
    // owner during this tick.
    auto keep = shared_from_this();
    refresh();
    if (auto* d = delegate_.get()) d->timerLabelDidCountTo(*this, timeCounted());
    if (type_ == TimerLabelType::Timer && timeRemaining() <= 1e-9) {
        counting_ = false;
        // Pins the count at exactly the countdown so that timeRemaining reads 0 and the final text
        // shows zero.
        elapsedBefore_ = countDown_;
        if (timer_) timer_->invalidate();
        refresh();
        if (auto* d = delegate_.get()) d->timerLabelDidFinish(*this, countDown_);
        if (ended_) ended_(countDown_);
        if (resetAfterFinish_) reset();
        return;
    }
    schedule();
}

void TimerLabel::start() {
    if (counting_) return;
    if (type_ == TimerLabelType::Timer && timeRemaining() <= 0) return;
    counting_ = true;
    startedAt_ = now();
    refresh();
    schedule();
}

void TimerLabel::pause() {
    if (!counting_) return;
    elapsedBefore_ = timeCounted();
    counting_ = false;
    if (timer_) timer_->invalidate();
    refresh();
}

void TimerLabel::reset() {
    elapsedBefore_ = 0;
    // Moving startedAt_ to now makes a running count restart from zero instead of including time
    // since the earlier start.
    startedAt_ = now();
    if (counting_) schedule();
    refresh();
}

} // namespace kits
