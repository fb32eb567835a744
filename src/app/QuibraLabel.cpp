#include "app/QuibraLabel.h"

void QuibraLabel::drawTextInRect(const ui::Rect& r)
{
    // Stroke pass in black, then the fill pass in the text colour with no shadow offset.
    ui::Size shadowOffset = this->shadowOffset();
    ++strokePasses_;
    setShadowOffset({0, 0});
    ui::Label::drawTextInRect(r);
    setShadowOffset(shadowOffset);
}
