/*
 * Runs the recognizer state machine. The event dispatch calls the touches* hooks, and each
 * subclass decides its transitions from a start point and its distance or time thresholds.
 * setState gates the first move out of Possible through mayRecognize and then sends the actions.
 * The base class records the first touch's location and the touch count. Long press alone uses a
 * run-loop timer, so it can begin without further touches. reset returns a recognizer to Possible
 * for the next gesture.
 */
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Control.h"
#include "platform/ui/Events.h"
#include "platform/ui/View.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>

namespace ui {

// Straight-line distance, compared against each recognizer's movement threshold.
static double dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// --- base

GestureRecognizer::~GestureRecognizer() = default;

std::string GestureRecognizer::className() const {
    int status = 0;
    // Demangles the dynamic type name and falls back to the raw mangled name on failure. The
    // buffer from __cxa_demangle is malloc'd, hence free; free on null does nothing.
    char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : typeid(*this).name();
    std::free(d);
    return out;
}

void GestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    // Disabling mid-gesture cancels it, so targets see Cancelled. A Possible or finished
    // recognizer is left as it is.
    if (!e && (state_ == GestureState::Began || state_ == GestureState::Changed)) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* v) const {
    // location_ is in window coordinates; converting from null maps it into v.
    return v ? v->convertPointFrom(location_, nullptr) : location_;
}

bool GestureRecognizer::mayRecognize() {
    // The checks run in this order: enabled and attached, required-to-fail recognizers, the
    // dispatch's one-recognizer rule, the delegate, then the view. Among the required recognizers,
    // only one in Began, Changed or Ended blocks, and expired entries are skipped.
    if (!enabled_ || !view_) return false;
    for (auto& w : requiredToFail_) {
        auto other = w.lock();
        if (other && (other->state_ == GestureState::Began || other->state_ == GestureState::Changed ||
                      other->state_ == GestureState::Ended))
            return false;
    }
    if (!EventDispatch::mayRecognize(*this)) return false;
    if (auto d = delegate_.get())
        if (!d->gestureRecognizerShouldBegin(*this)) return false;
    return view_->gestureRecognizerShouldBegin(*this);
}

void GestureRecognizer::setState(GestureState s) {
    // Only the first step out of Possible is gated; later Changed or Cancelled steps are set
    // directly. A refusal makes the recognizer Failed without sending any action.
    if (state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended)) {
        if (!mayRecognize()) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = s;
    // Possible and Failed are silent; every other state notifies the targets.
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled) {
        // Holds a strong reference while the actions run, so a target that drops the recognizer
        // cannot destroy it mid-send. A recognizer not owned by a shared_ptr gets null here.
        auto keep = weak_from_this().lock();
        actions_.send(*this);
    }
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& t) {
    // Only the first touch's location is tracked; the count is the size of the began batch.
    if (!t.empty()) location_ = t.front().location;
    touchCount_ = t.size();
}

void GestureRecognizer::touchesMoved(const std::vector<Touch>& t) {
    if (!t.empty()) location_ = t.front().location;
}

void GestureRecognizer::touchesEnded(const std::vector<Touch>& t) {
    if (!t.empty()) location_ = t.front().location;
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    // Cancelling an active gesture notifies the targets, while a Possible one fails silently.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}

void GestureRecognizer::reset() {
    // Clears only the state and the touch count; subclasses clear their own fields in their
    // overrides.
    state_ = GestureState::Possible;
    touchCount_ = 0;
}

// --- tap

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = location_;
    // More touches than required fails at once, e.g. two fingers on a one-touch tap.
    if (int(t.size()) > touchesRequired_) state_ = GestureState::Failed;
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& t) {
    GestureRecognizer::touchesMoved(t);
    // Drifting more than 10 points from the start fails the tap.
    if (state_ == GestureState::Possible && dist(start_, location_) > 10) state_ = GestureState::Failed;
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& t) {
    GestureRecognizer::touchesEnded(t);
    if (state_ != GestureState::Possible || t.empty()) return;
    // Recognizes on lift once tapCount reaches the requirement. The first lift of a double tap
    // (tapCount 1) sends nothing.
    if (t.front().tapCount >= tapsRequired_) setState(GestureState::Ended);
}

void TapGestureRecognizer::reset() { GestureRecognizer::reset(); }

