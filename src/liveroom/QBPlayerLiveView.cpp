/*
 * Drives the transparent overlay above the room's video. Construction builds the full-screen
 * layer, the hidden portrait bar, the loading indicator, the off-screen volume view and both
 * gestures. After that, taps and swipes move between isFullScreen, controlsIsShow,
 * coverControlsIsShow and the full-screen layer's isLock and coverControlsShowType, and together
 * these decide what the next tap does. Auto-hides run 5 s later on the main run loop under the
 * names below, so each one can be cancelled by name. Events from both layers are renumbered before
 * they reach the room controller.
 */
#include "liveroom/QBPlayerLiveView.h"

#include "app/AppGlobals.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "room/QBPlayerLiveVolumeView.h"
#include "roompanels/QBPlayerLiveHotWordView.h"

#include <cmath>
#include <typeinfo>

namespace {

// Names under which delayed steps are queued for this view. cancel() finds a pending step by the
// same name, so a scheduled step and its cancel must use the same constant.
constexpr const char* kHideHalf = "hideHalfScreenViewWithDelay";
constexpr const char* kHideFull = "hideFullScreenViewWithDelay";
constexpr const char* kHideFullAnimated = "hideFullScreenViewWithAnimation";
constexpr const char* kShowFullAnimated = "shouFullScreenViewWithAnimation";
constexpr const char* kHideLock = "hideLockButtonWithAnimation";

// The level changes in single-precision steps of 0.02.
const double kStep = static_cast<double>(0.02f);

} // namespace

QBPlayerLiveView::QBPlayerLiveView(const ui::Rect& frame) : ui::View(frame)
{
    // The static data comes first because it sets initScreenState, which initWithPlayerLiveView
    // reads to choose the bar.
    initWithPlayerLiveViewStaticData();
    initWithPlayerLiveView();
}

QBPlayerLiveView::~QBPlayerLiveView()
{
    // Every step queued through schedule() is dropped before the layer's feeder and panels go.
    base::RunLoop::main().cancelAllPerforms(this);
    if (fullScreenView_) fullScreenView_->dispose();
}

void QBPlayerLiveView::teardown()
{
    base::RunLoop::main().cancelAllPerforms(this);
    // Unlike the destructor, teardown also removes a volume or brightness popup left by an
    // unfinished swipe.
    if (showView) showView->removeView();
    showView.reset();
    if (fullScreenView_) fullScreenView_->dispose();
}

void QBPlayerLiveView::initWithPlayerLiveViewStaticData()
{
    initScreenState = true;
    isFullScreen = false;
    controlsIsShow = false;
    coverControlsIsShow = false;
    // This goes through the accessor, so the full-screen layer is created here, hidden, before any
    // other control.
    fullScreenView()->isLock = false;
}

void QBPlayerLiveView::initWithPlayerLiveView()
{
    initGeneralControlsWithScreen();
    // initScreenState was set to true just before, so the portrait bar is the one created here.
    if (initScreenState) initControlsWithHalfScreen();
    else initControlsWithFullScreen();
}

void QBPlayerLiveView::initGeneralControlsWithScreen()
{
    ui::Application::shared().setStatusBarHidden(false);
    indicatorView();
    initWithVolume();
    // Both recognizers name this view as their delegate, so shouldReceiveTouch filters taps and
    // swipes alike.
    tapGesture = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture->addTarget(this, &QBPlayerLiveView::tapHandle);
    tapGesture->setDelegate(this);
    addGestureRecognizer(tapGesture);
    panGesture = std::make_shared<ui::PanGestureRecognizer>();
    panGesture->addTarget(this, &QBPlayerLiveView::panHandle);
    panGesture->setDelegate(this);
    addGestureRecognizer(panGesture);
}

void QBPlayerLiveView::initControlsWithHalfScreen() { halfScreenView()->setHidden(true); }

void QBPlayerLiveView::initControlsWithFullScreen() { fullScreenView()->setHidden(true); }

void QBPlayerLiveView::initWithVolume()
{
    auto volume = QBPlayerLiveVolumeView::sharedInstance();
    // The system volume view is kept far outside the bounds and hidden; it only supplies slider,
    // which may be null, and every use of slider checks for that.
    volume->setFrame({-1000, -100, 100, 100});
    volume->setHidden(true);
    addSubview(volume);
    volumeView_ = volume;
    slider = volume->findVolumeSlider();
}

