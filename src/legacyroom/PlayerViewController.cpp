/*
 * Hosts the earlier live room. On each appearance it builds the overlay, tab bar, full-screen tool
 * bar and free-bean countdown, then loads the record; on each disappearance it tears all of that
 * down so the next appearance starts clean. Playback goes through one media player created from
 * currentStreamURL and playerOptions. Changing line or decoder rebuilds that player, and
 * notification observers turn its load and finish events into spinner changes and retries.
 * Orientation decides full screen: layoutsubviews sets isFullScreen on itself, the tool bar and
 * the overlay before telling the overlay, and enterFullScreen and existsFullScreen turn the
 * device. Reports from the overlay, tool bar and tabs arrive as delegate calls and end in sheets,
 * modal screens or closing the room.
 */
#include "legacyroom/PlayerViewController.h"

#include "app/AppDelegate.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/KWNavigationController.h"
#include "app/WebViewController.h"
#include "legacyroom/ActionSheetView.h"
#include "legacyroom/ChangeAlertView.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "roompanels/SubscribView.h"
#include "service/UserManager.h"

#include <cmath>
#include <cstdio>

namespace {
// The UserDefaults key is cleared on every appearance and every teardown.
const char* const kStoredCid = "cid";
// Perform key for the delayed close; it is keyed to this controller, so the destructor's
// cancelAllPerforms covers it.
const char* const kDismiss = "dismissRoom";

// Device rotation is allowed only for the span of these calls, and the steps run in the given
// order.
void forceOrientation(std::initializer_list<int> steps) {
    allowAutorotate = true;
    for (int o : steps) ui::Device::current().setOrientation(o);
    allowAutorotate = false;
}

} // namespace

PlayerViewController::PlayerViewController() { playerOptions = media::MediaPlayerOptions::defaultOptions(); }

// Removes both observer sets and the player before stopping the timers and combo animations.
PlayerViewController::~PlayerViewController() {
    base::RunLoop::main().cancelAllPerforms(this);
    removePlayerObservers();
    removeLoginNotificationObservers();
    dropPlayer();
    if (allTimers) allTimers->invalidate();
    if (sliderTabBar) sliderTabBar->timeInvalied();
    stopGiftCombos();
    base::log("直播间被销毁－>playerViewController : ~PlayerViewController");
}

// --- life cycle

void PlayerViewController::loadView() {
    CustomViewController::loadView();
    view()->setBackgroundColor(ui::Color::black());
    initGiftAnimation();
    navView()->setHidden(true);
}

// Each appearance rebuilds the whole room and viewWillDisappear tears it down, so the two must
// stay paired.
void PlayerViewController::viewWillAppear(bool animated) {
    CustomViewController::viewWillAppear(animated);
    navView()->setHidden(true);
    auto& d = base::UserDefaults::standard();
    d.removeObjectForKey(kStoredCid);
    resignResponse();
    initPlayLiveRoom();
}

void PlayerViewController::viewWillDisappear(bool animated) {
    CustomViewController::viewWillDisappear(animated);
    removeGiftAniView();
    cutDownPlayLiveRoom();
}

// Size changes go straight to layoutsubviews, which picks full screen from the device orientation
// rather than from the size.
void PlayerViewController::viewWillTransitionToSize(ui::Size size) { layoutsubviews(size.width, size.height); }

void PlayerViewController::initPlayLiveRoom() {
    initVMPlayer();
    initSubViews();
    prepareData();
}

void PlayerViewController::initVMPlayer() {
    // Only logged-in viewers get the one-second countdown timer, and createTimer skips a second
    // one.
    if (legacyroom::isLoggedIn()) createTimer();
    double W = legacyroom::screenWidth();
    // The overlay starts at 16:9 under the 20-point status bar: on a 375-wide screen it is {0, 20,
    // 375, 210.94}.
    playerHolderView = PlayerView::initWithFrame({0, 20, W, W * 9 / 16}, view());
    playerHolderView->setBackgroundColor(ui::Color::black());
    playerHolderView->delegate = this;
    playerHolderView->roomCid = cid;
    view()->addSubview(playerHolderView);
    playerHolderView->playerStatusStart();
    registLoginNotificationObservers();
    // Options are reset on every appearance, so a decoder choice made through changeHardCode or
    // changeSoftCode lasts only until the next one.
    playerOptions = media::MediaPlayerOptions::defaultOptions();
    playerOptions.hardwareDecoding = !PlayManager::getSoftDecoding();
}

