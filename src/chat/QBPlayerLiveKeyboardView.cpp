/*
 * Builds the chat input bar and its emoji pages, and turns each control's action into one delegate
 * event. The constructor makes a 40-point bar over a 150-point emoji area, and setupUI fills both,
 * so the frame needs its final width before construction. Buttons and the text field first pass
 * signedInOrPrompt. Only then does send copy the text and call the delegate with one of the four
 * event types. Emoji pages edit the text field directly through selectedFacialView, and the page
 * control follows the scroll view after each deceleration.
 */
#include "chat/QBPlayerLiveKeyboardView.h"

#include "app/ContentManager.h"
#include "chat/ChatEmojiText.h"
#include "platform/base/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "room/LiveRoomAlertView.h"
#include "service/UserManager.h"

#include <cmath>

QBPlayerLiveKeyboardView::QBPlayerLiveKeyboardView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::white());
    topView_ = std::make_shared<ui::View>(ui::Rect{0, 0, frame.width(), kBarHeight});
    bottomView_ = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, frame.width(), kEmojiHeight});
    addSubview(topView_);
    addSubview(bottomView_);
    setupUI();
}

void QBPlayerLiveKeyboardView::setupUI() {
    double w = width();
    // Pages are screen-wide, not view-wide, so the scroll content is kPages screens wide and page
    // i starts at i screen widths.
    double screenWidth = ui::Screen::mainScreen().width();

    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    topView_->addSubview(line);

    faceButton_ = std::make_shared<ui::Button>(ui::Rect{5, 5, 30, 30});
    faceButton_->setImage(ui::Image::named("chat_smile"));
    faceButton_->addTarget(this, &QBPlayerLiveKeyboardView::onClickFaceButton, ui::ControlEventTouchUpInside);
    topView_->addSubview(faceButton_);

    // The field spans the width less 110 points, which leaves room on its right for the gift and
    // bean buttons at 10-point gaps.
    textField_ = std::make_shared<ui::TextField>(ui::Rect{faceButton_->frame().maxX() + 5, 4, w - 110, 32});
    textField_->setPlaceholder("赶紧来发弹幕吧...");
    textField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textField_->setReturnKeyType(ui::ReturnKeyType::Send);
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField_->setFont(ui::Font::system(ui::Screen::mainScreen().height() == 736 ? 17 : 15));
    textField_->setDelegate(static_cast<ui::TextFieldDelegate*>(this));
    topView_->addSubview(textField_);

    giftButton_ = std::make_shared<ui::Button>(ui::Rect{textField_->frame().maxX() + 10, 10, 20, 20});
    giftButton_->setImage(ui::Image::named("playlive_gift"));
    giftButton_->addTarget(this, &QBPlayerLiveKeyboardView::onClickGiftButton, ui::ControlEventTouchUpInside);
    topView_->addSubview(giftButton_);

    beanButton_ = std::make_shared<ui::Button>(ui::Rect{giftButton_->frame().maxX() + 10, 10, 20, 20});
    beanButton_->setImage(ui::Image::named("playlive_bean"));
    beanButton_->addTarget(this, &QBPlayerLiveKeyboardView::onClickBeanButton, ui::ControlEventTouchUpInside);
    // The bean button is added to the view itself, not to topView_. Its frame still lines up with
    // the other buttons because topView_ sits at the view's origin.
    addSubview(beanButton_);

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, w, kEmojiHeight});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setContentSize({kPages * screenWidth, kEmojiHeight});
    scrollView_->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    bottomView_->addSubview(scrollView_);

    base::Value list = ChatEmojiText::expressionList();
    // The codes are taken from the same list the pages load, and selectedFacialView later hands
    // them to deleteBackward.
    expressionArray = ChatEmojiText::expressionCodes(list);
    for (int i = 0; i < kPages; ++i) {
        auto page = std::make_shared<FacialView>(ui::Rect{i * screenWidth, 0, screenWidth, kEmojiHeight});
        page->setBackgroundColor(ui::Color::clear());
        page->delegate = static_cast<facialViewDelegate*>(this);
        // Each page starts at its index times kFacesPerPage in the list, so page 2 begins at entry
        // 40.
        page->loadFacialView(i * kFacesPerPage, list);
        scrollView_->addSubview(page);
        facialViews_.push_back(page);
    }

    pageControl_ = std::make_shared<ui::PageControl>();
    pageControl_->setNumberOfPages(kPages);
    ui::Size dots = pageControl_->sizeForNumberOfPages(kPages);
    pageControl_->setFrame({0, 0, dots.width, dots.height});
    // Centred at y 140 of bottomView_, which is inside the 150-point emoji area, near its bottom.
    pageControl_->setCenter({w / 2, 140});
    pageControl_->setCurrentPageIndicatorTintColor(ui::Color::lightGray());
    pageControl_->setPageIndicatorTintColor(ui::Color::gray());
    bottomView_->addSubview(pageControl_);
}

