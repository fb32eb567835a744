/*
 * Declares the recognizer base and its tap, long-press, pan and swipe kinds. A view attaches a
 * recognizer through the friend attachTo, and the event dispatch calls the touches* hooks.
 * Subclasses move state_ and call the protected setState, which sends actions to the registered
 * targets. Recognizers are handled through shared_ptr: the base derives from
 * enable_shared_from_this, requireToFail takes shared pointers, and the long-press timer checks
 * liveness through weak_from_this. The delegate and the required-to-fail links are held weakly.
 */
#pragma once
// Gesture recognizers: tap, pan, swipe and long-press, attached to views, fed with the touches the
// hit-tested view receives, reporting to target-actions and asking their delegate.
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TargetAction.h"
#include <memory>
#include <vector>

namespace base { class Timer; }

namespace ui {

class View;
class GestureRecognizer;

// Began and Changed are the active states of a continuous gesture; disabling or cancelling turns
// them into Cancelled, and discrete gestures jump from Possible to Ended.
enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
// Discrete gestures such as tap and swipe report recognition as Ended, so the alias equals it.
inline constexpr GestureState GestureStateRecognized = GestureState::Ended;

// Every hook defaults to permissive except simultaneous recognition, which is off by default.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Consulted by mayRecognize only when leaving Possible for Began or Ended.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer& g, const Touch& touch) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWith(GestureRecognizer& g, GestureRecognizer& other) { return false; }
};

// Base state machine, shared by all kinds; the subclasses override the touch hooks and reset.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    GestureRecognizer() = default;
    virtual ~GestureRecognizer();

    // Targets are held weakly; the action gets the recognizer.
    template <class T>
    void addTarget(T* target, void (T::*action)(GestureRecognizer&)) { actions_.add(target, action); }
    template <class T>
    void addTarget(T* target, void (T::*action)()) { actions_.add(target, action); }
    template <class T, class U>
    void addTarget(const std::shared_ptr<T>& target, void (U::*action)(GestureRecognizer&)) {
        actions_.add(target, action);
    }
    // Registers a plain function with no owner to hold weakly and returns the id the action list
    // gives it.
    int addAction(std::function<void(GestureRecognizer&)> fn) { return actions_.addFunction(std::move(fn)); }
    void removeTarget(const void* target) { actions_.remove(target); }
    size_t targetCount() const { return actions_.size(); }

    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling an active gesture cancels it.
    void setEnabled(bool e);
    void setDelegate(Weak<GestureRecognizerDelegate> d) { delegate_ = d; }
    GestureRecognizerDelegate* delegate() const { return delegate_.get(); }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    // Cancelling touches in the view defaults to on, delaying touches began to off.
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool d) { delaysTouchesBegan_ = d; }
    // This recognizer waits for `other` to fail before it recognizes.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other) { requiredToFail_.push_back(other); }

    // Converts the window-coordinate location into v; null keeps window coordinates.
    Point locationInView(const View* v) const;
    // The size of the last began batch, set back to 0 by reset.
    size_t numberOfTouches() const { return touchCount_; }

    // Fed by the event dispatch.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Back to Possible for the next gesture.
    virtual void reset();

    // Demangled dynamic type name such as ui::TapGestureRecognizer, or the mangled name if
    // demangling fails.
    std::string className() const;

protected:
    // The friends reach attachTo, setState, mayRecognize and the fields directly.
    friend class View;
    friend class EventDispatch;
    // Moves to a new state, asking shouldBegin on the way to Began/Ended-from-Possible; sends actions.
    void setState(GestureState s);
    // view_ is a raw, non-owning pointer.
    void attachTo(View* v) { view_ = v; }
    bool mayRecognize();

    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    // Held weakly, like each required-to-fail recognizer.
    Weak<GestureRecognizerDelegate> delegate_;
    TargetActions<GestureRecognizer> actions_;
    // Weak so the chain does not keep other recognizers alive; mayRecognize skips expired entries.
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    Point location_;  // window coordinates
    // Set only from the began batch.
    size_t touchCount_ = 0;
};

// Discrete: goes from Possible to Ended on a lift, or to Failed on too many touches or more than
// 10 points of movement.
class TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    // Both default to 1; tapsRequired_ is compared with the lifted touch's tapCount.
    int tapsRequired_ = 1, touchesRequired_ = 1;
    Point start_;
};

// Continuous: a timer begins it after the minimum duration, then it reports Changed on movement
// and Ended on lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double m) { allowableMovement_ = m; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    // Seconds and points; moving more than allowableMovement_ before Began fails the press.
    double minimumPressDuration_ = 0.5, allowableMovement_ = 10;
    Point start_;
    // The pending begin timer, null when none is scheduled.
    std::shared_ptr<base::Timer> timer_;
};

// Continuous: begins after kHysteresis points of movement, reports Changed on each later move, and
// Ended on lift.
class PanGestureRecognizer : public GestureRecognizer {
public:
    // Translation and velocity (points per second), in the given view's coordinates (window when null).
    Point translationInView(const View* v) const;
    void setTranslation(Point t, const View* v);
    Point velocityInView(const View* v) const;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;
    // Movement before a pan begins.
    static constexpr double kHysteresis = 10;

private:
    // start_ anchors the translation; last_ and lastTime_ hold the previous sample for velocity.
    Point start_, last_, velocity_;
    double lastTime_ = 0;
};

// Bit flags, combined with | for setDirection.
enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

// Discrete: ends as soon as movement along an allowed direction reaches kMinimumDistance;
// otherwise it fails on lift.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;
    // Distance along the direction a swipe needs.
    static constexpr double kMinimumDistance = 30;

private:
    bool matches(Point from, Point to) const;
    // Defaults to rightward only.
    unsigned direction_ = SwipeDirectionRight;
    Point start_;
};

} // namespace ui
