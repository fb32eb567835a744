#pragma once
// The viewer's room for a phone-made live: the stream over the whole screen (landscape or portrait), the
// overlay with the streamer card, the room's chat list and its input bar, gifts and free beans. Every
// appearance asks for the room detail, builds a chat list and a chat connection and, on the reply, a
// player; every disappearance tears player and chat down and records the visit.
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "chat/SocketChatModel.h"
#include "gifts/GiftCombo.h"
#include "gifts/QBGiftView.h"
#include "phonelive/OutLivePlayerView.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "phonelive/StreamPlayerView.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "room/StreamRetryPause.h"
#include "roompanels/QBBeanView.h"

#include <functional>
#include <memory>
#include <string>

class OutLiveRoomController : public ui::ViewController,
                              public OutLivePlayerViewDelgate,
                              public StreamPlayerViewDelegate,
                              public SocketChatDelegate,
                              public QBGiftViewDelegate,
                              public QBBeanViewDelegate,
                              public GiftComboHost {
public:
    static constexpr double kReconnectInterval = 10.0;

    OutLiveRoomController();
    ~OutLiveRoomController() override;

    // Set by the opener before presentation.
    void setCid(const std::string& cid) { cid_ = cid; }
    void setIsHorizontal(bool horizontal) { isHorizontal_ = horizontal; }
    const std::string& cid() const { return cid_; }
    const std::string& gid() const { return gid_; }

    // Screen life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

    // Room detail: the callback runs only for a reply with status 1.
    void getVideoInfoWithCallback(std::function<void(const base::Value& reply)> callback);
    void getOutLiveRoomInfo();
    void handleRoomDetail(const base::Value& reply);
    void initPlayLiveRoom();
    void initChatRoom();
    void connetSocketWithCid(const std::string& cid);
    void reconnectSocket();
    void endPlayerView();
    void removePlayLiveRoom();
    void removeChatRoom();
    void timeInvalied();
    void removeKeyDMIsConnected();

    // Overlay.
    void exitOutLiveRoom() override;
    void sendMessageWithContent(const std::string& content) override;
    void showBtnShow() override;
    void hideBtnShow() override;
    void keyBoardViewRect(const ui::Rect& rect, double duration) override;
    void outLivePlayerViewGoLogin() override;
    void showGiftView() override;
    void showBeanView() override;
    void onClickButtonShow(ui::Control& sender);
    void swipeGesture(ui::GestureRecognizer& swipe);

    // Player.
    void StreamPlayerViewLoadStateDidChange(StreamPlayerView& view, unsigned loadState) override;
    void StreamPlayerViewPlayState(StreamPlayerView& view, int playState) override;
    void StreamPlayerViewMoviePlayBackDidFinish(StreamPlayerView& view, int reason) override;

    // Chat.
    void socketOnConnected() override;
    void socketOnError(long long code, const std::string& error) override;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) override;
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) override;
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) override;
    void socketOnDisconnected(int32_t code, const std::string& reason) override;
    void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> message) override {}

    // Panels.
    void gotoRechargeViewController() override;
    void QBBeanViewSendBean(QBBeanView& view, ui::Button& button) override;

    // GiftComboHost: banners are laid out for the room's orientation, in its view.
    bool isHorizontal() const override { return isHorizontal_; }
    std::shared_ptr<ui::View> giftRootView() override { return view(); }

    // The overlay, made on first use; the show/hide button, made on first use.
    std::shared_ptr<OutLivePlayerView> playerView();
    std::shared_ptr<ui::Button> btnShow();
    // The chat list's frame at rest for the room's orientation.
    ui::Rect chatRestFrame() const;

    double KSCREENW = 0, KSCREENH = 0;
    std::shared_ptr<QBModelOutPlayLive> liveinfo;
    std::string currentStreamURL;
    std::shared_ptr<StreamPlayerView> streamPlayer;
    std::shared_ptr<QBPlayerLiveBottomChatTableView> chatTableView;
    std::shared_ptr<SocketChatModel> socketModel;
    std::shared_ptr<base::Timer> reconnectTimer;
    // Paces the detail reloads of a stream that ends without a picture.
    StreamRetryPause streamRetry{[this] { return streamPlayer ? streamPlayer->mediaPlayer() : nullptr; }};

private:
    void startReconnecting();
    std::shared_ptr<OutLiveRoomController> selfRoom();
    // The detail asked again after the stream ended.
    void reloadAfterEnd();
    void observeApplication(bool on);
    void enteredBackground();
    void willEnterForeground();

    std::string cid_;
    std::string gid_;
    bool isHorizontal_ = false;
    std::shared_ptr<OutLivePlayerView> playerView_;
    std::shared_ptr<ui::Button> btnShow_;
    // A reload left for the return from the background, where it would start a player nobody sees.
    bool reloadOnReturn_ = false;
    char applicationObserver_ = 0;
};

// Registers the viewer room as AppScreen::PhoneLiveRoom: {"cid": text, "landscape": bool}.
void registerPhoneLiveViewerScreens();
