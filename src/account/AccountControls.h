#pragma once
// Controls several account forms share: the agreement tick and its link.
#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {
class Button;
}

namespace account {

// "同意" with the tick images "btnAgr" / "btnAgr_sel" (selected), 13-point light grey; starts selected.
std::shared_ptr<ui::Button> makeAgreeButton(const ui::Rect& frame);
// "Quibra注册协议及版权声明", 13-point light grey, underlined.
std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame);

} // namespace account
