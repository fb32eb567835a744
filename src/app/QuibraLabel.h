#pragma once
// A label whose text is drawn in its own colour over a 1-point black outline.
#include "platform/ui/Label.h"

class QuibraLabel : public ui::Label {
public:
    using ui::Label::Label;
    void drawTextInRect(const ui::Rect& r) override;

    // The outline drawn around the text.
    static constexpr double kOutlineWidth = 1;
    ui::Color outlineColor() const { return ui::Color::black(); }
    // Draw passes of the last drawing: the outline (stroke) then the fill.
    int strokePasses() const { return strokePasses_; }

private:
    int strokePasses_ = 0;
};
