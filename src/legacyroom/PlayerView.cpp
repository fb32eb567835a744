/*
 * Builds the overlay's views once in the constructor and then drives them from two sources: calls
 * from the owning controller (full screen on and off, spinner, comments, record) and the user's
 * taps, pans and button presses. Every show and hide path ends in subViewsAlpha. A five-second
 * hideDelay perform is re-armed by show and cancelled by each hide, and the destructor cancels
 * every perform keyed to this object. The owner sets isFullScreen before it calls
 * playerViewIsFullScreen or playerViewIsNotFullScreen, and layout, status-bar and lock behaviour
 * all branch on that flag. Title-bar buttons come back through PlayLiveTitleView_didSelectedButton
 * and are routed either to sheets built here or to the delegate.
 */
#include "legacyroom/PlayerView.h"

#include "chat/QBDanmu.h"
#include "chat/QBDanmuHolder.h"
#include "chat/QBDanmuVO.h"
#include "chat/SocketMessageVO.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/QBPlayerLiveHalfScreenView.h"
#include "room/ShowVolumeLightView.h"
#include "service/UserManager.h"

#include <cmath>

namespace {
// Reads a string as a whole number, so dingYue compares the channel owner and the viewer by value
// rather than by text.
long long whole(const std::string& s) { return base::intValue(base::Value(s)); }

// The comment area for a stored value, on a landscape screen of long side L and short side S.
ui::Rect danmuArea(const std::string& bounds, double L, double S) {
    // Stored "0" is the top half, "1" the bottom half, and anything else, including an unset empty
    // value, is the whole screen; with L = 667 and S = 375, "1" gives {0, 187.5, 667, 187.5}.
    if (bounds == "0") return {0, 0, L, S * 0.5};
    if (bounds == "1") return {0, S * 0.5, L, S * 0.5};
    return {0, 0, L, S};
}
} // namespace

PlayerView::PlayerView(const ui::Rect& frame, const std::shared_ptr<ui::View>& host) : ui::View(frame), host_(host) {
    // The system volume, through its slider.
    volumeView_ = ui::View::make<ui::VolumeView>(ui::Rect{-1000, -100, 100, 100});
    // The volume view sits far off screen and hidden and is added to the host so its slider
    // exists; the loop keeps the first VolumeSlider child, which the pan and the settings sheet
    // read and write, and slider_ stays null if none is found, which every use checks.
    volumeView_->setHidden(true);
    if (host) host->addSubview(volumeView_);
    for (auto& v : volumeView_->subviews())
        if (auto s = std::dynamic_pointer_cast<ui::VolumeSlider>(v)) { slider_ = s; break; }

    // Only the tap recogniser has this view as its delegate, so shouldReceiveTouch filters taps
    // and never pans.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(this, &PlayerView::tapOnce);
    tap_->setDelegate(this);
    addGestureRecognizer(tap_);
    pan_ = std::make_shared<ui::PanGestureRecognizer>();
    pan_->addTarget(this, &PlayerView::handlePan);
    addGestureRecognizer(pan_);

    // Clipping is off so the status strip, placed 20 points above the view in portrait, still
    // shows.
    setClipsToBounds(false);
    danmu = std::make_shared<QBDanmu>();
    // The comment area comes from the choice danMuFrameType stored; height is passed as the long
    // side because comments are opened only by playerViewIsFullScreen.
    danmuBounds_ = base::UserDefaults::standard().stringForKey(FullScreenPopView::kDanmuBoundsKey);
    double W = ui::Screen::mainScreen().width(), H = ui::Screen::mainScreen().height();
    danmu->danmuHolder()->initFrame(danmuArea(danmuBounds_, H, W));
    danmu->danmuHolder()->setFrame(danmuArea(danmuBounds_, H, W));
    // Comments start closed and open only on entering full screen.
    danmu->close();
    // Comments never take the taps meant for the overlay.
    danmu->danmuHolder()->setUserInteractionEnabled(false);
    addSubview(danmu->danmuHolder());

    strip_ = ui::View::make();
    strip_->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    addSubview(strip_);
    spinner_ = ui::View::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    addSubview(spinner_);
    playTitleView = ui::View::make<PlayLiveTitleView>(ui::Rect{0, 0, ui::Screen::mainScreen().width(), 44});
    playTitleView->delegate = this;
    addSubview(playTitleView);
    fullScreenButton = ui::Button::withType(ui::ButtonType::Custom);
    fullScreenButton->setBackgroundImage(ui::Image::named("player_fullscreen_icon"));
    fullScreenButton->addTarget(this, &PlayerView::fullScreenAction, ui::ControlEventTouchUpInside);
    fullScreenButton->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(fullScreenButton);
    // The lock button starts invisible with tag 0; lockAction and setLockImage keep its image in
    // step with isOverlayLocked.
    lockButton_ = ui::Button::withType(ui::ButtonType::Custom);
    lockButton_->setAlpha(0);
    lockButton_->setImage(ui::Image::named("nolock"));
    lockButton_->setTag(0);
    lockButton_->addTarget(this, &PlayerView::lockAction, ui::ControlEventTouchUpInside);
    addSubview(lockButton_);
    // All controls start hidden, so the first tap shows them; the strip, spinner, lock and
    // full-screen button get their first frames only from this layoutSubviews call.
    subViewsAlpha(0);
    layoutSubviews();
}