void PlayerViewController::initSubViews() {
    double W = legacyroom::screenWidth(), H = legacyroom::screenHeight();
    // The tab bar fills the space below the 16:9 video, rounded down: a 375-wide screen gives y =
    // floor(230.94) = 230.
    double y = std::floor(W * 9 / 16 + 20);
    sliderTabBar = SliderTabBarView::initWithFrame({0, y, W, H - y}, 3, cid, gid);
    sliderTabBar->delegate = this;
    view()->addSubview(sliderTabBar);

    socketModel = SocketChatModel::create();

    // The tool bar is laid out for landscape, H wide with its bottom at W, and stays invisible
    // until timerLetViewAppearance fades it in.
    toolView = ui::View::make<FullScreenToolView>(ui::Rect{0, W - 40, H, 40});
    toolView->delgate = this;
    toolView->setAlpha(0);
    view()->addSubview(toolView);
    // The closures look up the overlay through a weak controller on every call, so they reach
    // whichever overlay is current and do nothing after teardown.
    std::weak_ptr<ui::ViewController> weak = self();
    auto overlay = [weak] {
        auto vc = std::static_pointer_cast<PlayerViewController>(weak.lock());
        return vc ? vc->playerHolderView : nullptr;
    };
    toolView->setTimerPause([overlay] { if (auto o = overlay()) o->playerTimePause(); });
    toolView->setTimerStart([overlay] { if (auto o = overlay()) o->playerTimeStart(); });
    toolView->setDanmuIsOpen([overlay] { if (auto o = overlay()) o->setDanmuOpen(); });
    toolView->setDanmuIsClose([overlay] { if (auto o = overlay()) o->setDanmuClose(); });

    // The countdown box and its label exist only for logged-in viewers; every later use checks for
    // null.
    if (!legacyroom::isLoggedIn()) return;
    timeBtn = ui::Button::withType(ui::ButtonType::Custom);
    timeBtn->setTag(kTimeButtonTag);
    timeBtn->setImage(ui::Image::named("box_close"));
    timeBtn->addTarget(this, &PlayerViewController::obtain, ui::ControlEventTouchUpInside);
    timeBtn->setFrame({W - 10 - 38, H - 80 - 33, 38, 33});
    view()->addSubview(timeBtn);
    timeLabel = ui::View::make<ui::Label>();
    timeLabel->setTag(kTimeLabelTag);
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    timeLabel->setTextColor(ui::Color::white());
    timeLabel->setFont(ui::Font::system(10));
    timeLabel->setBackgroundColor(ui::Color::red());
    timeLabel->layer().cornerRadius = 5;
    timeLabel->setClipsToBounds(true);
    // The label is 35 wide, centred on the button's horizontal middle, just below the button.
    timeLabel->setFrame({timeBtn->frame().midX() - 17.5, H - 63 - 15, 35, 15});
    view()->addSubview(timeLabel);
}

void PlayerViewController::prepareData() { loadInfoModel(cid, gid); }

// The arguments are not read; the gift load is posted to the next run-loop turn and is skipped if
// the controller is gone by then.
void PlayerViewController::getGiftDataWith(const std::string&, const std::string&) {
    std::weak_ptr<ui::ViewController> weak = self();
    base::RunLoop::main().post([weak] {
        if (auto vc = std::static_pointer_cast<PlayerViewController>(weak.lock())) vc->loadGifData();
    });
}

// Retries and the no-live label go first, then the player and its observers, then the countdown
// timer, then the views the next appearance rebuilds.
void PlayerViewController::cutDownPlayLiveRoom() {
    streamRetry.drop();
    removeNoLive();
    dropPlayer();
    removePlayerObservers();
    removeLoginNotificationObservers();
    auto& d = base::UserDefaults::standard();
    d.removeObjectForKey(kStoredCid);
    timerFire();
    if (playerHolderView) playerHolderView->removeFromSuperview();
    playerHolderView.reset();
    // The next appearance builds these again: none may pile up.
    if (sliderTabBar) sliderTabBar->removeFromSuperview();
    sliderTabBar.reset();
    if (toolView) toolView->removeFromSuperview();
    toolView.reset();
    if (timeBtn) timeBtn->removeFromSuperview();
    timeBtn.reset();
    if (timeLabel) timeLabel->removeFromSuperview();
    timeLabel.reset();
    socketModel.reset();
}

