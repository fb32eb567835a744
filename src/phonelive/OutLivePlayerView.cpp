/*
 * Draws the controls over the phone-live player: the streamer card, the viewer strip, exit, the
 * bottom bar, a streamer detail sheet that slides up, a no-live notice and a spinner. Actions go
 * to outLiveDelegate, the room. Subscribing calls the service, and its reply updates the card and
 * the sheet together. The chat input bar is made on first use and moved by keyboard notifications.
 * In portrait its frame is passed on to the room. The constructor registers the keyboard observers
 * and the destructor removes them, stopping the heart timers and the delayed notice dismissal as
 * well.
 */
#include "phonelive/OutLivePlayerView.h"

#include "app/ContentManager.h"
#include "phonelive/QBHeartAnimation.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <cstdlib>

namespace {

// Every hint from this overlay is shown on the key window.
void toast(const std::string& text) { ContentManager::showHint(text, ui::Application::shared().keyWindow()); }

ui::Rect frameOf(const ui::KeyboardFrame& f) { return {f.x, f.y, f.width, f.height}; }

// An empty uid counts as signed out.
bool signedIn() { return !UserManager::getUid().empty(); }

} // namespace

OutLivePlayerView::OutLivePlayerView(const ui::Rect& frame, bool horizontal) : ui::View(frame), isHorizontal(horizontal) {
    double W = frame.width(), H = frame.height();
    setBackgroundColor(ui::Color::clear());

    userView = std::make_shared<OutLiveUserView>(ui::Rect{10, 25, kCardWidth, 44});
    // The overlay is delegate to the card, the bar, the sheet, the input bar and its own tap
    // gesture, through the casts to each interface.
    userView->delegate = static_cast<OutLiveUserViewDelegate*>(this);
    addSubview(userView);

    exitButton = std::make_shared<ui::Button>(ui::Rect{W - 44, 25, 44, 44});
    exitButton->setImage(ui::Image::named("outlive_exit"));
    exitButton->addTarget(this, &OutLivePlayerView::onClickButtonExitOutLive, ui::ControlEventTouchUpInside);
    addSubview(exitButton);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    layout->minimumLineSpacing = 10;
    layout->itemSize = {34, 34};
    // In landscape the strip takes the right third, less the exit button. For W = 667 it starts at
    // 444.7 and is 178.3 wide. In portrait it starts 5 after the card and runs up to the exit
    // button.
    ui::Rect strip{2 * W / 3, 30, W / 3 - 44, 34};
    if (!isHorizontal) {
        double x = userView->frame().maxX() + 5;
        strip = {x, 30, W - x - 44, 34};
    }
    userCollectionView = std::make_shared<OutLiveUserCollectionView>(strip, layout);
    addSubview(userCollectionView);

    bottomView = std::make_shared<OutLiveBottomView>(ui::Rect{0, H - 50, W, 44});
    bottomView->delegate = static_cast<OutLiveBottomViewDelegate*>(this);
    addSubview(bottomView);

    // The sheet waits below the bottom edge (y = H) and is invisible until showUserDtailView
    // slides it to y = 0.
    userDetailView = std::make_shared<OutLiveUserDetailView>(ui::Rect{0, H, W, H}, isHorizontal);
    userDetailView->setAlpha(0);
    userDetailView->delegate = static_cast<OutLiveUserDetailViewDelegate*>(this);
    addSubview(userDetailView);

    noLiveView = std::make_shared<ui::Label>(ui::Rect{20, 0, W - 40, 60});
    noLiveView->setCenter({W / 2, H / 2});
    noLiveView->setHidden(true);
    noLiveView->setText("当前主播已经离开房间啦!\n可以到其他房间观看");
    noLiveView->setTextColor(ui::Color::rgb(255, 55, 27));
    noLiveView->setNumberOfLines(0);
    noLiveView->setTextAlignment(ui::TextAlignment::Center);
    noLiveView->setFont(ui::Font::boldSystem(ui::Screen::mainScreen().height() == 736 ? 21 : 19));
    addSubview(noLiveView);

    indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView->setFrame({0, 0, 40, 40});
    indicatorView->setCenter({W / 2, H / 2});
    indicatorView->setColor(ui::Color::rgb(255, 81, 12));
    addSubview(indicatorView);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &OutLivePlayerView::onTapPlayerView);
    tap->setDelegate(static_cast<ui::GestureRecognizerDelegate*>(this));
    addGestureRecognizer(tap);
    // These observers use `this`, so the destructor must remove them before the overlay goes.
    monitorKeyboardNotification();
}

