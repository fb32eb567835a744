/*
 * Declares the overlay and playerViewDelegate, the interface its owner implements. The owner
 * creates the overlay with initWithFrame and a host view, which also holds the hidden volume view
 * and the settings and line-chooser sheets. The owner then sets delegate and roomCid, sets
 * isFullScreen before each full-screen switch, and calls the methods in the owner section. The
 * overlay also implements the title bar's, line chooser's, settings sheet's, gesture and alert
 * delegate interfaces, so all of their events arrive here. The constants fix the auto-hide delay,
 * the pan step and the report sheet's rows.
 */
#pragma once
// The control layer over the earlier room's video: title bar, status strip, spinner, the right-hand
// button (full screen / gift sheet), the lock, the viewer badge and the scrolling comments. Taps show and
// hide the controls, vertical pans on the sides change volume and brightness, and the title bar opens the
// share sheet, the report sheet, the subscribe gate, the line chooser and the settings sheet. Everything
// that needs the room, the stream or the player goes to the owner.
#include "legacyroom/ChangeAlertView.h"
#include "legacyroom/FullScreenPopView.h"
#include "legacyroom/PlayLiveTitleView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/VolumeView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class NewLiveinfoModel;
class QBDanmu;
class SocketMessageVO;
class ShowVolumeLightView;

// The owner of the overlay. Every operation is optional: the defaults do nothing.
class playerViewDelegate {
public:
    virtual ~playerViewDelegate() = default;
    virtual void danMuFrameType(long type) {}
    virtual void timerLetViewAppearance(bool hide, double seconds) {}
    virtual void resignResponse() {}
    virtual void backPlayerAction() {}
    virtual void fullScreenPlayerAction() {}
    virtual void changePlayerHD(int line, const std::string& key) {}
    virtual void changePlayerSD(int line, const std::string& key) {}
    virtual void changeSoftCode() {}
    virtual void changeHardCode() {}
    virtual void dingShiXiuMian(int minutes) {}
    virtual void xianShiTime() {}
    virtual void xiaoShiTime() {}
    virtual void didSelectItemWithRecommandView(const base::Value& entry) {}
};