// --- playback

void PlayerViewController::playStreamWithStringURL(const std::string&) {
    // The argument is not read; the stream is always currentStreamURL, and with no URL the spinner
    // just stops.
    if (currentStreamURL.empty()) {
        if (playerHolderView) playerHolderView->playerStatusStop();
        return;
    }
    // An existing player is torn down and replaced through resert, so a new URL or new options
    // take effect.
    if (mediaPlayer) resert(currentStreamURL);
    else playerPreparePlay(currentStreamURL);
    if (playerHolderView) playerHolderView->playerStatusStart();
}

void PlayerViewController::dropPlayer() {
    if (!mediaPlayer) return;
    mediaPlayer->shutdown();
    if (auto v = mediaPlayer->view()) v->removeFromSuperview();
    mediaPlayer.reset();
}

// Removing the observers here lets playerPreparePlay install them afresh for the new player.
void PlayerViewController::resert(const std::string& url) {
    if (mediaPlayer) mediaPlayer->shutdown();
    removePlayerObservers();
    if (mediaPlayer && mediaPlayer->view()) mediaPlayer->view()->removeFromSuperview();
    mediaPlayer.reset();
    playerPreparePlay(url);
}

void PlayerViewController::playerPreparePlay(const std::string& url) {
    // A failed create stops the spinner and leaves no player.
    mediaPlayer = media::MediaPlayer::create(url, playerOptions);
    if (!mediaPlayer) {
        if (playerHolderView) playerHolderView->playerStatusStop();
        return;
    }
    mediaPlayer->setScalingMode(media::MediaScalingMode::AspectFit);
    auto pv = mediaPlayer->view();
    if (pv && playerHolderView) {
        pv->setFrame(playerHolderView->frame());
        pv->setBackgroundColor(ui::Color::black());
        playerHolderView->setBackgroundColor(ui::Color::clear());
        // The video goes below the overlay so the controls stay on top, and the overlay turns
        // clear so the video shows through.
        view()->insertSubviewBelow(pv, playerHolderView.get());
    }
    installPlayerObservers();
    mediaPlayer->prepareToPlay();
    mediaPlayer->play();
}

void PlayerViewController::installPlayerObservers() {
    // Observers are registered at most once until removePlayerObservers clears the flag.
    if (observingPlayer_) return;
    observingPlayer_ = true;
    auto& nc = base::NotificationCenter::defaultCenter();
    // Notifications from any other player object are ignored by comparing pointers.
    auto mine = [this](const base::Notification& n) { return mediaPlayer && n.object == mediaPlayer.get(); };
    nc.addObserver(&playerObserver_, media::MediaPlayerLoadStateDidChangeNotification, [this, mine](const base::Notification& n) {
        if (!mine(n) || !playerHolderView) return;
        unsigned state = mediaPlayer->loadState();
        // Playthrough-OK wins when both bits are set.
        if (state & media::MediaLoadStatePlaythroughOK) playerHolderView->playerStatusStop();
        else if (state & media::MediaLoadStateStalled) playerHolderView->playerStatusStart();
    });
    nc.addObserver(&playerObserver_, media::MediaPlayerPlaybackDidFinishNotification, [this, mine](const base::Notification& n) {
        if (!mine(n)) return;
        // Without a userInfo object or the reason key the reason is -1, which is not the error
        // reason, so only an error finish leads to playbackEnded.
        auto reason = n.userInfo.is_object() ? n.userInfo.value(media::MediaPlayerPlaybackDidFinishReasonUserInfoKey, -1) : -1;
        if (reason == media::MediaFinishReasonPlaybackError) playbackEnded();
    });
    nc.addObserver(&playerObserver_, media::MediaPlayerPlaybackStateDidChangeNotification, [this, mine](const base::Notification& n) {
        if (mine(n) && mediaPlayer->playbackState() == media::MediaPlaybackStateStopped) playbackEnded();
    });
    nc.addObserver(&playerObserver_, media::MediaPlayerIsPreparedToPlayDidChangeNotification, [](const base::Notification&) {});
}

void PlayerViewController::playbackEnded() {
    // The spinner comes back only if no picture was shown. StreamRetryPause decides whether and
    // when to retry, and a retry reloads the record through prepareData while holding only a weak
    // pointer.
    bool showed = StreamRetryPause::showedPicture(mediaPlayer.get());
    if (!showed && playerHolderView) playerHolderView->playerStatusStart();
    std::weak_ptr<ui::ViewController> weak = self();
    streamRetry.playbackEnded(showed, [weak] {
        if (auto vc = std::static_pointer_cast<PlayerViewController>(weak.lock())) vc->prepareData();
    });
}

