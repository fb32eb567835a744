/*
 * Declares a switch fixed at 51 x 31 points. A tap inside it flips on_ before value-changed is
 * sent, while setOn changes the state silently.
 */
#pragma once
// An on/off switch; a tap flips it and sends value-changed.
#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false) { on_ = on; }
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c) { onTint_ = c; }
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& c) { thumbTint_ = c; }

    void touchesEnded(const std::vector<Touch>& touches) override;
    // Returns the same fixed size the constructors force, whatever size it is offered.
    Size sizeThatFits(Size) const override { return {51, 31}; }
    void describeDetails(std::string& out) const override;

private:
    bool on_ = false;
    Color onTint_{76, 217, 100, 1}, thumbTint_ = Color::white();
};

} // namespace ui