std::shared_ptr<QBPlayerLiveHalfScreenView> QBPlayerLiveView::halfScreenView()
{
    if (!halfScreenView_) {
        // Sized from the overlay's bounds at first use; layoutSubviews does not reframe it later,
        // unlike the full-screen layer.
        halfScreenView_ = std::make_shared<QBPlayerLiveHalfScreenView>(ui::Rect{0, 0, width(), height()});
        halfScreenView_->delegate = this;
        halfScreenView_->setHidden(true);
        addSubview(halfScreenView_);
    }
    return halfScreenView_;
}

std::shared_ptr<QBPlayerLiveFullScreenView> QBPlayerLiveView::fullScreenView()
{
    if (!fullScreenView_) {
        fullScreenView_ = std::make_shared<QBPlayerLiveFullScreenView>();
        fullScreenView_->delegate = this;
        fullScreenView_->setHidden(true);
        addSubview(fullScreenView_);
    }
    return fullScreenView_;
}

std::shared_ptr<ui::ActivityIndicatorView> QBPlayerLiveView::indicatorView()
{
    if (!indicatorView_) {
        indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        indicatorView_->setFrame({0, 0, 44, 44});
        indicatorView_->setColor(ui::Color::white());
        indicatorView_->setCenter(center());
        addSubview(indicatorView_);
    }
    return indicatorView_;
}

void QBPlayerLiveView::layoutSubviews()
{
    // Uses the members rather than the accessors, so a layout pass never creates a view.
    if (fullScreenView_) fullScreenView_->setFrame(bounds());
    if (indicatorView_) indicatorView_->setCenter(center());
}

void QBPlayerLiveView::loadingPlayerLiveViewWithData(const std::shared_ptr<QBModelLive>& model)
{
    halfScreenView()->loadingPlayerLiveHalfScreenWithData(model);
    fullScreenView()->loadingPlayerLiveFullScreenWithData(model);
}

void QBPlayerLiveView::playerStatusStart() { indicatorView()->startAnimating(); }

void QBPlayerLiveView::playerStatusStop()
{
    base::log("------- 停止了啊 -------");
    indicatorView()->stopAnimating();
}

void QBPlayerLiveView::sendMessage(long long type, const std::optional<std::string>& message)
{
    if (auto d = delegate.get()) d->playerLiveViewDidSendMessage(type == 3 ? nullptr : this, type, message);
}

void QBPlayerLiveView::sendControl(long long type, ui::View* controls)
{
    if (auto d = delegate.get()) d->playerLiveViewDidSelectControls(*this, type, controls);
}

void QBPlayerLiveView::schedule(const char* name, void (QBPlayerLiveView::*step)())
{
    // The overlay may go before its delayed hide fires: the call holds it only weakly.
    std::weak_ptr<ui::View> weak = self();
    // The step runs kAutoHide (5 s) later unless cancel(name) is called first; the name is the
    // only handle for cancelling it.
    base::RunLoop::main().performAfterDelay(this, name, kAutoHide, [weak, step] {
        if (auto v = weak.lock()) (static_cast<QBPlayerLiveView*>(v.get())->*step)();
    });
}

void QBPlayerLiveView::cancel(const char* name) { base::RunLoop::main().cancelPerform(this, name); }

// --- tap

void QBPlayerLiveView::tapHandle(ui::GestureRecognizer&)
{
    // In full screen the checks run in this order: visible controls are hidden first, then a
    // locked layer shows only its lock button, then an open side panel is closed, and only
    // otherwise are the controls shown.
    if (isFullScreen) {
        auto layer = fullScreenView();
        if (controlsIsShow) {
            cancel(kHideFull);
            hideFullScreenViewWithAnimation();
            controlsIsShow = false;
            return;
        }
        if (layer->isLock) {
            // While the layer is locked, a tap shows just the lock button for 5 s. controlsIsShow
            // is set, so a second tap within that time takes the first branch.
            showLockButtonWithAnimation();
            schedule(kHideLock, &QBPlayerLiveView::hideLockButtonWithAnimation);
            controlsIsShow = true;
            return;
        }
        if (coverControlsIsShow) {
            closeCover();
            return;
        }
        shouFullScreenViewWithAnimation();
        schedule(kHideFull, &QBPlayerLiveView::hideFullScreenViewWithDelay);
        controlsIsShow = true;
        return;
    }
    // Every portrait tap is reported to the controller as message 3 before the bar toggles.
    sendMessage(3, std::nullopt);
    if (controlsIsShow) {
        cancel(kHideHalf);
        halfScreenView()->hideHalfScreenView();
        controlsIsShow = false;
    } else {
        halfScreenView()->showHalfScreenView();
        schedule(kHideHalf, &QBPlayerLiveView::hideHalfScreenViewWithDelay);
        controlsIsShow = true;
    }
}

