// The earlier room controller opened as an opener would (cid, gid, root of a KWNavigationController,
// presented): the countdown, the login and top-up screens, appearance cycles, the tabs' chat against the
// Node chat peer, a real stream, full screen by forced orientation, the combo queue and closing, and the paced
// loads of a room whose stream will not play.
#include "support/ChatPeer.h"
#include "support/FlvHttpServer.h"
#include "support/RetryClock.h"
#include "support/StreamFixtures.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "chat/QBDanmu.h"
#include "chat/SocketMessageVO.h"
#include "gifts/GiftAnimation.h"
#include "gifts/GiftCombo.h"
#include "legacyroom/ActionSheetView.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/PlayerViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using quibra::testing::ChatPeer;

namespace {

using Json = base::Value;
namespace t = ui::testing;

// Screens the room presents: a plain stand-in per name.
struct StandIn : ui::ViewController {
    // The name is what presentedName reads back, so a test can tell the Login screen from the
    // TopUp screen by comparing it with the AppScreen constant it was registered under.
    explicit StandIn(std::string n) : name(std::move(n)) {}
    std::string name;
};

// The chat peer and sandbox server are shared by the whole suite, while the run loop, controllers,
// home, registry and root are rebuilt for each test, so no room, timer or observer carries over
// from one test to the next.
class LegacyRoomTest : public ::testing::Test {
protected:
    // The servers are created and started once for all tests; each test's SetUp brings them back
    // to a known state through the peer's /reset call and the sandbox's seed, so starting them
    // again is not needed.
    static void SetUpTestSuite() {
        peer_ = new ChatPeer();
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
    }
    // Both servers are owned through these raw statics and freed only here, after the last test of
    // the suite.
    static void TearDownTestSuite() {
        delete sandbox_;
        delete peer_;
    }
    // The run loop and controllers are reset before anything new is scheduled, and the hint
    // history is cleared so that t::findText only sees hints raised by this test.
    void SetUp() override {
        base::RunLoop::main().reset();
        t::resetControllers();
        kits::HintView::resetHistory();
        home = std::make_unique<base::testing::ScopedHome>();
        ::setenv("QUIBRA_API_BASE", sandbox_->baseUrl().c_str(), 1);
        // The peer drops what the previous test left, and the sandbox learns the peer's control
        // port so the chat it hands out leads to this peer.
        peer_->call("/reset");
        sandbox::setChatPeer("127.0.0.1", peer_->controlPort());
        {
            // The lock guards the sandbox state from the server's own use of it while the state is
            // seeded again.
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            sandbox_->state().seed();
        }
        // Only the Login and TopUp screens are registered; each builds a controller named after
        // its screen, which presentedName then reports.
        AppRegistry::reset();
        for (const char* name : {AppScreen::Login, AppScreen::TopUp})
            AppRegistry::setScreen(name, [name](const Json&) { return std::make_shared<StandIn>(name); });
        // freeBeanCountdown is the global the room's countdown reads: from 300, one tick shows
        // "04:59", as the first test checks.
        freeBeanCountdown = 300;
        // Tests check that this flag is false again after the room leaves full screen or pushes
        // another room.
        allowAutorotate = false;
        root = std::make_shared<ui::ViewController>();
        // The root must be in the key window so presentations work; the window is also where tests
        // look up sheets by tag.
        window = t::showInKeyWindow(root);
        baselineTimers = base::RunLoop::main().activeTimerCount();
    }
    // The room is closed first so its chat sockets begin to close; the real clock is then restored
    // so the 5-second wait for them runs in real time.
    void TearDown() override {
        closeRoom();
        base::RunLoop::main().useVirtualClock(false);
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        // A socket still open at this point fails the test, because it means the closed room's
        // chat was never shut.
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u) << "a chat socket was left open";
        t::resetControllers();
        AppRegistry::reset();
        window.reset();
        base::RunLoop::main().reset();
        ::unsetenv("QUIBRA_API_BASE");
        home.reset();
    }
    // Runs the main loop until pred holds or the time is up, and returns whether pred became true.
    bool waitFor(const std::function<bool()>& pred, double seconds = 8) { return base::RunLoop::main().runUntil(pred, seconds); }

