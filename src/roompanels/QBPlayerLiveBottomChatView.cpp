/*
 * Runs the room's bottom chat area: a chat list over an input bar, an optional box view and a tap
 * recogniser that puts input away. State passes between calls through flags: keyboardIsShow
 * follows keyboard notifications, isFaceButtonState decides whether the face button raises the
 * emoji panel, and isClickFaceButton tells the will-hide handler to raise that panel instead of
 * dropping the bar. Bar moves go through moveBar, whose completions run only while the view lives.
 */
#include "roompanels/QBPlayerLiveBottomChatView.h"

#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "room/QBModelLive.h"
#include "roompanels/QBPlayerLiveBoxClaim.h"
#include "service/UserManager.h"

const char* const kNotiGologin = "Noti_Gologin";

QBPlayerLiveBottomChatView::QBPlayerLiveBottomChatView(const ui::Rect& frame) : ui::View(frame) {
    addSubview(chatTableView());
    addSubview(boxView());
    addSubview(keyboardView());
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(this, &QBPlayerLiveBottomChatView::onTapGestureHandle);
    tap_->setDelegate(static_cast<ui::GestureRecognizerDelegate*>(this));
    addGestureRecognizer(tap_);
    // The handlers capture this as a raw pointer, so the destructor's removal must pair with this
    // registration.
    playerLiveKeyBoardNotification();
}

QBPlayerLiveBottomChatView::~QBPlayerLiveBottomChatView() {
    base::log("removeChatKeyboardNotification");
    removeChatKeyboardNotification();
}

std::shared_ptr<QBPlayerLiveBottomChatTableView> QBPlayerLiveBottomChatView::chatTableView() {
    if (!chatTableView_) {
        // Built on the first call; the list fills the height above the bar's strip, so the bar
        // lies directly below it.
        chatTableView_ = std::make_shared<QBPlayerLiveBottomChatTableView>(
            ui::Rect{0, 0, ui::Screen::mainScreen().width(), height() - QBPlayerLiveKeyboardView::kBarHeight},
            ui::TableViewStyle::Plain);
        chatTableView_->setBackgroundColor(ui::Color::white());
    }
    return chatTableView_;
}

std::shared_ptr<QBPlayerLiveKeyboardView> QBPlayerLiveBottomChatView::keyboardView() {
    if (!keyboardView_) {
        // Tall enough for the bar and the emoji panel; at listBottom the panel part lies below the
        // view's bottom until the bar is raised.
        keyboardView_ = std::make_shared<QBPlayerLiveKeyboardView>(
            ui::Rect{0, listBottom(), ui::Screen::mainScreen().width(),
                     QBPlayerLiveKeyboardView::kBarHeight + QBPlayerLiveKeyboardView::kEmojiHeight});
        keyboardView_->keyboardDelegate = static_cast<QBPlayerLiveKeyboardViewDelegate*>(this);
    }
    return keyboardView_;
}

std::shared_ptr<QBPlayerLiveBoxView> QBPlayerLiveBottomChatView::boxView() {
    // boxRemoved_ stops a later call from building a new box after removeBoxView.
    if (!boxView_ && !boxRemoved_) {
        boxView_ = QBPlayerLiveBoxView::init();
        boxView_->setHidden(true);
        boxView_->setDelegate(static_cast<QBPlayerLiveBoxViewDelegate*>(this));
        boxView_->setupFrame(width() - 60, height() - 130);
    }
    return boxView_;
}

void QBPlayerLiveBottomChatView::removeBoxView() {
    if (!boxView_) return;
    auto box = boxView_;
    // The member is cleared first, so from here on the getter and the loader see no box.
    boxView_.reset();
    boxRemoved_ = true;
    box->setTimerDestroy();
    box->removeFromSuperview();
}

double QBPlayerLiveBottomChatView::listBottom() const { return height() - QBPlayerLiveKeyboardView::kBarHeight; }

void QBPlayerLiveBottomChatView::loadChatViewDataWithModel(const std::shared_ptr<QBModelLive>& model) {
    if (!model) return;
    liveModel = model;
    // The model is kept even with an empty uid or a removed box; the box then stays hidden.
    if (UserManager::getUid().empty() || !boxView_) return;
    boxView_->setHidden(false);
    boxView_->setTimeKeyDictionary();
    boxView_->setBoxTimeView();
    boxView_->setTimerRunning();
}

void QBPlayerLiveBottomChatView::moveBar(double y, double duration, std::function<void()> after) {
    auto bar = keyboardView();
    ui::View::animate(
        duration, [bar, y] { bar->setFrame({0, y, bar->width(), bar->height()}); },
        [alive = lifeToken(), after = std::move(after)](bool) {
            // after runs only while the view exists, since the lambdas that callers pass capture
            // this.
            if (!alive.expired() && after) after();
        });
}

void QBPlayerLiveBottomChatView::setRightButtonSends(bool sends) {
    auto bar = keyboardView();
    bar->beanButton()->setImage(ui::Image::named(sends ? "chat_delete" : "playlive_bean"));
    bar->isBeanButtonImg = !sends;
}

void QBPlayerLiveBottomChatView::faceKeyboardBecomeFirstResponder() {
    auto bar = keyboardView();
    bar->faceButton()->setImage(ui::Image::named("outlive_keyboard"));
    setRightButtonSends(true);
    // Raises the bar by the emoji panel's height; the flags change only once the animation ends.
    moveBar(height() - QBPlayerLiveKeyboardView::kBarHeight - QBPlayerLiveKeyboardView::kEmojiHeight, kBarMove,
            [this] {
                isFaceButtonState = false;
                isClickFaceButton = false;
            });
}

