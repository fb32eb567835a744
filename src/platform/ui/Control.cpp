/*
 * Implements a control's state flags and its touch tracking: each state setter requests layout,
 * and the touch handlers turn the first touch's begin, move, end and cancel into control events
 * sent to the registered actions. Disabled controls ignore begin, move and end, but a cancel is
 * always handled. The tracking hooks run alongside, and tracking stops for the rest of the touch
 * once a hook returns false.
 */
#include "platform/ui/Control.h"

namespace ui {

void Control::setEnabled(bool e) {
    enabled_ = e;
    setNeedsLayout();
}

void Control::setSelected(bool s) {
    selected_ = s;
    setNeedsLayout();
}

void Control::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsLayout();
}

unsigned Control::state() const {
    // Normal is 0, so a control that is highlighted and selected reports 1 | 4 = 5.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // The sender stays alive while its actions run, even if an action removes it.
    auto keep = weak_from_this().lock();
    actions_.send(*this, events);
}

bool Control::touchInside(const Touch& t) const {
    // A margin around the control still counts as inside, as on the phone.
    Point p = t.locationIn(this);
    // With bounds at origin 0, a 100-wide control accepts x from -70 to 170.
    return bounds().insetBy(-70, -70).contains(p);
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = touches.front();
    tracking_ = beginTracking(t);
    inside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                               : ControlEventTouchDown);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = touches.front();
    bool inside = touchInside(t);
    // Once continueTracking returns false, tracking_ stays false and the hook is not called again
    // for this touch.
    if (tracking_) tracking_ = continueTracking(t);
    // Enter or exit is sent only when the touch changes side, and before the drag event for the
    // new side.
    if (inside != inside_) {
        sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit);
        inside_ = inside;
        setHighlighted(inside);
    }
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = touches.front();
    bool inside = touchInside(t);
    // inside is read from the release point, so it alone picks touch-up-inside or
    // touch-up-outside, whether or not tracking was still on.
    if (tracking_) endTracking(t);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    if (tracking_) cancelTracking();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describeDetails(std::string& out) const {
    if (!enabled_) out += " disabled";
    if (selected_) out += " selected";
}

} // namespace ui