    // The default cid 3001 is the channel the chat test pushes to through the peer.
    std::shared_ptr<PlayerViewController> openRoom(const std::string& cid = "3001", const std::string& gid = "1") {
        return openRoom(std::make_shared<PlayerViewController>(), cid, gid);
    }
    template <class Room>
    std::shared_ptr<Room> openRoom(std::shared_ptr<Room> vc, const std::string& cid = "3001", const std::string& gid = "1") {
        vc->cid = cid;
        vc->gid = gid;
        root->presentViewController(std::make_shared<KWNavigationController>(vc), false);
        ui::Presentation::finishPending();
        // The fixture keeps the room so that closeRoom, tagged and presentedOverRoom can reach it.
        room = vc;
        return vc;
    }
    // Does nothing without a room. Resetting room drops the fixture's reference, which the tests
    // that check the closed room expired depend on.
    void closeRoom() {
        if (!room) return;
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        room.reset();
    }
    // Counts only direct subviews of v whose type is T; deeper views are not counted.
    template <class T> size_t countIn(const std::shared_ptr<ui::View>& v) {
        size_t n = 0;
        for (auto& s : v->subviews()) n += std::dynamic_pointer_cast<T>(s) != nullptr;
        return n;
    }
    // Counts direct subviews of the room's view with the given tag; a room must be open.
    size_t tagged(int tag) {
        size_t n = 0;
        for (auto& s : room->view()->subviews()) n += s->tag() == tag;
        return n;
    }
    // Returns what the room's navigation controller presents, or null when the room has no
    // navigation controller.
    std::shared_ptr<ui::ViewController> presentedOverRoom() {
        auto nav = room->navigationController();
        return nav ? nav->presentedViewController() : nullptr;
    }
    // Expects the screen over the room to be a navigation controller whose first controller is a
    // StandIn; anything else, or nothing, gives "".
    std::string presentedName() {
        auto p = std::dynamic_pointer_cast<ui::NavigationController>(presentedOverRoom());
        if (!p || p->viewControllers().empty()) return "";
        auto s = std::dynamic_pointer_cast<StandIn>(p->viewControllers().front());
        return s ? s->name : "";
    }
    // After the screen over the room goes, the room appears again, which is where the tests see it
    // rebuild itself.
    void dismissOverRoom() {
        if (auto p = presentedOverRoom()) p->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
    }
    // Builds a chat payload in the msg_type / msg_content shape that the peer pushes to the room.
    Json msg(const std::string& type, const Json& content) { return {{"msg_type", type}, {"msg_content", content}}; }
    // now is the count a combo runs up to, as the combo test reads it back from comboTargets;
    // before defaults to "1", and messageType 3 is the type the combo queue is fed with here.
    std::shared_ptr<NewGifMsgVO> gift(const std::string& uid, const std::string& g, const std::string& now,
                                      const std::string& before = "1") {
        auto m = std::make_shared<NewGifMsgVO>();
        m->uid = uid, m->gift = g, m->send_gift_now_num = now, m->send_gift_bef_num = before;
        m->messageType = 3;
        return m;
    }

    static inline ChatPeer* peer_ = nullptr;
    static inline sandbox::SandboxServer* sandbox_ = nullptr;
    std::unique_ptr<base::testing::ScopedHome> home;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PlayerViewController> room;
    size_t baselineTimers = 0;
};

// The virtual clock lets advance drive the countdown one second at a time.
TEST_F(LegacyRoomTest, BuildsTheRoomAndCountsDownForASignedInUser) {
    base::RunLoop::main().useVirtualClock(true);
    UserManager::setUid("10001");
    // A cid is stored beforehand so the test can see the room remove it when it appears.
    base::UserDefaults::standard().setObject(Json("9"), "cid");
    auto vc = openRoom();
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey("cid").is_null()) << "the stored cid goes at every appearance";
    ASSERT_TRUE(vc->playerHolderView);
    // The player holder is full width under a 20-point bar at 16:9, so its height is 375 × 9 / 16
    // = 210.9375; the tab bar starts at 230 and fills the remaining 437 points.
    EXPECT_EQ(vc->playerHolderView->frame(), ui::Rect(0, 20, 375, 375 * 9 / 16.0));
    EXPECT_EQ(vc->sliderTabBar->frame(), ui::Rect(0, 230, 375, 667 - 230));
    // The tool view is already laid out at the landscape width of 667, on the bottom 40 points of
    // the 375-point height, and stays hidden at alpha 0 until full screen.
    EXPECT_EQ(vc->toolView->frame(), ui::Rect(0, 335, 667, 40));
    EXPECT_EQ(vc->toolView->alpha(), 0);
    ASSERT_TRUE(vc->timeBtn);
    // The box button sits 48 points from the right and 113 from the bottom, at x 327 and y 554.
    EXPECT_EQ(vc->timeBtn->frame(), ui::Rect(375 - 48, 667 - 113, 38, 33));
    EXPECT_EQ(vc->timeLabel->frame(), ui::Rect(375 - 29 - 17.5, 667 - 78, 35, 15));
    EXPECT_TRUE(vc->navView()->isHidden());
    EXPECT_TRUE(vc->playerHolderView->spinner()->isAnimating()) << "the loaders are empty: loading state";

    // One second from 300 shows 299 seconds, "04:59".
    base::RunLoop::main().advance(1);
    EXPECT_EQ(vc->timeLabel->text(), "04:59");
    // Lowering the global to 1 makes the next tick show 0 seconds, "00:00", and the tick after
    // that turns to the claimable state.
    freeBeanCountdown = 1;
    base::RunLoop::main().advance(1);
    EXPECT_EQ(vc->timeLabel->text(), "00:00");
    base::RunLoop::main().advance(1);
    EXPECT_EQ(vc->timeLabel->text(), "可领取");
    EXPECT_EQ(vc->timeBtn->currentImage().name, "box_open");
    // Once the box can be opened, the countdown timer is kept but paused, its fire date pushed to
    // the distant future.
    EXPECT_EQ(vc->allTimers->fireDate(), base::Timer::distantFuture());

    struct C {
        int before;
        const char* shown;
    };
    // countdownText formats one second less than its input as mm:ss: 700 gives 699 seconds,
    // "11:39"; 601 gives "10:00"; 70 gives 69 seconds, "01:09"; 1 gives "00:00".
    for (C c : {C{700, "11:39"}, C{601, "10:00"}, C{600, "09:59"}, C{300, "04:59"}, C{1, "00:00"}, C{70, "01:09"}})
        EXPECT_EQ(PlayerViewController::countdownText(c.before), c.shown) << c.before;
}

