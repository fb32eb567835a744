/*
 * Declares one controller that listens to every interface its child views report through: the
 * player view, full-screen tool bar, chat table, gift view, hot-word panel, recommendation panel,
 * alerts and gift combos. The public fields are the room state that the subviews and loaders
 * share: room ids, the detail model, the current stream address, the player and its options, the
 * views and the countdown widgets. The life-cycle methods build and tear down the room, and the
 * playback methods act on mediaPlayer. streamRetry reads that same pointer each time it is asked,
 * so a replaced player is the one it paces.
 */
#pragma once
// The earlier room screen. Every appearance builds the whole room (overlay, player, half-screen tabs with
// the chat, full-screen bar, free-bean countdown, combo banners) and every disappearance takes it down
// again. It answers its views' reports with playback, full-screen switches, chat and bean sending, and
// the login, top-up and web screens.
#include "app/CustomViewController.h"
#include "chat/SocketChatModel.h"
#include "gifts/GiftCombo.h"
#include "legacyroom/FullScreenToolView.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "legacyroom/PlayerView.h"
#include "legacyroom/QBLiveRoomReCi.h"
#include "legacyroom/QBLiveRoomRecomandView.h"
#include "legacyroom/SliderTabBarView.h"
#include "legacyroom/giftView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "room/StreamRetryPause.h"

#include <memory>
#include <string>

namespace base { class Timer; }
// Only a forward declaration is needed, because the controller holds the subscribe view through a
// weak pointer and never owns it.
class SubscribView;

// The single fullScreenSendAction override below also answers QBLiveRoomReCiProtocal, which
// declares that method with the same signature, as well as the tool bar protocol it is listed
// under.
class PlayerViewController : public CustomViewController,
                             public playerViewDelegate,
                             public FullScreenToolViewProtocal,
                             public chatTableViewProtocal,
                             public giftViewProtocal,
                             public QBLiveRoomReCiProtocal,
                             public QBLiveRoomRecomandViewDelegate,
                             public ui::AlertViewDelegate,
                             public GiftComboHost {
public:
    // The tag constants are compile-time values, so a view's or an alert's tag can be compared
    // against them without an instance.
    static constexpr int kTimeButtonTag = 222;
    static constexpr int kTimeLabelTag = 223;
    static constexpr int kBindMobileAlertTag = 100;

    PlayerViewController();
    ~PlayerViewController() override;

    // --- life cycle
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;
    void initPlayLiveRoom();
    void initVMPlayer();
    void initSubViews();
    void cutDownPlayLiveRoom();
    void prepareData();
    // The room's loaders: empty (a working room overrides the detail loader).
    virtual void loadInfoModel(const std::string& cid, const std::string& gid) {}
    void loadGifData() {}
    void getGiftDataWith(const std::string& cid, const std::string& gid);
    void obtain() {}
    void give() {}

    // --- playback
    void playStreamWithStringURL(const std::string& url);
    void playerPreparePlay(const std::string& url);
    void resert(const std::string& url);
    void replay();
    void pause();
    void stop();
    void shutDown();

    // --- free-bean countdown
    void createTimer();
    void showGift();
    void timerFire();
    void initGetBeansTime();
    // "mm:ss" of a countdown value before its tick.
    static std::string countdownText(int before);

    // --- layout and full screen
    void layoutsubviews(double w, double h);
    void setInterfaceRightViewIsHidden(bool hidden);
    void enterFullScreen();
    void existsFullScreen();
    void addNoLive();
    void removeNoLive();

    // --- gates and modal screens
    void showAlertWithNoLogin();
    void ClosePlayViewControllerGoToLogin();
    void existsFullScreenClosePlayViewController();
    void removeChangeAlertView();
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    // playerViewDelegate
    void timerLetViewAppearance(bool hide, double seconds) override;
    void resignResponse() override;
    void backPlayerAction() override;
    void fullScreenPlayerAction() override;
    void changePlayerHD(int line, const std::string& key) override;
    void changePlayerSD(int line, const std::string& key) override;
    void changeSoftCode() override;
    void changeHardCode() override;
    void dingShiXiuMian(int minutes) override;
    void xianShiTime() override;
    void xiaoShiTime() override;
    void didSelectItemWithRecommandView(const base::Value& entry) override;
    // FullScreenToolViewProtocal
    void fullScreenSendAction(const std::string& text) override;
    void fullScreenSendGiftAction() override;
    void fullScreenRefreshAction() override;
    void hideToolViewAndTitle() override;
    void showReCiView() override;
    void fullScreenPauseOrPlayAction(ui::Button& button) override;
    // chatTableViewProtocal
    void giftAni(const std::shared_ptr<SocketMessageVO>& message, bool isLT) override;
    void removeGiftAniView() override;
    void intiDanmuVo(const std::shared_ptr<SocketMessageVO>& message) override;
    void giftViewGotoChongZhiController() override;
    void sliderBarOnTapActivityWithImgBg(ui::View& imgBg) override;
    void synchPlayerRoomViews(const std::string& views) override;
    // giftViewProtocal
    void goChongZhiViewController() override;
    // GiftComboHost
    bool isHorizontal() const override { return isFullScreen; }
    // This returns null until the view is loaded, so nothing can be attached to the root before
    // loadView.
    std::shared_ptr<ui::View> giftRootView() override { return isViewLoaded() ? view() : nullptr; }

    std::string cid;
    std::string gid;
    std::shared_ptr<NewLiveinfoModel> LiveinfoModel;
    std::string currentStreamURL;
    std::shared_ptr<media::MediaPlayer> mediaPlayer;
    media::MediaPlayerOptions playerOptions;
    std::shared_ptr<PlayerView> playerHolderView;
    std::shared_ptr<SliderTabBarView> sliderTabBar;
    std::shared_ptr<FullScreenToolView> toolView;
    std::shared_ptr<SocketChatModel> socketModel;
    // Set while the room is in full screen; isHorizontal also reads it.
    bool isFullScreen = false;
    std::shared_ptr<ui::Button> timeBtn;
    std::shared_ptr<ui::Label> timeLabel;
    // moneyDic starts as an empty object and allAry and imgArray as empty arrays, so reads made
    // before any data arrives see empty containers, not null.
    base::Value moneyDic = base::Value::object();
    base::Value allAry = base::Value::array();
    base::Value imgArray = base::Value::array();
    std::weak_ptr<SubscribView> scribeView;
    std::shared_ptr<ui::Label> noLive;
    std::shared_ptr<base::Timer> allTimers;
    // Paces the reloads after a stream that ends without a picture.
    StreamRetryPause streamRetry{[this] { return mediaPlayer; }};

    // These are read-only views of the private observer flags, so callers can check whether the
    // login and player observers are currently registered.
    bool observingLogin() const { return observingLogin_; }
    bool observingPlayer() const { return observingPlayer_; }

private:
    void registLoginNotificationObservers();
    void removeLoginNotificationObservers();
    void installPlayerObservers();
    void removePlayerObservers();
    void dropPlayer();
    void playbackEnded();
    // done defaults to an empty function, so callers that need no follow-up can leave it out.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& root, std::function<void()> done = {});
    void closeRoomLater();

    bool observingLogin_ = false;
    bool observingPlayer_ = false;
    char loginObserver_ = 0;
    char playerObserver_ = 0;
};

// Registers nothing: no screen of the application opens the earlier room (tests open it as an opener would).