OutLivePlayerView::~OutLivePlayerView() {
    removeKeyboardNotification();
    stopHeartTimer();
    if (pressTimer_) pressTimer_->invalidate();
    // Cancels the one-second dismissal of the landscape login notice, which is keyed by this
    // overlay and that name.
    base::RunLoop::main().cancelPerform(this, "dismissLoginNotice");
    base::log("-[OutLivePlayerView dealloc]");
}

std::shared_ptr<ChatKeyboardView> OutLivePlayerView::keyboardView() {
    if (!keyboardView_) {
        // The bar starts invisible just below the bottom edge. It is the 49-point input row plus
        // the emoji area.
        keyboardView_ = std::make_shared<ChatKeyboardView>(ui::Rect{0, height(), width(), emojiAreaHeight() + 49});
        keyboardView_->setAlpha(0);
        keyboardView_->delegate = static_cast<ChatKeyboardViewDelegate*>(this);
        addSubview(keyboardView_);
    }
    return keyboardView_;
}

// In landscape the strip keeps its fixed place. In portrait it follows the card's right edge
// whenever the card's width changes.
void OutLivePlayerView::followCard() {
    if (isHorizontal) return;
    double x = userView->frame().maxX() + 5;
    userCollectionView->setFrame({x, 30, width() - x - 44, 34});
}

void OutLivePlayerView::getOutPlayerViewWithInfoModel(const std::shared_ptr<QBModelOutPlayLive>& info) {
    if (!info) return;
    liveInfoModel = info;
    userView->getOutLiveUserViewWithInfoModel(*info);
    userDetailView->getOutLiveUserDetailViewWithInfoModel(*info);
    // An `is_desrc` of 1 (number or text) makes the card narrow. An empty value or any other value
    // keeps it at full width.
    if (!info->is_desrc.empty() && base::intValue(base::Value(info->is_desrc)) == 1) {
        userView->setFrame({10, 25, kCardNarrowWidth, 44});
        followCard();
    }
}

// --- streamer cards

void OutLivePlayerView::showUserDtailView() {
    auto detail = userDetailView;
    double W = width(), H = height();
    // Made visible first, so the slide from y = H to 0 is seen for its 0.25 s.
    detail->setAlpha(1);
    ui::View::animate(0.25, [detail, W, H] { detail->setFrame({0, 0, W, H}); });
}

void OutLivePlayerView::outLiveUserView(OutLiveUserView& card, ui::Button& subscribe) {
    // Both subscribe buttons go through one handler, which is given both the card's and the
    // sheet's, so the two stay in step.
    userViewWithSubscribe(card, subscribe, *userDetailView, *userDetailView->btnSubscribe);
}

void OutLivePlayerView::outLiveUserDetailView(OutLiveUserDetailView& detail, ui::Button& subscribe) {
    userViewWithSubscribe(*userView, *userView->subScribeBtn, detail, subscribe);
}