PlayerView::~PlayerView() {
    // Cancels the hideDelay, missLock and dismissChangeAlertView performs keyed to this object so
    // none runs on a destroyed view; the volume view lives in the host, so it is removed
    // explicitly.
    base::RunLoop::main().cancelAllPerforms(this);
    if (danmu) danmu->dispose();
    if (volumeView_) volumeView_->removeFromSuperview();
    base::log("-[PlayerView dealloc]");
}

std::shared_ptr<ui::Button> PlayerView::buttonPeos() {
    // Built lazily on first use and cached, so every later call, including each layoutSubviews,
    // returns the same button; its title stays "100" until getPlayerViewWithInfoModel or the
    // owner's synchPlayerRoomViews sets the viewer count.
    if (!buttonPeos_) {
        buttonPeos_ = ui::Button::withType(ui::ButtonType::Custom);
        buttonPeos_->setFrame({10, height() - 35, 60, 20});
        buttonPeos_->setImage(ui::Image::named("button_num"));
        buttonPeos_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
        buttonPeos_->setTitle("100");
        // The font is 13 points on a screen exactly 736 points tall and 12 points otherwise.
        buttonPeos_->titleLabel()->setFont(ui::Font::system(ui::Screen::mainScreen().height() == 736 ? 13 : 12));
        buttonPeos_->layer().cornerRadius = 2;
        buttonPeos_->setClipsToBounds(true);
        buttonPeos_->setAlpha(0);
        addSubview(buttonPeos_);
    }
    return buttonPeos_;
}

void PlayerView::layoutSubviews() {
    double w = width(), h = height();
    // In full screen the 20-point strip sits inside the top of the view; otherwise it sits at y =
    // -20, above the view, and stays visible because clipping is off.
    strip_->setFrame({0, isFullScreen ? 0.0 : -20.0, w, 20});
    // Centres the 37-point spinner: in a 375 x 210.94 view it lands at {169, 86.97}.
    spinner_->setFrame({(w - 37) / 2, (h - 37) / 2, 37, 37});
    lockButton_->setFrame({8, (h - 35) / 2, 35, 35});
    // Full screen puts a 35-point button centred on the right edge; otherwise a 30-point button
    // goes in the bottom-right corner with 12 and 10 point margins.
    if (isFullScreen) fullScreenButton->setFrame({w - 12 - 35, (h - 35) / 2, 35, 35});
    else fullScreenButton->setFrame({w - 12 - 30, h - 10 - 30, 30, 30});
    // The title bar and viewer badge follow the status-bar orientation, not isFullScreen; in an
    // orientation that is neither portrait nor landscape they keep their previous frames.
    int o = ui::Application::shared().statusBarOrientation();
    double sw = ui::Screen::mainScreen().width();
    if (o == ui::InterfaceOrientationPortrait || o == ui::InterfaceOrientationPortraitUpsideDown) {
        playTitleView->setFrame({0, 0, sw, 44});
        buttonPeos()->setFrame({10, h - 15 - 20, 60, 20});
    } else if (ui::isLandscape(o)) {
        // Landscape drops the title bar 20 points to clear the status strip and raises the badge
        // 40 points higher than in portrait.
        playTitleView->setFrame({0, 20, sw, 44});
        buttonPeos()->setFrame({10, h - 55 - 20, 60, 20});
    }
}