void PlayerViewController::removePlayerObservers() {
    if (!observingPlayer_) return;
    observingPlayer_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(&playerObserver_);
}

void PlayerViewController::replay() {
    auto* app = AppDelegate::shared();
    // Does nothing when the app delegate is missing or reports no network.
    if (!app || !app->isReachable()) return;
    playStreamWithStringURL(currentStreamURL);
    if (sliderTabBar) sliderTabBar->socketConnect(cid);
    if (toolView)
        if (auto b = toolView->viewWithTagAs<ui::Button>(FullScreenToolView::kPauseButtonTag)) b->setImage(ui::Image::named("button_play"));
}

void PlayerViewController::pause() {
    if (mediaPlayer) mediaPlayer->pause();
}

void PlayerViewController::stop() {
    if (mediaPlayer) mediaPlayer->pause();
}

void PlayerViewController::shutDown() {
    if (mediaPlayer) mediaPlayer->shutdown();
}

// --- free-bean countdown

std::string PlayerViewController::countdownText(int v) {
    // Shows v - 1 seconds as minutes and seconds, with a leading zero below ten minutes: v = 125
    // gives "02:04" and v = 601 gives "10:00".
    int s = v - 1, m = s / 60, sec = s % 60;
    char buf[32];
    if (v > 600) std::snprintf(buf, sizeof buf, sec > 9 ? "%d:%d" : "%d:0%d", m, sec);
    else std::snprintf(buf, sizeof buf, sec > 9 ? "0%d:%d" : "0%d:0%d", m, sec);
    return buf;
}

void PlayerViewController::createTimer() {
    if (allTimers) return;
    std::weak_ptr<ui::ViewController> weak = self();
    // Fires every second through a weak pointer, so the timer alone never keeps the controller
    // alive.
    allTimers = base::Timer::scheduled(1.0, true, [weak](base::Timer&) {
        if (auto vc = std::static_pointer_cast<PlayerViewController>(weak.lock())) vc->showGift();
    });
}

void PlayerViewController::showGift() {
    // Shows the current value, then counts it down; at zero the box opens and the timer is parked
    // in the distant future rather than invalidated.
    int v = freeBeanCountdown;
    if (v > 0) {
        freeBeanCountdown = v - 1;
        if (timeLabel) timeLabel->setText(countdownText(v));
        return;
    }
    if (timeBtn) timeBtn->setImage(ui::Image::named("box_open"));
    if (timeLabel) timeLabel->setText("可领取");
    if (allTimers) allTimers->setFireDate(base::Timer::distantFuture());
}

void PlayerViewController::timerFire() {
    if (sliderTabBar) sliderTabBar->timeInvalied();
    if (!allTimers) return;
    allTimers->setFireDate(base::Timer::distantFuture());
    allTimers->invalidate();
    allTimers.reset();
}

void PlayerViewController::initGetBeansTime() {
    // Only an unset countdown (-1) is loaded, so a running one is not restarted; a zero next_times
    // parks the timer instead.
    if (freeBeanCountdown != -1) return;
    long long next = LiveinfoModel ? base::intValue(base::Value(LiveinfoModel->next_times)) : 0;
    if (next != 0) freeBeanCountdown = int32_t(next);
    else if (allTimers) allTimers->setFireDate(base::Timer::distantFuture());
}

void PlayerViewController::xianShiTime() {
    if (timeBtn) timeBtn->setAlpha(1);
    if (timeLabel) timeLabel->setAlpha(1);
}

void PlayerViewController::xiaoShiTime() {
    if (timeBtn) timeBtn->setAlpha(0);
    if (timeLabel) timeLabel->setAlpha(0);
}

// --- layout and full screen