// With no uid set, the room builds no box button, label or countdown timer.
TEST_F(LegacyRoomTest, SignedOutRoomHasNoBoxAndGatesSending) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    EXPECT_FALSE(vc->timeBtn);
    EXPECT_FALSE(vc->allTimers);
    EXPECT_EQ(tagged(PlayerViewController::kTimeButtonTag), 0u);
    vc->fullScreenSendAction("hi");
    EXPECT_TRUE(t::findText("登录后才能发言"));
    // With no LiveinfoModel, no line can be chosen, so the URL stays empty and the spinner stops.
    vc->changePlayerHD(0, "HD");
    EXPECT_EQ(vc->currentStreamURL, "");
    EXPECT_FALSE(vc->playerHolderView->spinner()->isAnimating()) << "no URL: stopped state";
    vc->replay();  // no reachable network here: nothing at all
    EXPECT_FALSE(vc->mediaPlayer);
    // A recommended item without an "id" pushes nothing.
    vc->didSelectItemWithRecommandView(Json{{"channel", "x"}});
    EXPECT_EQ(vc->navigationController()->viewControllers().size(), 1u);
}

TEST_F(LegacyRoomTest, LoginNotificationsLeadToTheLoginScreen) {
    base::RunLoop::main().useVirtualClock(true);
    // Each notification is tried on a freshly opened room; exactly one observer must be
    // registered, or a post would present the login screen more than once.
    for (const char* name : {legacyroom::kClosePlayViewController, legacyroom::kExistsFullScreenClosePlayViewController}) {
        auto vc = openRoom();
        EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(name), 1u);
        base::NotificationCenter::defaultCenter().post(name);
        ui::Presentation::finishPending();
        EXPECT_EQ(presentedName(), AppScreen::Login) << name;
        // The room tears down its views while the login screen covers it, and builds them again
        // when it reappears.
        EXPECT_FALSE(vc->playerHolderView) << "the room went down under the login screen";
        dismissOverRoom();
        EXPECT_TRUE(vc->playerHolderView) << "and was built again";
        closeRoom();
    }
    // From full screen: the room turns to portrait first, and the line chooser goes.
    auto vc = openRoom();
    // The first call enters full screen, with the player holder filling the landscape 667 × 375
    // screen.
    vc->fullScreenPlayerAction();
    EXPECT_TRUE(vc->isFullScreen);
    EXPECT_EQ(vc->playerHolderView->frame(), ui::Rect(0, 0, 667, 375));
    vc->fullScreenPlayerAction();  // the gift button, signed out
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "登录后才能送礼物");
    // Confirming the alert sends the device back to portrait before the login screen is presented.
    t::pressAlertButton("确定");
    ui::Presentation::finishPending();
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientationPortrait);
    EXPECT_EQ(presentedName(), AppScreen::Login);
    EXPECT_FALSE(allowAutorotate);
}

// A signed-in user without a mobile number is stopped with a one-button alert, and confirming it
// presents nothing.
TEST_F(LegacyRoomTest, TopUpNeedsABoundPhone) {
    base::RunLoop::main().useVirtualClock(true);
    UserManager::setUid("10001");
    auto vc = openRoom();
    vc->giftViewGotoChongZhiController();
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "先绑定手机再充值哦~");
    EXPECT_EQ(alert->message(), "到“我的->个人中心->个人信息->手机号”绑定");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    t::pressAlertButton("确定");
    EXPECT_EQ(presentedName(), "");
    // Once a mobile number is set, the same request reaches the TopUp screen.
    UserManager::setMobile("13800000000");
    vc->giftViewGotoChongZhiController();
    ui::Presentation::finishPending();
    EXPECT_EQ(presentedName(), AppScreen::TopUp);
}

