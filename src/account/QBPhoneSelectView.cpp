/*
 * Draws a rounded, bordered list with one button per title. Each button carries its row index as
 * its tag. A tapped row goes to the delegate, which decides what the choice means and whether the
 * list hides. show and hide only toggle visibility.
 */
#include "account/QBPhoneSelectView.h"

namespace {
const ui::Color kLine = ui::Color::rgb(221, 221, 221);
}

QBPhoneSelectView::QBPhoneSelectView(const ui::Rect& frame, const std::vector<std::string>& titles) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
    layer().borderWidth = 0.5;
    layer().borderColor = kLine;
    layer().cornerRadius = 5;
    layer().masksToBounds = true;
    // Rows share the frame's height equally. A 160-point frame with four titles gives 40-point
    // rows. No titles gives zero height, which also avoids dividing by zero.
    const double rowHeight = titles.empty() ? 0 : frame.size.height / static_cast<double>(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = ui::Button::withType(ui::ButtonType::Custom);
        button->setFrame(ui::Rect(0, rowHeight * static_cast<double>(i), frame.size.width, rowHeight));
        button->setTitle(titles[i], ui::ControlStateNormal);
        button->setTitleColor(ui::Color::darkGray(), ui::ControlStateNormal);
        button->setTitleColor(ui::Color::rgb(255, 55, 27), ui::ControlStateHighlighted);
        button->titleLabel()->setFont(ui::Font::system(16));
        button->setTag(static_cast<int>(i));
        button->addTarget(this, &QBPhoneSelectView::rowTapped, ui::ControlEventTouchUpInside);
        addSubview(button);
        // Every row except the first gets a thin separator line along its top edge.
        if (i > 0) {
            auto line = ui::View::make(ui::Rect(0, 0, frame.size.width, 0.5));
            line->setBackgroundColor(kLine);
            button->addSubview(line);
        }
    }
    setHidden(true);
}

void QBPhoneSelectView::show() { setHidden(false); }

void QBPhoneSelectView::hide() { setHidden(true); }

void QBPhoneSelectView::rowTapped(ui::Control& sender) {
    // If the delegate no longer exists, the tap does nothing.
    if (auto d = delegate.lock()) d->qbPhoneSelectView(*this, static_cast<ui::Button&>(sender));
}