void QBPlayerLiveBottomChatView::faceKeyboardResignFirstResponder() {
    keyboardView()->faceButton()->setImage(ui::Image::named("chat_smile"));
    setRightButtonSends(isShow);
    isFaceButtonState = true;
    isClickFaceButton = false;
}

void QBPlayerLiveBottomChatView::playerLiveKeyboardView(QBPlayerLiveKeyboardView& view, int type,
                                                        const std::string& message, ui::View*) {
    switch (type) {
    case QBPlayerLiveKeyboardViewDelegate::kFaceToggle:
        isClickFaceButton = true;
        // With the keyboard up, resigning lets the will-hide handler raise the emoji panel,
        // because isClickFaceButton was just set; with the panel down it is raised; otherwise the
        // panel gives way to the keyboard.
        if (keyboardIsShow) {
            view.textField()->resignFirstResponder();
        } else if (isFaceButtonState) {
            faceKeyboardBecomeFirstResponder();
        } else {
            faceKeyboardResignFirstResponder();
            view.textField()->becomeFirstResponder();
        }
        break;
    case QBPlayerLiveKeyboardViewDelegate::kGift:
        if (auto* d = chatDelegate.get()) d->playerLiveBottomChatView(*this, QBPlayerLiveBottomChatViewDelegate::kGiftPanel);
        break;
    case QBPlayerLiveKeyboardViewDelegate::kBean:
        if (auto* d = chatDelegate.get()) d->playerLiveBottomChatView(*this, QBPlayerLiveBottomChatViewDelegate::kBeanPanel);
        break;
    case QBPlayerLiveKeyboardViewDelegate::kSend: {
        std::string text = message;  // the bar may hand over its field's own text, emptied next
        view.textField()->setText("");
        view.textField()->resignFirstResponder();
        base::log(base::format("message = %@", text));
        // The delegate gets type 0 with the text after the field is emptied and the keyboard
        // dismissed.
        if (auto* d = chatDelegate.get()) d->playerLiveBottomChatView(*this, 0, text);
        break;
    }
    default:
        break;
    }
}

void QBPlayerLiveBottomChatView::playerLiveKeyBoardNotification() {
    if (observing_) return;
    observing_ = true;
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::KeyboardWillShowNotification,
                       [this](const base::Notification& n) { readyALiveChatKeyboardWillShow(n); });
    center.addObserver(this, ui::KeyboardWillHideNotification,
                       [this](const base::Notification& n) { readyALiveChatKeyboardWillHide(n); });
}

void QBPlayerLiveBottomChatView::removeChatKeyboardNotification() {
    if (!observing_) return;
    observing_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void QBPlayerLiveBottomChatView::readyALiveChatKeyboardWillShow(const base::Notification& n) {
    isShow = true;
    double duration = ui::keyboardAnimationDuration(n.userInfo);
    ui::KeyboardFrame begin = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameBeginUserInfoKey);
    ui::KeyboardFrame end = ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey);
    // Only a rising keyboard (begin height above zero, end y less than begin y) moves the bar: a
    // 300-high keyboard puts the bar's top at height - 300 - bar height.
    if (begin.height > 0 && begin.y - end.y > 0) {
        moveBar(height() - end.height - QBPlayerLiveKeyboardView::kBarHeight, duration);
        faceKeyboardResignFirstResponder();
        // isShow stays true only for the resign call above, which therefore shows the send image.
        isShow = false;
    }
    keyboardIsShow = true;
}

void QBPlayerLiveBottomChatView::readyALiveChatKeyboardWillHide(const base::Notification& n) {
    double duration = ui::keyboardAnimationDuration(n.userInfo);
    // A hide caused by the face button raises the emoji panel in the keyboard's place instead of
    // dropping the bar.
    if (isClickFaceButton) {
        faceKeyboardBecomeFirstResponder();
    } else {
        setRightButtonSends(false);
        moveBar(listBottom(), duration, [this] { isFaceButtonState = true; });
    }
    keyboardIsShow = false;
}

void QBPlayerLiveBottomChatView::onTapGestureHandle() {
    isClickFaceButton = false;
    if (keyboardIsShow) {
        // Ending editing triggers will-hide, which drops the bar because isClickFaceButton was
        // just cleared.
        endEditing(true);
        return;
    }
    faceKeyboardResignFirstResponder();
    moveBar(listBottom(), kBarMove, [this] { isFaceButtonState = true; });
}

bool QBPlayerLiveBottomChatView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    ui::Point p = touch.locationIn(this);
    // Taps on the input bar are left to its own controls.
    return !keyboardView()->frame().contains(p);
}

void QBPlayerLiveBottomChatView::boxView(QBPlayerLiveBoxView& box, const base::Value& key) {
    if (!liveModel) return;
    // A box claim needs the room's cid, so no claim is sent before a live model is loaded.
    QBPlayerLiveBoxClaim::claim(std::static_pointer_cast<QBPlayerLiveBoxView>(box.self()), key, liveModel->cid);
}

void QBPlayerLiveBottomChatView::alertView(ui::AlertView&, long buttonIndex) {
    // Only button index 1 posts the login notification.
    if (buttonIndex == 1) base::NotificationCenter::defaultCenter().post(kNotiGologin);
}
