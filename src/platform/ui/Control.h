/*
 * Declares the base control: enabled, selected and highlighted flags folded into a ControlState
 * mask, content alignment, and target-actions keyed by ControlEvents bits. Touches drive the
 * tracking hooks and the event bits, and subclasses override the hooks to follow the finger and
 * send their own events through the protected actions_ list.
 */
#pragma once
// Controls: enabled/selected/highlighted state and target-actions per control event, driven by touches.
#include "platform/ui/TargetAction.h"
#include "platform/ui/View.h"

namespace ui {

// Touch events use bits 0 to 8, value-changed bit 12 and editing events bits 16 to 19, so
// AllTouchEvents (bits 0 to 11) and AllEditingEvents (bits 16 to 19) each cover one group.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000fff,
    ControlEventAllEditingEvents = 0x000f0000,
    ControlEventAllEvents = 0xffffffff,
};

// Normal has no bits set; a state is an OR of the others, so state() equals ControlStateNormal
// only when none of them applies.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    bool isTracking() const { return tracking_; }
    unsigned state() const;
    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    // The alignment setters request layout, as the state setters do.
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    // Target-actions. The action may take the sender (Control&) or nothing; targets are held weakly.
    template <class T, class U>
    int addTarget(T* target, void (U::*action)(Control&), unsigned events) { return actions_.add(target, action, events); }
    // Each overload returns the id that removeAction takes; raw pointers and shared_ptrs go into
    // the same actions_ list.
    template <class T, class U>
    int addTarget(T* target, void (U::*action)(), unsigned events) { return actions_.add(target, action, events); }
    template <class T, class U>
    int addTarget(const std::shared_ptr<T>& target, void (U::*action)(Control&), unsigned events) {
        return actions_.add(target, action, events);
    }
    template <class T, class U>
    int addTarget(const std::shared_ptr<T>& target, void (U::*action)(), unsigned events) {
        return actions_.add(target, action, events);
    }
    int addAction(std::function<void(Control&)> fn, unsigned events) { return actions_.addFunction(std::move(fn), events); }
    // target null: every target.
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents) { actions_.remove(target, events); }
    void removeAction(int id) { actions_.removeId(id); }
    bool hasActions(unsigned events) const { return actions_.has(events); }
    std::vector<const void*> allTargets() const { return actions_.targets(); }
    void sendActionsForControlEvents(unsigned events);

    // Touch tracking: highlight while inside, touch-up-inside on release inside.
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    // Subclasses follow the finger (sliders); return false to stop tracking.
    virtual bool beginTracking(const Touch& t) { return true; }
    // Returning false from continueTracking ends tracking for the rest of the touch, so
    // endTracking is then not called.
    virtual bool continueTracking(const Touch& t) { return true; }
    virtual void endTracking(const Touch& t) {}
    // cancelTracking runs only if tracking was still on when the touch is cancelled.
    virtual void cancelTracking() {}

    void describeDetails(std::string& out) const override;

protected:
    // Counts a 70-point margin around the bounds as inside; the touch handlers use it to choose
    // drag and touch-up events.
    bool touchInside(const Touch& t) const;
    TargetActions<Control> actions_;

private:
    // tracking_ holds from touch begin until a hook returns false or the touch ends; inside_
    // remembers the last side, so moves send enter and exit only on a change.
    bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false, inside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

} // namespace ui
