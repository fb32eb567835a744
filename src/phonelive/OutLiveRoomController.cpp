/*
 * Runs the phone live viewer screen. Each appearance asks the server for the channel detail, fills
 * the overlay from the reply and builds a stream player below it and a chat list with a socket
 * inside it; each disappearance tears the player, the chat and the socket down again. When a
 * stream ends, streamRetry decides when to ask again, and application background and foreground
 * notifications turn a pending retry into a reload on return through the reloadOnReturn_ flag. A
 * repeating timer reconnects the chat socket until it reports connected, and the overlay's
 * delegate calls open the gift, bean, login and top-up screens.
 */
#include "phonelive/OutLiveRoomController.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/KWNavigationController.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <algorithm>

namespace {

// Shows the hint over the key window; a nullopt from messageOf is passed through as it is.
void toast(const std::optional<std::string>& text) {
    ContentManager::showHint(text, ui::Application::shared().keyWindow());
}

// Success test for every server reply here: the reply's "status" member must read as the integer
// 1.
bool statusOne(const base::Value& reply) { return base::intValue(base::member(reply, "status")) == 1; }

// Gives the reply's "message" only when it is a string, so any other value reaches toast as
// nullopt.
std::optional<std::string> messageOf(const base::Value& reply) {
    const base::Value& m = base::member(reply, "message");
    if (m.is_string()) return m.get<std::string>();
    return std::nullopt;
}

} // namespace

OutLiveRoomController::OutLiveRoomController() = default;

// Observers go first, since their lambdas hold a raw this; then the retry timer, the socket and
// the player are stopped.
OutLiveRoomController::~OutLiveRoomController() {
    observeApplication(false);
    if (reconnectTimer) reconnectTimer->invalidate();
    if (socketModel) socketModel->dispose();
    if (streamPlayer) streamPlayer->endPlaying();
    base::log(base::format("%s", "-[OutLiveRoomController dealloc]"));
}

std::shared_ptr<OutLiveRoomController> OutLiveRoomController::selfRoom() {
    return std::static_pointer_cast<OutLiveRoomController>(self());
}

// --- building

void OutLiveRoomController::loadView() {
    // The sides come from the orientation flag, not the current screen orientation. Example: a 375
    // by 667 screen with isHorizontal_ set gives KSCREENW 667 and KSCREENH 375.
    ui::ViewController::loadView();
    view()->setBackgroundColor(ui::Color::black());
    auto& screen = ui::Screen::mainScreen();
    double shortSide = std::min(screen.width(), screen.height()), longSide = std::max(screen.width(), screen.height());
    KSCREENW = isHorizontal_ ? longSide : shortSide;
    KSCREENH = isHorizontal_ ? shortSide : longSide;
    view()->setFrame({0, 0, KSCREENW, KSCREENH});
    initGiftAnimation();
}