void QBPlayerLiveView::closeCover()
{
    auto layer = fullScreenView();
    double W = width(), H = height();
    long long kind = layer->coverControlsShowType;
    std::shared_ptr<ui::View> panel;
    // The defaults suit a right-side panel, which slides back to x = W with width 240. The stream
    // chooser is 270 wide, and the hot-word list sits on the left and leaves to x = -240.
    double x = W, w = QBPlayerLiveFullScreenView::kSidePanelWidth;
    // hasPanel keeps the accessors from building a panel only to slide it away. The setting cover
    // turns swipes back on in either case, because fullScreenViewDidSelectControls turned them off
    // when it opened.
    if (layer->hasPanel(kind)) {
        switch (kind) {
        case 1: panel = layer->streamChooseView(); w = QBPlayerLiveFullScreenView::kStreamPanelWidth; break;
        case 2: panel = layer->recommandView(); break;
        case 3: panel = layer->settingView(); panGesture->setEnabled(true); break;
        case 5: panel = layer->hotWordView(); x = -w; break;
        // The report, gift and bean covers have no panel here, so only the flags below are
        // cleared.
        default: break;
        }
    } else if (kind == 3) {
        panGesture->setEnabled(true);
    }
    if (panel) ui::View::animate(0.3, [panel, x, w, H] { panel->setFrame({x, 0, w, H}); });
    coverControlsIsShow = false;
    layer->coverControlsShowType = 0;
}

void QBPlayerLiveView::hideHalfScreenViewWithDelay()
{
    halfScreenView()->hideHalfScreenView();
    controlsIsShow = false;
}

void QBPlayerLiveView::hideFullScreenViewWithDelay()
{
    // This is the auto-hide's end point; unlike the animation step alone, it also clears
    // controlsIsShow.
    hideFullScreenViewWithAnimation();
    controlsIsShow = false;
}

void QBPlayerLiveView::hideFullScreenViewWithAnimation()
{
    auto layer = fullScreenView();
    // The status bar fades together with the layer. Callers, not this method, reset
    // controlsIsShow.
    ui::View::animate(0.4, [layer] {
        layer->hideFullScreenView();
        ui::Application::shared().setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
    });
}

void QBPlayerLiveView::shouFullScreenViewWithAnimation()
{
    auto layer = fullScreenView();
    ui::View::animate(0.4, [layer] {
        layer->showFullScreenView();
        ui::Application::shared().setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    });
}

void QBPlayerLiveView::showLockButtonWithAnimation()
{
    auto lock = fullScreenView()->lockButton;
    ui::View::animate(0.4, [lock] { lock->setAlpha(1); });
}

void QBPlayerLiveView::hideLockButtonWithAnimation()
{
    auto lock = fullScreenView()->lockButton;
    ui::View::animate(0.4, [lock] { lock->setAlpha(0); });
    // Hiding the lock button ends the visible state that tapHandle's lock branch set.
    controlsIsShow = false;
}

void QBPlayerLiveView::cancelHideHalfScreenViewWithDelay() { cancel(kHideHalf); }
void QBPlayerLiveView::cancelHideFullScreenViewWithDelay() { cancel(kHideFull); }
void QBPlayerLiveView::cancelHideLockButtonWithDelay() { cancel(kHideLock); }

// --- swipe