// No virtual clock here: the chat goes to the real peer, so waiting happens in real time.
TEST_F(LegacyRoomTest, TwentyAppearanceCyclesLeaveOneOfEach) {
    UserManager::setUid("10001");
    UserManager::setMobile("13800000000");
    auto& nc = base::NotificationCenter::defaultCenter();
    // The keyboard observer count is taken before the room opens, so the room's own share can be
    // measured: exactly one while it is open and none after it closes.
    size_t keyboardObservers = nc.observerCount(ui::KeyboardWillChangeFrameNotification);
    auto vc = openRoom();
    ASSERT_TRUE(waitFor([&] { return peer_->openConnections("connector") == 1; })) << "the tabs join the chat";
    size_t timersWithRoom = base::RunLoop::main().activeTimerCount();
    // Odd rounds present the login screen and even rounds the top-up screen; each dismissal makes
    // the room appear again, so twenty rebuilds must not pile up views, observers or sockets.
    for (int i = 0; i < 20; ++i) {
        if (i % 2) vc->ClosePlayViewControllerGoToLogin();
        else vc->goChongZhiViewController();
        ui::Presentation::finishPending();
        EXPECT_EQ(presentedName(), i % 2 ? AppScreen::Login : AppScreen::TopUp) << i;
        dismissOverRoom();
    }
    EXPECT_EQ(countIn<SliderTabBarView>(vc->view()), 1u);
    EXPECT_EQ(countIn<FullScreenToolView>(vc->view()), 1u);
    EXPECT_EQ(countIn<PlayerView>(vc->view()), 1u);
    EXPECT_EQ(tagged(PlayerViewController::kTimeButtonTag), 1u);
    EXPECT_EQ(tagged(PlayerViewController::kTimeLabelTag), 1u);
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(legacyroom::kClosePlayViewController), 1u);
    EXPECT_EQ(nc.observerCount(ui::KeyboardWillChangeFrameNotification), keyboardObservers + 1);
    ASSERT_TRUE(waitFor([&] { return peer_->openConnections("connector") == 1 && net::WebSocket::liveConnections() == 1; }));
    // A one-shot timer of the chat or the overlay may be running at either count; twenty cycles that each left a
    // timer behind would show twenty more.
    EXPECT_LE(base::RunLoop::main().activeTimerCount(), timersWithRoom + 1) << "one countdown, one of every timer";

    // Weak pointers let the test see whether the room, its countdown, its comment feeder and its
    // chat model outlive the close.
    std::weak_ptr<PlayerViewController> weak = vc;
    std::weak_ptr<base::Timer> countdown = vc->allTimers;
    std::weak_ptr<QBDanmu> comments = vc->playerHolderView->danmu;
    std::weak_ptr<SocketChatModel> chat = vc->sliderTabBar->socketModel;
    ASSERT_FALSE(countdown.expired());
    // Dropping the test's own pointer and then closing leaves no strong reference in the test, so
    // only the room's own structure could keep it alive.
    vc.reset();
    closeRoom();
    EXPECT_TRUE(weak.expired()) << "nothing keeps the closed room";
    EXPECT_TRUE(waitFor([&] { return net::WebSocket::liveConnections() == 0; }));
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(legacyroom::kClosePlayViewController), 0u);
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(legacyroom::kExistsFullScreenClosePlayViewController), 0u);
    EXPECT_EQ(nc.observerCount(ui::KeyboardWillChangeFrameNotification), keyboardObservers);
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(media::MediaPlayerLoadStateDidChangeNotification), 0u);
    // Draining runs the tasks left by the close, so the countdown is either gone or no longer
    // valid.
    base::RunLoop::main().drain();
    EXPECT_TRUE(countdown.expired() || !countdown.lock()->isValid()) << "the countdown stopped";
    EXPECT_TRUE(comments.expired()) << "the comment feeder went with the overlay";
    EXPECT_TRUE(chat.expired()) << "the chat connection went with the tabs";
    EXPECT_LT(base::RunLoop::main().activeTimerCount(), timersWithRoom);
}

