#pragma once
// The landscape control layer of the room: top bar (back, title, report, line and quality, recommended
// rooms, subscribe, settings), bottom bar (play, refresh, chat field with hot words, comment switch,
// beans), gift and lock buttons, the treasure box, and under everything the scrolling-comment lanes.
// Every tap becomes a call on the delegate (the overlay); the layer keeps only its own button states.
// It also hosts the five side panels (on the key window) and claims the box.
#include "platform/base/NotificationCenter.h"
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "room/QBModelLive.h"
#include "room/QBPlayerLiveSettingView.h"
#include "room/QBPlayerLiveStreamChooseView.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "roompanels/QBPlayerLiveHotWordView.h"
#include "roompanels/QBPlayerLiveRecommandView.h"
#include "roompanels/QBPlayerLiveReportView.h"

#include <memory>
#include <optional>
#include <string>

class QBDanmu;
class QBPlayerLiveFullScreenView;
class SocketMessageVO;
class ButtonImgRight;

class QBPlayerLiveFullScreenViewDelegate {
public:
    virtual ~QBPlayerLiveFullScreenViewDelegate() = default;
    virtual void fullScreenViewDidSelectBackButton(QBPlayerLiveFullScreenView& view, ui::Button& button) {}
    virtual void fullScreenViewDidSelectControls(QBPlayerLiveFullScreenView& view, long long type, ui::View* controls) {}
    virtual void fullScreenViewDidSelectControlsMessage(QBPlayerLiveFullScreenView& view, long long type,
                                                        const std::optional<std::string>& message) {}
    virtual void fullScreenViewDidSelectControlsValue(QBPlayerLiveFullScreenView& view, long long type, float value) {}
};

class QBPlayerLiveFullScreenView : public ui::View,
                                   public ui::TextFieldDelegate,
                                   public QBPlayerLiveReportViewDelegate,
                                   public QBPlayerLiveStreamChooseViewDelegate,
                                   public QBPlayerLiveRecommandViewDelegate,
                                   public QBPlayerLiveSettingViewDelegate,
                                   public QBPlayerLiveHotWordViewDelegate,
                                   public QBPlayerLiveBoxViewDelegate {
public:
    // Covering panels, as the owner records them in coverControlsShowType.
    enum Cover : long long { CoverNone = 0, CoverStream = 1, CoverRecommend = 2, CoverSetting = 3, CoverReport = 4,
                             CoverHotWord = 5, CoverGift = 6, CoverBean = 7 };
    static constexpr double kStreamPanelWidth = 270, kSidePanelWidth = 240;

    QBPlayerLiveFullScreenView();
    ~QBPlayerLiveFullScreenView() override;

    void loadingPlayerLiveFullScreenWithData(const std::shared_ptr<QBModelLive>& model);
    void refreshView();
    void showFullScreenView();
    void hideFullScreenView();
    void loadingBarrageMessage(const std::shared_ptr<SocketMessageVO>& message);
    void openBarrage();
    void closeBarrage();
    void cancelKeyboardEditing();
    // Stops the box's countdown and takes the box away for the rest of the visit.
    void removeBoxView() override;
    // Leaving the room: stops the lanes' feeder and takes the side panels off the key window.
    void dispose();

    void layoutSubviews() override;

    // Panels, built on first use on the key window.
    std::shared_ptr<QBPlayerLiveReportView> reportView();
    std::shared_ptr<QBPlayerLiveStreamChooseView> streamChooseView();
    std::shared_ptr<QBPlayerLiveRecommandView> recommandView();
    std::shared_ptr<QBPlayerLiveSettingView> settingView();
    std::shared_ptr<QBPlayerLiveHotWordView> hotWordView();
    bool hasPanel(long long cover) const;
    // The box; null once removed.
    std::shared_ptr<QBPlayerLiveBoxView> boxView() const { return boxView_; }

    // Panel callbacks.
    void liveReportView(QBPlayerLiveReportView& view) override;
    void streamChoose(QBPlayerLiveStreamChooseView& view, const std::string& stream, const std::string& type) override;
    void recommendChoose(QBPlayerLiveRecommandView& view, const std::string& cid) override;
    void settingViewDidSelectControlsMessage(QBPlayerLiveSettingView& view, long long type,
                                             const std::string& message) override;
    void settingViewDidSelectControlsValue(QBPlayerLiveSettingView& view, long long type, float value) override;
    void hotWordView(QBPlayerLiveHotWordView& view, const std::string& phrase) override;
    void boxView(QBPlayerLiveBoxView& box, const base::Value& key) override;

    // Chat field.
    bool textFieldShouldBeginEditing(ui::TextField& f) override;
    bool textFieldShouldReturn(ui::TextField& f) override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    // Button actions.
    void onClickBackButton();
    void onClickReportButton();
    void onClickStreamChooseButton();
    void onClickRecommandButton();
    void onClickSubscribeButton();
    void onClickSettingButton();
    void onClickPlayButton();
    void onClickRefreshButton();
    void onClickBarrageButton();
    void onClickBeansButton();
    void onClickHotWordButton();
    void onClickGiftButton();
    void onClickLockButton();

    ui::Weak<QBPlayerLiveFullScreenViewDelegate> delegate;
    std::shared_ptr<QBModelLive> liveModel;
    std::shared_ptr<QBDanmu> danmu;
    bool isLock = false;
    long long coverControlsShowType = 0;
    bool playState = true;
    bool keyboardShowState = false;
    double viewW = 0, viewH = 44, statusH = 20, lineH = 14, buttonW = 0;

    std::shared_ptr<ui::View> fullScreenTopView;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> reportButton;
    std::shared_ptr<ButtonImgRight> streamChooseButton;
    std::shared_ptr<ui::Button> recommandButton;
    std::shared_ptr<ui::Button> subscribeButton;
    std::shared_ptr<ui::Button> settingButton;
    std::shared_ptr<ui::View> lineViews[7];
    std::shared_ptr<ui::View> fullScreenBottomView;
    std::shared_ptr<ui::Button> playButton;
    std::shared_ptr<ui::Button> refreshButton;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> hotWordButton;
    std::shared_ptr<ui::Button> barrageButton;
    std::shared_ptr<ui::Button> beansButton;
    std::shared_ptr<ui::Button> giftButton;
    std::shared_ptr<ui::Button> lockButton;

    // How often the lanes were laid out (they follow the comment area, not every layout pass).
    int laneLayouts = 0;

private:
    void keyboardWillShow(const base::Notification& n);
    void keyboardWillHide(const base::Notification& n);
    void layoutLanes();
    void sendMessage(long long type, const std::optional<std::string>& message);
    void sendControl(long long type, ui::View* controls);
    std::shared_ptr<ui::Button> makeButton(const std::string& image, void (QBPlayerLiveFullScreenView::*action)());
    void slide(const std::shared_ptr<ui::View>& panel, double x, bool hideAfter);
    ui::Rect panelFrame(double x, double width) const;

    std::shared_ptr<QBPlayerLiveBoxView> boxView_;
    bool boxRemoved_ = false;
    std::shared_ptr<QBPlayerLiveReportView> reportView_;
    std::shared_ptr<QBPlayerLiveStreamChooseView> streamChooseView_;
    std::shared_ptr<QBPlayerLiveRecommandView> recommandView_;
    std::shared_ptr<QBPlayerLiveSettingView> settingView_;
    std::shared_ptr<QBPlayerLiveHotWordView> hotWordView_;
    std::optional<ui::Rect> laneArea_;
    double fontBig_ = 13, titleFont_ = 14, fieldFont_ = 15;
    bool disposed_ = false;
};