void OutLiveRoomController::viewDidLoad() {
    // The screen stays awake while the room is shown; viewWillDisappear turns the idle timer back
    // on.
    ui::Application::shared().setIdleTimerDisabled(true);
    // One recognizer per direction, each with its own direction set; swipeGesture reads that
    // direction back.
    for (unsigned direction : {ui::SwipeDirectionLeft, ui::SwipeDirectionRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(this, &OutLiveRoomController::swipeGesture);
        view()->addGestureRecognizer(swipe);
    }
}

// The overlay is created on first use at full screen size, so every caller that touches its
// indicator or labels finds it already in place.
std::shared_ptr<OutLivePlayerView> OutLiveRoomController::playerView() {
    if (!playerView_) {
        playerView_ = std::make_shared<OutLivePlayerView>(ui::Rect{0, 0, KSCREENW, KSCREENH}, isHorizontal_);
        playerView_->outLiveDelegate = static_cast<OutLivePlayerViewDelgate*>(this);
        view()->addSubview(playerView_);
    }
    return playerView_;
}

// 44 points square, 10 from the right edge and 6 from the bottom. The selected image marks that
// the overlay has been slid out.
std::shared_ptr<ui::Button> OutLiveRoomController::btnShow() {
    if (!btnShow_) {
        btnShow_ = std::make_shared<ui::Button>(ui::Rect{KSCREENW - 54, KSCREENH - 50, 44, 44});
        btnShow_->setImage(ui::Image::named("outlive_fullScreen"));
        btnShow_->setImage(ui::Image::named("outlive_btn_show"), ui::ControlStateHighlighted);
        btnShow_->setImage(ui::Image::named("outlive_fullScreenSel"), ui::ControlStateSelected);
        btnShow_->addTarget(this, &OutLiveRoomController::onClickButtonShow, ui::ControlEventTouchUpInside);
    }
    return btnShow_;
}

// Frame of the chat list while no keyboard shows. Portrait 375 by 667 gives y 400.2, width 300,
// height 206.8; landscape 667 by 375 gives y 187.5, width 400.2, height 127.5. Both end 60 points
// above the bottom.
ui::Rect OutLiveRoomController::chatRestFrame() const {
    double W = KSCREENW, H = KSCREENH;
    if (isHorizontal_) return {10, 0.5 * H, 0.6 * W, H - 0.5 * H - 60};
    return {10, 0.6 * H, 0.8 * W, 0.4 * H - 60};
}

unsigned OutLiveRoomController::supportedInterfaceOrientations() const {
    // Each time the system asks for orientations, the status bar is also shown.
    ui::Application::shared().setStatusBarHidden(false);
    return isHorizontal_ ? ui::InterfaceOrientationMaskLandscape : ui::InterfaceOrientationMaskPortrait;
}

void OutLiveRoomController::viewDidLayoutSubviews() {
    if (streamPlayer) streamPlayer->setFrame({0, 0, KSCREENW, KSCREENH});
}

// --- appearing and disappearing

void OutLiveRoomController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Every appearance starts with a cleared flag and fresh observers and rebuilds the room,
    // because each disappearance tore it down.
    reloadOnReturn_ = false;
    observeApplication(true);
    getOutLiveRoomInfo();
}

void OutLiveRoomController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Placed above the overlay, the button stays on screen when onClickButtonShow slides the
    // overlay away.
    view()->insertSubviewAbove(btnShow(), playerView().get());
}

void OutLiveRoomController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Runs on every disappearance, including when login or top-up is presented over the room, so
    // coming back rebuilds everything.
    endPlayerView();
    // Leaving for good: the room's banners stop with it.
    if (isBeingDismissed()) stopGiftCombos();
    ui::Application::shared().setIdleTimerDisabled(false);
}

void OutLiveRoomController::getOutLiveRoomInfo() {
    // Stopped later by load state 3 or by the not-live branch of handleRoomDetail.
    playerView()->indicatorView->startAnimating();
    std::weak_ptr<ui::ViewController> weak = self();
    // The weak reference means a reply that arrives after the room is gone does nothing.
    getVideoInfoWithCallback([weak](const base::Value& reply) {
        if (auto room = std::static_pointer_cast<OutLiveRoomController>(weak.lock())) room->handleRoomDetail(reply);
    });
    // The chat starts at the same time as the detail request, using the cid_ held before any
    // reply.
    initChatRoom();
}

void OutLiveRoomController::getVideoInfoWithCallback(std::function<void(const base::Value& reply)> callback) {
    // The callback runs only on a successful reply; any other outcome is only logged, and the
    // callback is never called.
    QBHttpManager::getChannelDetailWithCid(cid_, [callback](const base::Value& reply, const auto& error) {
        if (!error && statusOne(reply)) {
            if (callback) callback(reply);
            return;
        }
        base::log(base::format("error:%@", error ? error->localizedDescription() : std::string("(null)")));
    });
}

