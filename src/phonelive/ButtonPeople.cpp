/*
 * A button with a square image of its own height at the left and the title right after it; setting
 * a title resizes the width to fit. With height 20 and a title 50 wide, the frame becomes 79 wide.
 */
#include "phonelive/ButtonPeople.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace {
// Titles are 13 points on 736-tall screens and 12 elsewhere.
ui::Font titleFont() { return ui::Font::system(ui::Screen::mainScreen().height() == 736 ? 13 : 12); }
} // namespace

ButtonPeople::ButtonPeople(const ui::Rect& frame) : ui::Button(frame) {
    titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    titleLabel()->setFont(titleFont());
    titleLabel()->setBackgroundColor(ui::Color::clear());
    setTitleColor(ui::Color::white());
    setAdjustsImageWhenHighlighted(false);
}

ui::Rect ButtonPeople::imageRectForContentRect(const ui::Rect&) const { return {2, 0, height(), height()}; }

ui::Rect ButtonPeople::titleRectForContentRect(const ui::Rect&) const {
    return {height() + 2, 0, width() - height(), height()};
}

void ButtonPeople::setTitle(const std::string& title, unsigned state) {
    ui::Button::setTitle(title, state);
    ui::Rect f = frame();
    f.size.width = ui::TextMetrics::width(title, titleLabel()->font()) + height() + 9;
    setFrame(f);
}
