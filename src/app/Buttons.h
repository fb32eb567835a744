#pragma once
// Buttons that place their picture and title in fixed rectangles of their own.
#include "platform/ui/Button.h"

// Square picture at the left, title after it; the button widens to fit its title.
class ButtonImageLeft : public ui::Button {
public:
    explicit ButtonImageLeft(const ui::Rect& frame = {});
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    void setTitle(const std::string& title, unsigned state = ui::ControlStateNormal) override;
};

// Title in the left half plus 5 points, picture in the rest.
class ButtonImgRight : public ui::Button {
public:
    explicit ButtonImgRight(const ui::Rect& frame = {});
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};

// Picture over the title.
class JButton : public ui::Button {
public:
    explicit JButton(const ui::Rect& frame = {});
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};

// A 30-point icon over a 12-point-high caption.
class CustomButton : public ui::Button {
public:
    explicit CustomButton(const ui::Rect& frame = {});
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};
