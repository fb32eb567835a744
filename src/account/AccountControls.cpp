/*
 * Builds two custom buttons for account forms, each given the caller's frame and styled with
 * 13-point light grey text: a tick whose image follows its selected state, and an underlined
 * agreement link.
 */
#include "account/AccountControls.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"

namespace account {

std::shared_ptr<ui::Button> makeAgreeButton(const ui::Rect& frame) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle("同意", ui::ControlStateNormal);
    button->setTitleColor(ui::Color::lightGray(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::system(13));
    button->setImage(ui::Image::named("btnAgr"), ui::ControlStateNormal);
    button->setImage(ui::Image::named("btnAgr_sel"), ui::ControlStateSelected);
    // Selection is only set here; nothing in this file toggles it on a tap.
    button->setSelected(true);
    return button;
}

std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame) {
    auto link = ui::Button::withType(ui::ButtonType::Custom);
    link->setFrame(frame);
    ui::TextAttributes attrs;
    attrs.font = ui::Font::system(13);
    attrs.color = ui::Color::lightGray();
    attrs.underlineStyle = 1;
    link->setAttributedTitle(ui::AttributedString("Quibra注册协议及版权声明", attrs), ui::ControlStateNormal);
    // The same text is given as the plain title as well as the attributed one for the normal
    // state.
    link->setTitle("Quibra注册协议及版权声明", ui::ControlStateNormal);
    return link;
}

} // namespace account
