/*
 * Four button kinds that place their picture and title by the button's own size instead of the
 * content rectangle they are given; only CustomButton reads that rectangle, and only its width.
 * Each constructor sets the font, alignment and colours. ButtonImageLeft also changes its own
 * width whenever a title is set.
 */
#include "app/Buttons.h"

#include "platform/ui/TextMetrics.h"

ButtonImageLeft::ButtonImageLeft(const ui::Rect& frame) : ui::Button(frame)
{
    titleLabel()->setFont(ui::Font::system(13));
    titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    imageView()->setContentMode(ui::ContentMode::Right);
    setAdjustsImageWhenHighlighted(false);
}

ui::Rect ButtonImageLeft::imageRectForContentRect(const ui::Rect&) const
{
    // The picture is a square as tall as the button, for example 0,0,30,30 for a button 30 high.
    double h = height();
    return {0, 0, h, h};
}

ui::Rect ButtonImageLeft::titleRectForContentRect(const ui::Rect&) const
{
    double h = height();
    return {h, 0, width() - h, h};
}

void ButtonImageLeft::setTitle(const std::string& title, unsigned state)
{
    ui::Button::setTitle(title, state);
    double h = height();
    // The title is measured with the same 13-point font as the label. The new width is the title
    // width plus the square, so a 70-wide title in a 30-high button gives width 100. Setting a
    // title for any state resizes the button, and only its width changes.
    double titleWidth = ui::TextMetrics::size(title, ui::Font::system(13)).width;
    ui::Rect f = frame();
    setFrame(ui::Rect(f.x(), f.y(), titleWidth + h, f.height()));
}

ButtonImgRight::ButtonImgRight(const ui::Rect& frame) : ui::Button(frame)
{
    titleLabel()->setFont(ui::Font::system(15));
    titleLabel()->setTextAlignment(ui::TextAlignment::Right);
    titleLabel()->setBackgroundColor(ui::Color::clear());
    setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    imageView()->setContentMode(ui::ContentMode::Center);
    imageView()->setBackgroundColor(ui::Color::clear());
    setAdjustsImageWhenHighlighted(false);
}

ui::Rect ButtonImgRight::imageRectForContentRect(const ui::Rect&) const
{
    double w = width(), h = height();
    // For width 100 the picture starts at x 55 and is 45 wide, and the title fills 0 to 55, so the
    // two meet with no gap.
    return {w / 2 + 5, 0, w / 2 - 5, h};
}

ui::Rect ButtonImgRight::titleRectForContentRect(const ui::Rect&) const
{
    double w = width(), h = height();
    return {0, 0, w / 2 + 5, h};
}

JButton::JButton(const ui::Rect& frame) : ui::Button(frame)
{
    titleLabel()->setFont(ui::Font::system(14));
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    setTitleColor(ui::Color::darkGray(), ui::ControlStateNormal);
    imageView()->setContentMode(ui::ContentMode::Center);
    setAdjustsImageWhenHighlighted(false);
}

ui::Rect JButton::imageRectForContentRect(const ui::Rect&) const
{
    double w = width(), h = height();
    // For a button 60 high the picture spans y 5 to 35, and the title spans 35 to 55, leaving 5
    // points below it.
    return {0, 5, w, h / 2};
}

ui::Rect JButton::titleRectForContentRect(const ui::Rect&) const
{
    double w = width(), h = height();
    return {0, h / 2 + 5, w, h / 2 - 10};
}

CustomButton::CustomButton(const ui::Rect& frame) : ui::Button(frame)
{
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    setTitleColor(ui::Color::gray(), ui::ControlStateNormal);
}

ui::Rect CustomButton::imageRectForContentRect(const ui::Rect& contentRect) const
{
    // The icon is centred horizontally. The caption starts at y 37, which is 2 points under the
    // icon's bottom edge at 35.
    return {(contentRect.width() - 30) / 2, 5, 30, 30};
}

ui::Rect CustomButton::titleRectForContentRect(const ui::Rect& contentRect) const
{
    return {0, 37, contentRect.width(), 12};
}
