// The stream room against the in-process sandbox and the Node chat peer: opening, the not-live and
// unusual detail replies, switching and leaving, gates, subscribe codes and the sleep timer.
#include "LiveRoomTestSupport.h"
#include "app/WebViewController.h"

namespace {

using liveroomtest::LiveRoomTest;

TEST_F(LiveRoomTest, OpeningLoadsTheRoomAndJoinsItsChat)
{
    UserManager::setUid("10002");
    auto vc = openRoom("3001");
    // The details arrive asynchronously, so each check on liveModel waits first, for up to 8
    // seconds by default.
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    EXPECT_EQ(vc->liveModel->channel, "今晚上分");
    EXPECT_NE(vc->currentStreamURL.find("/stream/"), std::string::npos);
    EXPECT_EQ(vc->liveView->halfScreenView()->titleLabel->text(), "今晚上分");
    EXPECT_EQ(vc->liveView->halfScreenView()->peopleLabel->text(), "1280");
    // The chat joins after the details load. The welcome line is read only once
    // socketConnectSuccess turns true.
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    EXPECT_NE(stateLine().find("欢迎来到 zeririro 的直播间"), std::string::npos);
}

TEST_F(LiveRoomTest, PlaysTheSandboxStreamAndStopsWhenLeft)
{
    std::string flv = testsupport::StreamFixtures::flv(2);
    // If the fixture gives back an empty path, the test stops here rather than waiting for frames
    // that could never come.
    ASSERT_FALSE(flv.empty());
    {
        // The sandbox serves from another thread, so streamFile is written only while holding its
        // mutex.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().streamFile = flv;
    }
    auto vc = openRoom("3001");
    // Waits up to 15 s for more than five decoded frames. That shows the stream is actually
    // playing and not merely opened.
    ASSERT_TRUE(waitFor([&] {
        auto player = vc->playerView()->player;
        return player && player->stats().videoFramesDecoded > 5;
    }, 15));
    EXPECT_TRUE(vc->liveStateLabel()->isHidden());
    closeRoom();
    // Leaving must release the player, not only hide it.
    EXPECT_FALSE(vc->playerView()->player);
    {
        // Puts the shared sandbox's stream setting back, under the mutex.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().streamFile.clear();
    }
}

TEST_F(LiveRoomTest, NotLiveShowsTheNoticeAndLiveTwoTouchesNothing)
{
    // Room 3003 is seeded as not live, so the notice is shown and no player starts.
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    EXPECT_FALSE(vc->liveStateLabel()->isHidden());
    EXPECT_FALSE(vc->playerView()->player);
    closeRoom();

    // is_live "2" is checked to show neither the notice nor a player, while the title still loads.
    setRoom("3002", "is_live", "2");
    vc = openRoom("3002");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    EXPECT_TRUE(vc->liveStateLabel()->isHidden());
    EXPECT_FALSE(vc->playerView()->player);
    EXPECT_EQ(vc->liveView->halfScreenView()->titleLabel->text(), "房间2");
}

TEST_F(LiveRoomTest, SwitchingThenClosingRecordsOnlyTheLastRoom)
{
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    // Message type 1 carries the cid to switch to.
    vc->playerLiveViewDidSendMessage(vc->liveView.get(), 1, std::string("3002"));
    // This is checked without waiting, so the switch must reset the chat state line straight away,
    // before any new reply arrives.
    EXPECT_EQ(stateLine(), "正在连接聊天服务器....");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel && vc->liveModel->cid == "3002"; }));
    closeRoom();
    // Only 3002 may appear in the history, even though 3001 was opened first. The recommend
    // model's last cid must agree.
    base::Value history = PlayManager::getWatchingLivingRoomCids();
    ASSERT_TRUE(history.is_array());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0], "3002");
    EXPECT_EQ(QBPlayerLiveViewRecommendModel::sharedManager().lastCid(), "3002");
}

TEST_F(LiveRoomTest, GatesBeforeTheChatHasJoined)
{
    auto vc = openRoom("3001");
    // There is no wait after opening, so these two selections reach the room before the chat has
    // joined. They must raise no alert and only show the connecting hint.
    vc->playerLiveViewDidSelectControls(*vc->liveView, 2, nullptr);
    vc->playerLiveViewDidSelectControls(*vc->liveView, 1, nullptr);
    EXPECT_FALSE(ui::testing::topAlert());
    EXPECT_TRUE(ui::testing::findText("弹幕正在连接中"));
}

