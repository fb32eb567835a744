/*
 * Runs the chat input bar and its emoji board. The constructor lays out the bar from its own frame
 * and listens for keyboard notifications. It also hangs the five-page emoji board and its page
 * dots on the superview, just below that view's bottom edge. setLook keeps the button images and
 * two flags in step with one of three looks, and moveTo slides bar and board together. The
 * keyboard, emoji and dismiss handlers pick target heights from the superview and then set the
 * look. Sends and gift taps must pass the chat-connection and login checks before they reach the
 * delegate or the gift sheet.
 */
#include "legacyroom/FaceToolbar.h"

#include "chat/ChatEmojiText.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace {
std::shared_ptr<ui::Button> keyButton(const std::string& image) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setImage(ui::Image::named(image));
    b->setContentMode(ui::ContentMode::ScaleAspectFit);
    return b;
}
} // namespace

FaceToolbar::FaceToolbar(const ui::Rect& frame, const std::shared_ptr<ui::View>& superView)
    : ui::View(frame), theSuperView(superView) {
    auto& screen = ui::Screen::mainScreen();
    double SW = screen.width();
    setBackgroundColor(ui::Color::white());
    auto topLine = ui::View::make(ui::Rect{0, 0, SW, 0.5});
    topLine->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    addSubview(topLine);
    // The superview's size is captured once here. moveTo's width and the resting bottom edge used
    // by keyboardWillHide and dismissKeyBoard come from it, so later resizes of the superview are
    // not seen.
    height_ = superView ? superView->height() : 0;
    width_ = superView ? superView->width() : 0;

    headers = ChatEmojiText::expressionList();
    titleArray = ChatEmojiText::expressionCodes(headers);

    textView = ui::View::make<ui::TextField>();
    textView->setDelegate(this);
    textView->setPlaceholder("赶紧来发弹幕吧...");
    textView->setBackgroundColor(ui::Color::white());
    textView->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textView->setReturnKeyType(ui::ReturnKeyType::Send);
    textView->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textView->setFont(ui::Font::system(screen.height() == 736 ? 17 : 15));
    sendGift = keyButton("playlive_bean");
    sendGift->addTarget(this, &FaceToolbar::sendAction, ui::ControlEventTouchUpInside);
    faceButton = keyButton("chat_smile");
    faceButton->addTarget(this, &FaceToolbar::faceChange, ui::ControlEventTouchUpInside);
    giftBtn = keyButton("playlive_gift");
    giftBtn->addTarget(this, &FaceToolbar::initGift, ui::ControlEventTouchUpInside);
    // Layout against the bar's own frame. For w = 375 the face button spans 10–40, gift starts at
    // 295 and bean/send at 335, so the field starts at 50 with width 295 − 10 − 50 = 235.
    double w = frame.width(), h = frame.height();
    faceButton->setFrame({10, (h - 30) / 2, 30, 30});
    giftBtn->setFrame({w - 45 - 35, (h - 35) / 2, 35, 35});
    sendGift->setFrame({w - 5 - 35, (h - 35) / 2, 35, 35});
    double fx = faceButton->frame().maxX() + 10;
    textView->setFrame({fx, (h - 32) / 2, giftBtn->frame().x() - 10 - fx, 32});
    for (const ui::View::Ptr& v : std::initializer_list<ui::View::Ptr>{textView, sendGift, faceButton, giftBtn}) addSubview(v);

    auto& nc = base::NotificationCenter::defaultCenter();
    // The handlers capture this, so the destructor must remove the observer before the object is
    // gone.
    nc.addObserver(this, ui::KeyboardWillShowNotification, [this](const base::Notification& n) { keyboardWillShow(n); });
    nc.addObserver(this, ui::KeyboardWillHideNotification, [this](const base::Notification& n) { keyboardWillHide(n); });

    // The board starts at y = height_, just below the superview's bottom, and only faceChange
    // slides it into view.
    scroller = ui::View::make<ui::ScrollView>(ui::Rect{0, height_, width_, 150});
    scroller->setBackgroundColor(ui::Color::white());
    scroller->setShowsHorizontalScrollIndicator(false);
    scroller->setShowsVerticalScrollIndicator(false);
    scroller->setPagingEnabled(true);
    scroller->setContentSize({5 * SW, 150});
    scroller->setDelegate(this);
    for (int i = 0; i < 5; ++i) {
        auto page = ui::View::make<FacialView>(ui::Rect{i * SW, 0, SW, 130});
        page->setBackgroundColor(ui::Color::white());
        // Each page gets an offset of 20 more into headers: 0, 20, 40, 60 and 80.
        page->loadFacialView(20 * i, headers);
        page->delegate = this;
        scroller->addSubview(page);
    }
    pageCtrl = ui::View::make<ui::PageControl>(ui::Rect{0, height_ - 20, w, 20});
    pageCtrl->setNumberOfPages(5);
    pageCtrl->setCurrentPageIndicatorTintColor(ui::Color::lightGray());
    pageCtrl->setPageIndicatorTintColor(ui::Color::gray());
    pageCtrl->setHidden(true);
    if (superView) {
        superView->addSubview(scroller);
        superView->addSubview(pageCtrl);
    }
}

