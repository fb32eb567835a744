#pragma once
// The streamer's on-air screen: the camera preview under the overlay, the publishing facade configured from
// the stored choices, its states shown in the timer pill, the camera, torch, beauty and chat switches, the
// end of the live (asked, on background, on network loss, as the client ends), the live-ended view and the way
// out. The service hears of the end through LiveEndReporter, which keeps at it until it is confirmed: at once when
// this phone stops its own publisher on the air with its link up, otherwise after the room's check.
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "app/CustomViewController.h"
#include "app/OutLiveShowScreen.h"
#include "phonelive/JLivingView.h"
#include "phonelive/JliveEndView.h"

#include <cstdint>
#include <memory>
#include <string>

class QBOutLiveShowController : public CustomViewController,
                                public OutLiveShowScreen,
                                public JLivingViewDelegate,
                                public JliveEndViewDelegate,
                                public LIVESessionDelegate {
public:
    QBOutLiveShowController();
    ~QBOutLiveShowController() override;

    std::string RtmpUrl;
    std::string cid;
    bool IsHorizontal = false;
    uint64_t liveBitRate = 0;
    uint64_t liveFrameRate = 0;
    bool isLiving = false;
    std::shared_ptr<JLivingView> liveView;
    std::shared_ptr<JliveEndView> endView;
    std::shared_ptr<ui::View> AllBackGroudView;

    // Frame rate, bit rate and picture size from the stored texts; an unknown text counts as nothing stored.
    struct Settings {
        uint64_t frameRate;
        uint64_t bitRate;
        VideoSize size;
    };
    static Settings settingsFor(const std::string& frameRate, const std::string& quality, bool horizontal);

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    bool prefersStatusBarHidden() const override { return true; }

    void RtmpInit();
    void configurePublishing();
    void startPushRtmpServer();
    void onClickMagicButton(ui::Button& button);
    void OnCameraChangeClicked(ui::Button& button);
    void onAliveDMButtonClicked(ui::Button& button);
    void toggleFlashlight(ui::Button& button);
    void showLivingEndView();
    // Built but reached by no control: the filter menu, tap-to-focus with its focus box, and application
    // observers whose handlers do nothing.
    void OnFilterClicked();
    void dealSingleTap(ui::Point point);
    void runBoxAnimationOnView(const std::shared_ptr<ui::View>& box, ui::Point point);
    void registerActionNotification();
    void removeActionNotification();
    std::shared_ptr<ui::View> focusBox();

    // Handles one connection state on the main thread.
    void applyConnectionState(int state);

    // OutLiveShowScreen
    void exitLiveRoom() override;
    // LIVESessionDelegate (pipeline threads)
    void LiveConnectionStatusChanged(int state) override;
    // JLivingViewDelegate
    void jlivingView(JLivingView& view, ui::Button& button) override;
    void dismissLiveShowViewController() override;
    // JliveEndViewDelegate
    void jliveEndViewDidExitButton() override;

    bool magicOn() const { return bMagicButtonFlag_; }
    bool cameraFront() const { return bCameraFrontFlag_; }
    bool chatHidden() const { return bDMButtonFlag_; }
    bool torchOn() const { return bLightButtonFlag_; }

private:
    // Stops publishing and lets go of camera and microphone, once.
    void releaseFacade();
    // Also stops a connection attempt that has not gone on air, without reports.
    void stopPublishing();
    // The client ends while the screen is up: the live ends as on going to the background, and the service is
    // told, as on leaving.
    void clientWillEnd();
    // Whether the service has been told the live is over; shared with the dismissal's completion, which may run
    // after the screen has gone.
    std::shared_ptr<bool> endReported_ = std::make_shared<bool>(false);
    // This phone's publisher has been on the air. Until then nothing of ours is on the room's line, and the
    // streamer may be live on another phone: leaving takes the start back only after the room's check, and a
    // line that shows media then is not ours.
    bool published_ = false;
    bool bMagicButtonFlag_ = false;
    bool bCameraFrontFlag_ = false;
    bool bDMButtonFlag_ = false;
    bool bLightButtonFlag_ = false;
    bool ownsFacade_ = false;
    std::shared_ptr<ui::View> focusBox_;
    bool leaving_ = false;
    std::weak_ptr<QBOutLiveShowController> weakSelf_;
};