void OutLiveRoomController::handleRoomDetail(const base::Value& reply) {
    // A reply that comes after the room left the screen builds nothing: the next appearance asks again.
    if (!isVisible()) return;
    liveinfo = QBModelOutPlayLive::parseJsonWithDictionary(reply);
    auto overlay = playerView();
    // is_live is wrapped in a Value and compared as the integer 1.
    if (base::intValue(base::Value(liveinfo->is_live)) == 1) {
        currentStreamURL = liveinfo->viewerPlayUrl();
        if (!currentStreamURL.empty()) overlay->noLiveView->setHidden(true);
        initPlayLiveRoom();
    } else {
        // Not live: no player, so an old stream never plays under the notice.
        overlay->indicatorView->stopAnimating();
        overlay->noLiveView->setHidden(false);
        currentStreamURL.clear();
    }
    overlay->getOutPlayerViewWithInfoModel(liveinfo);
    // cid_ and gid_ are replaced only by non-empty values from the reply.
    if (!liveinfo->cid.empty()) cid_ = liveinfo->cid;
    if (!liveinfo->gid.empty()) gid_ = liveinfo->gid;
}

void OutLiveRoomController::initPlayLiveRoom() {
    // Only one player exists at a time; another live reply keeps the existing one.
    if (streamPlayer) return;
    streamPlayer = StreamPlayerView::initWithFrame(view()->bounds(), currentStreamURL);
    streamPlayer->delegate = static_cast<StreamPlayerViewDelegate*>(this);
    // Below the overlay, so the overlay's controls draw over the video.
    view()->insertSubviewBelow(streamPlayer, playerView().get());
}

void OutLiveRoomController::initChatRoom() {
    if (chatTableView) return;
    chatTableView = std::make_shared<QBPlayerLiveBottomChatTableView>(chatRestFrame(), ui::TableViewStyle::Plain);
    auto overlay = playerView();
    // The list sits inside the overlay, under the bottom bar, so it slides with the overlay.
    overlay->insertSubviewBelow(chatTableView, overlay->bottomView.get());
    socketModel = SocketChatModel::initWithDelegate(std::dynamic_pointer_cast<SocketChatDelegate>(self()));
    connetSocketWithCid(cid_);
}

void OutLiveRoomController::connetSocketWithCid(const std::string& cid) {
    // Stored so that later reconnects reuse the same cid.
    cid_ = cid;
    if (socketModel) socketModel->connect(cid_);
}

void OutLiveRoomController::reconnectSocket() {
    if (socketModel) socketModel->connect(cid_);
}

void OutLiveRoomController::endPlayerView() {
    // The pending retry is dropped first so its callback cannot rebuild the room; then observers
    // and the flag are cleared before the player and chat go, and finally the cid is handed to
    // PlayManager.
    streamRetry.drop();
    observeApplication(false);
    reloadOnReturn_ = false;
    removePlayLiveRoom();
    removeChatRoom();
    PlayManager::addWatchingLivingRoomCid(cid_);
}

void OutLiveRoomController::removePlayLiveRoom() {
    // Does nothing without a player, so callers can call it whenever they like.
    if (!streamPlayer) return;
    streamPlayer->endPlaying();
    streamPlayer->removeFromSuperview();
    streamPlayer.reset();
}

void OutLiveRoomController::removeChatRoom() {
    if (chatTableView) {
        chatTableView->removeFromSuperview();
        chatTableView.reset();
    }
    // Runs even without a list, so the timer and the socket always go.
    timeInvalied();
}

void OutLiveRoomController::timeInvalied() {
    // The timer stops before the socket model is disposed and released, so no tick can call
    // connect on a disposed model.
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
    if (socketModel) socketModel->dispose();
    socketModel.reset();
    removeKeyDMIsConnected();
}

void OutLiveRoomController::removeKeyDMIsConnected() { SocketChatModel::removeKeyDMIsConnected(); }

// --- overlay

