/*
 * Makes one controller the delegate of every part it drives, so the callbacks of the player,
 * overlay, lower half, chat page, panels, sleep timer, alerts and chat socket all land on the same
 * object. Public fields hold the per-room state those callbacks share: the model, the chat
 * connection and its connected flag, the stream URL, the timers and the reminder bookkeeping.
 * Private fields hold the views built once and the guards for each visit. Room data enters only
 * through getPlayerLiveRoomInfoWithCid, whose reply feeds playerLiveRoomDataHandle, which in turn
 * rebuilds the chat connection.
 */
#pragma once
// The stream room: opens a room by id, loads its details, plays the chosen stream, feeds the overlay,
// the lower half and the chat, answers their events (panels, gates, subscribe, full screen, sleep,
// live reminders) and tears everything per-visit down when it leaves the screen.
#include "app/CustomViewController.h"
#include "app/LiveRoomOnTop.h"
#include "chat/SocketChatModel.h"
#include "gifts/GiftCombo.h"
#include "gifts/QBGiftView.h"
#include "liveroom/QBPlayerLiveView.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "room/PlayerRoomVideoView.h"
#include "room/QBModelLive.h"
#include "room/QBPlayerLiveSettingTimer.h"
#include "room/StreamRetryPause.h"
#include "roompanels/QBBeanView.h"
#include "roompanels/QBPlayerLiveBottomChatView.h"
#include "roompanels/QBPlayerLiveBottomView.h"
#include "roompanels/SubscribView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QBPlayerLiveViewRecommendModel;

