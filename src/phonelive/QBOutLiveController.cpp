/*
 * Runs the go-live set-up screen. viewDidLoad builds the form and restores the stored room type,
 * while the picker and room-type callbacks write frame rate, quality, ingest line and orientation
 * into UserManager. The start button runs a fixed chain: an optional cellular confirmation, then
 * startLivingWithButton, then changeChannelName when the title differs, then updateOutdoorLive,
 * then goAliveRoom. updateOutdoorLive passes through LiveEndReporter, which must get one answer
 * per start token before the on-air screen is shown. userModel must be set through
 * getUserModelInfo before the view loads, because the stream URL and form defaults are read from
 * it.
 */
#include "phonelive/QBOutLiveController.h"

#include "app/AppDelegate.h"
#include "app/AppRegistry.h"
#include "app/AppGlobals.h"
#include "app/ContentManager.h"
#include "app/CustomDialogView.h"
#include "app/UIViewControllerHUD.h"
#include "phonelive/LiveEndReporter.h"
#include "phonelive/QBOutLiveShowController.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

const char* const QBOutLiveController::kTip =
    "小贴士:\n1.清晰度受上传速度限制,码率越高,画面越清晰,对应的上传带宽速度也越高。请根据自己的网络状况选择清晰度;\n"
    "2.帧数越高,画面越流畅,但是对于手机的配置要求也越高,如果直播时需要有较大的运动幅度的话可以把帧数调高一点!\n"
    "3.支持iOS8以上的系统!";

namespace {

constexpr const char* kPortrait = "竖屏";
constexpr const char* kLandscape = "横屏";
const ui::Color kAccentRed = ui::Color::rgb(255, 55, 27);
const ui::Color kTipRed = ui::Color::rgb(252, 92, 100);

// Both sizes are the portrait ones, so layout does not change with rotation.
double screenW() { return ui::Screen::mainScreen().portraitWidth(); }
double screenH() { return ui::Screen::mainScreen().portraitHeight(); }
// The start button height scales with screen height. At 568 it is 38, and at 667 it is about 44.6.
double startHeight() { return screenH() * 38 / 568; }
double tipHeight() {
    double h = screenH();
    // Heights are matched exactly. Any height other than 736 or 667 gets the smallest tip box.
    return h == 736 ? 130 : h == 667 ? 110 : 100;
}
double tipFontSize() {
    double h = screenH();
    return h == 736 ? 14 : h == 667 ? 12 : 11;
}
double roomTypeHeight() {
    double h = screenH();
    // Only the two shortest heights get the thin room-type row. All others get 60.
    return h == 568 || h == 480 ? 24 : 60;
}

std::shared_ptr<ui::View> keyWindow() { return ui::Application::shared().keyWindow(); }
void toastOnKeyWindow(const std::string& text) { ContentManager::showHint(text, keyWindow()); }

bool succeeded(const base::Value& reply, const std::optional<QBNetError>& error) {
    // Success requires no transport error and status 1. Any other status, or an error, counts as
    // failure.
    return !error && base::intValue(base::member(reply, "status")) == 1;
}
// Answered with a status other than 1: the service did not apply the request.
bool refused(const base::Value& reply, const std::optional<QBNetError>& error) {
    // Separates an explicit refusal from no answer. A transport error or an absent status returns
    // false, so the caller treats it as unknown rather than refused.
    return !error && !base::member(reply, "status").is_null() && base::intValue(base::member(reply, "status")) != 1;
}
std::string messageOf(const base::Value& reply) { return base::stringValue(base::member(reply, "message")); }

} // namespace

QBOutLiveController::QBOutLiveController() = default;

