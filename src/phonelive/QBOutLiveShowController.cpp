/*
 * Runs the on-air screen of a phone live. viewDidLoad builds the views in RtmpInit and defers
 * configurePublishing, which initialises the shared LiveStreamSDK with the stored frame rate and
 * quality and makes this screen its delegate. SDK state changes are posted to the main run loop
 * and update the status pill, isLiving and published_. Every way out (exit while live, exit from
 * the end view, leaving before air, app termination) reports the live's end through reportEnd. The
 * shared endReported_ flag keeps that report to one per live, and ownsFacade_ keeps the shared SDK
 * from being released twice.
 */
#include "phonelive/QBOutLiveShowController.h"

#include "app/AppDelegate.h"
#include "app/ContentManager.h"
#include "phonelive/LiveEndReporter.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/VirtualCamera.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/UserManager.h"

#include <utility>

namespace {

void toastOnKeyWindow(const std::string& text) {
    ContentManager::showHint(text, ui::Application::shared().keyWindow());
}

// Once per live, whichever way out comes first. `atOnce`: this phone stopped its own publisher just now with its
// link up, so the room's line was ours until then. Any other way out may find the room live from elsewhere, and its
// end goes after the room's check; `published`: this phone was on the air in this live.
void reportEnd(const std::shared_ptr<bool>& reported, bool published, bool atOnce = false) {
    // The first caller marks the live reported. Every later call returns here.
    if (std::exchange(*reported, true)) return;
    if (atOnce) LiveEndReporter::shared().liveEnded();
    else LiveEndReporter::shared().liveEndedEarlier(published);
}

} // namespace

QBOutLiveShowController::QBOutLiveShowController() = default;

// Covers a screen freed without disappearing normally. releaseFacade does nothing if already
// released.
QBOutLiveShowController::~QBOutLiveShowController() {
    removeActionNotification();
    releaseFacade();
}

QBOutLiveShowController::Settings QBOutLiveShowController::settingsFor(const std::string& frameRate,
                                                                       const std::string& quality, bool horizontal) {
    // Defaults are 20 fps, 1000000 and 960×540. Example: "30", "超清", portrait gives 30 fps,
    // 1500000 and 720×1280. An unknown frame rate or quality keeps the defaults.
    Settings s{20, 1000000, {960, 540}};
    if (frameRate == "25") s.frameRate = 25;
    if (frameRate == "30") s.frameRate = 30;
    if (quality == "标清") s.bitRate = 7500000, s.size = {640, 360};
    if (quality == "超清") s.bitRate = 1500000, s.size = {1280, 720};
    // Portrait swaps the width and height.
    if (!horizontal) std::swap(s.size.width, s.size.height);
    return s;
}

void QBOutLiveShowController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    navView()->setHidden(true);
    // Requires the screen to be owned by a shared_ptr, as goAliveRoom makes it. The weak handle is
    // what posted tasks and the SDK delegate use.
    weakSelf_ = std::dynamic_pointer_cast<QBOutLiveShowController>(shared_from_this());
    ui::Application::shared().setStatusBarHidden(true);
    // The app keeps this screen until viewDidDisappear clears it.
    if (auto* app = AppDelegate::shared()) app->setLiveShowController(weakSelf_.lock());
    base::NotificationCenter::defaultCenter().addObserver(this, ui::ApplicationWillTerminateNotification,
                                                          [this](const base::Notification&) { clientWillEnd(); });
    RtmpInit();
}

void QBOutLiveShowController::RtmpInit() {
    // Keeps the phone awake during the live. viewDidDisappear undoes this.
    ui::Application::shared().setIdleTimerDisabled(true);
    double w = ui::Screen::mainScreen().portraitWidth(), h = ui::Screen::mainScreen().portraitHeight();
    // Landscape uses the portrait sizes swapped. For example, 375×667 becomes 667×375.
    ui::Rect frame = IsHorizontal ? ui::Rect{0, 0, h, w} : ui::Rect{0, 0, w, h};
    AllBackGroudView = std::make_shared<ui::View>(frame);
    view()->addSubview(AllBackGroudView);

    auto weak = weakSelf_;
    // Deferred to the next main-loop turn, after the views exist. It is skipped if the screen
    // began leaving in the meantime, so the SDK is not set up for a screen on its way out.
    base::RunLoop::main().post([weak] {
        if (auto vc = weak.lock(); vc && !vc->leaving_) vc->configurePublishing();
    });

    liveView = std::make_shared<JLivingView>(frame, IsHorizontal);
    liveView->delegate = static_cast<JLivingViewDelegate*>(this);
    view()->addSubview(liveView);
    // The chat list joins the room of cid at once, before publishing starts.
    liveView->tableView->connetSocketWithCid(cid);

    endView = std::make_shared<JliveEndView>(frame, IsHorizontal);
    view()->addSubview(endView);
    endView->delegate = static_cast<JliveEndViewDelegate*>(this);
    // Hidden until the SDK reports the state that shows the end summary.
    endView->setHidden(true);
}

