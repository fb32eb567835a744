/*
 * Declares the activity indicator: a style that sets its size and default colour, a colour, and an
 * animating flag that decides, with hidesWhenStopped, whether the view is hidden.
 */
#pragma once
// The spinning activity indicator.
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    explicit ActivityIndicatorView(const Rect& frame);

    ActivityIndicatorViewStyle style() const { return style_; }
    // Only stores the style; the frame keeps its old size, though sizeThatFits follows the new
    // style.
    void setStyle(ActivityIndicatorViewStyle s) { style_ = s; }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    Size sizeThatFits(Size) const override;
    void describeDetails(std::string& out) const override;

private:
    ActivityIndicatorViewStyle style_ = ActivityIndicatorViewStyle::White;
    Color color_ = Color::white();
    // Hidden while stopped is the default, matching the constructors, which start the view hidden.
    bool hidesWhenStopped_ = true, animating_ = false;
};

} // namespace ui