TEST_F(LiveRoomTest, SubscribeCodesTurnBothButtons)
{
    UserManager::setUid("10002");
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    // Subscribing from the full-screen control has to update the detail panel's button as well.
    // Unsubscribing from the detail panel below has to flip both buttons back.
    vc->playerLiveViewDidSelectControls(*vc->liveView, 0, nullptr);
    auto full = vc->liveView->fullScreenView()->subscribeButton;
    // The titles change only once the sandbox replies, so each one is waited for.
    ASSERT_TRUE(waitFor([&] { return full->currentTitle() == "已订阅"; }));
    EXPECT_EQ(vc->liveBottomView()->detailView->subscriptionButton->currentTitle(), "已订阅");
    vc->playerLiveBottomView(*vc->liveBottomView(), 0, nullptr);
    ASSERT_TRUE(waitFor([&] { return full->currentTitle() == "未订阅"; }));
    EXPECT_EQ(vc->liveBottomView()->detailView->subscriptionButton->currentTitle(), "未订阅");
}

TEST_F(LiveRoomTest, OwnRoomAndSignedOutSubscribe)
{
    // Uid 10001 gets the can't-subscribe-yourself hint for room 3001. With an empty uid, a sign-in
    // alert is shown instead.
    UserManager::setUid("10001");
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    // Drops the requests made while opening, so that the final loop looks only at what the taps
    // sent.
    sandbox_->clearRequests();
    vc->playerLiveViewDidSelectControls(*vc->liveView, 0, nullptr);
    EXPECT_TRUE(ui::testing::findText("不能订阅自己"));
    UserManager::setUid("");
    vc->playerLiveViewDidSelectControls(*vc->liveView, 0, nullptr);
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录后才能订阅");
    ui::testing::pressAlertButton(0L);
    // Neither the owner path nor the signed-out path may reach /user/doSubscribe.
    for (auto& r : sandbox_->requests()) EXPECT_NE(r.path, "/user/doSubscribe");
}

TEST_F(LiveRoomTest, SubscribeRepliesShowTheirMessageWhicheverControlAsked)
{
    UserManager::setUid("10002");
    // A room that is not live: no player whose end would reload the details while a reply is awaited.
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    auto full = vc->liveView->fullScreenView()->subscribeButton;
    auto detail = vc->liveBottomView()->detailView->subscriptionButton;
    // Each row names the control being tapped, how to tap it, an optional scripted doSubscribe
    // fault, the title both buttons must show afterwards and the one hint expected.
    struct Case {
        const char* control;
        std::function<void()> tap;
        const char* fault;  // the service's answer is scripted
        const char* title;  // both buttons afterwards
        const char* message;
    };
    // The rows share state and run in order: subscribe, unsubscribe, then subscribe from the
    // banner. The refused row therefore starts subscribed, must leave both titles at subscribed
    // and must show the busy message.
    const Case cases[] = {
        {"full-screen button", [&] { vc->playerLiveViewDidSelectControls(*vc->liveView, 0, nullptr); }, nullptr, "已订阅", "订阅成功"},
        {"detail button", [&] { vc->playerLiveBottomView(*vc->liveBottomView(), 0, nullptr); }, nullptr, "未订阅", "取消订阅成功"},
        {"banner", [&] { vc->playerLiveBottomView(*vc->liveBottomView(), 1, nullptr); }, nullptr, "已订阅", "订阅成功"},
        {"refused", [&] { vc->playerLiveViewDidSelectControls(*vc->liveView, 0, nullptr); }, "refuse", "已订阅", "服务器繁忙，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // History is cleared for each row, so a second hint for one tap fails the size check.
        kits::HintView::resetHistory();
        // Only the refused row scripts a fault. The other rows get the sandbox's normal reply.
        if (c.fault) sandbox::scriptFault(sandbox_->state(), "/user/doSubscribe", c.fault);
        c.tap();
        ASSERT_TRUE(waitFor([] { return !kits::HintView::history().empty(); }));
        ASSERT_EQ(kits::HintView::history().size(), 1u);
        EXPECT_EQ(kits::HintView::history()[0].text, c.message);
        EXPECT_EQ(full->currentTitle(), c.title);
        EXPECT_EQ(detail->currentTitle(), c.title);
    }
}

TEST_F(LiveRoomTest, TheActivityBannerOpensOnlyAWebAddress)
{
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    // The javascript:, file: and empty addresses must present nothing. The https address must open
    // a web page on exactly that URL.
    for (const auto& [address, opens] : std::vector<std::pair<std::string, bool>>{
             {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"", false},
             {"https://www.zeririro.com/activity/1", true}}) {
        SCOPED_TRACE(address);
        vc->liveModel->activity_url = address;
        vc->playerLiveBottomView(*vc->liveBottomView(), 2, nullptr);
        // Completes the presentation now, so presentedViewController can be read at once.
        ui::Presentation::finishPending();
        auto nav = std::dynamic_pointer_cast<KWNavigationController>(vc->presentedViewController());
        ASSERT_EQ(nav != nullptr, opens);
        if (!nav) continue;
        auto web = std::dynamic_pointer_cast<WebViewController>(nav->topViewController());
        ASSERT_TRUE(web);
        EXPECT_EQ(web->requestUrl(), address);
        // Dismisses the page so the next address starts with nothing presented.
        nav->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
    }
}

TEST_F(LiveRoomTest, SleepTimerInFullScreenLeavesFullScreenAndClosesTheRoom)
{
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    auto overlay = vc->liveView;
    overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(), *overlay->halfScreenView()->fullScreenButton);
    ASSERT_TRUE(overlay->isFullScreen);
    // Ends the countdown directly rather than waiting for it to run out.
    QBPlayerLiveSettingTimer::sharedInstance().countdownFinish();
    ui::Presentation::finishPending();
    // The room must leave full screen, be dismissed and drop its chat socket model.
    EXPECT_FALSE(overlay->isFullScreen);
    EXPECT_FALSE(vc->isVisible());
    EXPECT_FALSE(vc->socketModel);
}