// --- spinner and full screen

void PlayerView::playerStatusStart() { spinner_->startAnimating(); }
void PlayerView::playerStatusStop() { spinner_->stopAnimating(); }

// Expects the owner to have set isFullScreen and the full-screen frame first, so hideDelay also
// fades the lock and strip and the relayout uses full-screen positions; it closes any line chooser
// left in the app window and asks the owner, through xiaoShiTime, to hide its countdown box.
void PlayerView::playerViewIsFullScreen() {
    hideDelay();
    fullScreenButton->setBackgroundImage(ui::Image::named("playlive_gift"));
    danmu->open();
    if (auto w = legacyroom::appWindow())
        if (auto chooser = w->viewWithTagAs<ChangeAlertView>(legacyroom::kLineChooserTag)) chooser->removeChangeAlertView();
    setNeedsLayout();
    layoutSubviews();
    if (auto d = delegate.get()) d->xiaoShiTime();
}

// Called after the owner has cleared isFullScreen; it asks the owner to show the countdown box,
// closes the report sheet, settings sheet and comments, and clears the lock. The strip goes back
// to opaque because subViewsAlpha no longer fades it outside full screen.
void PlayerView::playerViewIsNotFullScreen() {
    if (auto d = delegate.get()) d->xianShiTime();
    fullScreenButton->setBackgroundImage(ui::Image::named("player_fullscreen_icon"));
    removeReport();
    lockButton_->setAlpha(0);
    hideDelay();
    isOverlayLocked = false;
    strip_->setAlpha(1);
    danmu->close();
    if (popView_) popView_->removeFullScreenPopView();
    ui::Application::shared().setStatusBarHidden(false);
    setNeedsLayout();
    layoutSubviews();
}

// When logged in and in landscape, the controls hide almost at once before the owner chooses
// between entering full screen and opening the gift sheet.
void PlayerView::fullScreenAction() {
    auto& s = ui::Screen::mainScreen();
    if (legacyroom::isLoggedIn() && s.height() < s.width()) hideWithTimer(0.01);
    if (auto d = delegate.get()) d->fullScreenPlayerAction();
}

// --- showing and hiding

void PlayerView::subViewsAlpha(double a, bool lockForm) {
    // The title bar and right button always follow a; the lock button, strip and status bar change
    // only in full screen, and lockForm leaves the lock button as it is so it stays visible while
    // the overlay is locked.
    playTitleView->setAlpha(a);
    fullScreenButton->setAlpha(a);
    if (isFullScreen) {
        ui::View::animate(0.4, [this, a, lockForm] {
            if (!lockForm) lockButton_->setAlpha(a);
            strip_->setAlpha(a);
        });
        ui::Application::shared().setStatusBarHidden(a == 0, ui::StatusBarAnimation::Fade);
    }
    // Any nonzero alpha counts as shown.
    isOverlayHidden = a == 0;
}

// In full screen the owner's tool bar fades in over the same 0.4 s and its countdown box
// reappears.
void PlayerView::show() {
    if (isFullScreen) {
        if (auto d = delegate.get()) d->timerLetViewAppearance(false, 0.4);
        if (auto d = delegate.get()) d->xianShiTime();
    }
    ui::View::animate(0.4, [this] {
        subViewsAlpha(1);
        buttonPeos()->setAlpha(1);
    });
    // Re-arms the auto-hide by cancelling the earlier perform first, so repeated shows keep
    // pushing the hide to five seconds after the latest one.
    auto& loop = base::RunLoop::main();
    loop.cancelPerform(this, "hideDelay");
    loop.performAfterDelay(this, "hideDelay", kAutoHide, [this] { hideDelay(); });
}