bool QBPlayerLiveKeyboardView::signedInOrPrompt(const std::string& actionWord) {
    // A non-empty stored uid counts as signed in. Otherwise the prompt names the action, and the
    // caller sends nothing.
    if (!UserManager::getUid().empty()) return true;
    LiveRoomAlertView::verifyLoginMessageWithContent(*this, actionWord);
    return false;
}

void QBPlayerLiveKeyboardView::send(int type, std::string text, ui::View* controls) {
    // A copy: the delegate may change the field while it reads the text.
    if (auto* d = keyboardDelegate.get()) d->playerLiveKeyboardView(*this, type, text, controls);
}

void QBPlayerLiveKeyboardView::onClickFaceButton() {
    // The toggle event carries the field's current text, with the face button as the control.
    if (signedInOrPrompt("发言")) send(QBPlayerLiveKeyboardViewDelegate::kFaceToggle, textField_->text(), faceButton_.get());
}

void QBPlayerLiveKeyboardView::onClickGiftButton() {
    if (signedInOrPrompt("送礼物")) send(QBPlayerLiveKeyboardViewDelegate::kGift, "", giftButton_.get());
}

void QBPlayerLiveKeyboardView::onClickBeanButton() {
    // isBeanButtonImg picks the button's role: asking for the bean panel, or sending the text.
    // Each role is guarded with its own action word.
    if (isBeanButtonImg) {
        if (signedInOrPrompt("送仙豆")) send(QBPlayerLiveKeyboardViewDelegate::kBean, "", beanButton_.get());
    } else if (signedInOrPrompt("发言")) {
        // An empty text is reported too; the host decides what to do with it.
        send(QBPlayerLiveKeyboardViewDelegate::kSend, textField_->text(), beanButton_.get());
    }
}

// Refusing here keeps a signed-out viewer from typing, and the prompt is shown again on each
// attempt.
bool QBPlayerLiveKeyboardView::textFieldShouldBeginEditing(ui::TextField&) { return signedInOrPrompt("发言"); }

// Unlike the bean button's send path, an empty text is stopped here with a hint and no event, and
// the keyboard stays up.
bool QBPlayerLiveKeyboardView::textFieldShouldReturn(ui::TextField& f) {
    if (f.text().empty()) {
        ContentManager::showHint("发言不能为空", self());
        return false;
    }
    send(QBPlayerLiveKeyboardViewDelegate::kSend, f.text(), textField_.get());
    return true;
}

void QBPlayerLiveKeyboardView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
    double screenWidth = ui::Screen::mainScreen().width();
    // A zero width would divide by zero. Otherwise the floor of offset over width gives the page:
    // offset 750 on a 375-point screen is page 2.
    if (screenWidth <= 0) return;
    pageControl_->setCurrentPage(int(std::floor(s.contentOffset().x / screenWidth)));
}

void QBPlayerLiveKeyboardView::selectedFacialView(const std::string& text) {
    // The delete entry trims the end of the field through ChatEmojiText::deleteBackward, given
    // every known code. Any other entry's text is appended to the field.
    if (text == "删除")
        textField_->setText(ChatEmojiText::deleteBackward(textField_->text(), expressionArray));
    else
        textField_->setText(base::format("%@%@", textField_->text(), text));
}