// Removes every observer registered for this object, so keyboard callbacks that capture this
// cannot run after destruction.
QBOutLiveController::~QBOutLiveController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void QBOutLiveController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    navView()->setHidden(true);
    view()->setBackgroundColor(ui::Color::rgb(34, 41, 48));
    // A full-screen, touchable backdrop. Tapping it ends editing and dismisses the keyboard.
    backgroundImage = std::make_shared<ui::ImageView>(ui::Rect{0, 0, screenW(), screenH()});
    backgroundImage->setImage(ui::ImageEffects::applyDarkEffect(ui::Image::named("alive_ready_bg")));
    backgroundImage->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &QBOutLiveController::endEditingTap);
    backgroundImage->addGestureRecognizer(tap);
    view()->addSubview(backgroundImage);

    // Needs userModel, so it runs only after getUserModelInfo. registerPhoneLiveStreamerScreens
    // sets it before returning the screen.
    setupDefultStreamUrl();

    double W = screenW(), H = screenH();
    textView = std::make_shared<JTextView>();
    textView->setPlacehoder("输入直播标题");
    textView->setPlacehoderColor(ui::Color::white());
    textView->setBackgroundColor(ui::Color::clear());
    textView->setTextColor(ui::Color::white());
    textView->layer().cornerRadius = 5;
    // The title is prefilled with the current room name. startLivingWithButton compares against it
    // to decide whether a rename call is needed.
    if (userModel && !userModel->channel.empty()) textView->setText(userModel->channel);
    view()->addSubview(textView);

    buttonStart = std::make_shared<ui::Button>();
    buttonStart->setTitle("保存设置");
    buttonStart->setBackgroundColor(kTipRed);
    buttonStart->layer().cornerRadius = 15;
    buttonStart->setShowsTouchWhenHighlighted(true);
    buttonStart->setTag(kStart);
    buttonStart->addTarget(this, &QBOutLiveController::onClickButtonWithButtonType, ui::ControlEventTouchUpInside);
    view()->addSubview(buttonStart);

    double pickerW = H == 736 ? 240 : 200;
    // The picker is right-aligned 10 points from the edge, and is wider on the 736-point screen.
    selectView = std::make_shared<JLiveSelectView>(ui::Rect{W - 10 - pickerW, 28, pickerW, 90});
    selectView->delegate = static_cast<JLiveSelectViewDelegate*>(this);
    view()->addSubview(selectView);
    // Placed relative to selectView's frame, so selectView must already be positioned.
    labFrame = std::make_shared<ui::Label>(ui::Rect{selectView->frame().x() - 10 - 55, 28, 55, 30});
    labFrame->setText("帧数:");
    labFrame->setTextAlignment(ui::TextAlignment::Right);
    labFrame->setTextColor(ui::Color::white());
    labFrame->setFont(ui::Font::system(H == 736 ? 16 : 15));
    view()->addSubview(labFrame);

    labTip = std::make_shared<ui::Label>();
    labTip->setNumberOfLines(0);
    labTip->setTextColor(ui::Color::white());
    labTip->setFont(ui::Font::system(tipFontSize()));
    ui::AttributedString tip(kTip);
    tip.setColor(ui::Color::white());
    tip.setColor(kTipRed, {0, 4});
    tip.setColor(kTipRed, {117, 11});
    labTip->setAttributedText(tip);
    view()->addSubview(labTip);

    buttonBack = std::make_shared<ui::Button>(ui::Rect{0, 20, 44, 44});
    buttonBack->setImage(ui::Image::named("whiteBack"));
    buttonBack->layer().cornerRadius = 5;
    buttonBack->setTag(kBack);
    buttonBack->addTarget(this, &QBOutLiveController::onClickButtonWithButtonType, ui::ControlEventTouchUpInside);
    view()->addSubview(buttonBack);

    liveRoomType = std::make_shared<LiveRoomType>(ui::Rect{0, 0, W, roomTypeHeight()});
    liveRoomType->delegate = static_cast<LiveRoomTypeDelegate*>(this);
    // Each object element may rename either button. When several elements carry the same key, the
    // last one wins.
    if (userModel && userModel->live_type.is_array()) {
        for (const auto& element : userModel->live_type) {
            if (!element.is_object()) continue;
            if (element.contains("screentype1")) liveRoomType->btnOut->setTitle(base::describe(element["screentype1"]));
            if (element.contains("screentype2")) liveRoomType->btnShow->setTitle(base::describe(element["screentype2"]));
        }
    }
    view()->addSubview(liveRoomType);
    // Must run after every subview exists, because each frame is chained off the one below it.
    layoutForm();
    std::string stored = UserManager::getOutLiveScreenType();
    // Replays the stored choice through the selection callback, which highlights the button and
    // stores the type again based on its tag.
    if (stored == kLandscape) LiveRoomTypeDidSelectButton(*liveRoomType->btnOut);
    if (stored == kPortrait) LiveRoomTypeDidSelectButton(*liveRoomType->btnShow);

    textView->becomeFirstResponder();
}

