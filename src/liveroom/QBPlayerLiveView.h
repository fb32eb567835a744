#pragma once
// The transparent overlay over the room's video: the portrait bar, the full-screen layer, the loading
// indicator and the hidden system volume view. It owns the video area's tap (show and hide controls,
// close a side panel) and vertical swipes (volume on the right, brightness on the left), switches
// between portrait and full screen, and reduces both layers' events to messages and controls for
// the room controller.
#include "liveroom/QBPlayerLiveFullScreenView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "room/QBModelLive.h"
#include "room/QBPlayerLiveHalfScreenView.h"
#include "room/ShowVolumeLightView.h"

#include <memory>
#include <optional>
#include <string>

class QBPlayerLiveView;

class QBPlayerLiveViewDelegate {
public:
    virtual ~QBPlayerLiveViewDelegate() = default;
    virtual void playerLiveViewEnterFullScreen(QBPlayerLiveView& view) {}
    virtual void playerLiveViewExitFullScreen(QBPlayerLiveView& view) {}
    virtual void playerLiveViewExitViewController(QBPlayerLiveView& view) {}
    // view is null for message 3 (a tap in portrait).
    virtual void playerLiveViewDidSendMessage(QBPlayerLiveView* view, long long type,
                                              const std::optional<std::string>& message) {}
    virtual void playerLiveViewDidSelectControls(QBPlayerLiveView& view, long long type, ui::View* controls) {}
};

class QBPlayerLiveView : public ui::View,
                         public QBPlayerLiveHalfScreenViewDelegate,
                         public QBPlayerLiveFullScreenViewDelegate,
                         public ui::GestureRecognizerDelegate {
public:
    static constexpr double kAutoHide = 5.0;

    explicit QBPlayerLiveView(const ui::Rect& frame);
    ~QBPlayerLiveView() override;

    void loadingPlayerLiveViewWithData(const std::shared_ptr<QBModelLive>& model);
    void playerStatusStart();
    void playerStatusStop();
    // Leaving the room: pending hides cancelled, the full-screen layer's feeder and panels gone.
    void teardown();

    std::shared_ptr<QBPlayerLiveHalfScreenView> halfScreenView();
    std::shared_ptr<QBPlayerLiveFullScreenView> fullScreenView();
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView();

    void tapHandle(ui::GestureRecognizer& g);
    void panHandle(ui::GestureRecognizer& g);
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;
    void volumeAdd(double step);
    void brightnessAdd(double step);

    // Delayed and animated steps.
    void hideHalfScreenViewWithDelay();
    void hideFullScreenViewWithDelay();
    void hideFullScreenViewWithAnimation();
    void shouFullScreenViewWithAnimation();
    void showLockButtonWithAnimation();
    void hideLockButtonWithAnimation();
    void cancelHideHalfScreenViewWithDelay();
    void cancelHideFullScreenViewWithDelay();
    void cancelHideLockButtonWithDelay();

    // Half-screen bar.
    void halfScreenViewDidSelectBackButton(QBPlayerLiveHalfScreenView& view, ui::Button& button) override;
    void halfScreenViewDidSelectFullScreenButton(QBPlayerLiveHalfScreenView& view, ui::Button& button) override;
    // Full-screen layer.
    void fullScreenViewDidSelectBackButton(QBPlayerLiveFullScreenView& view, ui::Button& button) override;
    void fullScreenViewDidSelectControls(QBPlayerLiveFullScreenView& view, long long type, ui::View* controls) override;
    void fullScreenViewDidSelectControlsMessage(QBPlayerLiveFullScreenView& view, long long type,
                                                const std::optional<std::string>& message) override;
    void fullScreenViewDidSelectControlsValue(QBPlayerLiveFullScreenView& view, long long type, float value) override;

    void layoutSubviews() override;

    ui::Weak<QBPlayerLiveViewDelegate> delegate;
    bool isFullScreen = false;
    bool initScreenState = true;
    bool controlsIsShow = false;
    bool coverControlsIsShow = false;
    ui::Point originalLocation{0, 0};
    long long gestureType = 0;
    std::shared_ptr<ShowVolumeLightView> showView;
    std::shared_ptr<ui::Slider> slider;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture;

private:
    void initWithPlayerLiveViewStaticData();
    void initWithPlayerLiveView();
    void initGeneralControlsWithScreen();
    void initControlsWithHalfScreen();
    void initControlsWithFullScreen();
    void initWithVolume();
    void closeCover();
    void schedule(const char* name, void (QBPlayerLiveView::*step)());
    void cancel(const char* name);
    void sendMessage(long long type, const std::optional<std::string>& message);
    void sendControl(long long type, ui::View* controls);

    std::shared_ptr<QBPlayerLiveHalfScreenView> halfScreenView_;
    std::shared_ptr<QBPlayerLiveFullScreenView> fullScreenView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::View> volumeView_;
};