void OutLivePlayerView::userViewWithSubscribe(OutLiveUserView& card, ui::Button& subScribeBtn,
                                              OutLiveUserDetailView& detail, ui::Button& btnSubscribe) {
    // Without a signed-in user, the login prompt shows and no request is made.
    if (!signedIn()) {
        goLogin();
        return;
    }
    if (!liveInfoModel) return;
    // A viewer's own room is refused. The uids are compared as integers.
    if (base::intValue(base::Value(UserManager::getUid())) == base::intValue(base::Value(liveInfoModel->channel_uid))) {
        toast("不能订阅自己");
        return;
    }
    // The reply may come after the overlay, the card or a button is gone. Weak references let it
    // be dropped unless all four are still there.
    std::weak_ptr<ui::View> weakSelf = self();
    std::weak_ptr<ui::View> weakCard = card.self(), weakButton = subScribeBtn.self(), weakDetailButton = btnSubscribe.self();
    QBHttpManager::getDoSubscribeWithCid(
        liveInfoModel->cid, liveInfoModel->channel_uid,
        [weakSelf, weakCard, weakButton, weakDetailButton](const base::Value& reply, const auto& error) {
            auto overlay = std::static_pointer_cast<OutLivePlayerView>(weakSelf.lock());
            auto cardView = weakCard.lock();
            auto button = std::dynamic_pointer_cast<ui::Button>(weakButton.lock());
            auto detailButton = std::dynamic_pointer_cast<ui::Button>(weakDetailButton.lock());
            if (!overlay || !cardView || !button || !detailButton) return;
            const base::Value& message = base::member(reply, "message");
            std::optional<std::string> text;
            if (message.is_string()) text = message.get<std::string>();
            // The reply's message is shown before the outcome is looked at. When there is no
            // message, the hint text is empty.
            toast(text.value_or(""));
            if (error || base::intValue(base::member(reply, "status")) != 1) return;
            // The reply's code, read as text, chooses the new state.
            std::string code = base::describe(base::member(reply, "code"));
            if (code == "130") {
                // Subscribed: the sheet's button turns green with the subscribed title, the card's
                // button fades, and the card narrows while the strip follows it.
                detailButton->setTitle("已订阅");
                detailButton->setBackgroundColor(outlive::kSubscribedGreen);
                ui::View::animate(0.3, [overlay, cardView, button] {
                    button->setAlpha(0);
                    cardView->setFrame({10, 25, kCardNarrowWidth, 44});
                    overlay->followCard();
                });
            } else if (code == "1300") {
                // Unsubscribed: both buttons go back to the subscribe title in red, the card
                // widens, and the card's button shows again only once the animation completes.
                for (const auto& b : {button, detailButton}) {
                    b->setTitle("订阅");
                    b->setBackgroundColor(outlive::kAccentRed);
                }
                ui::View::animate(
                    0.3,
                    [overlay, cardView] {
                        cardView->setFrame({10, 25, kCardWidth, 44});
                        overlay->followCard();
                    },
                    [button](bool) { button->setAlpha(1); });
            } else {
                toast(text.value_or(""));
            }
        });
}

// --- bottom bar and input bar

void OutLivePlayerView::outLiveBottomView(OutLiveBottomView&, ui::Button& button) {
    // Chat, gifts and beans all need a signed-in user.
    if (!signedIn()) {
        goLogin();
        return;
    }
    switch (button.tag()) {
    case OutLiveBottomView::kTagMessage: {
        // The bottom bar gives way to the input bar. Starting to edit brings up the keyboard,
        // whose will-show notification then raises the bar.
        auto bar = keyboardView();
        bottomView->setAlpha(0);
        bar->setAlpha(1);
        bar->startEditing();
        break;
    }
    case OutLiveBottomView::kTagGift:
        if (auto* room = outLiveDelegate.get()) room->showGiftView();
        break;
    case OutLiveBottomView::kTagBean:
        if (auto* room = outLiveDelegate.get()) room->showBeanView();
        break;
    default:
        break;
    }
}

void OutLivePlayerView::sendMessage() {
    auto bar = keyboardView();
    std::string text = bar->textfield->text();
    // Empty text is refused with a hint. Sent or not, the input closes through onTapPlayerView.
    if (text.empty()) {
        toast("发言不能为空");
    } else {
        if (auto* room = outLiveDelegate.get()) room->sendMessageWithContent(text);
        bar->textfield->setText("");
    }
    onTapPlayerView();
}

