/*
 * Builds the badge as a frame-sized image view with a centred white 11-point label placed inside
 * it.
 */
#include "roompanels/FanLevelView.h"

FanLevelView::FanLevelView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    imgFan = std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.width(), frame.height()});
    addSubview(imgFan);
    // The rightmost 15 points of the picture carry no text.
    labFan = std::make_shared<ui::Label>(ui::Rect{0, 0, frame.width() - 15, frame.height()});
    labFan->setTextAlignment(ui::TextAlignment::Center);
    labFan->setTextColor(ui::Color::white());
    labFan->setFont(ui::Font::system(11));
    // Nested in the picture, so the label's frame is measured from the picture's origin.
    imgFan->addSubview(labFan);
}
