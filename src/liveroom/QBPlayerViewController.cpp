/*
 * Drives one stream room screen. Each appearance builds a fresh overlay, asks the server for the
 * room's details, and from the reply starts or refreshes the player, fills the overlay and lower
 * half, and queues a new chat connection on the main run loop. Callbacks from the overlay, lower
 * half, chat page, player, panels and alerts all land here and branch on small integer type codes,
 * gated by sign-in and by whether chat has connected. Replies, timers and queued work hold the
 * controller only weakly and recheck the room id, the visit number, onScreen_ and away_ before
 * acting, so answers for a room or visit that has ended are dropped. Leaving the screen stops the
 * player, timers, chat and the login observer, but keeps the lower half and the player view for
 * the next visit.
 */
#include "liveroom/QBPlayerViewController.h"

#include "app/AppDelegate.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/CustomDialogView.h"
#include "app/KWNavigationController.h"
#include "app/WebViewController.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/LiveRoomAlertView.h"
#include "room/PlayManager.h"
#include "roompanels/QBPlayerLiveBottomDetailView.h"
#include "roompanels/QBPlayerLiveBoxTimeModel.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "roompanels/QBPlayerLiveViewRecommendModel.h"
#include "roompanels/SubscribleModel.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

namespace {

std::shared_ptr<ui::View> keyWindow() { return ui::Application::shared().keyWindow(); }

// Hints go to the application's key window, not this controller's view; a reply without a usable
// message passes nullopt through to showHint.
void toast(const std::optional<std::string>& text) { ContentManager::showHint(text, keyWindow()); }

// Yields "message" only when the reply is an object and that field is a string; a missing field or
// one of another type gives nullopt.
std::optional<std::string> messageOf(const base::Value& reply)
{
    if (reply.is_object() && reply.contains("message") && reply["message"].is_string())
        return reply["message"].get<std::string>();
    return std::nullopt;
}

// The success test used for every server reply here: the reply must be an object whose "status"
// reads as the integer 1. A missing field or a non-object reply counts as failure.
bool statusOne(const base::Value& reply)
{
    return reply.is_object() && reply.contains("status") && base::intValue(reply["status"]) == 1;
}

// Alert tags tell alertView which login path to take on confirmation: the full-screen one leaves
// full screen before showing login, the bottom one goes straight to login.
constexpr int kAlertFullScreen = 1;
constexpr int kAlertBottom = 2;

} // namespace

QBPlayerViewController::QBPlayerViewController() = default;

// Releases whatever is still held at destruction: the login observer only if it is registered,
// then the reminder timer, the chat connection and the overlay.
QBPlayerViewController::~QBPlayerViewController()
{
    if (observingLogin_) base::NotificationCenter::defaultCenter().removeObserver(this);
    if (liveRemindTimer) liveRemindTimer->invalidate();
    if (socketModel) socketModel->dispose();
    if (liveView) liveView->teardown();
}

// Signed in means the user id is non-empty; every gated action below asks this.
bool QBPlayerViewController::signedIn() const { return !UserManager::getUid().empty(); }

// Compares the channel owner's id with the user's id by integer value rather than as strings. With
// no model loaded, or an empty channel uid, the room never counts as the user's own.
bool QBPlayerViewController::ownRoom() const
{
    return liveModel && !liveModel->channel_uid.empty() &&
           base::intValue(base::Value(liveModel->channel_uid)) == base::intValue(base::Value(UserManager::getUid()));
}

// --- building

void QBPlayerViewController::loadView()
{
    // The navigation bar is hidden, and the gift animation is set up once when the view is built,
    // not on each visit.
    CustomViewController::loadView();
    view()->setBackgroundColor(ui::Color::black());
    navView()->setHidden(true);
    initGiftAnimation();
}

// Built once and kept across visits. It sits below a 16:9 video band that starts 20 points down.
// For example, a 375×667 screen gives a band 210.9375 high, so this view starts at y 230.9375 and
// is 436.0625 high.
std::shared_ptr<QBPlayerLiveBottomView> QBPlayerViewController::liveBottomView()
{
    if (!liveBottomView_) {
        double W = ui::Screen::mainScreen().width(), H = ui::Screen::mainScreen().height();
        liveBottomView_ = QBPlayerLiveBottomView::initWithFrame({0, 20 + W * 9 / 16, W, H - W * 9 / 16 - 20});
        liveBottomView_->setBackgroundColor(ui::Color::white());
        liveBottomView_->setBottomViewDelegate(this);
        liveBottomView_->chatView->chatDelegate = this;
    }
    return liveBottomView_;
}

std::shared_ptr<PlayerRoomVideoView> QBPlayerViewController::playerView()
{
    // Created once, sized to the overlay if one exists yet and otherwise to an empty rect;
    // viewWillAppear sets its frame again on every visit.
    if (!playerView_) playerView_ = std::make_shared<PlayerRoomVideoView>(liveView ? liveView->frame() : ui::Rect{});
    return playerView_;
}