TEST_F(LiveRoomTest, RepeatedVisitsLeaveNothingBehind)
{
    UserManager::setUid("10002");
    // Baselines are taken after SetUp's reset, before any visit.
    size_t timersBefore = base::RunLoop::main().activeTimerCount();
    size_t windowViews = window->subviews().size();
    for (int i = 0; i < 5; ++i) {
        // Rooms alternate: i=0 opens 3001 and switches to 3002, i=1 opens 3002 and switches to
        // 3001, and so on for five visits.
        auto vc = openRoom(i % 2 ? "3002" : "3001");
        ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
        auto overlay = vc->liveView;
        overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(),
                                                         *overlay->halfScreenView()->fullScreenButton);
        auto layer = overlay->fullScreenView();
        // Opens each full-screen panel once in turn, then leaves through the back button.
        layer->onClickReportButton();
        layer->onClickStreamChooseButton();
        layer->onClickRecommandButton();
        layer->onClickSettingButton();
        layer->onClickHotWordButton();
        layer->onClickBackButton();
        vc->playerLiveViewDidSendMessage(overlay.get(), 1, std::string(i % 2 ? "3001" : "3002"));
        ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
        closeRoom();
    }
    // No chat socket may be left, either in the client or as a connector connection on the Node
    // peer.
    ASSERT_TRUE(waitFor([] { return net::WebSocket::liveConnections() == 0; }));
    EXPECT_TRUE(waitFor([&] { return peer_->openConnections("connector") == 0; }));
    // The shared sleep and box timers may run; nothing else of the room's does.
    size_t shared = (QBPlayerLiveSettingTimer::sharedInstance().isRunning() ? 1 : 0) +
                    (QBPlayerLiveBoxTimeModel::sharedInstance().timer() ? 1 : 0);
    // Gives released timers half a second to go away before they are counted.
    settle(0.5);
    EXPECT_LE(base::RunLoop::main().activeTimerCount(), timersBefore + shared);
    EXPECT_EQ(window->subviews().size(), windowViews);
}

// Stub delegate that records the message and control types the overlay reports, and counts how
// often full screen is entered and left.
struct OverlayOwner : QBPlayerLiveViewDelegate {
    std::vector<long long> messages;
    std::vector<long long> controls;
    int enter = 0, exit = 0;
    void playerLiveViewEnterFullScreen(QBPlayerLiveView&) override { ++enter; }
    void playerLiveViewExitFullScreen(QBPlayerLiveView&) override { ++exit; }
    void playerLiveViewDidSendMessage(QBPlayerLiveView*, long long type, const std::optional<std::string>&) override
    {
        messages.push_back(type);
    }
    void playerLiveViewDidSelectControls(QBPlayerLiveView&, long long type, ui::View*) override { controls.push_back(type); }
};

