/*
 * Builds the coin preset button: two stacked labels in a pass-through overlay and a background
 * image that tracks the chosen state.
 */
#include "me/ButtonJB.h"

#include "me/MeStyle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

ButtonJB::ButtonJB(const ui::Rect& frame) : ui::Button(frame)
{
    // Only a screen exactly 736 points high gets the larger fonts, 17 and 16 instead of 15 and 14.
    bool big = ui::Screen::mainScreen().height() == 736;
    double h = frame.size.height;
    // The coin label ends at the vertical centre and the price starts 2 points below it.
    labelJB = std::make_shared<ui::Label>(ui::Rect{0, h / 2 - 22, frame.size.width, 22});
    labelJB->setFont(ui::Font::system(big ? 17 : 15));
    labelJB->setTextAlignment(ui::TextAlignment::Center);
    labelPrice = std::make_shared<ui::Label>(ui::Rect{0, h / 2 + 2, frame.size.width, 20});
    labelPrice->setFont(ui::Font::system(big ? 16 : 14));
    labelPrice->setTextAlignment(ui::TextAlignment::Center);
    // The labels show; the button underneath takes the touch.
    auto labels = std::make_shared<ui::View>(ui::Rect{0, 0, frame.size.width, h});
    labels->setUserInteractionEnabled(false);
    labels->addSubview(labelJB);
    labels->addSubview(labelPrice);
    addSubview(labels);
    // Starts every preset in the unchosen look.
    setChosen(false);
}

void ButtonJB::setChosen(bool chosen)
{
    labelJB->setTextColor(chosen ? me::kAccentRed : ui::Color::darkGray());
    labelPrice->setTextColor(chosen ? me::kAccentRed : ui::Color::lightGray());
    setBackgroundImage(ui::Image::named(chosen ? "jb_chongzhiSelected" : "jb_chongzhiUnSelected"));
}