void QBOutLiveController::layoutForm() {
    double W = screenW(), H = screenH(), S = startHeight();
    // Layout is built bottom-up from the start button. At 320×568 the start button is at y 520,
    // the tip at 415, the room-type row at 381, and the title at 204.
    textView->setFrame({5, (H - 60) / 2 - 50, W - 10, 60});
    buttonStart->setFrame({10, H - 10 - S, W - 20, S});
    labTip->setFrame({5, buttonStart->frame().y() - 5 - tipHeight(), W - 10, tipHeight()});
    liveRoomType->setFrame({0, labTip->frame().y() - 10 - roomTypeHeight(), W, roomTypeHeight()});
}

void QBOutLiveController::viewWillAppear(bool animated) {
    CustomViewController::viewWillAppear(animated);
    // Observers are added on every appearance and removed on disappearance, so they are never
    // added twice.
    monitorReadyAliveKeyboardNotification();
    ui::Application::shared().setStatusBarHidden(false);
}

void QBOutLiveController::viewWillDisappear(bool animated) {
    CustomViewController::viewWillDisappear(animated);
    removeKeyboardNotification();
}

void QBOutLiveController::monitorReadyAliveKeyboardNotification() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::KeyboardWillShowNotification,
                       [this](const base::Notification& n) { keyboardWillShow(n); });
    center.addObserver(this, ui::KeyboardWillHideNotification,
                       [this](const base::Notification& n) { keyboardWillHide(n); });
}

void QBOutLiveController::removeKeyboardNotification() {
    // Removes all of this object's observers, not only the keyboard ones.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (textView) textView->resignFirstResponder();
}

void QBOutLiveController::keyboardWillShow(const base::Notification& note) {
    auto begin = ui::keyboardFrame(note.userInfo, ui::KeyboardFrameBeginUserInfoKey);
    auto end = ui::keyboardFrame(note.userInfo, ui::KeyboardFrameEndUserInfoKey);
    // Only a keyboard that rises, ending above where it began, moves the form. Frame changes that
    // lower or resize it in place are ignored.
    if (!(begin.height > 0 && end.y < begin.y)) return;
    double top = end.y;
    // The same bottom-up chain as layoutForm, anchored 10 points above the keyboard top. Here the
    // room-type row sits directly on the tip with no gap, and the title is placed at half the
    // tip's y.
    ui::View::animate(ui::keyboardAnimationDuration(note.userInfo), [this, top] {
        ui::Rect start = buttonStart->frame();
        start.origin.y = top - 10 - start.height();
        buttonStart->setFrame(start);
        ui::Rect tip = labTip->frame();
        tip.origin.y = start.y() - 5 - tip.height();
        labTip->setFrame(tip);
        ui::Rect row = liveRoomType->frame();
        row.origin.y = tip.y() - row.height();
        liveRoomType->setFrame(row);
        ui::Rect title = textView->frame();
        title.origin.y = tip.y() / 2;
        textView->setFrame(title);
    });
}

void QBOutLiveController::keyboardWillHide(const base::Notification& note) {
    // Returns to the resting layout, animated with the keyboard.
    ui::View::animate(ui::keyboardAnimationDuration(note.userInfo), [this] { layoutForm(); });
}

void QBOutLiveController::endEditingTap() { view()->endEditing(true); }

void QBOutLiveController::setupDefultStreamUrl() {
    // Starts with no URL, so a missing userModel, an unknown stored line, or an empty URL all
    // leave currentStreamUrl empty. goAliveRoom refuses to go on air in that case.
    currentStreamUrl.reset();
    if (!userModel) return;
    std::string line = UserManager::getOutLiveStreamUrlType();
    auto pick = [&](const std::string& url) { if (!url.empty()) currentStreamUrl = url; };
    if (line == "国内") pick(userModel->stream_url_cn);
    else if (line == "国际") pick(userModel->stream_url);
    else if (line.empty()) pick(userModel->stream_url_cn);
}