void QBPlayerLiveView::panHandle(ui::GestureRecognizer& g)
{
    double W = width();
    ui::Point p = g.locationInView(this);
    switch (g.state()) {
    case ui::GestureState::Began:
        // Each Changed sample is compared with the previous one, not with the start, so the level
        // moves one step per sample.
        originalLocation = p;
        return;
    case ui::GestureState::Changed: {
        ui::Point q = originalLocation;
        originalLocation = p;
        // {0, 0} is the value the default branch leaves, so a sample with no stored previous point
        // is skipped.
        if (q.x == 0 && q.y == 0) return;
        double dx = p.x - q.x, dy = p.y - q.y;
        bool vertical = std::fabs(dx) <= std::fabs(dy);
        // A finger moving down (dy > 0) lowers the level.
        double step = dy > 0 ? -kStep : kStep;
        bool locked = fullScreenView()->isLock;
        // The first usable sample chooses the side. For W = 600, a vertical move at x = 500 (>
        // 360) selects volume, and one at x = 100 (< 240) selects brightness. The middle band or a
        // horizontal move leaves 0, and the next sample tries again.
        if (gestureType == 0) {
            if (p.x > 0.6 * W && vertical) gestureType = 1;
            else if (p.x < 0.4 * W && vertical) gestureType = 2;
            return;
        }
        // Being locked, or leaving the chosen side's band, only skips the change; neither resets
        // gestureType for the rest of the swipe.
        if (gestureType == 1 && p.x > 0.6 * W && vertical && !locked) {
            // The popup is made once per swipe and starts at the current level as a percentage.
            if (!showView) {
                showView = std::make_shared<ShowVolumeLightView>();
                showView->showInView(*this);
                float v = slider ? static_cast<float>(slider->value()) : 0.0f;
                showView->setVolumeOrLight(static_cast<int>(v * 100.0f), true);
            }
            volumeAdd(step);
        } else if (gestureType == 2 && p.x < 0.4 * W && vertical && !locked) {
            if (!showView) {
                showView = std::make_shared<ShowVolumeLightView>();
                showView->showInView(*this);
                float b = static_cast<float>(ui::Screen::mainScreen().brightness());
                showView->setVolumeOrLight(static_cast<int>(b * 100.0f), false);
            }
            brightnessAdd(step);
        }
        return;
    }
    default:
        // On end, cancel or failure, this clears the side, the popup and the stored point for the
        // next swipe.
        gestureType = 0;
        if (showView) showView->removeView();
        showView.reset();
        originalLocation = {0, 0};
        return;
    }
}

void QBPlayerLiveView::volumeAdd(double step)
{
    float v = slider ? static_cast<float>(slider->value()) : 0.0f;
    // The popup shows the level before the step. For example, with the slider at 0.5 it shows 50,
    // then the slider is set to 0.48 for a downward step, so the display trails by one step.
    if (showView) showView->setVolumeOrLight(static_cast<int>(v * 100.0f), true);
    if (slider) slider->setValue(static_cast<float>(double(v) + step), true);
}

void QBPlayerLiveView::brightnessAdd(double step)
{
    double b = ui::Screen::mainScreen().brightness();
    // Same order as volumeAdd: the current brightness is shown first, then moved by step.
    if (showView) showView->setVolumeOrLight(static_cast<int>(static_cast<float>(b) * 100.0f), false);
    ui::Screen::mainScreen().setBrightness(b + step);
}

bool QBPlayerLiveView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    auto v = touch.view.lock();
    if (!v) return true;
    // A cell's content view, a plain scroll view, the stream chooser and the hot-word list keep their touches.
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(v->superview()); cell && cell->contentView() == v.get())
        return false;
    // typeid matches the exact type only, so a subclass of ui::ScrollView is not excluded by this
    // line.
    if (typeid(*v) == typeid(ui::ScrollView)) return false;
    if (dynamic_cast<QBPlayerLiveStreamChooseView*>(v.get())) return false;
    if (dynamic_cast<QBPlayerLiveHotWordView*>(v.get())) return false;
    // Touches on any other view reach both recognizers.
    return true;
}

// --- half-screen bar

void QBPlayerLiveView::halfScreenViewDidSelectBackButton(QBPlayerLiveHalfScreenView&, ui::Button&)
{
    if (auto d = delegate.get()) d->playerLiveViewExitViewController(*this);
}

void QBPlayerLiveView::halfScreenViewDidSelectFullScreenButton(QBPlayerLiveHalfScreenView&, ui::Button&)
{
    // A second press while already in full screen does nothing.
    if (isFullScreen) return;
    cancel(kHideHalf);
    halfScreenView()->hideHalfScreenView();
    controlsIsShow = false;
    ui::Application::shared().setStatusBarHidden(true);
    // allowAutorotate is raised only around the delegate's call. isFullScreen flips after that
    // call returns.
    allowAutorotate = true;
    if (auto d = delegate.get()) d->playerLiveViewEnterFullScreen(*this);
    allowAutorotate = false;
    isFullScreen = true;
}

// --- full-screen layer