// Board and dots were added to the superview, not to the bar, so they are taken off explicitly
// after the delegate and observer are unhooked.
FaceToolbar::~FaceToolbar() {
    toolbarDelegate.reset();
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (scroller) scroller->removeFromSuperview();
    if (pageCtrl) pageCtrl->removeFromSuperview();
}

// The Emoji look leaves the page dots alone; faceChange reveals them after its slide finishes. The
// bean flag is true only in Resting, and sendAction reports it.
void FaceToolbar::setLook(Look look) {
    look_ = look;
    switch (look) {
    case Look::Resting:
        faceButton->setImage(ui::Image::named("chat_smile"));
        sendGift->setImage(ui::Image::named("playlive_bean"));
        pageCtrl->setHidden(true);
        faceKeyboardIsHidden_ = true;
        sendisBeans_ = true;
        break;
    case Look::Typing:
        faceButton->setImage(ui::Image::named("chat_smile"));
        sendGift->setImage(ui::Image::named("chat_delete"));
        pageCtrl->setHidden(true);
        faceKeyboardIsHidden_ = true;
        sendisBeans_ = false;
        break;
    case Look::Emoji:
        faceButton->setImage(ui::Image::named("keyboard"));
        sendGift->setImage(ui::Image::named("chat_delete"));
        faceKeyboardIsHidden_ = false;
        sendisBeans_ = false;
        break;
    }
}

