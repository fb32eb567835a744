/*
 * Builds a bordered, rounded menu whose rows are buttons stacked evenly down its height.
 * getButtonArray fills it from a list of titles and tags each row with its index. A tap goes
 * through rowTapped to the selectItemAtIndex block, which receives the tapped button. show() pops
 * the view in and dismiss() fades it out and takes it off its superview.
 */
#include "app/JMenuView.h"

JMenuView::JMenuView(const ui::Rect& frame, const ui::Color& borderColor) : ui::View(frame)
{
    layer().borderWidth = 1;
    layer().borderColor = borderColor;
    layer().cornerRadius = 5;
    // Clipping keeps the square row buttons inside the 5-point rounded border.
    setClipsToBounds(true);
}

void JMenuView::getButtonArray(const std::vector<std::string>& titles, const ui::Color& titleColor,
                               const ui::Color& lineColor)
{
    // An empty list returns before the height is divided by zero rows.
    if (titles.empty()) return;
    // Rows share the height equally: a 120-point view with 3 titles gives rows of 40 at y 0, 40
    // and 80.
    const double w = width(), rowHeight = height() / titles.size();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto row = std::make_shared<ui::Button>(ui::Rect(0, i * rowHeight, w, rowHeight));
        row->setTitle(titles[i], ui::ControlStateNormal);
        row->setTitleColor(titleColor, ui::ControlStateNormal);
        row->setShowsTouchWhenHighlighted(true);
        row->titleLabel()->setFont(ui::Font::system(14));
        // The tag carries the row index, so the selection block can tell rows apart by the button
        // alone.
        row->setTag(static_cast<int>(i));
        row->addTarget(this, &JMenuView::rowTapped, ui::ControlEventTouchUpInside);
        addSubview(row);
        // Separators go only between rows. Each is a 1-point strip over the top edge of every row
        // after the first, added after that row so it draws above it.
        if (i > 0) {
            auto separator = ui::View::make(ui::Rect(0, i * rowHeight, w, 1));
            separator->setBackgroundColor(lineColor);
            addSubview(separator);
        }
    }
}

void JMenuView::rowTapped(ui::Control& sender)
{
    // Only Button senders reach the block; with no block set the tap does nothing.
    auto* row = dynamic_cast<ui::Button*>(&sender);
    if (row && selectItemAtIndex) selectItemAtIndex(*row);
}

void JMenuView::show()
{
    // It starts transparent at 10% size and grows to 105% while fading in over 0.2 s. It then
    // settles to full size in 0.08 s, which gives a slight overshoot.
    setAlpha(0);
    setTransform(ui::AffineTransform::makeScale(0.1, 0.1));
    // The captured shared pointer keeps the view alive until both animation blocks have run.
    auto self_ = self();
    ui::View::animate(
        0.2, 0, ui::AnimationOptionNone,
        [self_] {
            self_->setTransform(ui::AffineTransform::makeScale(1.05, 1.05));
            self_->setAlpha(1);
        },
        [self_](bool) { ui::View::animate(0.08, [self_] { self_->setTransform(ui::AffineTransform::identity()); }); });
}

void JMenuView::dismiss(bool animated)
{
    // Without animation the view leaves its superview at once.
    if (!animated) {
        removeFromSuperview();
        return;
    }
    auto self_ = self();
    // It fades out over 0.2 s and leaves the superview only when the fade completes; the capture
    // keeps it alive until then.
    ui::View::animate(0.2, [self_] { self_->setAlpha(0); }, [self_](bool) { self_->removeFromSuperview(); });
}