class PlayerView : public ui::View,
                   public ui::GestureRecognizerDelegate,
                   public ChangeCodeProtocal,
                   public FullScreenPopViewProtocal,
                   public PlayLiveTitleViewDelegate,
                   public ui::AlertViewDelegate {
public:
    // Seconds before shown controls hide again, and before a lock button shown while locked fades.
    static constexpr double kAutoHide = 5.0;
    // The volume or brightness change per pan event, on the 0-to-1 scale.
    static constexpr double kPanStep = 0.02;
    // Exactly four rows: the report sheet's 200-point height and the cancel check in
    // alertViewDissmiss both rely on index 3 being the last.
    inline static const std::vector<std::string> kReportReasons = {"盗播", "传播色情/暴力/反动/不良信息", "其他", "取消"};
    static constexpr const char* kReportThanks = "感谢您对ZeririRO的支持的支持";

    PlayerView(const ui::Rect& frame, const std::shared_ptr<ui::View>& hostView);
    ~PlayerView() override;
    // Returns a shared pointer because dismissChangeAlertView takes a weak pointer to the overlay
    // through self().
    static std::shared_ptr<PlayerView> initWithFrame(const ui::Rect& frame, const std::shared_ptr<ui::View>& host) {
        return std::make_shared<PlayerView>(frame, host);
    }

    // --- for the owner
    void playerStatusStart();
    void playerStatusStop();
    void playerViewIsFullScreen();
    void playerViewIsNotFullScreen();
    void playerTimePause();
    void playerTimeStart();
    void setDanmuOpen();
    void setDanmuClose();
    void initDanmuMessage(const std::shared_ptr<SocketMessageVO>& message, const std::string& cid);
    void show();
    void hideWithTimer(double seconds);
    void hideDelay();
    void setLockImage();
    void getPlayerViewWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model);
    void dismissChangeAlertView();
    // The owner must call this before playerViewIsFullScreen or playerViewIsNotFullScreen, whose
    // hiding and layout read the flag.
    void setIsFullScreen(bool f) { isFullScreen = f; }

    // --- handlers
    void tapOnce();
    void handlePan(ui::GestureRecognizer& g);
    void lockAction(ui::Control& button);
    void fullScreenAction();
    void missLock();
    void alertViewDissmiss(ui::Control& row);
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;
    void PlayLiveTitleView_didSelectedButton(PlayLiveTitleView& bar, ui::Button& button) override;
    void changeHD(int line, const std::string& key) override;
    void changeSD(int line, const std::string& key) override;
    void changeHDinFullScreen(int line, const std::string& key) override;
    void changeSDinFullScreen(int line, const std::string& key) override;
    void changeSoftCode() override;
    void changeHardCode() override;
    void danMuFrameType(long tag) override;
    void xiuMian(int minutes) override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    void layoutSubviews() override;

    std::shared_ptr<QBDanmu> danmu;
    std::shared_ptr<NewLiveinfoModel> liveinfoModel;
    std::shared_ptr<ui::ImageView> bgView;
    std::shared_ptr<ui::Button> fullScreenButton;
    base::Value recdarray = base::Value::array();
    bool isFullScreen = false;
    ui::Weak<playerViewDelegate> delegate;
    std::shared_ptr<PlayLiveTitleView> playTitleView;
    // Created lazily by this accessor; the owner sets its title to the viewer count.
    std::shared_ptr<ui::Button> buttonPeos();
    // The room the share link points at (the owner's `cid`).
    std::string roomCid;

    // State the tests read.
    std::shared_ptr<ui::Button> lockButton() const { return lockButton_; }
    std::shared_ptr<ui::View> statusStrip() const { return strip_; }
    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_; }
    std::shared_ptr<FullScreenPopView> popView() const { return popView_; }
    std::shared_ptr<ui::View> reportSheet() const { return report_; }
    std::shared_ptr<ShowVolumeLightView> volumeIndicator() const { return indicator_; }
    std::shared_ptr<ui::VolumeSlider> volumeSlider() const { return slider_; }
    int gestureType() const { return gestureType_; }
    bool isSelected() const { return isSelected_; }
    const std::string& danmuBounds() const { return danmuBounds_; }

private:
    void subViewsAlpha(double a, bool lockForm = false);
    void hideControls(double t, bool lockForm);
    void settingButtonAction();
    void reportAction();
    void chaoGaoQing();
    void dingYue();
    void removeReport();

    // Weak, so the overlay does not keep the host alive; sheets are shown in it only while it
    // still exists.
    std::weak_ptr<ui::View> host_;
    std::shared_ptr<FullScreenPopView> popView_;
    // Set by lockAction just before it calls tapOnce, and cleared by tapOnce when it hides the
    // controls for the lock.
    bool isLockTap_ = false;
    // True exactly while report_ holds an open report sheet.
    bool isSelected_ = false;
    std::shared_ptr<ui::View> report_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<ui::PanGestureRecognizer> pan_;
    std::shared_ptr<ui::VolumeView> volumeView_;
    std::shared_ptr<ui::VolumeSlider> slider_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Button> lockButton_;
    std::shared_ptr<ui::Button> buttonPeos_;
    // 0 before a pan is classified, 1 for volume on the right, 2 for brightness on the left.
    int gestureType_ = 0;
    // A zero point means no start has been recorded.
    ui::Point lastPoint_;
    std::shared_ptr<ShowVolumeLightView> indicator_;
    std::shared_ptr<ui::View> strip_;
    // "0", "1" or "2" as written by danMuFrameType, or whatever the settings key held at
    // construction.
    std::string danmuBounds_;
};