// The bar is always 40 high, so callers pass barY as boardY − 40 to make the two touch.
void FaceToolbar::moveTo(double barY, double boardY, double duration, std::function<void()> done) {
    double sw = width_;
    ui::View::animate(
        duration,
        [this, barY, boardY, sw] {
            setFrame({0, barY, sw, 40});
            scroller->setFrame({0, boardY, sw, 150});
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

// Puts the bar on top of the keyboard and parks the board behind it. For example, H = 667 with a
// 258-high keyboard gives bar y 369 and board y 409.
void FaceToolbar::keyboardWillShow(const base::Notification& n) {
    if (isFullScreen) return;
    auto end = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
    keyBoardFrame_ = {end.x, end.y, end.width, end.height};
    auto sv = theSuperView.lock();
    double H = sv ? sv->height() : height_;
    moveTo(H - (end.height + 40), H - end.height, ui::keyboardAnimationDuration(n.userInfo));
    setLook(Look::Typing);
    if (auto d = toolbarDelegate.get()) d->faceboardisShow();
}

void FaceToolbar::keyboardWillHide(const base::Notification& n) {
    // While the emoji board is up, a keyboard hide comes from faceChange resigning the field, so
    // the bar stays above the board.
    if (isFullScreen || !faceKeyboardIsHidden_) return;
    moveTo(height_ - 40, height_, ui::keyboardAnimationDuration(n.userInfo));
}

void FaceToolbar::faceChange() {
    if (!faceKeyboardIsHidden_) {
        textView->becomeFirstResponder();
        setLook(Look::Typing);
        return;
    }
    auto sv = theSuperView.lock();
    double H = sv ? sv->height() : height_;
    std::weak_ptr<ui::PageControl> dots = pageCtrl;
    // 190 is the 150-high board plus the 40-high bar. The dots are held weakly, so a completion
    // after teardown does nothing.
    moveTo(H - 190, H - 150, 0.25, [dots] {
        if (auto p = dots.lock()) p->setHidden(false);
    });
    // The look changes before the field resigns, so the hide handler that follows finds the board
    // marked as shown and leaves the bar in place.
    setLook(Look::Emoji);
    if (auto d = toolbarDelegate.get()) d->faceboardisShow();
    if (textView->isFirstResponder()) textView->resignFirstResponder();
}

void FaceToolbar::dismissKeyBoard() {
    if (textView->isFirstResponder()) textView->resignFirstResponder();
    moveTo(height_ - 40, height_, 0.25);
    if (auto d = toolbarDelegate.get()) d->faceboardisHidden();
    setLook(Look::Resting);
}

void FaceToolbar::sendAction() {
    if (!legacyroom::chatJoined()) {
        legacyroom::showHint("弹幕正在连接中");
        return;
    }
    // In the Resting look this is the bean button, so the delegate gets isBeans true along with
    // whatever the field holds.
    if (auto d = toolbarDelegate.get()) d->sendTextAction(textView->text(), sendisBeans_);
    // A bean request leaves the typed text where it is.
    if (!sendisBeans_) textView->setText("");
    dismissKeyBoard();
}

void FaceToolbar::initGift() {
    if (!legacyroom::chatJoined()) {
        legacyroom::showHint("弹幕正在连接中");
        return;
    }
    textView->resignFirstResponder();
    if (!legacyroom::isLoggedIn()) {
        legacyroom::showLoginAlert("登录后才能送礼物", this);
        return;
    }
    // A new sheet is built on each tap from allAry, moneyDic and imgArray as they are at that
    // moment.
    auto sheet = giftView::initWithSmallScreen(allAry, moneyDic, imgArray);
    sheet->delegate = this;
    sheet->setUid(uid);
    sheet->showInView();
}

void FaceToolbar::showAlertWithNoLogin() { legacyroom::showLoginAlert("登录后才能发言", this); }

// Refuses focus while logged out, so no keyboard appears and nothing can be typed.
bool FaceToolbar::textFieldShouldBeginEditing(ui::TextField&) {
    if (legacyroom::isLoggedIn()) return true;
    showAlertWithNoLogin();
    return false;
}

bool FaceToolbar::textFieldShouldReturn(ui::TextField&) {
    sendAction();
    return true;
}

void FaceToolbar::selectedFacialView(const std::string& text) {
    // The delete entry trims the field through ChatEmojiText::deleteBackward, given the known
    // codes in titleArray. Any other entry is appended.
    if (text == "删除") {
        textView->setText(ChatEmojiText::deleteBackward(textView->text(), titleArray));
        return;
    }
    textView->setText(textView->text() + text);
}

void FaceToolbar::scrollViewDidEndDecelerating(ui::ScrollView& s) {
    // The page is the offset divided by one screen width, truncated. For example, offset 750 with
    // width 375 gives page 2.
    pageCtrl->setCurrentPage(int(s.contentOffset().x / ui::Screen::mainScreen().width()));
}

void FaceToolbar::goChongZhiViewController() {
    if (auto d = toolbarDelegate.get()) d->giftViewGotoChongZhiController();
}

void FaceToolbar::alertView(ui::AlertView&, long buttonIndex) {
    // Index 0 only dismisses the login alert; any other button posts the close-player
    // notification.
    if (buttonIndex != 0) base::NotificationCenter::defaultCenter().post(legacyroom::kClosePlayViewController);
}
