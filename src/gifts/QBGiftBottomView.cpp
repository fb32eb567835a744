/*
 * The bottom bar of the gift panel: a caption, a count field starting at "1", and a send button.
 * Sending keeps only the field's leading digits and hands them to the delegate, refusing an empty
 * or zero count. Keyboard observers are registered in the constructor and removed in the
 * destructor. They forward the keyboard's end frame and duration to the delegate inside an
 * animation. The button action and observers check a weak lifeToken and do nothing once it has
 * expired.
 */
#include "gifts/QBGiftBottomView.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

QBGiftBottomView::QBGiftBottomView(bool isHorizontal, bool isOutDoor) : isHorizontal_(isHorizontal) {
    lab_ = std::make_shared<ui::Label>();
    lab_->setText("赠送数量:");
    lab_->setFont(ui::Font::system(14));
    lab_->setTextAlignment(ui::TextAlignment::Right);
    // isOutDoor only picks the caption colour here and is not stored.
    lab_->setTextColor(isOutDoor ? ui::Color::white() : ui::Color::black());
    tfNum_ = std::make_shared<ui::TextField>();
    tfNum_->setText("1");
    tfNum_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    tfNum_->setFont(ui::Font::system(14));
    tfNum_->setKeyboardType(ui::KeyboardType::NumberPad);
    tfNum_->setAccessibilityIdentifier("giftCount");
    btnSend_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    btnSend_->setImage(ui::Image::named("outlive_sendButton"));
    btnSend_->setAccessibilityIdentifier("outlive_sendButton");
    btnSend_->addAction([this, alive = std::weak_ptr<void>(lifeToken())](ui::Control& c) {
        if (!alive.expired()) onClickButtonSend(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    addSubview(lab_);
    addSubview(tfNum_);
    addSubview(btnSend_);
    monitorKeyboardNotification();
}

QBGiftBottomView::~QBGiftBottomView() { removeKeyboardNotification(); }

std::shared_ptr<QBGiftBottomView> QBGiftBottomView::initWithHorizontal(bool isHorizontal, bool isOutDoor) {
    return std::make_shared<QBGiftBottomView>(isHorizontal, isOutDoor);
}

void QBGiftBottomView::layoutSubviews() {
    // Lays out from the right with a = height - 16; for h = 50, a = 34, the button is 91.8 wide at
    // w - 96.8, the field 68 wide at w - 174.8, and the caption 80 wide at w - 264.8.
    double w = width(), h = height(), a = h - 16;
    btnSend_->setFrame({w - 5 - 2.7 * a, 8, 2.7 * a, a});
    tfNum_->setFrame({btnSend_->frame().x() - 2 * a - 10, 8, 2 * a, a});
    lab_->setFrame({tfNum_->frame().x() - 80 - 10, 0, 80, h});
}

// Stops at the first non-digit: "12ab3" gives "12", "ab" gives "".
std::string QBGiftBottomView::leadingDigits(const std::string& text) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    return text.substr(0, n);
}

void QBGiftBottomView::onClickButtonSend(ui::Button& button) {
    // Only the digits that passed the check are sent: letters never reach the paid request.
    std::string digits = leadingDigits(tfNum_->text());
    // Empty or all-zero digits show the hint; "007" passes and is sent as "007".
    if (digits.find_first_not_of('0') == std::string::npos) {
        ContentManager::showHint(std::string("礼物个数不能为0"), ui::Application::shared().keyWindow());
        return;
    }
    // Without a delegate the press does nothing.
    if (auto d = delegate_.get()) d->giftBottomViewDidButtonSend(button, digits);
}

void QBGiftBottomView::duration(double duration, const ui::Rect& endFrame, bool isShow) {
    if (auto d = delegate_.get()) d->giftBottomViewChangeFrame(endFrame, duration, isShow);
}

void QBGiftBottomView::monitorKeyboardNotification() {
    auto& center = base::NotificationCenter::defaultCenter();
    auto token = std::weak_ptr<void>(lifeToken());
    center.addObserver(this, ui::KeyboardWillShowNotification, [this, token](const base::Notification& n) {
        if (token.expired()) return;
        double dur = ui::keyboardAnimationDuration(n.userInfo);
        auto begin = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameBeginUserInfoKey);
        auto e = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
        ui::Rect end{e.x, e.y, e.width, e.height};
        // Only a rising keyboard is forwarded: the begin height must be positive and the end y
        // above the begin y, e.g. begin y 800 and end y 500 pass, equal y is ignored.
        if (!(begin.height > 0 && begin.y - e.y > 0)) return;
        ui::View::animate(dur, [&] { duration(dur, end, true); });
    });
    center.addObserver(this, ui::KeyboardWillHideNotification, [this, token](const base::Notification& n) {
        if (token.expired()) return;
        double dur = ui::keyboardAnimationDuration(n.userInfo);
        auto e = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
        ui::Rect end{e.x, e.y, e.width, e.height};
        // Hiding is always forwarded, with no frame check.
        ui::View::animate(dur, [&] { duration(dur, end, false); });
    });
}

void QBGiftBottomView::removeKeyboardNotification() { base::NotificationCenter::defaultCenter().removeObserver(this); }