void PlayerViewController::layoutsubviews(double w, double h) {
    resignResponse();
    if (!playerHolderView) return;
    // Any orientation other than portrait counts as full screen. setInterfaceRightViewIsHidden
    // runs before the overlay is told, because the overlay's layout reads the flag it sets.
    if (ui::Device::current().orientation() == ui::DeviceOrientationPortrait) {
        setInterfaceRightViewIsHidden(false);
        playerHolderView->setFrame({0, 20, w, w * 9 / 16});
        playerHolderView->playerViewIsNotFullScreen();
    } else {
        setInterfaceRightViewIsHidden(true);
        playerHolderView->setFrame({0, 0, w, h});
        playerHolderView->playerViewIsFullScreen();
    }
    // The subscribe view is parked 150 points left of the overlay, centred vertically on it.
    if (auto s = scribeView.lock()) s->setFrame({-150, (playerHolderView->height() - 60) / 2, 150, 60});
    if (noLive) noLive->setCenter(playerHolderView->center());
    // The video view always follows the overlay's frame.
    if (mediaPlayer && mediaPlayer->view()) mediaPlayer->view()->setFrame(playerHolderView->frame());
}

// Hidden means full screen: the flag goes to this controller, the tool bar and the overlay
// together, and the tab bar and status bar hide with it.
void PlayerViewController::setInterfaceRightViewIsHidden(bool hidden) {
    isFullScreen = hidden;
    if (toolView) toolView->setIsFullScreen(isFullScreen);
    if (playerHolderView) playerHolderView->setIsFullScreen(isFullScreen);
    if (sliderTabBar) sliderTabBar->setHidden(hidden);
    ui::Application::shared().setStatusBarHidden(hidden);
}

void PlayerViewController::enterFullScreen() {
    removeGiftAniView();
    // Steps through portrait into landscape left, then hides the countdown box.
    forceOrientation({ui::DeviceOrientationPortrait, ui::DeviceOrientationLandscapeLeft});
    if (timeBtn) timeBtn->setAlpha(0);
    if (timeLabel) timeLabel->setAlpha(0);
}

void PlayerViewController::existsFullScreen() {
    removeGiftAniView();
    if (timeBtn) timeBtn->setAlpha(1);
    if (timeLabel) timeLabel->setAlpha(1);
    // The reverse turn; setLockImage resets the lock button's image.
    forceOrientation({ui::DeviceOrientationLandscapeLeft, ui::DeviceOrientationPortrait});
    if (playerHolderView) playerHolderView->setLockImage();
}

void PlayerViewController::addNoLive() {
    // Built once; removeNoLive clears it so a later call can build it again.
    if (noLive) return;
    noLive = ui::View::make<ui::Label>();
    noLive->setBackgroundColor(ui::Color::black());
    noLive->setText("当前主播已经离开房间啦!\n可以到其他房间观看");
    noLive->setNumberOfLines(0);
    noLive->setFont(ui::Font::boldSystem(18));
    noLive->setTextColor(ui::Color::rgb(230, 70, 70));
    noLive->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(noLive);
    noLive->sizeToFit();
    if (playerHolderView) noLive->setCenter(playerHolderView->center());
}

void PlayerViewController::removeNoLive() {
    if (noLive) noLive->removeFromSuperview();
    noLive.reset();
}

// --- overlay reports

void PlayerViewController::closeRoomLater() {
    std::weak_ptr<ui::ViewController> weak = self();
    // Waits half a second, then dismisses the navigation controller if there is one and this
    // controller otherwise; a controller gone by then is skipped.
    base::RunLoop::main().performAfterDelay(this, kDismiss, 0.5, [weak] {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto nav = vc->navigationController()) nav->dismissViewControllerAnimated(true);
        else vc->dismissViewControllerAnimated(true);
    });
}

void PlayerViewController::backPlayerAction() {
    // In full screen, back only leaves full screen; in portrait it closes the room.
    if (isFullScreen) {
        existsFullScreen();
        return;
    }
    closeRoomLater();
}

// The overlay's right button: in portrait it enters full screen, and in full screen it opens the
// gift sheet for logged-in viewers.
void PlayerViewController::fullScreenPlayerAction() {
    if (!isFullScreen) {
        enterFullScreen();
        return;
    }
    if (!legacyroom::isLoggedIn()) {
        showAlertWithNoLogin();
        return;
    }
    auto sheet = giftView::initWithFullScreen(allAry, moneyDic, imgArray);
    sheet->delegate = this;
    sheet->setUid(LiveinfoModel ? LiveinfoModel->channel_uid : std::string());
    sheet->showInView();
}

void PlayerViewController::changePlayerHD(int line, const std::string& key) {
    currentStreamURL = LiveinfoModel ? LiveinfoModel->streamURL(line, key) : std::string();
    playStreamWithStringURL(currentStreamURL);
}

