/*
 * Builds and runs the bottom bar of the full-screen room. The constructor creates every control,
 * points each at a handler and reads the stored scrolling-comment switch. It lays the bar out
 * along the long screen side and, unless a gift sheet is already on the key window, subscribes to
 * keyboard-frame changes. The handlers do local checks such as the login gate, the chat connection
 * and the switch, then forward to the weak delegate or the optional callbacks. layoutSubviews
 * decides from isFullScreen whether keyNotification may move the bar, and the destructor drops the
 * keyboard subscription.
 */
#include "legacyroom/FullScreenToolView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"

#include <algorithm>

namespace {
const ui::Color kGrey = ui::Color::rgb(190, 190, 190);

std::shared_ptr<ui::Button> custom(const std::string& image) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setImage(ui::Image::named(image));
    return b;
}
} // namespace

FullScreenToolView::FullScreenToolView(const ui::Rect& frame) : ui::View(frame) {
    auto& screen = ui::Screen::mainScreen();
    // L is the long screen side, so the layout is landscape whatever the current orientation. With
    // a 414x736 screen, L is 736 and the text field is 736 - 194 = 542 wide.
    double L = std::max(screen.width(), screen.height());
    // The font is 17 on a main screen 736 points high and 15 on any other.
    double F = screen.height() == 736 ? 17 : 15;
    setBackgroundColor(ui::Color::black().withAlpha(0.6));

    textField = ui::View::make<ui::TextField>();
    textField->setDelegate(this);
    textField->setPlaceholder("说点什么吧～～～～");
    textField->setBackgroundColor(ui::Color::white());
    textField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textField->setReturnKeyType(ui::ReturnKeyType::Send);
    textField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField->setFont(ui::Font::system(F));
    // The left view holds the "热词" button and a 0.8-wide separator at x 64. It shows inside the
    // field whether or not the field is editing.
    auto left = ui::View::make(ui::Rect{0, 5, 65, 30});
    reCiButton = ui::Button::withType(ui::ButtonType::Custom);
    reCiButton->setFrame({0, 0, 60, 30});
    reCiButton->setTitle("热词");
    reCiButton->setTitleColor(kGrey);
    reCiButton->titleLabel()->setFont(ui::Font::system(F));
    reCiButton->addTarget(this, &FullScreenToolView::reCiView, ui::ControlEventTouchUpInside);
    left->addSubview(reCiButton);
    auto sep = ui::View::make(ui::Rect{64, 5, 0.8, 20});
    sep->setBackgroundColor(kGrey);
    left->addSubview(sep);
    textField->setLeftView(left);
    textField->setLeftViewMode(ui::TextFieldViewMode::Always);

    sendButton = custom("playlive_bean");
    sendButton->addTarget(this, &FullScreenToolView::send, ui::ControlEventTouchUpInside);
    danmuButton = custom("danmu_show");
    danmuButton->setImage(ui::Image::named("danmu_hide"), ui::ControlStateSelected);
    danmuButton->setContentMode(ui::ContentMode::ScaleAspectFit);
    danmuButton->addTarget(this, &FullScreenToolView::danmuAction, ui::ControlEventTouchUpInside);
    // The holder's x is 5 scaled by L/736: 5 at L = 736, about 4.5 at L = 667. Its tag and the
    // pause button's tag let other code find them.
    auto holder = ui::View::make(ui::Rect{5 * L / 736, 0, 40, 40});
    holder->setTag(kPauseHolderTag);
    pauseButton = custom("button_play");
    pauseButton->setTag(kPauseButtonTag);
    pauseButton->setFrame({5, 5, 30, 30});
    pauseButton->addTarget(this, &FullScreenToolView::onClickPauseButton, ui::ControlEventTouchUpInside);
    holder->addSubview(pauseButton);
    refreshButton = custom("button_refresh");
    refreshButton->addTarget(this, &FullScreenToolView::refreshAction, ui::ControlEventTouchUpInside);
    line1_ = ui::View::make<ui::ImageView>();
    line2_ = ui::View::make<ui::ImageView>();
    for (auto& l : {line1_, line2_}) {
        l->setBackgroundColor(ui::Color::gray());
        l->setAlpha(0.3);
    }

    // When logged in, the button is selected (showing "danmu_hide") exactly when the stored switch
    // is off, and danmuOpen copies the switch. When logged out, comments start open whatever is
    // stored, and nothing is written back.
    if (legacyroom::isLoggedIn()) {
        bool on = PlayManager::getSwitch();
        danmuButton->setSelected(!on);
        danmuOpen = on;
        base::log(on ? "---- 默认 打开弹幕 ---" : "---- 默认 关闭弹幕 ---");
    } else {
        danmuButton->setSelected(false);
        danmuOpen = true;
        base::log("---- 未登录 默认 打开弹幕 ---");
    }

    // Left controls sit at fixed x values. Right controls are measured back from L: the comment
    // switch at L-85, the divider at L-44.5 and the send button at L-35, whose 30 width ends 5
    // short of L. The text field fills from 100 to L-94.
    holder->setFrame({5 * L / 736, 0, 40, 40});
    line1_->setFrame({46.5, 7.5, 1, 25});
    refreshButton->setFrame({60, 5, 27, 27});
    textField->setFrame({100, 4, L - 194, 32});
    danmuButton->setFrame({L - 85, 5, 30, 30});
    line2_->setFrame({L - 44.5, 7.5, 1, 25});
    sendButton->setFrame({L - 35, 5, 30, 30});
    // Adding in this order also sets the stacking order, later views on top.
    for (const ui::View::Ptr& v : std::initializer_list<ui::View::Ptr>{holder, line1_, refreshButton, textField,
                                                                       danmuButton, line2_, sendButton})
        addSubview(v);

    auto kw = legacyroom::keyWindow();
    // observing_ records whether the subscription was made, because it is skipped when a
    // gift-tagged view exists on the key window.
    if (!kw || !kw->viewWithTag(legacyroom::kGiftSheetTag)) {
        observing_ = true;
        base::NotificationCenter::defaultCenter().addObserver(
            this, ui::KeyboardWillChangeFrameNotification, [this](const base::Notification& n) { keyNotification(n); });
    }
}