void QBOutLiveShowController::configurePublishing() {
    // Reads the values the set-up screen's picker stored.
    auto s = settingsFor(UserManager::getOutLiveFrameRate(), UserManager::getOutLiveBiteRate(), IsHorizontal);
    liveFrameRate = s.frameRate;
    liveBitRate = s.bitRate;
    auto& sdk = LiveStreamSDK::sharedinstance();
    sdk.LiveInit(RtmpUrl, AllBackGroudView, s.size, liveBitRate, liveFrameRate);
    // Set only after LiveInit, so stop and release act only on an SDK this screen initialised.
    ownsFacade_ = true;
    sdk.setDelegate(std::static_pointer_cast<LIVESessionDelegate>(weakSelf_.lock()));
}

void QBOutLiveShowController::releaseFacade() {
    // Runs at most once per initialisation. The delegate is cleared before release so no late
    // callback reaches this screen.
    if (!ownsFacade_) return;
    ownsFacade_ = false;
    auto& sdk = LiveStreamSDK::sharedinstance();
    sdk.setDelegate({});
    sdk.LiveRelease();
}

void QBOutLiveShowController::stopPublishing() {
    if (ownsFacade_) {
        auto& sdk = LiveStreamSDK::sharedinstance();
        sdk.setDelegate({});
        // Disconnects only an SDK this screen still owns, then releases it.
        sdk.disconnect();
    }
    releaseFacade();
}

void QBOutLiveShowController::clientWillEnd() {
    // exitLiveRoom acts only while live. The report that follows is a no-op when exitLiveRoom
    // already made it.
    exitLiveRoom();
    stopPublishing();
    reportEnd(endReported_, published_);
}

void QBOutLiveShowController::viewDidDisappear(bool animated) {
    CustomViewController::viewDidDisappear(animated);
    removeActionNotification();
    // Camera and microphone never outlive the screen, and the phone may sleep again.
    releaseFacade();
    ui::Application::shared().setIdleTimerDisabled(false);
    if (auto* app = AppDelegate::shared()) app->setLiveShowController(nullptr);
}

unsigned QBOutLiveShowController::supportedInterfaceOrientations() const {
    // The allowed orientation matches the one the live was started in.
    return IsHorizontal ? ui::InterfaceOrientationMaskLandscape : ui::InterfaceOrientationMaskPortrait;
}

bool QBOutLiveShowController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return IsHorizontal && ui::isLandscape(orientation);
}

void QBOutLiveShowController::jlivingView(JLivingView&, ui::Button& button) {
    switch (button.tag()) {
    case JLivingView::kExit:
        // While live, exit stops the stream and reports the end but keeps the screen open. Leaving
        // then goes through the end view.
        if (isLiving) {
            exitLiveRoom();
        } else {
            // Not on air yet: the confirmed exit ends the attempt and leaves, without an end summary.
            stopPublishing();
            dismissLiveShowViewController();
        }
        break;
    case JLivingView::kCamera: OnCameraChangeClicked(button); break;
    case JLivingView::kChat: onAliveDMButtonClicked(button); break;
    case JLivingView::kTorch: toggleFlashlight(button); break;
    case JLivingView::kStart: startPushRtmpServer(); break;
    case JLivingView::kBeauty: onClickMagicButton(button); break;
    default: break;
    }
}

void QBOutLiveShowController::startPushRtmpServer() {
    // Connection progress arrives later through LiveConnectionStatusChanged. Only a redacted URL
    // is logged.
    liveView->startBg->setHidden(true);
    liveView->indicatorView->startAnimating();
    LiveStreamSDK::sharedinstance().connect();
    base::log(base::format("Rtmp[%@] is connecting", LiveStreamSDK::redactedUrl(RtmpUrl)));
}

