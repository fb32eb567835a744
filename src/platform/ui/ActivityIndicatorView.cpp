/*
 * Keeps the indicator's visibility in step with its animating flag and the hidesWhenStopped
 * setting; nothing here draws or spins it. Stopped indicators start hidden and never take touches.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
    // The large style is 37 points square and the others 20.
    double s = style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    setFrame({0, 0, s, s});
    // Only the gray style changes the colour; the others keep the white default.
    if (style == ActivityIndicatorViewStyle::Gray) color_ = Color::gray();
    setHidden(true);
    setUserInteractionEnabled(false);
}

// Keeps the default White style whatever frame is given.
ActivityIndicatorView::ActivityIndicatorView(const Rect& frame) : View(frame) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While animating the view stays shown. While stopped, turning the flag off shows it and
    // turning it on hides it.
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    // With hidesWhenStopped off, the view stays where it was, visible.
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    // Ignores the size offered and answers the style's fixed square.
    double s = style_ == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    return {s, s};
}

void ActivityIndicatorView::describeDetails(std::string& out) const {
    if (animating_) out += " animating";
}

} // namespace ui