// Real chat against the peer: the room joins channel 3001, the default cid.
TEST_F(LegacyRoomTest, TabsChatJoinsShowsLinesAndReconnects) {
    UserManager::setUid("10001");
    auto vc = openRoom();
    auto tabs = vc->sliderTabBar;
    ASSERT_TRUE(waitFor([&] { return legacyroom::chatJoined(); }));
    EXPECT_EQ(tabs->messageLabel->text(), "正在连接聊天服务器....") << "no record: the header keeps its text";
    // The banner slides out when its frame's y reaches 40.
    EXPECT_TRUE(waitFor([&] { return tabs->dingYue->frame().y() == 40; })) << "the banner slides out";
    EXPECT_EQ(tabs->welcomLab->text(), "欢迎来到 的直播间");
    EXPECT_TRUE(tabs->imgBg->isHidden());

    peer_->push(msg("msg", {{"uid", "7"}, {"username", "amy"}, {"content", "hello [f:3]"}}), "3001");
    peer_->push(msg("beans", {{"uid", "8"}, {"username", "bob"}, {"amount", 5}}), "3001");
    peer_->push(msg("gift", {{"uid", "9"}, {"username", "cat"}, {"gift", 23}, {"send_gift_bef_num", "1"}, {"send_gift_now_num", "1"}}), "3001");
    ASSERT_TRUE(waitFor([&] { return tabs->messageArray.size() == 3; }));
    // rfind with position 0 only matches at the start, so this checks that the first line begins
    // with the sender's name and text.
    EXPECT_EQ(tabs->messageArray[0]->attributeString->string().rfind("amy: hello", 0), 0u);
    EXPECT_GT(tabs->messageArray[0]->rect.height(), 0);
    EXPECT_EQ(tabs->chatTableView->numberOfRowsInSection(0), 3);
    // The paid gift is pushed on the chat tab as a chat line and also lands in the first combo
    // slot, as a subview of the room's view.
    EXPECT_TRUE(vc->giftA()) << "the paid gift reached the combo queue with the chat tab showing";
    EXPECT_EQ(vc->giftA()->superview(), vc->view().get());

    // 3 lines plus 63 more makes 66, and the 66th drops the oldest 15, leaving 51.
    for (int i = 0; i < 63; ++i) tabs->socketOnChatMessage(std::make_shared<ChatMsgVO>());
    EXPECT_EQ(tabs->messageArray.size(), 51u) << "the 66th line drops the oldest 15";

    // A dropped connection reconnects at once; after timeInvalied nothing starts.
    size_t before = peer_->connections("connector").size();
    // The peer closes the room's connector; the wait needs a newer connection than before and
    // exactly one open.
    peer_->call("/close", Json{{"role", "connector"}});
    ASSERT_TRUE(waitFor([&] { return peer_->connections("connector").size() > before && peer_->openConnections("connector") == 1; }));
    EXPECT_TRUE(waitFor([&] { return !tabs->reconnectTimer; })) << "the login clears the timer";
    tabs->socketOnDisconnected(1006, "drop");
    EXPECT_TRUE(tabs->reconnectTimer);
    // A drop starts a reconnect timer with a 10-second interval.
    EXPECT_EQ(tabs->reconnectTimer->interval(), 10.0);
    tabs->socketOnError(3, "token");
    EXPECT_TRUE(tabs->reconnectTimer) << "an error is answered like a drop";
    tabs->socketOnDisconnected(50000, "closed early");
    // After timeInvalied the timer is gone and the connected flag is removed from the defaults, so
    // later drops start nothing.
    tabs->timeInvalied();
    EXPECT_FALSE(tabs->reconnectTimer);
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey(kDmIsConnectedKey).is_null());
    tabs->socketOnDisconnected(1006, "after");
    EXPECT_FALSE(tabs->reconnectTimer);
}

// The virtual clock keeps the sheets and layout passes in step with advance.
TEST_F(LegacyRoomTest, TabsGatesAndSheets) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    auto tabs = vc->sliderTabBar;
    tabs->sendTextAction("hi", false);
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "登录后才能送礼物");
    t::pressAlertButton("确定");
    ui::Presentation::finishPending();
    EXPECT_EQ(presentedName(), AppScreen::Login);
    UserManager::setUid("10001");  // the login screen signed in
    dismissOverRoom();
    // Signing in and dismissing the login screen rebuilds the room, so the tab bar must be read
    // again; the old pointer names the torn-down bar.
    tabs = vc->sliderTabBar;
    ASSERT_TRUE(vc->timeBtn) << "rebuilt for the signed-in user";
    tabs->sendTextAction("", false);
    EXPECT_TRUE(t::findText("发言不能为空"));
    tabs->sendTextAction("typed", true);
    // A bean request with nothing to fill the sheet adds no sheet to the window.
    EXPECT_EQ(window->viewWithTag(legacyroom::kBeanSheetTag), nullptr) << "nothing fills the bean sheet: not shown";

    // Typed text stays for a bean request.
    base::UserDefaults::standard().setObject(Json("1"), kDmIsConnectedKey);
    tabs->faceToolBar->textView->setText("keep me");
    tabs->faceToolBar->sendAction();
    EXPECT_EQ(tabs->faceToolBar->textView->text(), "keep me");
    tabs->faceToolBar->faceChange();
    EXPECT_EQ(tabs->faceToolBar->look(), FaceToolbar::Look::Emoji);
    // A picked face token is appended to the text, and the delete entry removes the whole appended
    // token, not just one character.
    tabs->faceToolBar->selectedFacialView("[f:3]");
    EXPECT_EQ(tabs->faceToolBar->textView->text(), "keep me[f:3]");
    tabs->faceToolBar->selectedFacialView("删除");
    EXPECT_EQ(tabs->faceToolBar->textView->text(), "keep me");

    // Tabs: another tab clears the combos and hides the box; the chat tab shows it again.
    tabs->tabButton(*tabs->topViews[0]);
    EXPECT_FALSE(tabs->isLT);
    EXPECT_EQ(vc->timeBtn->alpha(), 0);
    EXPECT_TRUE(tabs->bannerRemoved());
    tabs->tabButton(*tabs->topViews[1]);
    EXPECT_EQ(vc->timeBtn->alpha(), 1);

    // The gift sheet goes before a top-up request passes on.
    auto sheet = giftView::initWithSmallScreen(Json::array(), Json::object(), Json::array());
    sheet->showInView();
    tabs->giftViewGotoChongZhiController();
    EXPECT_EQ(window->viewWithTag(giftView::kViewTag), nullptr);

    // Full screen: the bean sheet is tagged 400 in the window and shows the gap 0.
    vc->fullScreenPlayerAction();
    vc->fullScreenSendGiftAction();
    // The bean sheet is added to the window, not the room, so it is found from the window by its
    // tag.
    auto bean = window->viewWithTagAs<ActionSheetView>(legacyroom::kBeanSheetTag);
    ASSERT_TRUE(bean);
    EXPECT_EQ(bean->messageLabel->text(), "再送给主播0仙豆就能升级了哦~");
    // In full screen, back only leaves full screen; the room itself stays presented, which the
    // last check confirms a second later.
    vc->backPlayerAction();
    EXPECT_FALSE(vc->isFullScreen) << "back in full screen only turns the room";
    // The sheet goes on the bar's next layout pass, so 0.1 seconds is advanced before checking.
    base::RunLoop::main().advance(0.1);  // the bar's next layout pass
    EXPECT_EQ(window->viewWithTag(legacyroom::kBeanSheetTag), nullptr);
    base::RunLoop::main().advance(1);
    EXPECT_TRUE(root->presentedViewController()) << "the room stays open";
}

