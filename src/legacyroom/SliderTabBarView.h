/*
 * Declares the view along with the protocol its owner implements. One object serves as table
 * source and delegate, input-bar delegate, socket delegate and alert delegate, so all their
 * callbacks share messageArray, isLT and the banner state. The static initWithFrame builds and
 * connects; the bare constructor only stores the frame, the count and the ids.
 */
#pragma once
// The lower half of the earlier room in portrait: tabs "详情", "聊天", "排行榜" over a paged strip with the
// detail page, the chat page and the fan ranking. It owns the room's chat connection (join, lines,
// reconnection), prepares and shows the lines, hosts the chat input bar and slides out a subscribe banner
// once the chat has joined.
#include "chat/SocketChatModel.h"
#include "legacyroom/DetailView.h"
#include "legacyroom/FaceToolbar.h"
#include "legacyroom/FanChartsView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace base { class Timer; }
class NewLiveinfoModel;

// Implemented by the owner and held weakly by the view, which calls it for gift animation, chat
// lines, the timing display, recharge and activity taps.
class chatTableViewProtocal {
public:
    virtual ~chatTableViewProtocal() = default;
    virtual void giftAni(const std::shared_ptr<SocketMessageVO>& message, bool isLT) = 0;
    virtual void removeGiftAniView() = 0;
    virtual void xiaoShiTime() = 0;
    virtual void xianShiTime() = 0;
    virtual void intiDanmuVo(const std::shared_ptr<SocketMessageVO>& message) = 0;
    virtual void giftViewGotoChongZhiController() = 0;
    virtual void sliderBarOnTapActivityWithImgBg(ui::View& imgBg) = 0;
    virtual void synchPlayerRoomViews(const std::string& views) = 0;
};

class SliderTabBarView : public ui::View,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public FaceToolBarDelegate,
                         public SocketChatDelegate,
                         public ui::AlertViewDelegate {
public:
    // Once the list exceeds kMaxLines, the oldest kTrim lines are dropped together, so 66 lines
    // become 51.
    static constexpr size_t kMaxLines = 65;
    static constexpr size_t kTrim = 15;
    // Seconds between reconnect attempts while the repeating timer runs.
    static constexpr double kReconnect = 10.0;

    // Builds everything and starts joining the room's chat.
    static std::shared_ptr<SliderTabBarView> initWithFrame(const ui::Rect& frame, int count, const std::string& cid,
                                                           const std::string& gid);
    SliderTabBarView(const ui::Rect& frame, int count, const std::string& cid, const std::string& gid);
    ~SliderTabBarView() override;

    void socketConnect(const std::string& cid);
    void timeInvalied();
    void resignTextView();
    void getSliderTabBarWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model);

    void tabButton(ui::Control& button);
    void dingYueRemove();
    void dingYueRemove2();
    void setupDingYueView();
    void dingYueMove();

    // The line's rich text ("name: " and the content with emoji pictures) and its layout at the row width.
    static void prepareLine(SocketMessageVO& message);
    // The smaller screen side minus 75 points; lines are measured at this width.
    static double rowTextWidth();

    // SocketChatDelegate
    void socketOnConnected() override;
    void socketOnDisconnected(int32_t code, const std::string& reason) override;
    void socketOnError(long long code, const std::string& error) override;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) override;
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) override;
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) override;
    void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> message) override {}
    // FaceToolBarDelegate
    void sendTextAction(const std::string& text, bool isBeans) override;
    void faceboardisShow() override;
    void faceboardisHidden() override;
    void giftViewGotoChongZhiController() override;
    // Table and strip
    int numberOfRowsInSection(ui::TableView& t, int section) override { return int(messageArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void scrollViewDidScroll(ui::ScrollView& s) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    ui::Rect mViewFrame;
    int tabCount = 3;
    // These start as the constructor arguments. getSliderTabBarWithInfoModel may replace them from
    // the model, and reconnects use the current cid.
    std::string cid, gid;
    std::vector<std::shared_ptr<ui::Button>> topViews;
    std::shared_ptr<ui::ScrollView> scrollerView;
    std::shared_ptr<ui::View> sliderView;
    // Starts at 1 to match the opening chat page. It is updated only when a swipe settles, not by
    // tab presses.
    int currentPage = 1;
    std::shared_ptr<DetailView> detailView;
    std::shared_ptr<ui::TableView> chatTableView;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<FaceToolbar> faceToolBar;
    std::shared_ptr<FanChartsView> fanChartsView;
    std::vector<std::shared_ptr<SocketMessageVO>> messageArray;
    std::shared_ptr<SocketChatModel> socketModel;
    std::shared_ptr<base::Timer> reconnectTimer;
    // Set by timeInvalied; it stops the disconnect and error handlers from reconnecting.
    bool notConnect = false;
    // True while the chat page is current; it is passed to giftAni.
    bool isLT = true;
    std::shared_ptr<NewLiveinfoModel> infoModel;
    ui::Weak<chatTableViewProtocal> delegate;
    // Subscribe banner.
    std::shared_ptr<ui::View> dingYue;
    std::shared_ptr<ui::Label> welcomLab, welcomLab1;
    std::shared_ptr<ui::Button> dyButton;
    std::shared_ptr<ui::ImageView> imgBg;
    // 40 while the banner is collapsed or removed, 60 once it has slid down.
    double dyViewHeight = 40;
    bool bannerRemoved() const { return bannerRemoved_; }

private:
    void build();
    void buildBanner();
    void append(const std::shared_ptr<SocketMessageVO>& m);
    void reconnectNow();
    void removeBanner(bool subscribe);
    // A one-way flag: once it is set, nothing in the view shows the banner again.
    bool bannerRemoved_ = false;
    std::shared_ptr<ui::View> chatPage_;
};