void OutLiveRoomController::exitOutLiveRoom() {
    std::weak_ptr<ui::ViewController> weak = self();
    // The dismissal waits 0.3 seconds and holds the room only weakly; the status bar is shown once
    // the dismissal finishes.
    base::RunLoop::main().performAfterDelay(this, "exitOutLiveRoom", 0.3, [weak] {
        if (auto room = weak.lock())
            room->dismissViewControllerAnimated(true, [] { ui::Application::shared().setStatusBarHidden(false); });
    });
}

void OutLiveRoomController::sendMessageWithContent(const std::string& content) {
    // A line is dropped when no socket exists.
    if (socketModel) socketModel->sendMessage(content, cid_);
}

void OutLiveRoomController::showBtnShow() { btnShow()->setAlpha(1); }

void OutLiveRoomController::hideBtnShow() { btnShow()->setAlpha(0); }

// rect is the keyboard's end frame. When its top lies above the screen bottom, the list spans from
// 5 below the streamer pill to 5 above the keyboard and keeps its width. Example: rect.y 401 and a
// pill bottom at 60 give top 65 and height 331. Otherwise the list goes back to the rest frame.
void OutLiveRoomController::keyBoardViewRect(const ui::Rect& rect, double duration) {
    auto list = chatTableView;
    if (!list) return;
    ui::Rect target = chatRestFrame();
    if (KSCREENH - rect.y() > 0) {
        double top = playerView()->userView->frame().maxY() + 5;
        target = {10, top, list->width(), rect.y() - top - 5};
    }
    ui::View::animate(duration, [list, target] { list->setFrame(target); });
}

void OutLiveRoomController::outLivePlayerViewGoLogin() {
    auto login = AppRegistry::makeScreen(AppScreen::Login);
    if (!login) return;
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    // Login opens in portrait, and allowAutorotate is set false once it is shown.
    presentViewController(std::make_shared<KWNavigationController>(login), true, [] { allowAutorotate = false; });
}

void OutLiveRoomController::gotoRechargeViewController() {
    auto topUp = AppRegistry::makeScreen(AppScreen::TopUp);
    if (!topUp) return;
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    presentViewController(std::make_shared<KWNavigationController>(topUp), true);
}

void OutLiveRoomController::showGiftView() {
    // The gift panel needs the parsed room and starts just below the screen at y KSCREENH.
    if (!liveinfo) return;
    auto gift = QBGiftView::initWithFrame({0, KSCREENH, KSCREENW, KSCREENH}, isHorizontal_, true, view());
    gift->setDelegate(static_cast<QBGiftViewDelegate*>(this));
    gift->getGiftViewDataOfSendingGifts(*liveinfo);
    gift->show();
}

void OutLiveRoomController::showBeanView() {
    auto bean = QBBeanView::initWithFrame({0, KSCREENH, KSCREENW, KSCREENH}, isHorizontal_, true, view());
    bean->setDelegate(static_cast<QBBeanViewDelegate*>(this));
    bean->getUserBeanDataDetail();
}

void OutLiveRoomController::onClickButtonShow(ui::Control&) {
    auto overlay = playerView();
    auto button = btnShow();
    double W = KSCREENW, H = KSCREENH;
    // Selected means the overlay is out. Example with W 375: when not selected, the overlay moves
    // to x 375 off the right edge and the button becomes selected; the next tap brings it back to
    // x 0.
    bool bringIn = button->isSelected();
    ui::View::animate(0.2, [overlay, bringIn, W, H] { overlay->setFrame({bringIn ? 0 : W, 0, W, H}); });
    button->setSelected(!bringIn);
}

void OutLiveRoomController::swipeGesture(ui::GestureRecognizer& g) {
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&g);
    if (!swipe) return;
    // A left swipe sets selected, so the toggle brings the overlay back; a right swipe clears it,
    // so the overlay slides out.
    btnShow()->setSelected(swipe->direction() == ui::SwipeDirectionLeft);
    onClickButtonShow(*btnShow());
}