// Mirrors show with duration t; cancelling the pending hideDelay here stops a scheduled hide from
// running again after a manual one.
void PlayerView::hideControls(double t, bool lockForm) {
    if (isFullScreen) {
        if (auto d = delegate.get()) d->timerLetViewAppearance(true, t);
        if (auto d = delegate.get()) d->xiaoShiTime();
    }
    ui::View::animate(t, [this, lockForm] {
        subViewsAlpha(0, lockForm);
        buttonPeos()->setAlpha(0);
    });
    base::RunLoop::main().cancelPerform(this, "hideDelay");
}

void PlayerView::hideWithTimer(double t) { hideControls(t, false); }

// The auto-hide target; the owner also calls it directly to clear the controls before a sheet or
// on entering full screen.
void PlayerView::hideDelay() {
    hideWithTimer(0.4);
    isOverlayHidden = true;
}

// Reached from the tool bar's timer-pause closure: the controls and status bar go away at once and
// no auto-hide remains pending.
void PlayerView::playerTimePause() {
    base::RunLoop::main().cancelPerform(this, "hideDelay");
    subViewsAlpha(0);
    ui::Application::shared().setStatusBarHidden(true);
}

void PlayerView::playerTimeStart() { show(); }

// While locked, a tap only toggles the lock button. A hidden lock appears and missLock is
// scheduled to fade it after five seconds; a visible lock is hidden at once if the controls are
// hidden. Nothing else responds.
void PlayerView::tapOnce() {
    auto& loop = base::RunLoop::main();
    if (isOverlayLocked) {
        if (lockButton_->alpha() == 0) {
            loop.cancelPerform(this, "missLock");
            loop.performAfterDelay(this, "missLock", kAutoHide, [this] { missLock(); });
            lockButton_->setAlpha(1);
        } else if (lockButton_->alpha() == 1 && playTitleView->alpha() == 0) {
            lockButton_->setAlpha(0);
        }
        return;
    }
    // When unlocked, the owner first drops the keyboard. The tap then shows hidden controls or
    // hides shown ones; when lockAction has set isLockTap_, it hides everything but the lock
    // button and schedules missLock.
    if (auto d = delegate.get()) d->resignResponse();
    if (isOverlayHidden) {
        show();
    } else if (isLockTap_) {
        isLockTap_ = false;
        hideControls(0.4, true);
        loop.cancelPerform(this, "missLock");
        loop.performAfterDelay(this, "missLock", kAutoHide, [this] { missLock(); });
    } else {
        hideWithTimer(0.4);
    }
}

// Fades the lock button only if the controls are still hidden when the perform fires; if show ran
// in the meantime, the lock stays.
void PlayerView::missLock() {
    if (playTitleView->alpha() == 0) ui::View::animate(0.4, [this] { lockButton_->setAlpha(0); });
}

// Unlocking shows the controls and restores the open image. Locking runs tapOnce with isLockTap_
// set, so visible controls hide while the lock stays. The flag flips last, so tapOnce still sees
// the unlocked state.
void PlayerView::lockAction(ui::Control&) {
    if (isOverlayLocked) {
        show();
        lockButton_->setImage(ui::Image::named("nolock"));
    } else {
        isLockTap_ = true;
        tapOnce();
        lockButton_->setImage(ui::Image::named("lock"));
    }
    isOverlayLocked = !isOverlayLocked;
}

void PlayerView::setLockImage() { lockButton_->setImage(ui::Image::named("nolock")); }

// Refuses taps that land on a view exactly 40 points tall, leaving them to that view; every other
// touch, including one with no view, reaches the tap recogniser.
bool PlayerView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto v = touch.view.lock();
    return !(v && v->height() == 40);
}

// --- volume and brightness