TEST_F(LegacyRoomTest, ComboQueueTransitions) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    // comboDictionaries is a shared store of combo slots and targets keyed by comboKey(sender,
    // gift); the room's giftA, giftB and giftC are its three showing slots.
    auto& d = *comboDictionaries();
    // Three distinct sender and gift pairs fill all three slots.
    vc->giftAni(gift("1", "23", "1"), true);
    vc->giftAni(gift("12", "3", "1"), true);
    vc->giftAni(gift("5", "5", "1"), true);
    EXPECT_TRUE(vc->giftA() && vc->giftB() && vc->giftC()) << "sender 1 gift 23 and sender 12 gift 3 are two combos";
    // A fourth key finds no free slot, so it waits in giftArray with its target set to the count
    // it was sent with, "4".
    vc->giftAni(gift("6", "6", "4"), true);
    EXPECT_EQ(vc->giftArray(), (std::vector<std::string>{comboKey("6", "6")}));
    EXPECT_EQ(d.comboTargets[comboKey("6", "6")], "4");
    vc->giftAni(gift("6", "6", "9"), true);
    EXPECT_EQ(d.comboTargets[comboKey("6", "6")], "9") << "a waiting key's target rises";
    // A key already showing is not queued again; only its target rises to the new count.
    vc->giftAni(gift("1", "23", "7"), true);
    EXPECT_EQ(d.comboTargets[comboKey("1", "23")], "7") << "a showing key only raises its target";
    // Twenty seconds frees a slot for the waiting key, which leaves the queue.
    base::RunLoop::main().advance(20);
    EXPECT_TRUE(vc->giftArray().empty()) << "the waiting key got a slot";
    // The key may already be done and gone; if it remains, its target must still be the raised
    // "9".
    EXPECT_EQ(d.comboTargets.count(comboKey("6", "6")) ? d.comboTargets[comboKey("6", "6")] : "9", "9")
        << "and kept the target raised while it waited";

    // Thirty more seconds lets the showing combos run out before the portrait case is tried.
    base::RunLoop::main().advance(30);
    vc->giftAni(gift("2", "2", "1"), false);
    EXPECT_FALSE(d.comboSlots.count("0")) << "portrait with the chat tab hidden: cleared, not shown";
    vc->fullScreenPlayerAction();
    ASSERT_TRUE(vc->isFullScreen);
    vc->giftAni(gift("2", "2", "1"), false);
    EXPECT_TRUE(d.comboSlots.count("0")) << "in full screen the flag does not count";
    // A combo shown in full screen uses the full-screen layout.
    EXPECT_EQ(vc->giftA()->layout(), GiftAnimation::Layout::FullScreen);
    vc->existsFullScreen();
    EXPECT_TRUE(d.comboSlots.empty()) << "leaving full screen clears the banners";
}