// buttonSelectType is a raw pointer to a button owned by liveRoomType, used only to clear the
// previous highlight.
void QBOutLiveController::LiveRoomTypeDidSelectButton(ui::Button& button) {
    if (buttonSelectType) {
        buttonSelectType->setBackgroundColor(ui::Color::clear());
        buttonSelectType->setTitleColor(ui::Color::white());
    }
    button.setBackgroundColor(ui::Color::white());
    button.setTitleColor(kAccentRed);
    buttonSelectType = &button;
    // Tag 0 stores portrait and tag 1 stores landscape. Any other tag is highlighted but stores
    // nothing.
    if (button.tag() == 0) UserManager::setOutLiveScreenType(kPortrait);
    if (button.tag() == 1) UserManager::setOutLiveScreenType(kLandscape);
}

void QBOutLiveController::jLiveSelectView(JLiveSelectView&, ui::Button& title, ui::Button& detail) {
    textView->resignFirstResponder();
    std::string value = detail.currentTitle();
    // The row's tag selects the setting: 0 is frame rate, 1 is quality, 2 is ingest line. Values
    // outside each listed set are ignored.
    switch (title.tag()) {
    case 0:
        if (value == "20" || value == "25" || value == "30") UserManager::setOutLiveFrameRate(value);
        break;
    case 1:
        if (value == "标清" || value == "高清" || value == "超清") UserManager::setOutLiveBiteRate(value);
        break;
    case 2:
        if (value == "国内" || value == "国际") {
            UserManager::setOutLiveStreamUrlType(value);
            const std::string& url = value == "国内" ? userModel->stream_url_cn : userModel->stream_url;
            // Changing the line replaces the URL at once. Picking a line whose URL is empty clears
            // it, so a later start fails in goAliveRoom.
            currentStreamUrl = url.empty() ? std::nullopt : std::optional<std::string>(url);
        }
        break;
    default:
        break;
    }
}

void QBOutLiveController::onClickButtonWithButtonType(ui::Control& sender) {
    textView->resignFirstResponder();
    view()->endEditing(true);
    if (sender.tag() == kBack) {
        if (auto nav = navigationController()) nav->dismissViewControllerAnimated(true);
        else dismissViewControllerAnimated(true);
        return;
    }
    if (sender.tag() != kStart) return;
    // Starting requires a stored room type. Restoring one in viewDidLoad or tapping a type button
    // supplies it.
    if (UserManager::getOutLiveScreenType().empty()) {
        toastOnKeyWindow("请先选择房间类型");
        return;
    }
    // On cellular the start waits for the dialog. Only its second button, index 1, goes on.
    if (isCellularNetwork) showAlert();
    else startLivingWithButton();
}

void QBOutLiveController::showAlert() {
    auto dialog = CustomDialogView::initWithTitle(
        "提示", "当前网络在非WIFI下，确定要继续直播吗？直播将会产生较大流量哦!", {"取消", "确定"});
    // The dialog holds only a weak reference, so a choice made after the screen is gone does
    // nothing.
    ui::Weak<QBOutLiveController> self(this);
    dialog->showWithCompletion([self](long index) {
        if (auto vc = self.get(); vc && index == 1) vc->startLivingWithButton();
    });
}

void QBOutLiveController::startLivingWithButton() {
    // The version text is read as a number. For example, "8.0" stops here and "10.3" goes on.
    double version = base::floatValue(base::Value(ui::Device::current().systemVersion()));
    if (version <= 8.0) {
        UIViewControllerHUD::showHint(*this, "支持iOS8以上的系统");
        return;
    }
    // Every failing branch after this point hides this indicator. On success it stays until the
    // on-air screen has been presented.
    UIViewControllerHUD::showHudInView(*this, view(), "正在开播");
    if (!userModel || userModel->channel.empty()) {
        // A record without a room title cannot start: withdraw the indicator and say so.
        UIViewControllerHUD::hideHud(*this);
        toastOnKeyWindow("开播失败,请重新登陆");
        return;
    }
    // An unchanged title skips the rename request and goes straight to the start request.
    if (textView->text() == userModel->channel) updateOutdoorLive();
    else changeChannelName();
}

