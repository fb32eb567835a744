#pragma once
// The viewer-count button: a square picture at the left, the count after it; the button fits its title.
#include "platform/ui/Button.h"

class ButtonPeople : public ui::Button {
public:
    explicit ButtonPeople(const ui::Rect& frame = {});
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    void setTitle(const std::string& title, unsigned state = ui::ControlStateNormal) override;
};