// The not-live notice is built once and starts hidden. Each visit makes a new overlay, so the
// superview check moves the label onto the current overlay and centres it there.
std::shared_ptr<ui::Label> QBPlayerViewController::liveStateLabel()
{
    if (!liveStateLabel_) {
        liveStateLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, liveView ? liveView->width() : 0, 60});
        liveStateLabel_->setText("当前主播已经离开房间啦!\n可以到其他房间观看");
        liveStateLabel_->setFont(ui::Font::boldSystem(18));
        liveStateLabel_->setNumberOfLines(2);
        liveStateLabel_->setTextColor(ui::Color::rgb(230, 70, 70));
        liveStateLabel_->setTextAlignment(ui::TextAlignment::Center);
        liveStateLabel_->setHidden(true);
    }
    if (liveView && liveStateLabel_->superview() != liveView.get()) {
        liveStateLabel_->setFrame({0, 0, liveView->width(), 60});
        liveStateLabel_->setCenter(liveView->center());
        liveView->addSubview(liveStateLabel_);
    }
    return liveStateLabel_;
}

// --- appearing and disappearing

void QBPlayerViewController::tearDownOverlay()
{
    // The overlay of an earlier appearance goes with its delayed hides, its lanes' feeder and its panels.
    if (!liveView) return;
    liveView->teardown();
    // The delegate is cleared before the overlay is dropped, so the detached overlay no longer
    // reports to this controller.
    liveView->delegate = nullptr;
    liveView->removeFromSuperview();
    // The label is detached but kept; liveStateLabel() attaches it to the next overlay.
    if (liveStateLabel_) liveStateLabel_->removeFromSuperview();
    liveView.reset();
}

void QBPlayerViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    // Each appearance gets a new visit number; chat connects queued under an older number do
    // nothing.
    ++visit_;
    onScreen_ = true;
    away_ = false;
    // The application delegate is pointed at this room. viewWillDisappear clears it only if it
    // still points here.
    if (auto* app = AppDelegate::shared()) app->setPlayVC(self());
    // Chat counts as disconnected until socketOnConnected. Until then, chat sends and the gift and
    // bean controls only show the connecting hint.
    socketConnectSuccess = false;
    PlayManager::removeRefreshStreamView();
    // The flag keeps a second appearance without a disappearance in between from adding the login
    // observer twice.
    if (!observingLogin_) {
        observingLogin_ = true;
        base::NotificationCenter::defaultCenter().addObserver(
            this, kPlayerViewLoginNotification, [this](const base::Notification&) { playerLiveViewGotoLoginView(); });
    }

    // Every visit gets a new overlay, 16:9 of the screen width at y 20. The previous overlay is
    // torn down first, so its delegate and label do not linger.
    tearDownOverlay();
    double W = ui::Screen::mainScreen().width();
    liveView = std::make_shared<QBPlayerLiveView>(ui::Rect{0, 20, W, W * 9 / 16});
    liveView->delegate = this;
    view()->addSubview(liveView);
    auto player = playerView();
    player->setFrame(liveView->frame());
    // The player is inserted below the overlay, so the overlay's controls stay above the video.
    view()->insertSubviewBelow(player, liveView.get());
    auto bottom = liveBottomView();
    // The kept lower half is added only if it is not already in this view.
    if (bottom->superview() != view().get()) view()->addSubview(bottom);

    // The shared sleep timer reports to this room. A stored sleep time of anything but zero starts
    // it counting again.
    settingTimer = &QBPlayerLiveSettingTimer::sharedInstance();
    settingTimer->delegate = this;
    if (int sleep = PlayManager::getRegularSleep(); sleep != 0) settingTimer->setupTimeRunningWithTime(sleep);

    // This first load builds the player and opens chat once the reply arrives.
    getPlayerLiveRoomInfoWithCid(cid_, 0);
    liveRemindMessage();
}

void QBPlayerViewController::stopPlayer()
{
    if (!playerView_) return;
    playerView_->endPlaying();
    playerView_->removeFromSuperview();
}

void QBPlayerViewController::viewWillDisappear(bool animated)
{
    CustomViewController::viewWillDisappear(animated);
    onScreen_ = false;
    // Any pending paced reload is dropped, so none fires after the room has left the screen.
    streamRetry.drop();
    QBPlayerLiveViewRecommendModel::sharedManager().setLastCid(cid_);
    recommendModel = &QBPlayerLiveViewRecommendModel::sharedManager();
    removeBoxView();
    if (liveRemindTimer) liveRemindTimer->invalidate();
    liveRemindTimer.reset();
    settingTimer = nullptr;
    disconnectLiveViewSocket();
    // The delegate's playing room is cleared only when it still points at this controller, so a
    // room that has already taken over keeps its entry.
    if (auto* app = AppDelegate::shared(); app && app->playVC().get() == this) app->setPlayVC(nullptr);
    if (liveView) liveView->playerStatusStop();
    // The player view is stopped and detached but kept; the next appearance inserts it again.
    stopPlayer();
    if (observingLogin_) {
        base::NotificationCenter::defaultCenter().removeObserver(this, kPlayerViewLoginNotification);
        observingLogin_ = false;
    }
    stopGiftCombos();
    PlayManager::addWatchingLivingRoomCid(cid_);
    // The overlay is torn down but stays referenced until tearDownOverlay replaces it on the next
    // appearance.
    if (liveView) liveView->teardown();
}