void QBOutLiveController::changeChannelName() {
    std::string title = textView->text();
    if (title.empty()) {
        UIViewControllerHUD::hideHud(*this);
        toastOnKeyWindow("请输入直播标题");
        return;
    }
    ui::Weak<QBOutLiveController> self(this);
    // The rename reply is checked only for status 1. On failure the indicator is withdrawn and the
    // service's message is shown on this view.
    QBHttpManager::getEditRoomInfoWithChannel(base::Value(title), [self](const base::Value& reply, const auto& error) {
        auto vc = self.get();
        if (!vc) return;
        if (succeeded(reply, error)) return vc->updateOutdoorLive();
        UIViewControllerHUD::hideHud(*vc);
        ContentManager::showHint(messageOf(reply), vc->view());
    });
}

void QBOutLiveController::updateOutdoorLive() {
    // Portrait is sent as 2, and any other stored type as 1.
    int screenType = UserManager::getOutLiveScreenType() == kPortrait ? 2 : 1;
    ui::Weak<QBOutLiveController> self(this);
    using StartAnswer = LiveEndReporter::StartAnswer;
    // From here the service may think the room is on the air: the reporter owes an end until a live's end or the
    // start's taking back is confirmed. It sends the start once an end of the last live has its answer.
    LiveEndReporter::shared().liveStarting(screenType, [self, screenType](unsigned long long start) {
        // When the screen is gone or hidden before the request could be sent, the token is
        // answered NotSent, so the reporter knows the service was never told.
        if (auto vc = self.get(); !vc || !vc->isVisible()) {
            LiveEndReporter::shared().liveStartAnswered(start, StartAnswer::NotSent);
            if (vc) UIViewControllerHUD::hideHud(*vc);
            return;
        }
        QBHttpManager::getUpdateOutdoorLiveWithScreenType(screenType, [self, start](const base::Value& reply,
                                                                                    const auto& error) {
            auto vc = self.get();
            bool confirmed = succeeded(reply, error);
            // A streamer who left the screen meanwhile is not put on the air.
            auto answer = confirmed && vc && vc->isVisible() ? StartAnswer::FollowedByLive
                          : !confirmed && refused(reply, error) ? StartAnswer::Refused
                                                                 : StartAnswer::NoLive;
            // Only the reporter's answer decides whether to go on air, so a confirmed start can
            // still end here without presenting anything.
            bool live = LiveEndReporter::shared().liveStartAnswered(start, answer);
            if (!vc) return;
            if (live) return vc->goAliveRoom();
            UIViewControllerHUD::hideHud(*vc);
            // A confirmed start that the reporter did not turn into a live stops silently.
            if (confirmed) return;
            std::string message = messageOf(reply);
            auto* app = AppDelegate::shared();
            // The service's message is preferred. The no-network text appears only when the app is
            // unreachable or has no delegate; otherwise nothing is shown.
            if (!message.empty()) toastOnKeyWindow(message);
            else if (!app || !app->isReachable()) toastOnKeyWindow("没有网络");
        });
    });
}

void QBOutLiveController::goAliveRoom() {
    // Reached after the service accepted the start, so the start is taken back as a live that
    // ended before it ever published.
    if (!currentStreamUrl) {
        UIViewControllerHUD::hideHud(*this);
        toastOnKeyWindow("开播失败,请重新登陆");
        // The service was just told a live starts: take that back, since none will.
        LiveEndReporter::shared().liveEndedEarlier(false);
        return;
    }
    auto show = std::make_shared<QBOutLiveShowController>();
    show->RtmpUrl = *currentStreamUrl;
    show->cid = userModel->cid;
    // Any stored type other than portrait opens the on-air screen in landscape.
    show->IsHorizontal = UserManager::getOutLiveScreenType() != kPortrait;
    ui::Weak<QBOutLiveController> self(this);
    // The set-up screen's indicator stays visible until the presentation completes.
    presentViewController(show, true, [self] {
        if (auto vc = self.get()) UIViewControllerHUD::hideHud(*vc);
    });
}

// The user object is wrapped as a reply's data member, because the user parser is given a whole
// reply. The end reporter is registered before the screen.
void registerPhoneLiveStreamerScreens() {
    registerLiveEndReporter();
    AppRegistry::setScreen(AppScreen::GoLive, [](const base::Value& args) -> std::shared_ptr<ui::ViewController> {
        base::Value reply = base::Value::object();
        reply["data"] = base::member(args, "user");
        auto screen = std::make_shared<QBOutLiveController>();
        screen->getUserModelInfo(QBModelUser::parseJsonWithDictionary(reply));
        return screen;
    });
}