// Through LiveRoomOnTop it is told to pause, replay and change between background and foreground;
// the other bases make it the one receiver of each part's events.
class QBPlayerViewController : public CustomViewController,
                               public LiveRoomOnTop,
                               public PlayerRoomVideoViewDelegate,
                               public QBPlayerLiveViewDelegate,
                               public QBPlayerLiveBottomViewDelegate,
                               public SocketChatDelegate,
                               public QBPlayerLiveBottomChatViewDelegate,
                               public QBBeanViewDelegate,
                               public QBPlayerLiveSettingTimerDelegate,
                               public QBGiftViewDelegate,
                               public ui::AlertViewDelegate,
                               public GiftComboHost {
public:
    // Tag of the reminder banner inside the overlay, used to find and remove it.
    static constexpr int kRemindBannerTag = 500;
    // Seconds between reminder requests while the timer runs.
    static constexpr double kRemindPeriod = 30.0;

    QBPlayerViewController();
    ~QBPlayerViewController() override;

    // Set before the screen first appears; switchRoom changes it later.
    void setCid(const std::string& cid) { cid_ = cid; }
    const std::string& cid() const { return cid_; }

    // LiveRoomOnTop
    void pause() override;
    void replay() override;
    void enterBackground() override;
    void enterForeground() override;

    // type is 0 for the first load of a visit, 1 for a room switch and 2 for the paced reload
    // after a playback ended; the reply reaches playerLiveRoomDataHandle with the same type.
    void getPlayerLiveRoomInfoWithCid(const std::string& cid, int type);
    void playerLiveRoomDataHandle(const base::Value& reply, int type);
    void layoutsubviews(double w, double h);

    // Screen life cycle.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    // Player.
    void playerViewLoadStateDidChange(PlayerRoomVideoView& view, unsigned loadState) override;
    void playerViewPlayState(PlayerRoomVideoView& view, int playState) override;
    void playerViewMoviePlayBackDidFinish(PlayerRoomVideoView& view, int reason) override;

    // Overlay.
    void playerLiveViewEnterFullScreen(QBPlayerLiveView& view) override;
    void playerLiveViewExitFullScreen(QBPlayerLiveView& view) override;
    void playerLiveViewExitViewController(QBPlayerLiveView& view) override;
    void playerLiveViewDidSendMessage(QBPlayerLiveView* view, long long type,
                                      const std::optional<std::string>& message) override;
    void playerLiveViewDidSelectControls(QBPlayerLiveView& view, long long type, ui::View* controls) override;

    // Lower half and chat page.
    void playerLiveBottomView(QBPlayerLiveBottomView& view, int type, const std::shared_ptr<ui::Button>& controls) override;
    void playerLiveBottomChatView(QBPlayerLiveBottomChatView& view, int type, const std::string& message) override;
    void playerLiveBottomChatView(QBPlayerLiveBottomChatView& view, int buttonType) override;

    // Panels, sleep timer, alerts.
    void QBBeanViewSendBean(QBBeanView& view, ui::Button& button) override;
    void gotoRechargeViewController() override;
    void liveSettingTimeFinish() override;
    void alertView(ui::AlertView& alertView, long buttonIndex) override;

    // Chat glue.
    void connectLiveViewSocketWithCid(const std::string& cid);
    void disconnectLiveViewSocket();
    void reconnectSocket();
    void setupReconnetTimer() {}
    void clearReconnectTimer();
    void socketOnConnected() override;
    void socketOnError(long long code, const std::string& error) override;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) override;
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) override;
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) override;
    void socketOnDisconnected(int32_t code, const std::string& reason) override;
    void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> message) override {}

    // Own operations.
    void getSubscribleStateChange(std::function<void(const std::string& message, const std::string& code)> block);
    void showGiftView(bool horizontal, bool isOutDoor);
    void showBeanView(bool horizontal, bool isOutDoor);
    void playerLiveViewGotoLoginView();
    void liveRemindMessage();
    void liveRemindMessageShowView();
    void liveRemindMessageHideView();
    void removeBoxView();

    // GiftComboHost
    bool isHorizontal() const override { return false; }
    std::shared_ptr<ui::View> giftRootView() override { return view(); }

    // Built on first use and kept across visits, unlike the overlay.
    std::shared_ptr<QBPlayerLiveBottomView> liveBottomView();
    std::shared_ptr<PlayerRoomVideoView> playerView();
    std::shared_ptr<ui::Label> liveStateLabel();

    // Replaced on each appearance; the previous one stays referenced until then.
    std::shared_ptr<QBPlayerLiveView> liveView;
    // Replaced only by a detail reply with status 1.
    std::shared_ptr<QBModelLive> liveModel;
    // Replaced on each first load or switch. Connects queued for an older instance do nothing.
    std::shared_ptr<SocketChatModel> socketModel;
    // Gates chat sends and the gift and bean controls. It is true only between socketOnConnected
    // and a disconnect or reset.
    bool socketConnectSuccess = false;
    // The stream last started or refreshed; overlay event 0 may overwrite it before a replay.
    std::string currentStreamURL;
    // Set to the shared recommendation model when a visit ends.
    QBPlayerLiveViewRecommendModel* recommendModel = nullptr;
    // Held weakly, so the banner lives only as long as the overlay that holds it.
    std::weak_ptr<SubscribView> scribeView;
    // Shared sleep timer, set only while the room is on screen.
    QBPlayerLiveSettingTimer* settingTimer = nullptr;
    std::shared_ptr<base::Timer> liveRemindTimer;
    // Id of the last room announced, compared before each new banner; liveRemindMessage resets it
    // to 0.
    int32_t subscribleRoomID = 0;
    std::shared_ptr<base::Timer> reconnectTimer;
    // Paces the detail reloads of a stream that ends without a picture.
    StreamRetryPause streamRetry{[this] { return playerView_ ? playerView_->player : nullptr; }};

private:
    void showLoginAlert(const std::string& title, int tag);
    void subscribeAnswered(const std::string& message, const std::string& code);
    void switchRoom(const std::string& cid);
    void presentModally(const std::shared_ptr<ui::ViewController>& root);
    bool signedIn() const;
    bool ownRoom() const;
    ui::Rect panelFrame(bool horizontal) const;
    void tearDownOverlay();
    void stopPlayer();

    // The room shown; replies compare against it to drop answers for a room already left.
    std::string cid_;
    std::shared_ptr<QBPlayerLiveBottomView> liveBottomView_;
    std::shared_ptr<PlayerRoomVideoView> playerView_;
    std::shared_ptr<ui::Label> liveStateLabel_;
    // True while the login notification observer is registered.
    bool observingLogin_ = false;
    // Each appearance counts up; a deferred chat connect of an earlier one does nothing.
    uint64_t visit_ = 0;
    // True between viewWillAppear and viewWillDisappear; replay, paced reloads and queued chat
    // connects all require it.
    bool onScreen_ = false;
    // The application is in the background: nothing reloads or starts a player unseen; the return replays.
    bool away_ = false;
};

// Registers the stream room as AppScreen::StreamRoom and as the room the application delegate tells
// about background and foreground.
void registerLiveRoomScreens();