TEST_F(LiveRoomTest, OverlayTapAndLockMachines)
{
    // With the virtual clock, advance(5.1) fires the 5 s hide timers at once and in a set order.
    base::RunLoop::main().useVirtualClock(true);
    auto owner = std::make_shared<OverlayOwner>();
    // A 375-wide 16:9 strip under y=20, so its height is 375*9/16.0 = 210.9375.
    auto overlay = std::make_shared<QBPlayerLiveView>(ui::Rect{0, 20, 375, 375 * 9 / 16.0});
    overlay->delegate = owner;
    root->view()->addSubview(overlay);
    auto bar = overlay->halfScreenView();

    // Portrait: every tap asks to close the chat keyboard; the bar shows, then hides after 5 s.
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_FALSE(bar->isHidden());
    base::RunLoop::main().advance(5.1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(overlay->controlsIsShow);
    // This tap shows the bar and the next one hides it again. Each of the three taps in total
    // sends message type 3, which gives {3, 3, 3}.
    overlay->tapHandle(*overlay->tapGesture);
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(owner->messages, (std::vector<long long>{3, 3, 3}));

    overlay->halfScreenViewDidSelectFullScreenButton(*bar, *bar->fullScreenButton);
    // A second press while already in full screen must not enter it again, so enter stays at 1.
    overlay->halfScreenViewDidSelectFullScreenButton(*bar, *bar->fullScreenButton);
    EXPECT_EQ(owner->enter, 1);
    auto layer = overlay->fullScreenView();
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_TRUE(overlay->controlsIsShow);
    EXPECT_EQ(layer->fullScreenTopView->alpha(), 1);

    // Locked: a tap shows only the lock button, which fades after 5 s.
    layer->onClickLockButton();
    // Locking hides the controls and the top bar at once.
    EXPECT_FALSE(overlay->controlsIsShow);
    EXPECT_EQ(layer->fullScreenTopView->alpha(), 0);
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_EQ(layer->lockButton->alpha(), 1);
    EXPECT_EQ(layer->fullScreenTopView->alpha(), 0);
    base::RunLoop::main().advance(5.1);
    EXPECT_EQ(layer->lockButton->alpha(), 0);
    EXPECT_FALSE(overlay->controlsIsShow);
    // Unlocking brings the controls back.
    layer->onClickLockButton();
    EXPECT_TRUE(overlay->controlsIsShow);

    // A report sheet covering the video: the next tap only clears the cover.
    overlay->tapHandle(*overlay->tapGesture);  // hides the controls
    // The report sheet sets cover type 4. The next tap clears it to 0 and leaves the top bar
    // hidden.
    layer->onClickReportButton();
    EXPECT_TRUE(overlay->coverControlsIsShow);
    EXPECT_EQ(layer->coverControlsShowType, 4);
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_FALSE(overlay->coverControlsIsShow);
    EXPECT_EQ(layer->coverControlsShowType, 0);
    EXPECT_EQ(layer->fullScreenTopView->alpha(), 0);

    // Settings switch the swipe off until a tap closes the panel.
    layer->onClickSettingButton();
    EXPECT_FALSE(overlay->panGesture->isEnabled());
    // The settings button reports control type 4 to the delegate.
    EXPECT_EQ(owner->controls.back(), 4);
    overlay->tapHandle(*overlay->tapGesture);
    EXPECT_TRUE(overlay->panGesture->isEnabled());

    layer->onClickBackButton();
    // Back leaves full screen and reports that exactly once.
    EXPECT_EQ(owner->exit, 1);
    EXPECT_FALSE(overlay->isFullScreen);
    // The overlay was built here rather than by a room, so the test tears it down and detaches it
    // itself.
    overlay->teardown();
    overlay->removeFromSuperview();
}

TEST_F(LiveRoomTest, FullScreenLoginAlertLeavesFullScreenThenOpensLogin)
{
    int logins = 0;
    // Replaces the login screen with one that counts its openings and returns a blank controller.
    AppRegistry::setScreen(AppScreen::Login, [&logins](const base::Value&) {
        ++logins;
        return std::make_shared<ui::ViewController>();
    });
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    auto overlay = vc->liveView;
    overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(), *overlay->halfScreenView()->fullScreenButton);
    overlay->fullScreenView()->onClickBeansButton();
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录后才能送豆");
    // Pressing button 1 must first leave full screen and return to portrait, and only then open
    // login, exactly once.
    ui::testing::pressAlertButton(1L);
    EXPECT_FALSE(overlay->isFullScreen);
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientationPortrait);
    EXPECT_EQ(logins, 1);
    // Once login is presented over the room, the room is no longer visible and has released its
    // chat.
    ui::Presentation::finishPending();
    // The login screen covers the room: it disappeared and left its chat.
    EXPECT_FALSE(vc->socketModel);
    EXPECT_FALSE(vc->isVisible());
}