void QBPlayerLiveView::fullScreenViewDidSelectBackButton(QBPlayerLiveFullScreenView&, ui::Button&)
{
    cancel(kHideFull);
    auto layer = fullScreenView();
    layer->hideFullScreenView();
    // The whole layer is hidden, not just its bars, before returning to portrait.
    layer->setHidden(true);
    controlsIsShow = false;
    allowAutorotate = true;
    if (auto d = delegate.get()) d->playerLiveViewExitFullScreen(*this);
    allowAutorotate = false;
    ui::Application::shared().setStatusBarHidden(false);
    isFullScreen = false;
}

void QBPlayerLiveView::fullScreenViewDidSelectControls(QBPlayerLiveFullScreenView& layer, long long type,
                                                       ui::View* controls)
{
    auto hide = [this] {
        hideFullScreenViewWithAnimation();
        controlsIsShow = false;
    };
    // Layer control types become cover kinds: 0 report (4), 1 stream (1), 2 recommend (2), 4
    // setting (3), 8 hot word (5), 7 bean (7) and 9 gift (6). Types 3 and 10 leave the controls up
    // and only forward.
    switch (type) {
    case 0: hide(); coverControlsIsShow = true; layer.coverControlsShowType = 4; break;
    case 1: hide(); coverControlsIsShow = true; layer.coverControlsShowType = 1; break;
    case 2: hide(); coverControlsIsShow = true; layer.coverControlsShowType = 2; break;
    case 3: sendControl(0, controls); break;
    case 4:
        hide();
        // Swipes stay off while the setting cover is up; closeCover turns them back on.
        panGesture->setEnabled(false);
        coverControlsIsShow = true;
        layer.coverControlsShowType = 3;
        sendControl(4, nullptr);
        break;
    // Bean and gift record their kind but leave coverControlsIsShow false, so the next tap shows
    // the controls instead of calling closeCover.
    case 7: hide(); coverControlsIsShow = false; layer.coverControlsShowType = 7; sendControl(1, controls); break;
    case 8: hide(); coverControlsIsShow = true; layer.coverControlsShowType = 5; break;
    case 9: hide(); coverControlsIsShow = false; layer.coverControlsShowType = 6; sendControl(2, controls); break;
    case 10: sendControl(3, nullptr); break;
    default: break;
    }
}

void QBPlayerLiveView::fullScreenViewDidSelectControlsMessage(QBPlayerLiveFullScreenView& layer, long long type,
                                                              const std::optional<std::string>& message)
{
    auto clearCover = [&] {
        coverControlsIsShow = false;
        layer.coverControlsShowType = 0;
    };
    // Layer message types are renumbered for the controller: 1 becomes 2, 2 becomes 1, 4 and 5
    // both become 4, 9 becomes 5 and 10 becomes 6. Types 0, 2, 3 and 5 also end the open cover.
    switch (type) {
    case 0: sendMessage(0, message); clearCover(); break;
    case 1: sendMessage(2, message); break;
    case 2: sendMessage(1, message); clearCover(); break;
    case 3: clearCover(); break;
    case 4: sendMessage(4, message); break;
    case 5: sendMessage(4, message); clearCover(); break;
    case 8:
        // For type 8, "1" hides the controls at once, while "0" swaps the pending lock-button hide
        // for a normal 5 s auto-hide. Any other message, or none, changes nothing.
        if (message == "1") {
            cancel(kHideFull);
            hideFullScreenViewWithAnimation();
            controlsIsShow = false;
            coverControlsIsShow = false;
        } else if (message == "0") {
            cancel(kHideLock);
            shouFullScreenViewWithAnimation();
            schedule(kHideFull, &QBPlayerLiveView::hideFullScreenViewWithDelay);
            controlsIsShow = true;
        }
        break;
    case 9: sendMessage(5, message); break;
    case 10: sendMessage(6, std::nullopt); break;
    default: break;
    }
}

void QBPlayerLiveView::fullScreenViewDidSelectControlsValue(QBPlayerLiveFullScreenView&, long long type, float value)
{
    // Type 6 sets the volume and type 7 the brightness to an absolute value. As in a swipe, the
    // popup shows the level before the change, and only if a swipe left one open.
    if (type == 6) {
        if (showView && slider) showView->setVolumeOrLight(static_cast<int>(static_cast<float>(slider->value()) * 100.0f), true);
        if (slider) slider->setValue(value, true);
    } else if (type == 7) {
        if (showView)
            showView->setVolumeOrLight(
                static_cast<int>(static_cast<float>(ui::Screen::mainScreen().brightness()) * 100.0f), false);
        ui::Screen::mainScreen().setBrightness(value);
    }
}