void QBOutLiveShowController::onClickMagicButton(ui::Button& button) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    // Filter 1 turns beauty on and filter 0 turns it off. The flag flips after the change, so it
    // records the new setting.
    if (!bMagicButtonFlag_) {
        button.setImage(ui::Image::named("Alive_magic_open"));
        sdk.setFilter(1);
        toastOnKeyWindow("已开启美颜效果");
    } else {
        button.setImage(ui::Image::named("Alive_magic_close"));
        sdk.setFilter(0);
        toastOnKeyWindow("已关闭美颜效果");
    }
    bMagicButtonFlag_ = !bMagicButtonFlag_;
}

void QBOutLiveShowController::OnCameraChangeClicked(ui::Button& button) {
    // The flag flips before the SDK call, so it always holds the camera now in use.
    bCameraFrontFlag_ = !bCameraFrontFlag_;
    LiveStreamSDK::sharedinstance().setCameraFront(bCameraFrontFlag_);
    button.setImage(ui::Image::named("Alive_changeCamera"));
}

void QBOutLiveShowController::onAliveDMButtonClicked(ui::Button& button) {
    // The chat list is hidden with alpha 0 and shown with alpha 1, rather than removed.
    if (!bDMButtonFlag_) {
        button.setImage(ui::Image::named("Alive_DM_diss"));
        liveView->tableView->setAlpha(0);
    } else {
        button.setImage(ui::Image::named("Alive_DM_show"));
        liveView->tableView->setAlpha(1);
    }
    bDMButtonFlag_ = !bDMButtonFlag_;
}

void QBOutLiveShowController::toggleFlashlight(ui::Button& button) {
    auto device = media::CaptureDevice::defaultDeviceWithMediaTypeVideo();
    // Torch and flash change only on a device that has both and accepts the configuration lock.
    if (device && device->hasTorch() && device->hasFlash() && device->lockForConfiguration()) {
        bool on = !bLightButtonFlag_;
        device->setTorchMode(on ? media::kTorchModeOn : media::kTorchModeOff);
        device->setFlashMode(on ? media::kFlashModeOn : media::kFlashModeOff);
        button.setImage(ui::Image::named(on ? "Alive_light_open" : "Alive_light_close"));
        device->unlockForConfiguration();
    }
    bLightButtonFlag_ = !bLightButtonFlag_;
}

void QBOutLiveShowController::LiveConnectionStatusChanged(int state) {
    base::log(base::format("直播状态的sessionState:%ld", (long)state));
    auto weak = weakSelf_;
    // The SDK's state change is applied on the main run loop. A screen freed meanwhile is skipped.
    base::RunLoop::main().post([weak, state] {
        if (auto vc = weak.lock()) vc->applyConnectionState(state);
    });
}

void QBOutLiveShowController::applyConnectionState(int state) {
    auto& pill = *liveView->timeLabel;
    switch (state) {
    // States 1, 2 and 5 only reset the pill. State 3 marks the screen live and starts the timer.
    // State 4 also opens the end summary.
    case 1:
        pill.stateView->setText("未连接");
        isLiving = false;
        pill.noAlive();
        break;
    case 2:
        pill.stateView->setText("连接中.");
        isLiving = false;
        pill.noAlive();
        break;
    case 3:
        pill.stateView->setText("直播中");
        isLiving = true;
        // A kill or crash from now on leaves an end of a live this phone published.
        if (!std::exchange(published_, true)) LiveEndReporter::shared().livePublishing();
        pill.isOnAlive();
        pill.timerLabel->start();
        liveView->indicatorView->stopAnimating();
        // Beauty goes on with the live; a beauty the streamer already chose stays.
        if (!bMagicButtonFlag_) onClickMagicButton(*liveView->magicButton);
        break;
    case 4:
        pill.stateView->setText("直播结束");
        isLiving = false;
        pill.noAlive();
        liveView->indicatorView->stopAnimating();
        showLivingEndView();
        break;
    case 5:
        pill.stateView->setText("错误");
        isLiving = false;
        pill.noAlive();
        liveView->indicatorView->stopAnimating();
        break;
    default:
        break;
    }
}

void QBOutLiveShowController::showLivingEndView() {
    // The elapsed time is copied from the pill before animating, so the summary shows the time at
    // this moment.
    auto end = endView;
    std::string time = liveView->timeLabel->timeLabel->text();
    ui::View::animate(0.5, [end, time] {
        end->setHidden(false);
        end->labTime->setText(base::format("直播时长：%@", time));
    });
}