TEST_F(LiveRoomTest, ChatLinesReachTheLanesOnlyInFullScreen)
{
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    auto layer = vc->liveView->fullScreenView();
    // In portrait, a pushed line reaches only the chat table, and the danmu list stays empty.
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "7"}, {"username", "a"}, {"content", "portrait line"}}}}, "3001");
    ASSERT_TRUE(waitFor([&] { return vc->liveBottomView()->chatView->chatTableView()->messageArray().size() == 1; }));
    EXPECT_TRUE(layer->danmu->danmuList().empty());
    auto overlay = vc->liveView;
    overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(), *overlay->halfScreenView()->fullScreenButton);
    // The switch is turned on after entering full screen and before the second line is pushed.
    PlayManager::setSwitch(true);
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "7"}, {"username", "a"}, {"content", "landscape line"}}}}, "3001");
    ASSERT_TRUE(waitFor([&] { return vc->liveBottomView()->chatView->chatTableView()->messageArray().size() == 2; }));
    // The line went to the feeder, which opened the lanes.
    EXPECT_FALSE(layer->danmu->danmuHolder()->isHidden());
}

TEST_F(LiveRoomTest, LostChatSaysSoAndRefusesSends)
{
    UserManager::setUid("10002");
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    // Closes the room's connection from the peer side, which must turn socketConnectSuccess false.
    peer_->call("/close", {{"role", "connector"}, {"cid", "3001"}});
    ASSERT_TRUE(waitFor([&] { return !vc->socketConnectSuccess; }));
    EXPECT_EQ(stateLine(), "正在连接聊天服务器....");
    sandbox_->clearRequests();
    // A type 4 send while disconnected only shows the connecting hint. settle then lets any stray
    // request arrive before the loop checks that none went to sendmsg.
    vc->playerLiveViewDidSendMessage(vc->liveView.get(), 4, std::string("hello"));
    EXPECT_TRUE(ui::testing::findText("弹幕正在连接中"));
    settle();
    for (auto& r : sandbox_->requests()) EXPECT_NE(r.path, "/user/sendmsg");
}

TEST_F(LiveRoomTest, EmptyChatLineIsNotPosted)
{
    UserManager::setUid("10002");
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    sandbox_->clearRequests();
    // An empty line from the overlay and one from the chat panel, followed by "hi". Exactly one
    // post must be seen, so the two empty lines are dropped in the client.
    vc->playerLiveViewDidSendMessage(vc->liveView.get(), 4, std::string(""));
    vc->playerLiveBottomChatView(*vc->liveBottomView()->chatView, 0, std::string(""));
    vc->playerLiveViewDidSendMessage(vc->liveView.get(), 4, std::string("hi"));
    ASSERT_TRUE(waitFor([&] {
        for (auto& r : sandbox_->requests())
            if (r.path == "/user/sendmsg") return true;
        return false;
    }));
    settle();
    size_t posts = 0;
    for (auto& r : sandbox_->requests()) posts += r.path == "/user/sendmsg";
    EXPECT_EQ(posts, 1u);
}

TEST_F(LiveRoomTest, BackgroundPausesTheBoxAndForegroundReplaysTheRoom)
{
    UserManager::setUid("10002");
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveModel != nullptr; }));
    auto& box = QBPlayerLiveBoxTimeModel::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return box.timer() != nullptr; }));
    // Room 3003 is not live, so a sandbox stream URL is set by hand to give the return to the
    // foreground something to play.
    vc->currentStreamURL = sandbox_->baseUrl() + "/stream/cdn1/3003_SD.flv";
    LiveRoomOnTop& onTop = *vc;
    onTop.enterBackground();
    // Going to the background parks the box timer at distantFuture. Coming back must bring it to
    // within a second of now and start a player.
    EXPECT_EQ(box.timer()->fireDate(), base::Timer::distantFuture());
    onTop.enterForeground();
    EXPECT_LE(box.timer()->fireDate(), base::RunLoop::main().now() + 1.0);
    EXPECT_TRUE(vc->playerView()->player);
}

} // namespace