// --- loading

void QBPlayerViewController::getPlayerLiveRoomInfoWithCid(const std::string& cid, int type)
{
    // A room switch closes the old room's chat before the new room's details are requested.
    if (type == 1) disconnectLiveViewSocket();
    std::weak_ptr<ui::ViewController> weak = self();
    // A reload after a playback ended is for the player then running, not for one started since.
    std::weak_ptr<media::MediaPlayer> asked = type == 2 && playerView_ ? playerView_->player : nullptr;
    // cid is captured by value, so the check below compares the room that was asked for with the
    // room shown when the reply arrives.
    QBHttpManager::getChannelDetailWithCid(cid, [weak, cid, type, asked](const base::Value& reply, const auto& error) {
        auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock());
        if (!vc || error || !reply.is_object()) return;
        // The viewer has switched rooms since: the reply belongs to a room no longer shown.
        if (cid != vc->cid_) return;
        // For a reload, startedSince compares the player recorded at request time with the current
        // one.
        if (type == 2 && StreamRetryPause::startedSince(asked, vc->playerView_ ? vc->playerView_->player : nullptr))
            return;
        vc->playerLiveRoomDataHandle(reply, type);
    });
}

void QBPlayerViewController::playerLiveRoomDataHandle(const base::Value& reply, int type)
{
    // A reply without status 1, or one that arrives when no overlay exists, changes nothing, not
    // even the stored model.
    if (!statusOne(reply) || !liveView) return;
    auto model = std::make_shared<QBModelLive>();
    model->parseJsonWithDictionary(reply);
    liveModel = model;
    // is_live is read as an integer. Only 1 with a stream URL plays; 1 without a URL, or 0, shows
    // the notice. Any other value leaves the player and notice as they are, though the panels
    // below are still filled.
    long long isLive = base::intValue(base::Value(model->is_live));
    auto player = playerView();
    if (isLive == 1 && !model->streamUrl.empty()) {
        currentStreamURL = model->streamUrl;
        liveStateLabel()->setHidden(true);
        if (!liveView->indicatorView()->isAnimating()) liveView->playerStatusStart();
        // A first load, or a player never initialised, creates the stream. A switch or reload of
        // an initialised player refreshes it through replay, which does nothing while off screen
        // or in the background.
        if (type == 0 || !player->initFinish) {
            player->initWithPlayerUrl(currentStreamURL);
            player->delegate = std::dynamic_pointer_cast<PlayerRoomVideoViewDelegate>(self());
            player->initFinish = true;
        } else {
            replay();
        }
    } else if (isLive == 1 || isLive == 0) {
        // Not live, or live without any stream we can play: no player, the notice instead.
        if (type != 0 || isLive == 1) player->endPlaying();
        liveView->playerStatusStop();
        liveStateLabel()->setHidden(false);
    }
    // The lower half and the overlay get the new model whichever live branch was taken.
    liveBottomView()->loadingBottomViewDataWithModel(model);
    liveView->loadingPlayerLiveViewWithData(model);
    // Chat is rebuilt only for first loads and switches; a reload after a playback ended keeps the
    // existing connection. The new socket model is stored before the connect is queued, so any
    // connect still queued for an older model finds a mismatch and does nothing.
    if (type == 0 || type == 1) {
        socketModel = SocketChatModel::initWithDelegate(std::dynamic_pointer_cast<SocketChatDelegate>(self()));
        connectLiveViewSocketWithCid(cid_);
    }
}

void QBPlayerViewController::pause()
{
    if (playerView_) playerView_->pausePlaying();
}

void QBPlayerViewController::replay()
{
    // With no URL, off screen or in the background, nothing starts. enterForeground calls back
    // here on return.
    if (currentStreamURL.empty() || !onScreen_ || away_) return;
    auto player = playerView();
    player->delegate = std::dynamic_pointer_cast<PlayerRoomVideoViewDelegate>(self());
    player->getPlayerContentUrlAndRefresh(currentStreamURL);
}

void QBPlayerViewController::enterBackground()
{
    base::log("-------- 播放页面 进入后台----- ");
    away_ = true;
    // Dropping the retry means no paced detail reload fires while the app is away.
    streamRetry.drop();
    // The box countdown pauses here and resumes in enterForeground.
    QBPlayerLiveBoxTimeModel::sharedInstance().setupTimePause();
    // Held, not toggled: the toggle would start unseen a room the viewer had paused.
    if (playerView_ && playerView_->player) playerView_->player->pause();
}