// Both qualities build the URL the same way, from the line and key.
void PlayerViewController::changePlayerSD(int line, const std::string& key) { changePlayerHD(line, key); }

// The option applies only when a player is created, so the refresh rebuilds the player through
// resert.
void PlayerViewController::changeHardCode() {
    playerOptions.hardwareDecoding = true;
    fullScreenRefreshAction();
}

void PlayerViewController::changeSoftCode() {
    playerOptions.hardwareDecoding = false;
    fullScreenRefreshAction();
}

// The minutes are not read; the room closes.
void PlayerViewController::dingShiXiuMian(int) {
    // The sleep timer closes the room, from full screen too.
    if (isFullScreen) existsFullScreen();
    closeRoomLater();
}

void PlayerViewController::resignResponse() {
    if (sliderTabBar) sliderTabBar->resignTextView();
    if (toolView) toolView->resignFullScreenToolView();
}

void PlayerViewController::timerLetViewAppearance(bool hide, double seconds) {
    if (!toolView) return;
    auto bar = toolView;
    // The animation holds its own copy of the tool bar pointer.
    ui::View::animate(seconds, [bar, hide] { bar->setAlpha(hide ? 0 : 1); });
}

void PlayerViewController::didSelectItemWithRecommandView(const base::Value& entry) {
    // Needs an object with a non-null id; the new room's cid is that id as text, and empty text
    // stops here.
    if (!entry.is_object() || !entry.contains("id") || entry["id"].is_null()) return;
    auto next = std::make_shared<PlayerViewController>();
    next->cid = base::describe(entry["id"]);
    if (next->cid.empty()) return;
    // Rotation is allowed while leaving full screen and pushing the next room, then locked again.
    allowAutorotate = true;
    existsFullScreen();
    if (auto nav = navigationController()) nav->pushViewController(next, true);
    allowAutorotate = false;
}

// --- tool bar reports

void PlayerViewController::fullScreenPauseOrPlayAction(ui::Button& button) {
    // A playing player is paused and gets the stop image; otherwise the play image is set and
    // replay restarts the stream.
    if (mediaPlayer && mediaPlayer->isPlaying()) {
        button.setImage(ui::Image::named("button_stop"));
        mediaPlayer->pause();
    } else {
        button.setImage(ui::Image::named("button_play"));
        replay();
    }
}

// After restarting the stream, the tool bar's pause button is found through its holder's tag and
// its own, then passed to fullScreenPauseOrPlayAction.
void PlayerViewController::fullScreenRefreshAction() {
    if (playerHolderView) playerHolderView->playerStatusStart();
    playStreamWithStringURL(currentStreamURL);
    if (!toolView) return;
    if (auto holder = toolView->viewWithTag(FullScreenToolView::kPauseHolderTag))
        if (auto b = holder->viewWithTagAs<ui::Button>(FullScreenToolView::kPauseButtonTag)) fullScreenPauseOrPlayAction(*b);
}

void PlayerViewController::fullScreenSendAction(const std::string& text) {
    if (!legacyroom::isLoggedIn()) {
        legacyroom::showHint("登录后才能发言");
        return;
    }
    // Empty text is dropped after the login check, and nothing is sent without a socket model.
    if (text.empty()) return;
    if (socketModel) socketModel->sendMessage(text, cid);
}

void PlayerViewController::fullScreenSendGiftAction() {
    // The controls hide before the login check.
    if (playerHolderView) playerHolderView->hideDelay();
    if (!legacyroom::isLoggedIn()) {
        showAlertWithNoLogin();
        return;
    }
    auto sheet = ActionSheetView::initWidth(350, 140, true);
    std::weak_ptr<ui::ViewController> weak = self();
    sheet->setButtonTarget([weak] {
        if (auto vc = std::static_pointer_cast<PlayerViewController>(weak.lock())) vc->give();
    });
    sheet->setTag(legacyroom::kBeanSheetTag);
    sheet->initData(beanSheetPoor, beanSheetYe);
    sheet->showInView();
}

void PlayerViewController::hideToolViewAndTitle() {
    if (playerHolderView) playerHolderView->hideWithTimer(0.3);
}

void PlayerViewController::showReCiView() {
    auto panel = QBLiveRoomReCi::initWidthFullScreenReCi();
    panel->setCid(cid);
    panel->showInView(*view());
}

// --- tab reports

void PlayerViewController::giftAni(const std::shared_ptr<SocketMessageVO>& m, bool isLT) { GiftComboHost::giftAni(m, isLT); }