FullScreenToolView::~FullScreenToolView() {
    base::log("-[FullScreenToolView dealloc]");
    // The keyboard block captures this, so it must be unregistered before the view is gone.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    delgate.reset();
}

void FullScreenToolView::resignFullScreenToolView() {
    if (textField->isFirstResponder()) textField->resignFirstResponder();
}

// Each delegate call re-reads the weak reference, so the second call is skipped if the owner went
// away during the first.
void FullScreenToolView::reCiView() {
    textField->resignFirstResponder();
    if (auto d = delgate.get()) d->hideToolViewAndTitle();
    if (auto d = delgate.get()) d->showReCiView();
}

void FullScreenToolView::onClickPauseButton(ui::Control& button) {
    if (auto d = delgate.get()) d->fullScreenPauseOrPlayAction(static_cast<ui::Button&>(button));
}

void FullScreenToolView::refreshAction() {
    resignFullScreenToolView();
    if (auto d = delgate.get()) d->fullScreenRefreshAction();
}

// Until the chat is joined, the button only shows a hint and does nothing else. Once joined, it
// ends editing and asks the delegate for the gift action.
void FullScreenToolView::send() {
    if (!legacyroom::chatJoined()) {
        legacyroom::showHint("弹幕正在连接中");
        return;
    }
    resignFullScreenToolView();
    if (auto d = delgate.get()) d->fullScreenSendGiftAction();
}

// Selected means comments are off, so a tap flips all four together: the button state, danmuOpen,
// the matching callback if set, and the stored switch. For example, selected leads to open,
// danmuIsOpen and setSwitch(true).
void FullScreenToolView::danmuAction() {
    if (danmuButton->isSelected()) {
        danmuButton->setSelected(false);
        danmuOpen = true;
        if (danmuIsOpen) danmuIsOpen();
        PlayManager::setSwitch(true);
    } else {
        danmuButton->setSelected(true);
        danmuOpen = false;
        if (danmuIsClose) danmuIsClose();
        PlayManager::setSwitch(false);
    }
}

// A logged-out user gets a login alert instead of the keyboard. This view is the alert's delegate,
// so the answer comes back to alertView.
bool FullScreenToolView::textFieldShouldBeginEditing(ui::TextField&) {
    if (legacyroom::isLoggedIn()) return true;
    legacyroom::showLoginAlert("登录后才能发言", this);
    return false;
}

// Editing pauses the owner's timer, and ending editing restarts it. Either callback may be unset.
void FullScreenToolView::textFieldDidBeginEditing(ui::TextField&) {
    if (timerPause) timerPause();
}

void FullScreenToolView::textFieldDidEndEditing(ui::TextField&) {
    if (timerStart) timerStart();
}

// The delegate gets the text before the field is cleared and the keyboard is dismissed.
bool FullScreenToolView::textFieldShouldReturn(ui::TextField& f) {
    if (auto d = delgate.get()) d->fullScreenSendAction(f.text());
    f.setText("");
    f.resignFirstResponder();
    return true;
}

// Index 0 is the "取消" button of showLoginAlert. Any other index asks the room to close through the
// notification.
void FullScreenToolView::alertView(ui::AlertView& alert, long buttonIndex) {
    if (buttonIndex != 0)
        base::NotificationCenter::defaultCenter().post(legacyroom::kExistsFullScreenClosePlayViewController);
}

// The bar moves only while in full screen and attached to a superview. The keyboard's end origin
// is converted from window coordinates into the superview's. The bar is then animated so its
// bottom meets the keyboard top: with the top at y 214 and a 40-high bar, the bar goes to y 174.
void FullScreenToolView::keyNotification(const base::Notification& note) {
    if (!letKeyBoardShow_ || !superview()) return;
    auto end = ui::keyboardFrame(note.userInfo, ui::KeyboardFrameEndUserInfoKey);
    ui::Point top = superview()->convertPointFrom({end.x, end.y}, nullptr);
    double duration = ui::keyboardAnimationDuration(note.userInfo);
    auto f = frame();
    ui::View::animate(duration, [this, f, top] { setFrame({f.x(), top.y - f.height(), f.width(), f.height()}); });
}

// Out of full screen, the bar becomes invisible, the bean sheet is removed and keyboard moves are
// ignored. On every layout pass, in either mode, any gift sheet on the key window is removed.
void FullScreenToolView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (isFullScreen) {
        letKeyBoardShow_ = true;
    } else {
        setAlpha(0);
        legacyroom::removeTagged(legacyroom::keyWindow(), legacyroom::kBeanSheetTag);
        letKeyBoardShow_ = false;
    }
    legacyroom::removeTagged(legacyroom::keyWindow(), legacyroom::kGiftSheetTag);
}

void FullScreenToolView::drawRect(const ui::Rect&) {}