void QBPlayerViewController::enterForeground()
{
    base::log("-------- 播放页面 重新刷新----- ");
    away_ = false;
    QBPlayerLiveBoxTimeModel::sharedInstance().setupTimeContinue();
    replay();
}

void QBPlayerViewController::playerViewLoadStateDidChange(PlayerRoomVideoView&, unsigned loadState)
{
    if (!liveView) return;
    // Only load states 3 and 4 move the indicator; other states leave it unchanged.
    if (loadState == 3) liveView->playerStatusStop();
    else if (loadState == 4) liveView->playerStatusStart();
}

void QBPlayerViewController::playerViewPlayState(PlayerRoomVideoView&, int playState)
{
    if (!liveView) return;
    if (playState == 0) liveView->playerStatusStart();
    else if (playState == 1 || playState == 2) liveView->playerStatusStop();
}

void QBPlayerViewController::playerViewMoviePlayBackDidFinish(PlayerRoomVideoView& view, int reason)
{
    // Only end reasons 0 and 1, seen while on screen and in the foreground, lead to a paced
    // reload.
    if ((reason != 0 && reason != 1) || !onScreen_ || away_) return;
    // Whether a picture was ever shown sets how streamRetry paces the reload. Without one, the
    // indicator is started again while the reload is pending.
    bool showed = StreamRetryPause::showedPicture(view.player.get());
    if (!showed && liveView) liveView->playerStatusStart();
    std::weak_ptr<ui::ViewController> weak = self();
    // The reload runs later and first checks that the controller still exists and is on screen,
    // then asks for details with type 2.
    streamRetry.playbackEnded(showed, [weak] {
        auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock());
        if (vc && vc->onScreen_) vc->getPlayerLiveRoomInfoWithCid(vc->cid_, 2);
    });
}

void QBPlayerViewController::layoutsubviews(double w, double h)
{
    // In portrait the overlay keeps the 16:9 band under the 20-point top. Any other orientation
    // lets it fill the given size, and the player and notice follow it.
    if (!liveView) return;
    if (ui::Device::current().orientation() == ui::DeviceOrientationPortrait)
        liveView->setFrame({0, 20, w, w * 9 / 16});
    else
        liveView->setFrame({0, 0, w, h});
    if (playerView_) playerView_->setFrame(liveView->frame());
    if (liveStateLabel_) liveStateLabel_->setCenter(liveView->center());
}

void QBPlayerViewController::viewWillTransitionToSize(ui::Size size) { layoutsubviews(size.width, size.height); }

// --- overlay events

void QBPlayerViewController::switchRoom(const std::string& cid)
{
    // The pending reload of the old room is dropped and cid_ changes before the request, so
    // replies still in flight for the old id fail the room check.
    streamRetry.drop();
    cid_ = cid;
    PlayManager::removeRefreshStreamView();
    getPlayerLiveRoomInfoWithCid(cid_, 1);
}

void QBPlayerViewController::playerLiveViewDidSendMessage(QBPlayerLiveView*, long long type,
                                                          const std::optional<std::string>& message)
{
    // Overlay codes: 0 takes a new stream URL and replays; 1 switches to the room id given; 2 and
    // 5 react only to exact message strings; 3 ends the chat input; 4 posts a chat line; 6
    // replays. Unknown codes are ignored.
    switch (type) {
    case 0:
        if (message) currentStreamURL = *message;
        replay();
        break;
    case 1:
        if (message) switchRoom(*message);
        break;
    case 2:
        if (message == "RefreshPlayMode") replay();
        break;
    case 3:
        liveBottomView()->chatView->onTapGestureHandle();
        break;
    case 4:
        // Checks run in order, connection first and sign-in second, so a signed-out user without
        // chat sees the connecting hint rather than the login alert.
        if (!socketConnectSuccess) toast("弹幕正在连接中");
        else if (!signedIn()) showLoginAlert("登录后才能发言", kAlertFullScreen);
        // An empty line is not posted; the layer has already cleared its field.
        else if (message && !message->empty() && socketModel) socketModel->sendMessage(*message, cid_);
        break;
    case 5:
        if (message == "0") pause();
        else if (message == "1") replay();
        break;
    case 6:
        replay();
        break;
    default:
        break;
    }
}