void PlayerViewController::removeGiftAniView() { GiftComboHost::removeGiftAniView(); }

void PlayerViewController::intiDanmuVo(const std::shared_ptr<SocketMessageVO>& m) {
    // Comments reach the overlay only in full screen with comments switched on in the tool bar.
    if (isFullScreen && toolView && toolView->danmuOpen && playerHolderView) playerHolderView->initDanmuMessage(m, cid);
}

void PlayerViewController::giftViewGotoChongZhiController() { goChongZhiViewController(); }

void PlayerViewController::sliderBarOnTapActivityWithImgBg(ui::View& imgBg) {
    // Opens the activity page only when the record has an activity_url that is a web address; the
    // banner hides after presenting, if it still exists.
    if (!LiveinfoModel || !LiveinfoModel->has("activity_url")) return;
    if (!WebViewController::isWebAddress(LiveinfoModel->activity_url)) return;
    auto web = std::make_shared<WebViewController>();
    web->setRequestUrl(LiveinfoModel->activity_url);
    std::weak_ptr<ui::View> banner = imgBg.self();
    presentInNavigation(web, [banner] {
        if (auto b = banner.lock()) b->setHidden(true);
    });
}

void PlayerViewController::synchPlayerRoomViews(const std::string& views) {
    if (playerHolderView) playerHolderView->buttonPeos()->setTitle(views);
}

// --- modal screens and gates

void PlayerViewController::presentInNavigation(const std::shared_ptr<ui::ViewController>& root, std::function<void()> done) {
    // Wraps the screen in a navigation controller and turns the device to portrait before
    // presenting.
    if (!root) return;
    auto nav = std::make_shared<KWNavigationController>(root);
    forceOrientation({ui::DeviceOrientationPortrait});
    presentViewController(nav, true, std::move(done));
}

void PlayerViewController::goChongZhiViewController() {
    // Without a bound mobile number only an alert shows; otherwise full screen is left before the
    // top-up screen is presented.
    if (!UserManager::isBindMobile()) {
        auto alert = ui::AlertView::make("先绑定手机再充值哦~", "到“我的->个人中心->个人信息->手机号”绑定", nullptr, "确定");
        alert->setTag(kBindMobileAlertTag);
        alert->show();
        return;
    }
    if (isFullScreen) existsFullScreen();
    presentInNavigation(AppRegistry::makeScreen(AppScreen::TopUp));
}

void PlayerViewController::showAlertWithNoLogin() { legacyroom::showLoginAlert("登录后才能送礼物", this); }

void PlayerViewController::alertView(ui::AlertView&, long buttonIndex) {
    // Button 1 closes the room and opens login; any other button only drops the tool bar's
    // keyboard.
    if (buttonIndex == 1) existsFullScreenClosePlayViewController();
    else if (toolView) toolView->resignFullScreenToolView();
}

void PlayerViewController::existsFullScreenClosePlayViewController() { ClosePlayViewControllerGoToLogin(); }

void PlayerViewController::removeChangeAlertView() {
    auto w = legacyroom::appWindow();
    if (!w) return;
    if (auto chooser = w->viewWithTagAs<ChangeAlertView>(legacyroom::kLineChooserTag)) chooser->removeChangeAlertView();
}

void PlayerViewController::ClosePlayViewControllerGoToLogin() {
    // Leaves full screen first, with rotation allowed, then closes any line chooser and presents
    // login.
    if (isFullScreen) {
        allowAutorotate = true;
        existsFullScreen();
        allowAutorotate = false;
    }
    removeChangeAlertView();
    presentInNavigation(AppRegistry::makeScreen(AppScreen::Login));
}

void PlayerViewController::registLoginNotificationObservers() {
    if (observingLogin_) return;
    observingLogin_ = true;
    auto& nc = base::NotificationCenter::defaultCenter();
    // Both notifications, including the one the overlay posts from its alert, lead to the same
    // close-and-login path; the flag keeps out a second registration.
    for (const char* name : {legacyroom::kClosePlayViewController, legacyroom::kExistsFullScreenClosePlayViewController})
        nc.addObserver(&loginObserver_, name, [this](const base::Notification&) { ClosePlayViewControllerGoToLogin(); });
}

void PlayerViewController::removeLoginNotificationObservers() {
    if (!observingLogin_) return;
    observingLogin_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(&loginObserver_);
}