// --- long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    // Invalidating keeps a pending timer from firing for a recognizer that no longer exists.
    if (timer_) timer_->invalidate();
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = location_;
    // A new press replaces any earlier pending timer.
    if (timer_) timer_->invalidate();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    auto self = this;
    // Fires once after minimumPressDuration_ (0.5 s by default). The callback dereferences the raw
    // pointer only after the weak lock succeeds, so a destroyed recognizer is never touched.
    timer_ = base::Timer::scheduled(minimumPressDuration_, false, [weak, self](base::Timer&) {
        if (auto keep = weak.lock()) {
            // The timer has fired, so its handle is dropped before any state change.
            self->timer_.reset();
            if (self->state_ == GestureState::Possible) self->setState(GestureState::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& t) {
    GestureRecognizer::touchesMoved(t);
    // Movement beyond allowableMovement_ before the timer fires fails the press; once Began, each
    // move reports Changed.
    if (state_ == GestureState::Possible && dist(start_, location_) > allowableMovement_) {
        if (timer_) timer_->invalidate(), timer_.reset();
        state_ = GestureState::Failed;
    } else if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& t) {
    GestureRecognizer::touchesEnded(t);
    if (timer_) timer_->invalidate(), timer_.reset();
    // Lifting before the timer fires fails the press, and lifting after Began ends it.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Ended);
    else if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}

void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch>& t) {
    // The timer is stopped before the base cancels, so it cannot begin the gesture afterwards.
    if (timer_) timer_->invalidate(), timer_.reset();
    GestureRecognizer::touchesCancelled(t);
}

void LongPressGestureRecognizer::reset() {
    if (timer_) timer_->invalidate(), timer_.reset();
    GestureRecognizer::reset();
}

// --- pan

Point PanGestureRecognizer::translationInView(const View*) const {
    // Offset of the current point from start_, e.g. start {100,100} and location {130,90} give
    // {30,-10}.
    return {location_.x - start_.x, location_.y - start_.y};
}

// Moves start_ so the current translation equals t; passing {0,0} makes later translations
// incremental from here.
void PanGestureRecognizer::setTranslation(Point t, const View*) { start_ = {location_.x - t.x, location_.y - t.y}; }

Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = last_ = location_;
    velocity_ = {};
    // The first touch's timestamp is the baseline for velocity.
    lastTime_ = t.empty() ? 0 : t.front().timestamp;
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& t) {
    GestureRecognizer::touchesMoved(t);
    double now = t.empty() ? lastTime_ : t.front().timestamp;
    double dt = now - lastTime_;
    // Velocity is the last step's displacement over its time, e.g. 12 points in 0.02 s gives 600
    // points/s. A zero or negative interval keeps the previous value.
    if (dt > 0) velocity_ = {(location_.x - last_.x) / dt, (location_.y - last_.y) / dt};
    last_ = location_;
    lastTime_ = now;
    if (state_ == GestureState::Possible) {
        // Begins once the finger is kHysteresis (10) points from where it landed, so the
        // translation at Began already includes those points.
        if (dist(start_, location_) >= kHysteresis) setState(GestureState::Began);
    } else if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& t) {
    GestureRecognizer::touchesEnded(t);
    // An active pan ends on lift; one that never moved far enough fails.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Ended);
    else if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch>& t) { GestureRecognizer::touchesCancelled(t); }

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // start_ and last_ are left alone here because the next touchesBegan overwrites them.
    velocity_ = {};
}

// --- swipe

bool SwipeGestureRecognizer::matches(Point a, Point b) const {
    // The dominant axis decides, and ties count as horizontal; e.g. dx 40, dy -40 is tested only
    // as a rightward swipe.
    double dx = b.x - a.x, dy = b.y - a.y;
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    if (horizontal && std::fabs(dx) >= kMinimumDistance) {
        // direction_ is a bitmask, so one recognizer can accept several directions.
        if (dx > 0 && (direction_ & SwipeDirectionRight)) return true;
        if (dx < 0 && (direction_ & SwipeDirectionLeft)) return true;
    }
    if (!horizontal && std::fabs(dy) >= kMinimumDistance) {
        if (dy > 0 && (direction_ & SwipeDirectionDown)) return true;
        if (dy < 0 && (direction_ & SwipeDirectionUp)) return true;
    }
    return false;
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& t) {
    GestureRecognizer::touchesBegan(t);
    start_ = location_;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& t) {
    GestureRecognizer::touchesMoved(t);
    // Recognizes as soon as the movement qualifies, without waiting for the lift, and goes
    // straight from Possible to Ended.
    if (state_ == GestureState::Possible && matches(start_, location_)) setState(GestureState::Ended);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& t) {
    GestureRecognizer::touchesEnded(t);
    if (state_ != GestureState::Possible) return;
    // A lift without qualifying movement fails.
    if (matches(start_, location_)) setState(GestureState::Ended);
    else state_ = GestureState::Failed;
}

void SwipeGestureRecognizer::reset() { GestureRecognizer::reset(); }

} // namespace ui