void QBPlayerViewController::playerLiveViewDidSelectControls(QBPlayerLiveView&, long long type, ui::View*)
{
    switch (type) {
    case 0:
        // The subscription reply is routed to subscribeAnswered, which updates both subscribe
        // buttons.
        if (signedIn()) getSubscribleStateChange(std::bind_front(&QBPlayerViewController::subscribeAnswered, this));
        else showLoginAlert("登录后才能订阅", kAlertFullScreen);
        break;
    case 1:
        if (!socketConnectSuccess) toast("弹幕正在连接中");
        else if (!signedIn()) showLoginAlert("登录后才能送豆", kAlertFullScreen);
        else showBeanView(true, true);
        break;
    case 2:
        if (!socketConnectSuccess) toast("弹幕正在连接中");
        else if (!signedIn()) showLoginAlert("登录后才能送礼", kAlertFullScreen);
        else showGiftView(true, true);
        break;
    case 3:
        // Code 3 asks before going to login without checking sign-in itself; confirming leaves
        // full screen first.
        if (!socketConnectSuccess) {
            toast("弹幕正在连接中");
        } else {
            std::weak_ptr<ui::ViewController> weak = self();
            CustomDialogView::initWithTitle("提示", "登录后才能发言", {"取消", "确定"})->showWithCompletion([weak](long i) {
                auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock());
                // Index 1 is the second button. Any other choice, or a controller already gone,
                // does nothing.
                if (!vc || i != 1) return;
                if (vc->liveView && vc->liveView->isFullScreen)
                    vc->liveView->fullScreenViewDidSelectBackButton(*vc->liveView->fullScreenView(),
                                                                     *vc->liveView->fullScreenView()->backButton);
                vc->playerLiveViewGotoLoginView();
            });
        }
        break;
    default:
        break;
    }
}

void QBPlayerViewController::playerLiveBottomView(QBPlayerLiveBottomView& view, int type,
                                                  const std::shared_ptr<ui::Button>&)
{
    // Both subscribe paths share this call, and its reply updates the lower and full-screen
    // buttons together.
    auto subscribe = [this] {
        getSubscribleStateChange(std::bind_front(&QBPlayerViewController::subscribeAnswered, this));
    };
    if (type == 0) {
        if (signedIn()) subscribe();
        else showLoginAlert("登录后才能订阅", kAlertBottom);
    } else if (type == 1) {
        if (signedIn()) {
            subscribe();
            // Code 1 also removes the subscribe prompt right after sending the request, without
            // waiting for the reply.
            view.removeSubscribeView();
        } else {
            showLoginAlert("登录后才能订阅", kAlertBottom);
        }
    } else if (type == 2) {
        // Code 2 opens the model's activity URL in a web screen; with no model loaded, nothing
        // happens.
        if (liveModel) WebViewController::presentFrom(*this, base::Value(liveModel->activity_url));
    }
}

void QBPlayerViewController::playerLiveBottomChatView(QBPlayerLiveBottomChatView&, int type, const std::string& message)
{
    if (!socketConnectSuccess) {
        toast("弹幕正在连接中");
        return;
    }
    // Only type 0 with a non-empty line and a socket model posts; other types are ignored once
    // connected.
    if (type == 0 && !message.empty() && socketModel) socketModel->sendMessage(message, cid_);
}

void QBPlayerViewController::playerLiveBottomChatView(QBPlayerLiveBottomChatView&, int buttonType)
{
    // Editing ends before any panel opens; button 1 opens the gift panel and 2 the bean panel,
    // both in portrait form.
    view()->endEditing(true);
    if (buttonType == 1) showGiftView(false, false);
    else if (buttonType == 2) showBeanView(false, false);
}

void QBPlayerViewController::showLoginAlert(const std::string& title, int tag)
{
    auto alert = ui::AlertView::make(title, "", this, "取消", {"确定"});
    // The tag records which login path alertView takes when the user confirms.
    alert->setTag(tag);
    alert->show();
}

void QBPlayerViewController::alertView(ui::AlertView& alert, long buttonIndex)
{
    // Cancel does nothing. Any other button removes the subscribe prompt, then the tag decides
    // whether full screen is left before login.
    if (buttonIndex == alert.cancelButtonIndex()) return;
    liveBottomView()->removeSubscribeView();
    if (alert.tag() == kAlertFullScreen) {
        if (liveView && liveView->isFullScreen)
            liveView->fullScreenViewDidSelectBackButton(*liveView->fullScreenView(), *liveView->fullScreenView()->backButton);
        playerLiveViewGotoLoginView();
    } else if (alert.tag() == kAlertBottom) {
        playerLiveViewGotoLoginView();
    }
}

void QBPlayerViewController::presentModally(const std::shared_ptr<ui::ViewController>& root)
{
    // Portrait is forced before the screen is presented inside a navigation controller.
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    presentViewController(std::make_shared<KWNavigationController>(root), true);
}

void QBPlayerViewController::playerLiveViewGotoLoginView()
{
    // If the registry yields no login screen, nothing is presented.
    if (auto login = AppRegistry::makeScreen(AppScreen::Login))
        presentViewController(std::make_shared<KWNavigationController>(login), true);
}

void QBPlayerViewController::gotoRechargeViewController()
{
    // Top-up needs a bound mobile number; without one, only a hint is shown.
    if (!UserManager::isBindMobile()) {
        toast("先绑定手机再充值哦~");
        return;
    }
    if (auto topUp = AppRegistry::makeScreen(AppScreen::TopUp)) presentModally(topUp);
}