TEST_F(LegacyRoomTest, PlaysARealStreamAndTurnsFullScreen) {
    // The fixture file must exist and the server must get a port above zero, or the test stops.
    std::string file = testsupport::StreamFixtures::flv(4);
    ASSERT_FALSE(file.empty());
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    auto vc = openRoom();
    // A stream list with one entry: its HD line is the served stream and its SD line answers 404.
    vc->LiveinfoModel = NewLiveinfoModel::parsingJSonWithData(
        Json{{"id", 3001}, {"data", {{"streamList", Json::array({Json{{"HD", server.url("/live.flv")}, {"SD", server.url("/missing.flv")}}})}}}});
    // Index 0 and "HD" pick the served stream, so a player is made with its view placed in the
    // room's view at the holder's frame, and the room observes its load state.
    vc->changePlayerHD(0, "HD");
    ASSERT_TRUE(vc->mediaPlayer);
    EXPECT_EQ(vc->mediaPlayer->view()->superview(), vc->view().get());
    EXPECT_EQ(vc->mediaPlayer->view()->frame(), vc->playerHolderView->frame());
    EXPECT_TRUE(vc->observingPlayer());
    ASSERT_TRUE(waitFor([&] { return vc->mediaPlayer->isPlaying(); }));
    EXPECT_TRUE(waitFor([&] { return !vc->playerHolderView->spinner()->isAnimating(); })) << "playthrough stops the spinner";

    // Full screen hides the tabs, sizes the player to the landscape 667 × 375 screen and hides the
    // status bar, while autorotation stays off.
    vc->fullScreenPlayerAction();
    EXPECT_TRUE(vc->isFullScreen);
    EXPECT_TRUE(vc->sliderTabBar->isHidden());
    EXPECT_EQ(vc->mediaPlayer->view()->frame(), ui::Rect(0, 0, 667, 375));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_FALSE(allowAutorotate);

    // The pause button: pause a playing stream.
    auto holder = vc->toolView->viewWithTag(FullScreenToolView::kPauseHolderTag);
    auto pauseButton = holder->viewWithTagAs<ui::Button>(FullScreenToolView::kPauseButtonTag);
    vc->fullScreenPauseOrPlayAction(*pauseButton);
    EXPECT_EQ(pauseButton->currentImage().name, "button_stop");
    vc->existsFullScreen();
    EXPECT_FALSE(vc->isFullScreen);
    // Leaving full screen puts the player back on the portrait holder frame of 375 by 210.9375 at
    // y 20.
    EXPECT_EQ(vc->mediaPlayer->view()->frame(), ui::Rect(0, 20, 375, 375 * 9 / 16.0));

    // Switching lines replaces the player; leaving shuts it down.
    auto first = vc->mediaPlayer;
    // Switching lines builds a new player and removes the old player's view from the room.
    vc->changePlayerSD(0, "HD");
    EXPECT_NE(vc->mediaPlayer, first);
    EXPECT_EQ(first->view()->superview(), nullptr);
    // Closing the room shuts the player down and stops watching it.
    closeRoom();
    EXPECT_FALSE(vc->mediaPlayer);
    EXPECT_FALSE(vc->observingPlayer());
}

// The room with a detail loader, as a working room has one: each load plays the line the test offers.
struct LoadingRoom : PlayerViewController {
    // Builds the room with the line its loads will play.
    static std::shared_ptr<LoadingRoom> with(const std::string& line) {
        auto room = std::make_shared<LoadingRoom>();
        room->line = line;
        return room;
    }
    std::string line;
    size_t loads = 0;
    void loadInfoModel(const std::string&, const std::string&) override {
        ++loads;
        currentStreamURL = line;
        playStreamWithStringURL(currentStreamURL);
    }
};

// A stream server for those rooms: its live stream has pictures, its /missing.flv answers 404.
std::unique_ptr<testsupport::FlvHttpServer> pictureServer() {
    std::string file = testsupport::StreamFixtures::flv(4, 160, 120);
    if (file.empty()) return nullptr;
    auto server = std::make_unique<testsupport::FlvHttpServer>(file);
    if (server->start() <= 0) return nullptr;
    return server;
}

// The clock gets the room's load count and a condition under which the room counts as not loading;
// both lambdas hold a copy of the shared pointer, so the room lives as long as the clock.
testsupport::RetryClock clockFor(const std::shared_ptr<LoadingRoom>& vc) {
    return testsupport::RetryClock([vc] { return vc->loads; },
                                   [vc] { return !vc->isVisible() || vc->streamRetry.waiting(); });
}

// A line that answers 404 is loaded again after each pause for a minute; the load times must match
// the clock's expected pattern for a minute without a picture.
TEST_F(LegacyRoomTest, AStreamAnswering404IsLoadedAgainAfterGrowingPausesAndPlaysAtTheNextTryOnceBack) {
    auto server = pictureServer();
    ASSERT_TRUE(server);
    auto vc = openRoom(LoadingRoom::with(server->url("/missing.flv")));
    auto clock = clockFor(vc);
    ASSERT_TRUE(clock.liveUntil(60)) << clock.tries().size() << " loads";
    EXPECT_EQ(clock.tries(), testsupport::RetryClock::minuteWithoutAPicture());
    EXPECT_TRUE(vc->playerHolderView->spinner()->isAnimating()) << "the indicator turns through the pause";

    // The stream is back: the next load shows its picture, within the pause then running.
    vc->line = server->url("/live.flv?loops=100");
    ASSERT_TRUE(clock.liveUntil(120, [&] { return vc->mediaPlayer && vc->mediaPlayer->stats().videoFramesShown > 0; }));
    EXPECT_EQ(clock.now(), 61);
    EXPECT_EQ(clock.tries().back(), 61);
}