void OutLivePlayerView::onTapPlayerView() {
    endEditing(false);
    // Looks at keyboardView_ directly, so a tap before any chat does not create the bar.
    if (keyboardView_) {
        auto overlay = std::static_pointer_cast<OutLivePlayerView>(self());
        auto bar = keyboardView_;
        ui::View::animate(
            0.25,
            [overlay, bar] {
                overlay->isEmojiKeyboard = false;
                overlay->bottomView->setAlpha(1);
                // The bar slides below the bottom edge and emoji mode is reset. Alpha drops to 0
                // only after the slide, so the bar stays visible while it moves.
                bar->setFrame({0, overlay->height(), overlay->width(), overlay->height()});
                bar->btnEmoji->setImage(ui::Image::named("chat_smile"));
                if (!overlay->isHorizontal) overlay->duration(0.25, bar->frame());
            },
            [bar](bool) { bar->setAlpha(0); });
    }
    // The room is told to show its button on every tap, whether or not the input was open.
    if (auto* room = outLiveDelegate.get()) room->showBtnShow();
}

void OutLivePlayerView::clickEmojiKeyboard(ui::Button& button) {
    auto bar = keyboardView();
    if (isEmojiKeyboard) {
        isEmojiKeyboard = false;
        button.setImage(ui::Image::named("chat_smile"));
        bar->textfield->becomeFirstResponder();
    } else {
        // The flag is set before the field resigns, so the will-hide handler sees emoji mode and
        // leaves the emoji area up.
        isEmojiKeyboard = true;
        button.setImage(ui::Image::named("outlive_keyboard"));
        bar->textfield->resignFirstResponder();
        if (auto* room = outLiveDelegate.get()) room->hideBtnShow();
    }
}

void OutLivePlayerView::onClickButtonExitOutLive(ui::Control&) {
    if (auto* room = outLiveDelegate.get()) room->exitOutLiveRoom();
}

bool OutLivePlayerView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    // Taps on the emoji keys write into the field; they must not close the input.
    auto touched = touch.view.lock();
    // Walks from the touched view up through its superviews. A touch inside any emoji view is
    // ignored.
    for (ui::View* v = touched.get(); v; v = v->superview())
        if (dynamic_cast<ChatEmojiView*>(v)) return false;
    return true;
}

// --- keyboard

void OutLivePlayerView::monitorKeyboardNotification() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::KeyboardWillShowNotification,
                       [this](const base::Notification& n) { readyALiveKeyboardWillShow(n); });
    center.addObserver(this, ui::KeyboardWillHideNotification,
                       [this](const base::Notification& n) { readyALiveKeyboardWillHide(n); });
}

void OutLivePlayerView::removeKeyboardNotification() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.removeObserver(this, ui::KeyboardWillShowNotification);
    center.removeObserver(this, ui::KeyboardWillHideNotification);
}

void OutLivePlayerView::readyALiveKeyboardWillShow(const base::Notification& n) {
    auto bar = keyboardView();
    isEmojiKeyboard = false;
    bar->btnEmoji->setImage(ui::Image::named("chat_smile"));
    // The bar is placed 49 above the keyboard's top and is P + 49 high. For a keyboard top of 409
    // and P = 216, the bar goes to y = 360 and is 265 high.
    double seconds = ui::keyboardAnimationDuration(n.userInfo);
    ui::Rect begin = frameOf(ui::keyboardFrame(n.userInfo, ui::KeyboardFrameBeginUserInfoKey));
    ui::Rect end = frameOf(ui::keyboardFrame(n.userInfo, ui::KeyboardFrameEndUserInfoKey));
    double P = emojiAreaHeight();
    double keyboardTop = end.y();
    bool rises = begin.height() > 0 && begin.y() > end.y();
    // The system version is read as a number, so "7.1" gives 7.1. Below 8, the keyboard's height
    // in landscape is taken from its frame's width, and whether it rises is judged by x.
    if (std::atof(ui::Device::current().systemVersion().c_str()) < 8) {
        if (isHorizontal) keyboardTop = height() - end.width();
        rises = begin.height() > 0 && !(begin.x() > end.x());
    }
    // Only a keyboard that comes up from below moves the bar. Other frame changes are ignored.
    if (!rises) return;
    ui::Rect target{0, keyboardTop - 49, width(), P + 49};
    ui::View::animate(seconds, [bar, target] { bar->setFrame(target); });
    if (!isHorizontal) duration(seconds, bar->frame());
}