// --- subscribe, gifts, beans

void QBPlayerViewController::getSubscribleStateChange(
    std::function<void(const std::string& message, const std::string& code)> block)
{
    // Signed-out users and the room's owner are stopped here as well, whatever the caller already
    // checked.
    if (!signedIn()) return;
    if (ownRoom()) {
        toast("不能订阅自己");
        return;
    }
    // With no model loaded, the channel uid is sent empty.
    std::string channelUid = liveModel ? liveModel->channel_uid : "";
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getDoSubscribeWithCid(cid_, channelUid, [weak, block](const base::Value& reply, const auto& error) {
        if (!weak.lock()) return;
        // A reply counts only with no error, status 1, and both "message" and "code" present.
        // Anything else just shows the reply's message, if it is a string.
        bool counts = !error && statusOne(reply) && reply.contains("message") && reply.contains("code");
        if (!counts) {
            toast(messageOf(reply));
            return;
        }
        // Both fields are passed on as text from base::describe; subscribeAnswered compares the
        // code against fixed strings.
        block(base::describe(reply["message"]), base::describe(reply["code"]));
    });
}

// Whichever control asked: both buttons follow the new state, then the reply's message tells what happened.
void QBPlayerViewController::subscribeAnswered(const std::string& message, const std::string& code)
{
    auto detail = liveBottomView()->detailView;
    // The full-screen button is taken from the current overlay. Without an overlay, only the lower
    // detail button can change.
    auto full = liveView ? liveView->fullScreenView()->subscribeButton : nullptr;
    // Code "130" gives the detail button a green background and the full-screen button a
    // light-gray title. Code "1300" gives red and white instead. Any other code changes neither
    // button and only shows the message.
    if (code == "130") {
        if (detail && detail->subscriptionButton) {
            detail->subscriptionButton->setTitle("已订阅");
            detail->subscriptionButton->setBackgroundColor(ui::Color::rgb(19, 139, 40));
        }
        if (full) {
            full->setTitle("已订阅");
            full->setTitleColor(ui::Color::lightGray());
        }
    } else if (code == "1300") {
        if (detail && detail->subscriptionButton) {
            detail->subscriptionButton->setTitle("未订阅");
            detail->subscriptionButton->setBackgroundColor(ui::Color::rgb(251, 27, 23));
        }
        if (full) {
            full->setTitle("未订阅");
            full->setTitleColor(ui::Color::white());
        }
    }
    toast(message);
}

ui::Rect QBPlayerViewController::panelFrame(bool horizontal) const
{
    ui::Screen& s = ui::Screen::mainScreen();
    // Panels start one screen high and just below the bottom edge. For example, a 375×667 screen
    // gives (0, 667, 375, 667).
    return {0, s.height(), s.width(), s.height()};
}

void QBPlayerViewController::showGiftView(bool horizontal, bool isOutDoor)
{
    // No gift panel opens without a loaded room model, since the panel is filled from it.
    if (!liveModel) return;
    auto gift = QBGiftView::initWithFrame(panelFrame(horizontal), horizontal, isOutDoor, view());
    gift->setDelegate(this);
    gift->getGiftViewDataOfSendingGifts(*liveModel);
    gift->show();
}

void QBPlayerViewController::showBeanView(bool horizontal, bool isOutDoor)
{
    // The bean panel needs no room model; it is filled from the user's bean data.
    auto bean = QBBeanView::initWithFrame(panelFrame(horizontal), horizontal, isOutDoor, view());
    bean->setDelegate(this);
    bean->getUserBeanDataDetail();
}

void QBPlayerViewController::QBBeanViewSendBean(QBBeanView& view, ui::Button&)
{
    // Ownership is checked before the model, and ownRoom is false with no model, so a missing
    // model returns silently below.
    if (ownRoom()) {
        toast("不能给自己送礼物");
        return;
    }
    if (!liveModel) return;
    // Only a weak handle on the panel travels with the request, so a panel closed meanwhile is
    // simply not refreshed.
    std::weak_ptr<ui::View> weakPanel = view.self();
    QBHttpManager::sendFreeBeanWithCid(liveModel->cid, liveModel->channel_uid,
                                       [weakPanel](const base::Value& reply, const auto& error) {
        if (!error && statusOne(reply)) {
            const base::Value& data = reply.contains("data") ? reply["data"] : base::Value();
            // Both counters must be present. They are stored on the user, then shown in the panel
            // if it still exists. A success missing either field changes nothing and shows no
            // hint.
            if (data.is_object() && data.contains("userLeftFreeBean") && data.contains("nextLVExp")) {
                std::string left = base::describe(data["userLeftFreeBean"]);
                std::string next = base::describe(data["nextLVExp"]);
                UserManager::setUserLeftFreeBean(left);
                UserManager::setUsernextLVExp(next);
                if (auto p = std::dynamic_pointer_cast<QBBeanView>(weakPanel.lock()))
                    p->refreshUserBeanDataWithNextLVExp(next, left);
            }
            return;
        }
        // Failures, including transport errors, show the reply's message.
        toast(messageOf(reply));
    });
}