// --- player

void OutLiveRoomController::StreamPlayerViewLoadStateDidChange(StreamPlayerView&, unsigned loadState) {
    // Load state 4 starts the indicator and 3 stops it; any other state leaves it as it is.
    if (loadState == 4) playerView()->indicatorView->startAnimating();
    else if (loadState == 3) playerView()->indicatorView->stopAnimating();
}

void OutLiveRoomController::StreamPlayerViewPlayState(StreamPlayerView&, int playState) {
    if (playState == 3) base::log("直播中断了");
}

void OutLiveRoomController::StreamPlayerViewMoviePlayBackDidFinish(StreamPlayerView& view, int reason) {
    if (reason == 1) {
        view.endPlaying();
        playerView()->indicatorView->stopAnimating();
        playerView()->noLiveView->setHidden(false);
    } else if (reason == 0) {
        // The stream ended: ask again and show what the room now is (a new player, or the notice).
        bool showed = StreamRetryPause::showedPicture(view.mediaPlayer().get());
        // In the background the player is dropped and the reload waits for willEnterForeground.
        if (ui::Application::shared().applicationState() == ui::ApplicationState::Background) {
            removePlayLiveRoom();
            reloadOnReturn_ = true;
            return;
        }
        std::weak_ptr<ui::ViewController> weak = self();
        // streamRetry decides when the callback runs, and the callback reloads only while the room
        // is still visible. The spinner shows only if no picture had appeared.
        streamRetry.playbackEnded(showed, [weak] {
            auto room = std::static_pointer_cast<OutLiveRoomController>(weak.lock());
            if (room && room->isVisible()) room->reloadAfterEnd();
        });
        removePlayLiveRoom();
        if (!showed) playerView()->indicatorView->startAnimating();
    }
}

void OutLiveRoomController::reloadAfterEnd() {
    std::weak_ptr<ui::ViewController> weak = self();
    getVideoInfoWithCallback([weak](const base::Value& reply) {
        auto room = std::static_pointer_cast<OutLiveRoomController>(weak.lock());
        if (!room) return;
        // A reply that lands in the background only sets the flag, and only while visible, so the
        // reload happens on return.
        if (ui::Application::shared().applicationState() == ui::ApplicationState::Background) {
            room->reloadOnReturn_ = room->isVisible();
            return;
        }
        room->handleRoomDetail(reply);
    });
}

// --- background: no room reaches the application delegate, so the room follows the application itself

void OutLiveRoomController::observeApplication(bool on) {
    auto& center = base::NotificationCenter::defaultCenter();
    // Removing first means repeated calls with true register a single pair of observers.
    center.removeObserver(&applicationObserver_);
    if (!on) return;
    center.addObserver(&applicationObserver_, ui::ApplicationDidEnterBackgroundNotification,
                       [this](const base::Notification&) { enteredBackground(); });
    center.addObserver(&applicationObserver_, ui::ApplicationWillEnterForegroundNotification,
                       [this](const base::Notification&) { willEnterForeground(); });
}

void OutLiveRoomController::enteredBackground() {
    // Only a waiting retry is dropped and turned into a reload on return; otherwise nothing
    // changes.
    if (!streamRetry.waiting()) return;
    streamRetry.drop();
    reloadOnReturn_ = true;
}

void OutLiveRoomController::willEnterForeground() {
    if (!reloadOnReturn_ || !isVisible()) return;
    // Cleared first, so each return reloads at most once.
    reloadOnReturn_ = false;
    playerView()->indicatorView->startAnimating();
    reloadAfterEnd();
}

// --- chat

void OutLiveRoomController::socketOnConnected() {
    base::log("socket连接成功");
    if (chatTableView) chatTableView->socketStateLabel()->setText("弹幕连接成功...");
    // A successful connection ends the retry timer.
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
}