void QBOutLiveShowController::exitLiveRoom() {
    // Does nothing unless live. That is why clientWillEnd can call it unconditionally.
    if (!isLiving) return;
    base::log(base::format("Rtmp[%@] is ended", LiveStreamSDK::redactedUrl(RtmpUrl)));
    auto& sdk = LiveStreamSDK::sharedinstance();
    // With its link up the room's line was ours until now, so no other live can be on it: the end goes unchecked,
    // at once, and the summary that follows has nothing left to send. A link lost on the air is retried without a
    // word to the screen, and meanwhile the streamer may have gone live elsewhere under the same name.
    const bool linkUp = sdk.linkUp();
    sdk.disconnect();
    releaseFacade();
    // Marked as published, since only a live screen gets here. With the link up, the end is
    // reported at once.
    reportEnd(endReported_, true, linkUp);
}

// Leaves through the same guarded path as the end view's exit button.
void QBOutLiveShowController::dismissLiveShowViewController() { jliveEndViewDidExitButton(); }

void QBOutLiveShowController::jliveEndViewDidExitButton() {
    if (leaving_) return;
    // Blocks repeated exits and any configurePublishing still waiting to run.
    leaving_ = true;
    releaseFacade();
    // Returns to portrait before dismissing, so the set-up screen below appears upright.
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    // The flag and published_ are copied at this moment, because the screen may be freed by the
    // time the dismissal completes. The report then runs only if no earlier path made it.
    dismissViewControllerAnimated(true, [reported = endReported_, published = published_] {
        reportEnd(reported, published);
    });
}

void QBOutLiveShowController::OnFilterClicked() {
    auto sheet = ui::ActionSheet::make("滤镜:", nullptr, "", "", {"原始", "美颜", "复古", "黑白"});
    sheet->setHandler([](ui::ActionSheet& menu, long index) {
        // Button indices are offset from the first option, so choices 0 to 3 map to the four
        // filters. Taps outside that range do nothing.
        long choice = index - menu.firstOtherButtonIndex();
        if (choice >= 0 && choice <= 3) LiveStreamSDK::sharedinstance().setFilter(unsigned(choice));
    });
    sheet->showInView(view().get());
}

std::shared_ptr<ui::View> QBOutLiveShowController::focusBox() {
    // The focus box is created once, on the first tap, and then reused.
    if (!focusBox_) {
        focusBox_ = std::make_shared<ui::View>(ui::Rect{0, 0, 80, 80});
        focusBox_->setBackgroundColor(ui::Color::clear());
        focusBox_->layer().borderWidth = 1;
        focusBox_->layer().borderColor = ui::Color::rgb(255, 215, 0);
        focusBox_->setHidden(true);
        view()->addSubview(focusBox_);
    }
    return focusBox_;
}

void QBOutLiveShowController::dealSingleTap(ui::Point point) {
    // The SDK refocuses at the tapped point, and the box is animated there.
    LiveStreamSDK::sharedinstance().focuxAtPoint(point);
    runBoxAnimationOnView(focusBox(), point);
}

void QBOutLiveShowController::runBoxAnimationOnView(const std::shared_ptr<ui::View>& box, ui::Point point) {
    box->setCenter(point);
    box->setHidden(false);
    // The box shrinks to half size over 0.2 s. After 0.5 s it is hidden and its size reset, unless
    // it has been freed.
    ui::View::animate(0.2, [box] { box->setTransform(ui::AffineTransform::makeScale(0.5, 0.5)); });
    base::RunLoop::main().performAfterDelay(box.get(), "focusBox", 0.5, [weak = std::weak_ptr<ui::View>(box)] {
        if (auto b = weak.lock()) {
            b->setHidden(true);
            b->setTransform(ui::AffineTransform::identity());
        }
    });
}

void QBOutLiveShowController::registerActionNotification() {
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : {ui::ApplicationWillResignActiveNotification, ui::ApplicationDidBecomeActiveNotification,
                             ui::ApplicationWillEnterForegroundNotification})
        center.addObserver(this, name, [](const base::Notification&) {});
}

void QBOutLiveShowController::removeActionNotification() {
    // Removes every observer of this screen, including the termination one.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}