// --- full screen

void QBPlayerViewController::playerLiveViewEnterFullScreen(QBPlayerLiveView& overlay)
{
    // Before rotating, this ends the chat input and hides the lower half and any reminder banner.
    liveBottomView()->chatView->onTapGestureHandle();
    liveBottomView()->hidePlayerLiveBottomView();
    liveRemindMessageHideView();
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    ui::Device::current().setOrientation(ui::DeviceOrientationLandscapeLeft);
    // The box runs only for signed-in users. A stored next_key of "7" removes it from the
    // full-screen layer; any other stored value, or none, unhides it and restarts its timer.
    if (!signedIn()) return;
    base::Value stored = PlayManager::getLivingRoomBoxKey();
    auto layer = overlay.fullScreenView();
    if (stored.is_object() && base::describe(stored.value("next_key", base::Value())) == "7") {
        layer->removeBoxView();
    } else if (auto box = layer->boxView()) {
        box->setHidden(false);
        box->setTimeKeyDictionary();
        box->setBoxTimeView();
        box->setTimerRunning();
    }
}

void QBPlayerViewController::playerLiveViewExitFullScreen(QBPlayerLiveView&)
{
    // Mirrors entering full screen, but acts on the box in the chat page instead of the
    // full-screen layer.
    liveBottomView()->showPlayerLiveBottomView();
    liveRemindMessageHideView();
    ui::Device::current().setOrientation(ui::DeviceOrientationLandscapeLeft);
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    if (!signedIn()) return;
    base::Value stored = PlayManager::getLivingRoomBoxKey();
    auto chat = liveBottomView()->chatView;
    if (stored.is_object() && base::describe(stored.value("next_key", base::Value())) == "7") {
        chat->removeBoxView();
    } else if (auto box = chat->boxView()) {
        box->setTimeKeyDictionary();
        box->setBoxTimeView();
        box->setTimerRunning();
    }
}

void QBPlayerViewController::playerLiveViewExitViewController(QBPlayerLiveView&)
{
    dismissViewControllerAnimated(true);
}

void QBPlayerViewController::liveSettingTimeFinish()
{
    if (!liveView) return;
    auto overlay = liveView;
    // When the sleep time ends, full screen is left first, then the half-screen back button is
    // pressed as if by the viewer.
    if (overlay->isFullScreen)
        overlay->fullScreenViewDidSelectBackButton(*overlay->fullScreenView(), *overlay->fullScreenView()->backButton);
    overlay->halfScreenViewDidSelectBackButton(*overlay->halfScreenView(), *overlay->halfScreenView()->backButton);
}

void QBPlayerViewController::removeBoxView()
{
    if (!liveBottomView_) return;
    // Only the box timer in the chat page is destroyed here.
    if (auto box = liveBottomView_->chatView->boxView()) box->setTimerDestroy();
}

// --- live reminders

void QBPlayerViewController::liveRemindMessage()
{
    // The reminder timer starts only when the user's setting is "1", the user is signed in and no
    // timer is running. It repeats every kRemindPeriod seconds and holds the controller weakly.
    if (UserManager::getUserLiveRemind() == "1" && signedIn() && !liveRemindTimer) {
        std::weak_ptr<ui::ViewController> weak = self();
        liveRemindTimer = base::Timer::scheduled(kRemindPeriod, true, [weak](base::Timer&) {
            if (auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock())) vc->liveRemindMessageShowView();
        });
    }
    // Resetting the last shown room lets each visit show its first reminder again, even for the
    // same room.
    subscribleRoomID = 0;
}

void QBPlayerViewController::liveRemindMessageShowView()
{
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getLiveRemind([weak](const base::Value& reply, const auto& error) {
        auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock());
        // A banner needs a current overlay to host it.
        if (!vc || error || !statusOne(reply) || !vc->liveView) return;
        // The list is parsed against the current room id, and only its first entry is shown.
        auto list = SubscribleModel::parseJsonWithDictionary(reply, vc->cid_);
        if (list.empty()) return;
        auto first = list.front();
        auto id = static_cast<int32_t>(base::intValue(base::Value(first->roomID)));
        // The same room is not announced twice in a row.
        if (id == vc->subscribleRoomID) return;
        vc->subscribleRoomID = id;
        // The banner starts off the left edge at x -150, vertically centred. On a 210.9375-high
        // overlay, its y is 75.46875.
        auto banner = SubscribView::initWithFrame({-150, (vc->liveView->height() - 60) / 2, 150, 60});
        banner->getSubscribeViewWithModel(first);
        banner->setTag(kRemindBannerTag);
        vc->scribeView = banner;
        vc->liveView->addSubview(banner);
        // Tapping the banner switches to that room by its numeric id; it too holds the controller
        // weakly.
        banner->setSubscribleAction([weak, id] {
            if (auto room = std::static_pointer_cast<QBPlayerViewController>(weak.lock()))
                room->switchRoom(std::to_string(id));
        });
    });
}