// A room left during its second pause must load nothing more, whether it was closed or covered by
// a pushed room.
TEST_F(LegacyRoomTest, ARoomLeftDuringAPauseLoadsNothingMore) {
    auto server = pictureServer();
    ASSERT_TRUE(server);
    struct Case {
        const char* name;
        std::function<void(LoadingRoom&)> leave;
    } cases[] = {
        {"closed", [&](LoadingRoom&) { closeRoom(); }},
        {"a recommended room opened over it",
         [](LoadingRoom& vc) {
             // Pushing a recommended room hides this room, so its pending pause must not load
             // again.
             vc.didSelectItemWithRecommandView(Json{{"id", 3002}});
             ui::Presentation::finishPending();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held here, so a pause left running would still reach it.
        auto vc = openRoom(LoadingRoom::with(server->url("/missing.flv")));
        // The test holds vc, so a pause still running after the room is left could still fire on
        // it; no loads at all may follow.
        EXPECT_EQ(clockFor(vc).leaveDuringTheSecondPause([&] { c.leave(*vc); }), std::vector<double>{});
        // In the closed case the room is already reset and this does nothing.
        closeRoom();
    }
}

// A line the viewer picked during a pause is the one the room keeps when the pause runs out.
TEST_F(LegacyRoomTest, ALinePickedDuringAPauseStillPlaysAfterThePausesRunOut) {
    auto server = pictureServer();
    ASSERT_TRUE(server);
    auto vc = openRoom(LoadingRoom::with(server->url("/missing.flv")));
    auto shows = [vc] { return vc->mediaPlayer && vc->mediaPlayer->stats().videoFramesShown > 0; };
    // This clock also counts a showing picture as idle, so a playing line does not look like a
    // missed load.
    testsupport::RetryClock clock([vc] { return vc->loads; }, [vc, shows] { return vc->streamRetry.waiting() || shows(); });
    ASSERT_TRUE(clock.liveUntil(1.5));
    // Within 1.5 seconds the room loads at 0 and again at 1.
    ASSERT_EQ(clock.tries(), (std::vector<double>{0, 1}));

    std::string picked = server->url("/live.flv?loops=100");
    // The line is set and played directly, as a viewer's pick would, while the room waits in its
    // pause.
    vc->currentStreamURL = picked;
    vc->playStreamWithStringURL(picked);
    ASSERT_TRUE(base::RunLoop::main().runUntil(shows, 20));
    auto player = vc->mediaPlayer;
    // Ten more seconds pass the remaining pauses; no load may follow, the player must be the same
    // one, and its URL must still be the picked line.
    ASSERT_TRUE(clock.liveUntil(10));
    EXPECT_EQ(clock.tries(), (std::vector<double>{0, 1})) << "the room loaded again over the picked line";
    EXPECT_EQ(vc->mediaPlayer, player);
    EXPECT_EQ(vc->mediaPlayer->url(), picked);
    EXPECT_TRUE(shows());
}

TEST_F(LegacyRoomTest, SleepTimerClosesTheRoomFromFullScreen) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    vc->fullScreenPlayerAction();
    // A sleep timer of 0 leaves full screen at once, and one second later the room is dismissed.
    vc->dingShiXiuMian(0);
    EXPECT_FALSE(vc->isFullScreen);
    base::RunLoop::main().advance(1);
    ui::Presentation::finishPending();
    EXPECT_FALSE(root->presentedViewController()) << "the room closed";
}

TEST_F(LegacyRoomTest, ActivityPageOpensOnlyWebAddresses) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    auto banner = vc->sliderTabBar->imgBg;
    // A file address is ignored and nothing is presented over the room.
    vc->LiveinfoModel = NewLiveinfoModel::parsingJSonWithData(Json{{"data", {{"activity_url", "file:///etc/passwd"}}}});
    vc->sliderBarOnTapActivityWithImgBg(*banner);
    EXPECT_FALSE(presentedOverRoom());
    // An http address opens a page over the room.
    vc->LiveinfoModel = NewLiveinfoModel::parsingJSonWithData(Json{{"data", {{"activity_url", "http://127.0.0.1:1/a"}}}});
    banner->setHidden(false);
    vc->sliderBarOnTapActivityWithImgBg(*banner);
    ui::Presentation::finishPending();
    EXPECT_TRUE(presentedOverRoom());
    // The banner is hidden once the page is presented, unless the tab bar is already gone.
    EXPECT_TRUE(banner->isHidden() || !vc->sliderTabBar) << "hidden once presented";
}

TEST_F(LegacyRoomTest, RecommendedRoomIsPushed) {
    base::RunLoop::main().useVirtualClock(true);
    auto vc = openRoom();
    // An item with an id pushes a new room onto the same navigation controller.
    vc->didSelectItemWithRecommandView(Json{{"id", 3002}});
    ui::Presentation::finishPending();
    auto nav = vc->navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto next = std::dynamic_pointer_cast<PlayerViewController>(nav->viewControllers().back());
    ASSERT_TRUE(next);
    // The pushed room takes its cid from the item's id and gets an empty gid, and autorotation
    // stays off.
    EXPECT_EQ(next->cid, "3002");
    EXPECT_EQ(next->gid, "");
    EXPECT_FALSE(allowAutorotate);
}

} // namespace
