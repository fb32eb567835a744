#include "platform/ui/Switch.h"

namespace ui {

Switch::Switch() : Control(Rect{0, 0, 51, 31}) {}

// The switch keeps its own size, as on the phone.
Switch::Switch(const Rect& frame) : Control(Rect{frame.x(), frame.y(), 51, 31}) {}

void Switch::touchesEnded(const std::vector<Touch>& touches) {
    bool inside = isEnabled() && !touches.empty() && touchInside(touches.front());
    if (inside) on_ = !on_;
    Control::touchesEnded(touches);
    if (inside) sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::describeDetails(std::string& out) const {
    out += on_ ? " on" : " off";
    Control::describeDetails(out);
}

} // namespace ui