void QBPlayerViewController::liveRemindMessageHideView()
{
    if (!liveView) return;
    // The inequality keeps the overlay itself from being removed if it is the view found with the
    // tag.
    if (auto* banner = liveView->viewWithTag(kRemindBannerTag); banner && banner != liveView.get())
        banner->removeFromSuperview();
}

// --- chat glue

void QBPlayerViewController::connectLiveViewSocketWithCid(const std::string& cid)
{
    std::weak_ptr<ui::ViewController> weak = self();
    uint64_t visit = visit_;
    std::weak_ptr<SocketChatModel> connection = socketModel;
    // The connect is posted to the main run loop rather than run now. When it runs, the visit must
    // be the same, the screen still shown and the captured model still the current one.
    base::RunLoop::main().post([weak, visit, connection, cid] {
        auto vc = std::static_pointer_cast<QBPlayerViewController>(weak.lock());
        // A connect queued by a visit that has ended, or for a connection already replaced, does nothing.
        if (!vc || !vc->onScreen_ || vc->visit_ != visit) return;
        auto model = connection.lock();
        if (!model || model != vc->socketModel) return;
        auto table = vc->liveBottomView()->chatView->chatTableView();
        // Earlier messages are cleared from the table before the new connection starts.
        table->messageArray().clear();
        table->reloadData();
        model->connect(cid);
    });
}

void QBPlayerViewController::disconnectLiveViewSocket()
{
    if (socketModel) socketModel->dispose();
    socketModel.reset();
    socketConnectSuccess = false;
    // The status line is reset only if the lower half was ever built.
    if (liveBottomView_) liveBottomView_->chatView->chatTableView()->socketStateLabel()->setText("正在连接聊天服务器....");
}

void QBPlayerViewController::reconnectSocket()
{
    // Reconnects the current model to cid_; with no model, nothing happens.
    if (socketModel) socketModel->connect(cid_);
}

void QBPlayerViewController::clearReconnectTimer()
{
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
}

void QBPlayerViewController::socketOnConnected()
{
    // The welcome line needs the host's name. Without it the status text stays as it was, though
    // chat still counts as connected.
    if (liveModel && !liveModel->username.empty())
        liveBottomView()->chatView->chatTableView()->socketStateLabel()->setText(
            "欢迎来到 " + liveModel->username + " 的直播间。喜欢就快订阅主播吧,祝您聊的开心,玩的尽兴!");
    socketConnectSuccess = true;
}

void QBPlayerViewController::socketOnError(long long code, const std::string& error)
{
    base::log("socket error " + std::to_string(code) + " " + error);
}

void QBPlayerViewController::socketOnDisconnected(int32_t code, const std::string& reason)
{
    // A lost chat is said so; sends are refused with the connecting hint until the next detail load.
    if (!socketConnectSuccess) return;
    // Only a connection that had succeeded resets the flag and the status line, so repeated
    // disconnect reports change nothing.
    socketConnectSuccess = false;
    liveBottomView()->chatView->chatTableView()->socketStateLabel()->setText("正在连接聊天服务器....");
}

void QBPlayerViewController::socketOnChatMessage(std::shared_ptr<ChatMsgVO> message)
{
    liveBottomView()->chatView->chatTableView()->loadingChatRoomDataWithModel(message, 0);
    // Chat lines also run as barrage in full screen; gift messages go only to the table.
    if (liveView && liveView->isFullScreen) liveView->fullScreenView()->loadingBarrageMessage(message);
    base::log("chat line: " + (message ? message->content : std::string()));
}

void QBPlayerViewController::socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message)
{
    liveBottomView()->chatView->chatTableView()->loadingChatRoomDataWithModel(message, 0);
    base::log("bean gift pushed");
}

void QBPlayerViewController::socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message)
{
    liveBottomView()->chatView->chatTableView()->loadingChatRoomDataWithModel(message, 0);
    base::log("paid gift pushed");
    // A paid gift starts the gift animation only when send_gift_now_num reads as more than zero.
    if (message && base::intValue(base::Value(message->send_gift_now_num)) > 0) giftAni(message, true);
}

// --- registration

void registerLiveRoomScreens()
{
    // Each open of the screen builds a new controller. The room id comes from args["cid"]; without
    // it, cid_ stays empty.
    AppRegistry::setScreen(AppScreen::StreamRoom, [](const base::Value& args) -> std::shared_ptr<ui::ViewController> {
        auto room = std::make_shared<QBPlayerViewController>();
        if (args.is_object() && args.contains("cid")) room->setCid(base::describe(args["cid"]));
        return room;
    });
}