void OutLivePlayerView::readyALiveKeyboardWillHide(const base::Notification& n) {
    auto bar = keyboardView();
    double seconds = ui::keyboardAnimationDuration(n.userInfo);
    double P = emojiAreaHeight();
    // In emoji mode the emoji area stays up where the keyboard was.
    ui::Rect target{0, isEmojiKeyboard ? height() - 49 - P : height(), width(), P + 49};
    ui::View::animate(seconds, [bar, target] { bar->setFrame(target); });
    if (!isHorizontal) duration(seconds, bar->frame());
}

// Sets the bar to the frame and reports it, with the animation time, to the room. It is called
// only in portrait.
void OutLivePlayerView::duration(double seconds, const ui::Rect& endFrame) {
    keyboardView()->setFrame(endFrame);
    if (auto* room = outLiveDelegate.get()) room->keyBoardViewRect(endFrame, seconds);
}

// --- login prompt

void OutLivePlayerView::goLogin() {
    const std::string title = "您还没有登录,请先登录";
    // In portrait, an alert with cancel and confirm buttons goes to alertView with this overlay as
    // its delegate.
    if (!isHorizontal) {
        loginAlert = ui::AlertView::make(title, "", static_cast<ui::AlertViewDelegate*>(this), "取消", {"确定"});
        loginAlert->show();
        return;
    }
    // Landscape: a notice that goes by itself; no login screen is offered there.
    auto notice = ui::AlertView::make(title, "", nullptr, "");
    notice->show();
    std::weak_ptr<ui::AlertView> weak = notice;
    // The notice is held weakly, so if it is already gone when the second passes, nothing happens.
    base::RunLoop::main().performAfterDelay(this, "dismissLoginNotice", 1.0, [weak] {
        if (auto alert = weak.lock()) alert->dismissWithClickedButtonIndex(0, true);
    });
    loginAlert = notice;
}

void OutLivePlayerView::alertView(ui::AlertView&, long buttonIndex) {
    // Only index 1, the confirm button, leads the room to its login screen.
    if (buttonIndex != 1) return;
    if (auto* room = outLiveDelegate.get()) room->outLivePlayerViewGoLogin();
}

// --- hearts

void OutLivePlayerView::addHeart() {
    auto heart = std::make_shared<QBHeartAnimation>(ui::Rect{0, 0, kHeartSize, kHeartSize});
    addSubview(heart);
    // Each heart starts near the chat button, 38 in and 28 above the bottom edge.
    heart->setCenter({38, height() - 28});
    heart->animateInView(self());
}

void OutLivePlayerView::startHeartTimer() {
    // Any running timer is stopped first, so at most one adds a heart each second.
    stopHeartTimer();
    std::weak_ptr<ui::View> weak = self();
    heartTimer_ = base::Timer::scheduled(1.0, true, [weak](base::Timer&) {
        if (auto overlay = std::static_pointer_cast<OutLivePlayerView>(weak.lock())) overlay->addHeart();
    });
}

void OutLivePlayerView::stopHeartTimer() {
    if (heartTimer_) heartTimer_->invalidate();
    heartTimer_.reset();
}

void OutLivePlayerView::onLongPressHearts(ui::GestureRecognizer& press) {
    // While the press lasts, a heart is added every 0.2 s. A new press replaces the running timer,
    // and an ended or cancelled press stops it.
    if (press.state() == ui::GestureState::Began) {
        std::weak_ptr<ui::View> weak = self();
        if (pressTimer_) pressTimer_->invalidate();
        pressTimer_ = base::Timer::scheduled(0.2, true, [weak](base::Timer&) {
            if (auto overlay = std::static_pointer_cast<OutLivePlayerView>(weak.lock())) overlay->addHeart();
        });
    } else if (press.state() == ui::GestureState::Ended || press.state() == ui::GestureState::Cancelled) {
        if (pressTimer_) pressTimer_->invalidate();
        pressTimer_.reset();
    }
}