void PlayerView::handlePan(ui::GestureRecognizer& g) {
    ui::Point p = g.locationInView(this);
    double w = width();
    switch (g.state()) {
    case ui::GestureState::Began:
        // Began only records the start point; classification waits for the first Changed event.
        lastPoint_ = p;
        return;
    case ui::GestureState::Changed: {
        ui::Point q = lastPoint_;
        // A zero lastPoint_ means no start was recorded, so this move only seeds it.
        if (q.x == 0 && q.y == 0) {
            lastPoint_ = p;
            return;
        }
        lastPoint_ = p;
        double dx = std::fabs(p.x - q.x), dy = p.y - q.y;
        // Moving down lowers the value: a positive dy gives -0.02 per event, however far the
        // finger moved.
        double step = dy > 0 ? -kPanStep : kPanStep;
        // A move counts as vertical when its horizontal part is no larger than its vertical part.
        bool vertical = dx <= std::fabs(dy);
        // The first vertical move fixes the gesture type: the right 40% of the width is volume (1)
        // and the left 40% is brightness (2). The middle fifth never classifies, so a pan that
        // starts there changes nothing.
        if (gestureType_ == 0) {
            if (p.x > 0.6 * w && vertical) gestureType_ = 1;
            else if (p.x < 0.4 * w && vertical) gestureType_ = 2;
            return;
        }
        bool volume = gestureType_ == 1;
        // After classification, each event must still be vertical and on the same side, or it is
        // ignored without ending the gesture.
        if (volume ? !(p.x > 0.6 * w && vertical) : !(p.x < 0.4 * w && vertical)) return;
        double value = volume ? (slider_ ? slider_->value() : 0) : ui::Screen::mainScreen().brightness();
        if (!indicator_) {
            indicator_ = std::make_shared<ShowVolumeLightView>();
            indicator_->showInView(*this);
        }
        // The indicator shows the value before this step: at volume 0.5 moving down it reads 50
        // while the slider goes to 0.48.
        indicator_->setVolumeOrLight(int(value * 100), volume);
        if (volume) {
            if (slider_) slider_->setValue(value + step, true);
        } else {
            ui::Screen::mainScreen().setBrightness(value + step);
        }
        return;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed:
        // Every ending resets the classification and removes the indicator, so the next pan
        // classifies afresh.
        gestureType_ = 0;
        if (indicator_) indicator_->removeView();
        indicator_.reset();
        return;
    default:
        return;
    }
}

// --- scrolling comments

void PlayerView::setDanmuOpen() { danmu->open(); }
void PlayerView::setDanmuClose() { danmu->close(); }

// The anchor check comes first, so an anchor watching their own room is flagged as anchor only; an
// empty local uid never matches.
void PlayerView::initDanmuMessage(const std::shared_ptr<SocketMessageVO>& m, const std::string& cid) {
    if (!m) return;
    auto vo = QBDanmuVO::initWithBaseVO(m);
    std::string me = UserManager::getUid();
    if (m->uid == cid) vo->setIsAnthor(true);
    else if (!me.empty() && m->uid == me) vo->setIsMyself(true);
    danmu->addDanmu(vo);
}

// Tags 123, 124 and 125 choose the top half, bottom half and full screen, and store "0", "1" or
// "2" for the next overlay's constructor; any other tag changes and stores nothing.
void PlayerView::danMuFrameType(long tag) {
    double W = ui::Screen::mainScreen().width(), H = ui::Screen::mainScreen().height();
    ui::Rect area;
    if (tag == 123) area = {0, 0, W, H * 0.5}, danmuBounds_ = "0";
    else if (tag == 124) area = {0, H * 0.5, W, H * 0.5}, danmuBounds_ = "1";
    else if (tag == 125) area = {0, 0, W, H}, danmuBounds_ = "2";
    else return;
    danmu->danmuHolder()->initFrame(area);
    danmu->danmuHolder()->setFrame(area);
    auto& d = base::UserDefaults::standard();
    // synchronize writes the choice out at once.
    d.setObject(danmuBounds_, FullScreenPopView::kDanmuBoundsKey);
    d.synchronize();
}

// --- the record

void PlayerView::getPlayerViewWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model) {
    // Keeps the record for the share, line chooser, settings sheet and subscribe paths; with a
    // null model, or one without views, the badge reads "0".
    liveinfoModel = model;
    playTitleView->getPlayLiveTitleViewWithInfoModel(model);
    buttonPeos()->setTitle(model && model->has("views") ? model->views : "0");
}

