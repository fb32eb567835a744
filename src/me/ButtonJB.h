#pragma once
// A coin preset: the coin text above the price text, both centred in the button.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class ButtonJB : public ui::Button {
public:
    explicit ButtonJB(const ui::Rect& frame);
    std::shared_ptr<ui::Label> labelJB;
    std::shared_ptr<ui::Label> labelPrice;
    // Chosen presets are red on the selected background; the others grey on the plain one.
    void setChosen(bool chosen);
};