void OutLiveRoomController::socketOnError(long long code, const std::string& error) {
    base::log(base::format("socket连接错误码:%ld,错误信息:%@", code, error));
    // A failed step is retried like a dropped connection; while a retry timer runs it paces the retries.
    if (!socketModel || reconnectTimer) return;
    startReconnecting();
}

void OutLiveRoomController::socketOnDisconnected(int32_t code, const std::string&) {
    // A disconnect with kSocketNeverReachedConnector is ignored; any other disconnect restarts
    // reconnecting, replacing a running timer.
    if (code == kSocketNeverReachedConnector || !socketModel) return;
    startReconnecting();
}

void OutLiveRoomController::startReconnecting() {
    // One immediate connect, then one every kReconnectInterval until socketOnConnected or
    // timeInvalied stops the timer.
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectSocket();
    std::weak_ptr<ui::ViewController> weak = self();
    reconnectTimer = base::Timer::scheduled(kReconnectInterval, true, [weak](base::Timer&) {
        if (auto room = std::static_pointer_cast<OutLiveRoomController>(weak.lock())) room->reconnectSocket();
    });
}

void OutLiveRoomController::socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) {
    if (chatTableView) chatTableView->loadingChatRoomDataWithModel(message, 1);
}

void OutLiveRoomController::socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) {
    if (chatTableView) chatTableView->loadingChatRoomDataWithModel(message, 1);
}

void OutLiveRoomController::socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) {
    if (chatTableView) chatTableView->loadingChatRoomDataWithModel(message, 1);
    // The gift animation plays only when send_gift_now_num reads above zero.
    if (message && base::intValue(base::Value(message->send_gift_now_num)) > 0) giftAni(message, true);
}

// --- free beans

void OutLiveRoomController::QBBeanViewSendBean(QBBeanView& panel, ui::Button&) {
    if (!liveinfo) return;
    // When the channel owner's uid and the user's uid compare equal as integers, a hint is shown
    // and nothing is sent.
    if (!liveinfo->channel_uid.empty() &&
        base::intValue(base::Value(liveinfo->channel_uid)) == base::intValue(base::Value(UserManager::getUid()))) {
        toast(std::string("不能给自己送礼物"));
        return;
    }
    // The panel is held weakly, so a panel closed before the reply is simply not refreshed.
    std::weak_ptr<ui::View> weakPanel = panel.self();
    QBHttpManager::sendFreeBeanWithCid(liveinfo->cid, liveinfo->channel_uid,
                                       [weakPanel](const base::Value& reply, const auto& error) {
        if (!error && statusOne(reply)) {
            const base::Value& data = base::member(reply, "data");
            // Both fields must be present; they are stored in UserManager as formatted strings
            // before the panel is refreshed. A failed reply toasts its message.
            if (data.is_object() && data.contains("userLeftFreeBean") && data.contains("nextLVExp")) {
                std::string left = base::format("%@", data["userLeftFreeBean"]);
                std::string next = base::format("%@", data["nextLVExp"]);
                UserManager::setUserLeftFreeBean(left);
                UserManager::setUsernextLVExp(next);
                if (auto p = std::dynamic_pointer_cast<QBBeanView>(weakPanel.lock()))
                    p->refreshUserBeanDataWithNextLVExp(next, left);
            }
            return;
        }
        toast(messageOf(reply));
    });
}

// --- registration

void registerPhoneLiveViewerScreens() {
    // The factory reads "cid" and "landscape" only from an object argument; any missing key leaves
    // the room's default.
    AppRegistry::setScreen(AppScreen::PhoneLiveRoom, [](const base::Value& args) -> std::shared_ptr<ui::ViewController> {
        auto room = std::make_shared<OutLiveRoomController>();
        if (args.is_object() && args.contains("cid")) room->setCid(base::describe(args["cid"]));
        if (args.is_object() && args.contains("landscape")) room->setIsHorizontal(base::boolValue(args["landscape"]));
        return room;
    });
}