void PlayerView::dismissChangeAlertView() {
    // The perform holds only a weak pointer, so a destroyed overlay skips the work; the chooser is
    // looked up by tag in the app window but removed from the key window.
    std::weak_ptr<ui::View> weak = self();
    base::RunLoop::main().performAfterDelay(this, "dismissChangeAlertView", 0.2, [weak] {
        if (weak.expired()) return;
        auto app = legacyroom::appWindow();
        if (!app || !app->viewWithTag(legacyroom::kLineChooserTag)) return;
        if (auto key = legacyroom::keyWindow())
            if (auto chooser = key->viewWithTagAs<ChangeAlertView>(legacyroom::kLineChooserTag)) chooser->removeChangeAlertView();
    });
}

// --- title bar

void PlayerView::PlayLiveTitleView_didSelectedButton(PlayLiveTitleView&, ui::Button& button) {
    // Share and Setting both go to settingButtonAction, which shares in portrait and opens the
    // settings sheet in full screen.
    switch (button.tag()) {
    case PlayLiveTitleView::Back:
        if (auto d = delegate.get()) d->backPlayerAction();
        break;
    case PlayLiveTitleView::Share:
    case PlayLiveTitleView::Setting:
        settingButtonAction();
        break;
    case PlayLiveTitleView::Report:
        reportAction();
        break;
    case PlayLiveTitleView::ChangeLine:
        chaoGaoQing();
        break;
    case PlayLiveTitleView::Subscribe:
        dingYue();
        break;
    default:
        break;
    }
}

void PlayerView::settingButtonAction() {
    // Drops any keyboard and hides the controls before either sheet appears.
    if (auto* r = ui::Responder::currentFirstResponder()) r->resignFirstResponder();
    hideDelay();
    auto host = host_.lock();
    // In portrait this is the share action; with no record the channel part of the text and URL is
    // empty.
    if (!isFullScreen) {
        // The room's page: title then link, never "(null)".
        std::string channel = liveinfoModel ? liveinfoModel->channel : std::string();
        std::string link = QBPlayerLiveHalfScreenView::livePageUrl(roomCid);
        kits::SocialKit::showShareActionSheet(this, channel + link, channel + link, "ZeririRO", "精彩视频");
        return;
    }
    ui::Size L = legacyroom::landscapeSize();
    // The settings sheet is built once, 240 points wide, with the record's stream list (or an
    // empty list) and the chosen line, and is reused on later opens.
    if (!popView_) {
        base::Value lines = liveinfoModel ? liveinfoModel->streamList : base::Value::array();
        popView_ = std::make_shared<FullScreenPopView>(240, lines, chosenLineIndex);
        popView_->scrollerDelegate = this;
        popView_->setVolumValue(slider_ ? slider_->value() : 0);
        popView_->setLightValue(ui::Screen::mainScreen().brightness());
        std::weak_ptr<ui::VolumeSlider> weakSlider = slider_;
        // The sheet's volume control writes through a weak slider pointer, so it does nothing once
        // the slider is gone.
        popView_->setVolumChange([weakSlider](double v) {
            if (auto s = weakSlider.lock()) s->setValue(v);
        });
        if (host) popView_->showInView(*host);
        return;
    }
    // A reused sheet slides in from x = 240 to 0 over 0.3 s and is put back in the host if it had
    // been removed.
    popView_->setHidden(false);
    popView_->setFrame({240, 0, L.width, L.height});
    ui::View::animate(0.3, [this, L] { popView_->setFrame({0, 0, L.width, L.height}); });
    if (host && !popView_->superview()) popView_->showInView(*host);
}

void PlayerView::chaoGaoQing() {
    // Does nothing without a record or when it has no lines; otherwise the chooser is 50 points
    // tall per line, so three lines give 150.
    if (!liveinfoModel || liveinfoModel->lineCount() == 0) return;
    auto chooser = std::make_shared<ChangeAlertView>(240, 50.0 * double(liveinfoModel->lineCount()),
                                                     liveinfoModel->streamList, chosenLineIndex);
    chooser->delegate = this;
    chooser->setTag(legacyroom::kLineChooserTag);
    // tapOnce toggles the controls, as a tap would, before the chooser shows in the host.
    tapOnce();
    if (auto host = host_.lock()) chooser->showInView(*host);
}

void PlayerView::dingYue() {
    // Logged-out viewers get the login alert; the ids are then compared as numbers through whole,
    // so no one can subscribe to their own channel.
    if (!legacyroom::isLoggedIn()) {
        legacyroom::showLoginAlert("登录后才能订阅", this);
        return;
    }
    std::string owner = liveinfoModel ? liveinfoModel->channel_uid : std::string();
    if (whole(owner) == whole(UserManager::getUid())) {
        legacyroom::showHint("不能订阅自己");
        return;
    }
    // Subscribing from this bar is an empty hook.
}

void PlayerView::alertView(ui::AlertView&, long buttonIndex) {
    // Any button other than index 0 posts the close notification, which the owning controller
    // turns into leaving full screen and presenting login.
    if (buttonIndex != 0)
        base::NotificationCenter::defaultCenter().post(legacyroom::kExistsFullScreenClosePlayViewController);
}

// --- report sheet

void PlayerView::reportAction() {
    // isSelected_ blocks a second sheet while one is open; removeReport clears it.
    if (isSelected_) return;
    report_ = ui::View::make(ui::Rect{0, 0, 300, 200});
    report_->setBackgroundColor(ui::Color::white());
    report_->setAlpha(0.8);
    report_->layer().cornerRadius = 10;
    report_->setClipsToBounds(true);
    addSubview(report_);
    report_->setCenter({width() / 2, height() / 2});
    // Four 50-point rows fill the 200-point sheet. Each row has a label, a separator at its top
    // edge and a clear button tagged with its row index, which alertViewDissmiss reads. The last
    // row, index 3, is blue.
    for (int i = 0; i < 4; ++i) {
        double y = 50.0 * i;
        auto label = ui::View::make<ui::Label>(ui::Rect{0, y, 300, 50});
        label->setText(kReportReasons[size_t(i)]);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::system(20));
        if (i == 3) label->setTextColor(ui::Color::blue());
        report_->addSubview(label);
        auto sep = ui::View::make(ui::Rect{25, y, 250, 0.5});
        sep->setBackgroundColor(ui::Color::darkGray());
        report_->addSubview(sep);
        auto row = ui::Button::withType(ui::ButtonType::Custom);
        row->setFrame({0, y, 300, 50});
        row->setTag(i);
        row->addTarget(this, &PlayerView::alertViewDissmiss, ui::ControlEventTouchUpInside);
        report_->addSubview(row);
    }
    isSelected_ = true;
}

void PlayerView::alertViewDissmiss(ui::Control& row) {
    removeReport();
    // "取消" only closes; the three reasons thank (no report endpoint exists).
    if (row.tag() != 3) legacyroom::showHint(kReportThanks);
}

// Works with or without an open sheet and always clears isSelected_.
void PlayerView::removeReport() {
    if (report_) report_->removeFromSuperview();
    report_.reset();
    isSelected_ = false;
}

// --- chooser and settings sheet

void PlayerView::changeHD(int line, const std::string& key) {
    if (auto d = delegate.get()) d->changePlayerHD(line, key);
    // Only the portrait chooser's handlers retitle the title bar's line button; the full-screen
    // variants below just forward.
    playTitleView->btnChangeLine()->setTitle("超清");
}

void PlayerView::changeSD(int line, const std::string& key) {
    if (auto d = delegate.get()) d->changePlayerSD(line, key);
    playTitleView->btnChangeLine()->setTitle("高清");
}

void PlayerView::changeHDinFullScreen(int line, const std::string& key) {
    if (auto d = delegate.get()) d->changePlayerHD(line, key);
}

void PlayerView::changeSDinFullScreen(int line, const std::string& key) {
    if (auto d = delegate.get()) d->changePlayerSD(line, key);
}

// The decoder switches forward to the owner, which changes the player option and restarts the
// stream.
void PlayerView::changeSoftCode() {
    if (auto d = delegate.get()) d->changeSoftCode();
}

void PlayerView::changeHardCode() {
    if (auto d = delegate.get()) d->changeHardCode();
}

// The sleep-timer choice is forwarded in minutes; the owner closes the room.
void PlayerView::xiuMian(int minutes) {
    if (auto d = delegate.get()) d->dingShiXiuMian(minutes);
}
