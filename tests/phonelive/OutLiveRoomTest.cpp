// The phone-live viewer room against the in-process sandbox, the Node chat peer and real streams: stream
// choice, the not-live and unusable replies, chat and its reconnect rule, panels and their gates, the
// appearance cycle around the login screen, and leaving.
#include "OutLiveRoomFixture.h"

#include "support/TestHttpServer.h"
#include "gifts/QBGiftView.h"
#include "room/PlayManager.h"
#include "roompanels/QBBeanView.h"
#include "platform/ui/Label.h"

using viewertest::OutLiveRoomFixture;

namespace {

class OutLiveRoomTest : public OutLiveRoomFixture {};

// Compares each of the four values within 1e-6, since frames computed from fractions such as 0.6 *
// 667 come out as floating-point values; frames made only of whole numbers are compared exactly
// elsewhere.
void expectFrame(const ui::Rect& got, const ui::Rect& want) {
    EXPECT_NEAR(got.x(), want.x(), 1e-6);
    EXPECT_NEAR(got.y(), want.y(), 1e-6);
    EXPECT_NEAR(got.width(), want.width(), 1e-6);
    EXPECT_NEAR(got.height(), want.height(), 1e-6);
}

base::Value line(std::initializer_list<const char*> keys) {
    base::Value l = base::Value::object();
    for (const char* k : keys) l[k] = std::string("http://127.0.0.1:9/") + k + ".flv";
    return l;
}

} // namespace

// Each case sets the room's lines, its cdn_key and the cellular flag, then opens room 3002. For
// example, "cellular falls back to HD" has only HD on its single line, so a cellular viewer still
// gets HD. In "cdn_key outside the list", index 3 on a one-line list yields no URL at all.
TEST_F(OutLiveRoomTest, StreamChoiceFollowsTheNetworkAndTheLine)
{
    struct Case {
        const char* name;
        base::Value lines;
        int cdnKey;
        bool cellular;
        std::string expected;  // the key's URL, or empty for none
    } cases[] = {
        {"wifi prefers HD", base::Value::array({line({"SD", "HD"})}), 0, false, "HD"},
        {"cellular prefers SD", base::Value::array({line({"SD", "HD"})}), 0, true, "SD"},
        {"cellular falls back to HD", base::Value::array({line({"HD"})}), 0, true, "HD"},
        {"wifi falls back to SD", base::Value::array({line({"BD", "SD"})}), 0, false, "SD"},
        {"BD is never chosen", base::Value::array({line({"BD"})}), 0, false, ""},
        {"second line by cdn_key", base::Value::array({line({"SD"}), line({"HD"})}), 1, false, "HD"},
        {"cdn_key outside the list", base::Value::array({line({"HD"})}), 3, false, ""},
        {"empty list", base::Value::array(), 0, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRoom("3002", "streamList", c.lines);
        setRoom("3002", "keepStreams", true);
        setRoom("3002", "cdn_key", c.cdnKey);
        isCellularNetwork = c.cellular;
        auto vc = openRoom("3002");
        ASSERT_TRUE(waitFor([&] { return vc->liveinfo != nullptr; }));
        // An empty expected key means no URL at all; otherwise the URL is built the same way
        // line() builds it.
        std::string want = c.expected.empty() ? "" : "http://127.0.0.1:9/" + c.expected + ".flv";
        EXPECT_EQ(vc->currentStreamURL, want);
        // Live: always a player view; without a usable URL it is empty and the indicator keeps turning.
        ASSERT_TRUE(vc->streamPlayer);
        EXPECT_EQ(vc->streamPlayer->url, want);
        // With no URL, the player view exists but holds no media player, and the room's indicator
        // goes on turning.
        if (want.empty()) {
            EXPECT_FALSE(vc->streamPlayer->mediaPlayer());
            EXPECT_TRUE(vc->playerView()->indicatorView->isAnimating());
        }
        // Each case closes its room, so the next case opens a new one that asks for the detail
        // again with the new settings.
        closeRoom();
    }
}

TEST_F(OutLiveRoomTest, PlaysTheRoomStreamOverTheWholeScreen)
{
    std::string flv = testsupport::StreamFixtures::flv(2, 320, 240);
    ASSERT_FALSE(flv.empty());
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        // Written under the mutex like the seed; from here on the sandbox serves this two-second
        // 320x240 clip as the room's stream.
        sandbox_->state().streamFile = flv;
    }
    auto vc = openRoom("3002");
    // Waits up to 15 s for more than five decoded frames, which proves the stream really plays.
    ASSERT_TRUE(waitFor([&] {
        auto p = vc->streamPlayer ? vc->streamPlayer->mediaPlayer() : nullptr;
        return p && p->stats().videoFramesDecoded > 5;
    }, 15));
    EXPECT_NE(vc->currentStreamURL.find("_HD.flv"), std::string::npos);
    // 375x667 is the whole portrait screen.
    EXPECT_EQ(vc->streamPlayer->frame(), (ui::Rect{0, 0, 375, 667}));
    // The player lies under the overlay, and the indicator stops once the stream plays through.
    auto& subs = vc->view()->subviews();
    // Gives a view's index among the subviews; a lower index lies further back, so the player must
    // come before the overlay.
    auto at = [&](const ui::View* v) { return std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.get() == v; }) - subs.begin(); };
    EXPECT_LT(at(vc->streamPlayer.get()), at(vc->playerView().get()));
    EXPECT_TRUE(waitFor([&] { return !vc->playerView()->indicatorView->isAnimating(); }, 10));
    // The idle timer stays off while the room is shown, and closing the room turns it back on.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    closeRoom();
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
}

TEST_F(OutLiveRoomTest, NotLiveShowsTheNoticeBuildsNoPlayerAndStillChats)
{
    // In the seed, room 3003 is not live: its notice shows with the indicator stopped, no player
    // is built, and the chat still connects.
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->liveinfo != nullptr; }));
    EXPECT_FALSE(vc->playerView()->noLiveView->isHidden());
    EXPECT_EQ(vc->playerView()->noLiveView->text(), "当前主播已经离开房间啦!\n可以到其他房间观看");
    EXPECT_FALSE(vc->playerView()->indicatorView->isAnimating());
    EXPECT_FALSE(vc->streamPlayer);
    EXPECT_TRUE(vc->currentStreamURL.empty());
    ASSERT_TRUE(waitFor([&] { return vc->chatTableView->socketStateLabel()->text() == "弹幕连接成功..."; }));
    EXPECT_TRUE(OutLiveBottomView::chatConnected());
}

TEST_F(OutLiveRoomTest, AReplyWithoutIdKeepsTheRoomIdAndAFailedReplyKeepsTurning)
{
    // The id is first set to null, and then both id and gid are removed under the lock, so the
    // detail reply carries neither.
    setRoom("3002", "id", nullptr);
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms["3002"].erase("id");
        sandbox_->state().rooms["3002"].erase("gid");
    }
    auto vc = openRoom("3002");
    ASSERT_TRUE(waitFor([&] { return vc->liveinfo != nullptr; }));
    // Without an id in the reply, the room keeps the cid it was opened with, and gid stays empty.
    EXPECT_EQ(vc->cid(), "3002");
    EXPECT_TRUE(vc->gid().empty());
    closeRoom();

    // No such room: only a log line; the spinner keeps turning, no player, the gift button does nothing.
    UserManager::setUid("10002");
    vc = openRoom("9999");
    // Waits for a second detail request, so that the failed reply has been asked for again, then
    // leaves half a second for anything that reply might start.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/channels/channelDetail") >= 2; }));
    settle(0.5);
    EXPECT_FALSE(vc->liveinfo);
    EXPECT_TRUE(vc->playerView()->indicatorView->isAnimating());
    EXPECT_FALSE(vc->streamPlayer);
    // With no record, showGiftView adds no gift panel.
    vc->showGiftView();
    EXPECT_EQ(ui::testing::findOf<QBGiftView>(), nullptr);
}

TEST_F(OutLiveRoomTest, ChatLinesBeansAndPaidGiftsReachTheList)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    // Both pushes go through the peer to room 3002. The gift's running total rises from 0 to 3, so
    // it starts the first gift banner as well as adding its row.
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "7"}, {"username", "路人"}, {"content", "主播好"}}}}, "3002");
    peer_->push({{"msg_type", "gift"},
                 {"msg_content", {{"uid", "8"}, {"username", "土豪"}, {"gift", "2"}, {"gift_name", "跑车"},
                                  {"send_gift_bef_num", "0"}, {"send_gift_now_num", "3"}}}},
                "3002");
    ASSERT_TRUE(waitFor([&] { return chatShows(*vc, "主播好") && vc->giftA() != nullptr; }));
    // A paid gift whose running total is 0 adds its line but starts no banner.
    peer_->push({{"msg_type", "gift"},
                 {"msg_content", {{"uid", "9"}, {"username", "路人乙"}, {"gift", "3"}, {"gift_name", "鲜花"},
                                  {"send_gift_now_num", "0"}}}},
                "3002");
    // Waits for the third row, that of the gift with a total of 0, before checking that no second
    // banner started.
    ASSERT_TRUE(waitFor([&] { return chatRows(*vc).size() >= 3; }));
    EXPECT_EQ(vc->giftB(), nullptr);
}

TEST_F(OutLiveRoomTest, TheBottomBarSendsALineThatComesBackThroughThePeer)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    auto overlay = vc->playerView();
    // The message button swaps the bottom bar (alpha 0) for the input bar (alpha 1) and gives the
    // text field focus; pressing return sends the line and clears the field.
    ASSERT_TRUE(ui::testing::tap(overlay->bottomView->btnMsg.get()));
    auto bar = overlay->keyboardView();
    EXPECT_EQ(overlay->bottomView->alpha(), 0);
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_TRUE(bar->textfield->isFirstResponder());
    ASSERT_TRUE(ui::testing::type("你好主播"));
    ASSERT_TRUE(ui::testing::pressReturn());
    EXPECT_EQ(bar->textfield->text(), "");
    ASSERT_TRUE(waitFor([&] { return chatShows(*vc, "你好主播"); }));
    // An empty line is refused by the layer and never sent.
    size_t rows = chatRows(*vc).size();
    // sendMessage on the field just cleared: it hints and sends nothing, so after half a second
    // the row count is unchanged.
    overlay->sendMessage();
    EXPECT_TRUE(hinted("发言不能为空"));
    settle(0.5);
    EXPECT_EQ(chatRows(*vc).size(), rows);
}

TEST_F(OutLiveRoomTest, GatesBeforeTheChatAndForASignedOutViewer)
{
    // Nothing is connected yet: every button only says so, even for a signed-in viewer.
    UserManager::setUid("10002");
    // A bare overlay outside any room has no chat connected, so even a signed-in viewer only gets
    // the connecting hint. The history is reset before each tap and the hint hidden after it, so
    // each button is checked on its own.
    auto overlay = std::make_shared<OutLivePlayerView>(ui::Rect{0, 0, 375, 667}, false);
    window->addSubview(overlay);
    for (auto* b : {overlay->bottomView->btnMsg.get(), overlay->bottomView->btnGift.get(), overlay->bottomView->btnBean.get()}) {
        kits::HintView::resetHistory();
        ASSERT_TRUE(ui::testing::tap(b));
        EXPECT_TRUE(hinted("弹幕正在连接中"));
        kits::HintView::hideHUDForView(window.get(), false);
    }
    overlay->removeFromSuperview();
    // Signing out here is what makes the room below show the login alert.
    UserManager::setUid("");

    // Signed out in portrait: the alert, whose 确定 opens login over the room.
    auto vc = openJoined("3002");
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->bottomView->btnGift.get()));
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您还没有登录,请先登录");
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    ui::Presentation::finishPending();
    EXPECT_TRUE(vc->presentedViewController());
    EXPECT_FALSE(allowAutorotate);
}

TEST_F(OutLiveRoomTest, SignedOutInLandscapeSeesANoticeForOneSecondAndNoLogin)
{
    auto vc = openJoined("3002", true);
    // In landscape the screen sizes swap. In the chat frame, 187.5 is half of 375, 400.2 is 0.6 of
    // 667, and 127.5 is 375 - 187.5 - 60.
    EXPECT_EQ(vc->KSCREENW, 667);
    EXPECT_EQ(vc->KSCREENH, 375);
    EXPECT_EQ(vc->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskLandscape));
    expectFrame(vc->chatTableView->frame(), {10, 187.5, 400.2, 127.5});
    // On the virtual clock, advancing 0.9 s and then 0.2 s falls on either side of the one-second
    // notice without real waiting; the notice has no buttons and opens no login.
    base::RunLoop::main().useVirtualClock(true);
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->bottomView->btnMsg.get()));
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您还没有登录,请先登录");
    EXPECT_EQ(alert->numberOfButtons(), 0);
    base::RunLoop::main().advance(0.9);
    EXPECT_TRUE(alert->isVisible());
    base::RunLoop::main().advance(0.2);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(vc->presentedViewController());
    base::RunLoop::main().useVirtualClock(false);
}

TEST_F(OutLiveRoomTest, GiftPanelNeedsTheRecordAndTheBeanPanelGivesOutsideOnesOwnRoom)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->bottomView->btnGift.get()));
    auto* gift = ui::testing::findOf<QBGiftView>();
    ASSERT_TRUE(gift);
    // The panel takes the room's cid, and the streamer's uid 20002, from the detail record.
    EXPECT_EQ(gift->infoModel().cid, "3002");
    EXPECT_EQ(gift->infoModel().channel_uid, "20002");
    gift->removeFromSuperview();

    ASSERT_TRUE(ui::testing::tap(vc->playerView()->bottomView->btnBean.get()));
    auto* bean = ui::testing::findOf<QBBeanView>();
    ASSERT_TRUE(bean);
    // The give is sent directly with the panel's own button. The wait checks the free beans drop
    // to 30 and the level experience becomes 50; if it fails, the message lists every hint shown,
    // separated by |.
    vc->QBBeanViewSendBean(*bean, *bean->giveButton());
    ASSERT_TRUE(waitFor([] { return UserManager::getUserLeftFreeBean() == "30"; })) << [] {
        std::string all;
        for (auto& h : kits::HintView::history()) all += h.text + "|";
        return all;
    }();
    EXPECT_EQ(UserManager::getUsernextLVExp(), "50");
    // The room hears the gift through the peer.
    EXPECT_TRUE(waitFor([&] { return chatShows(*vc, "送给主播仙豆"); }));
    bean->removeFromSuperview();
    closeRoom();

    // The streamer in their own room: refused before any request.
    UserManager::setUid("10001");
    vc = openJoined("3001");
    std::string before = UserManager::getUserLeftFreeBean();
    vc->showBeanView();
    bean = ui::testing::findOf<QBBeanView>();
    ASSERT_TRUE(bean);
    vc->QBBeanViewSendBean(*bean, *bean->giveButton());
    EXPECT_TRUE(hinted("不能给自己送礼物"));
    settle(0.3);
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), before);
}

TEST_F(OutLiveRoomTest, SubscribingTogglesTheCardsAndRefusesOnesOwnRoom)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    auto overlay = vc->playerView();
    // After one success hint, both cards show the subscribed state: the small card narrows to
    // kCardNarrowWidth, its button fades out, and the collection view moves to 10 +
    // kCardNarrowWidth + 5.
    ASSERT_TRUE(ui::testing::tap(overlay->userView->subScribeBtn.get()));
    ASSERT_TRUE(waitFor([] { return hinted("订阅成功"); }));
    settle(0.4);
    EXPECT_EQ(hintCount("订阅成功"), 1u);
    EXPECT_EQ(overlay->userDetailView->btnSubscribe->currentTitle(), "已订阅");
    EXPECT_EQ(overlay->userView->frame().width(), OutLivePlayerView::kCardNarrowWidth);
    EXPECT_EQ(overlay->userView->subScribeBtn->alpha(), 0);
    EXPECT_EQ(overlay->userCollectionView->frame().x(), 10 + OutLivePlayerView::kCardNarrowWidth + 5);

    overlay->showUserDtailView();
    settle(0.4);  // a card still sliding takes no touches
    // Clears the earlier success hint before the detail card's tap, whose unsubscribe reply
    // restores the full width and the button.
    kits::HintView::hideHUDForView(window.get(), false);
    ASSERT_TRUE(ui::testing::tap(overlay->userDetailView->btnSubscribe.get()));
    ASSERT_TRUE(waitFor([] { return hinted("取消订阅成功"); }));
    settle(0.4);
    EXPECT_EQ(overlay->userDetailView->btnSubscribe->currentTitle(), "订阅");
    EXPECT_EQ(overlay->userView->subScribeBtn->currentTitle(), "订阅");
    EXPECT_EQ(overlay->userView->frame().width(), OutLivePlayerView::kCardWidth);
    EXPECT_EQ(overlay->userView->subScribeBtn->alpha(), 1);
    closeRoom();

    // In their own room the streamer is refused at once, and no success hint follows.
    UserManager::setUid("10001");
    kits::HintView::resetHistory();
    vc = openJoined("3001");
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->userView->subScribeBtn.get()));
    EXPECT_TRUE(hinted("不能订阅自己"));
    settle(0.3);
    EXPECT_FALSE(hinted("订阅成功"));
}

TEST_F(OutLiveRoomTest, AFollowedRoomNarrowsTheCardAndARefusalShowsTheMessageOnce)
{
    UserManager::setUid("10002");
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        // With 3002 already on 10002's list, the room opens with the narrow card and a subscribed
        // detail button.
        sandbox_->state().subscriptions["10002"] = base::Value::array({"3002"});
    }
    auto vc = openJoined("3002");
    EXPECT_EQ(vc->playerView()->userView->frame().width(), OutLivePlayerView::kCardNarrowWidth);
    EXPECT_EQ(vc->playerView()->userView->subScribeBtn->alpha(), 0);
    EXPECT_EQ(vc->playerView()->userDetailView->btnSubscribe->currentTitle(), "已订阅");

    // The service refuses (status 0): its message once, the buttons as they were.
    vc->playerView()->liveInfoModel->cid = "9999";
    vc->playerView()->showUserDtailView();
    settle(0.4);
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->userDetailView->btnSubscribe.get()));
    ASSERT_TRUE(waitFor([] { return hinted("房间不存在"); }));
    settle(0.3);
    EXPECT_EQ(hintCount("房间不存在"), 1u);
    EXPECT_EQ(vc->playerView()->userDetailView->btnSubscribe->currentTitle(), "已订阅");
}

TEST_F(OutLiveRoomTest, ASubscribeReplyWithAnotherCodeShowsItsMessageTwice)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    // A separate server answers doSubscribe with status 1 and code 131. QUIBRA_API_BASE points at
    // it only for this tap, and the wait is an EXPECT so that the line putting the sandbox back
    // always runs.
    quibra::testing::TestHttpServer service;
    service.server().Get("/user/doSubscribe", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"status":1,"message":"稍后再试","code":"131"})", "application/json");
    });
    service.start();
    ::setenv("QUIBRA_API_BASE", service.baseUrl().c_str(), 1);
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->userView->subScribeBtn.get()));
    EXPECT_TRUE(waitFor([] { return hintCount("稍后再试") == 2; }));
    ::setenv("QUIBRA_API_BASE", sandbox_->baseUrl().c_str(), 1);
    // Neither card changed.
    EXPECT_EQ(vc->playerView()->userView->frame().width(), OutLivePlayerView::kCardWidth);
    EXPECT_EQ(vc->playerView()->userDetailView->btnSubscribe->currentTitle(), "订阅");
}

TEST_F(OutLiveRoomTest, ReconnectRuleOnDisconnectsAndErrors)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    // A drop that never reached the connector starts no timer; a 1006 close starts one.
    vc->socketOnDisconnected(kSocketNeverReachedConnector, "");
    EXPECT_FALSE(vc->reconnectTimer);
    vc->socketOnDisconnected(1006, "closed");
    ASSERT_TRUE(vc->reconnectTimer);
    auto first = vc->reconnectTimer;
    // A second drop replaces the timer: there is only ever one.
    vc->socketOnDisconnected(1006, "closed");
    // The replaced timer is invalidated, so only the new one can fire; once it has fired, the
    // pointer is cleared and the chat shows as connected again.
    EXPECT_NE(vc->reconnectTimer, first);
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(waitFor([&] { return vc->reconnectTimer == nullptr; }));
    EXPECT_EQ(vc->chatTableView->socketStateLabel()->text(), "弹幕连接成功...");
    // A failed step is answered the same way.
    vc->socketOnError(500, "x");
    EXPECT_TRUE(vc->reconnectTimer);
    ASSERT_TRUE(waitFor([&] { return vc->reconnectTimer == nullptr; }));
    // After the teardown nothing starts.
    closeRoom();
    vc->socketOnDisconnected(1006, "closed");
    vc->socketOnError(500, "x");
    EXPECT_FALSE(vc->reconnectTimer);
}

TEST_F(OutLiveRoomTest, SwipesMoveTheOverlayWithTheChatAndTheButtonStays)
{
    auto vc = openJoined("3002");
    auto overlay = vc->playerView();
    EXPECT_EQ(vc->chatTableView->superview(), overlay.get());
    // Portrait chat frame: x 10, y 0.6 * 667 = 400.2, width 0.8 * 375 = 300, height 266.8 - 60 =
    // 206.8. The show button sits on the controller's view, 54 from the right and 50 from the
    // bottom, so it stays put while the overlay slides.
    expectFrame(vc->chatTableView->frame(), {10, 0.6 * 667, 0.8 * 375, 0.4 * 667 - 60});
    ui::View* button = vc->btnShow().get();
    EXPECT_EQ(button->frame(), (ui::Rect{375 - 54, 667 - 50, 44, 44}));
    EXPECT_EQ(button->superview(), vc->view().get());
    // A 150-point swipe right moves the overlay off to x 375 and selects the button; a swipe back,
    // or a tap on the button, reverses it.
    ui::testing::swipe(vc->view().get(), 150, 0);
    EXPECT_EQ(overlay->frame().x(), 375);
    EXPECT_TRUE(vc->btnShow()->isSelected());
    ui::testing::swipe(vc->view().get(), -150, 0);
    EXPECT_EQ(overlay->frame().x(), 0);
    EXPECT_FALSE(vc->btnShow()->isSelected());
    ASSERT_TRUE(ui::testing::tap(button));
    EXPECT_EQ(overlay->frame().x(), 375);
    ASSERT_TRUE(ui::testing::tap(button));
    EXPECT_EQ(overlay->frame().x(), 0);
}

TEST_F(OutLiveRoomTest, TheChatListFollowsTheInputBarInPortrait)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    auto overlay = vc->playerView();
    ASSERT_TRUE(ui::testing::tap(overlay->bottomView->btnMsg.get()));
    settle(0.4);
    // The input bar's top is 49 above the keyboard, and its height is 229 = 49 + 180. The chat
    // list runs from 5 below the user card to 5 above the bar.
    double keyboardTop = 667 - ui::Keyboard::shared().height();
    auto bar = overlay->keyboardView();
    EXPECT_EQ(bar->frame(), (ui::Rect{0, keyboardTop - 49, 375, 229}));
    double top = overlay->userView->frame().maxY() + 5;
    expectFrame(vc->chatTableView->frame(), {10, top, 300, keyboardTop - 49 - top - 5});
    // Emoji instead of the keyboard: the bar stays up at H - 49 - 180 and the show/hide button goes.
    ASSERT_TRUE(ui::testing::tap(bar->btnEmoji.get()));
    settle(0.4);
    EXPECT_EQ(bar->frame().y(), 667 - 49 - 180);
    EXPECT_EQ(vc->btnShow()->alpha(), 0);
    // A tap on an emoji key writes into the field and keeps the input open.
    auto* key = ui::testing::findImage("a1");
    ASSERT_TRUE(key);
    ASSERT_TRUE(ui::testing::tap(key));
    EXPECT_EQ(bar->textfield->text(), "[f:1]");
    EXPECT_EQ(bar->frame().y(), 667 - 49 - 180);
    // A tap elsewhere closes the input; the list rests again and the button is back.
    ui::testing::tapPoint({200, 300});
    settle(0.4);
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(overlay->bottomView->alpha(), 1);
    EXPECT_EQ(vc->btnShow()->alpha(), 1);
    expectFrame(vc->chatTableView->frame(), vc->chatRestFrame());
}

TEST_F(OutLiveRoomTest, LoginOverTheRoomTearsDownAndRebuildsEveryTime)
{
    auto vc = openJoined("3002");
    size_t details = requestsTo("/channels/channelDetail");
    // Covering the room with login drops the player, the chat table and the socket model, and
    // records 3002 first among the watched rooms.
    vc->outLivePlayerViewGoLogin();
    ui::Presentation::finishPending();
    EXPECT_FALSE(vc->streamPlayer);
    EXPECT_FALSE(vc->chatTableView);
    EXPECT_FALSE(vc->socketModel);
    EXPECT_FALSE(OutLiveBottomView::chatConnected());
    EXPECT_EQ(base::stringValue(PlayManager::getWatchingLivingRoomCids().at(0)), "3002");
    // Dismissing login rebuilds the chat table at once and the player after exactly one more
    // detail request.
    vc->presentedViewController()->dismissViewControllerAnimated(false);
    ui::Presentation::finishPending();
    EXPECT_TRUE(vc->chatTableView);
    ASSERT_TRUE(waitFor([&] { return vc->streamPlayer != nullptr && OutLiveBottomView::chatConnected(); }));
    EXPECT_EQ(requestsTo("/channels/channelDetail"), details + 1);
    // The overlay and the record survive the cycle.
    EXPECT_TRUE(vc->liveinfo);
}

TEST_F(OutLiveRoomTest, TwentyAppearanceCyclesLeaveOneOfEachAndClosingLeavesNone)
{
    std::string flv = testsupport::StreamFixtures::flv(2, 160, 120);
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().streamFile = flv;
    }
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    auto& center = base::NotificationCenter::defaultCenter();
    // Counted after the room opened, so this includes the room's own keyboard observer.
    size_t keyboardObservers = center.observerCount(ui::KeyboardWillShowNotification);
    // Each of the 20 cycles waits for the rebuilt player and chat, so that leaks would add up:
    // afterwards, one player view, one chat table, at most one socket and one load-state observer
    // must remain.
    for (int i = 0; i < 20; ++i) {
        vc->outLivePlayerViewGoLogin();
        ui::Presentation::finishPending();
        vc->presentedViewController()->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        ASSERT_TRUE(waitFor([&] { return vc->streamPlayer != nullptr && OutLiveBottomView::chatConnected(); }));
    }
    settle(0.5);
    EXPECT_EQ(ui::testing::findAllOf<StreamPlayerView>().size(), 1u);
    EXPECT_EQ(ui::testing::findAllOf<QBPlayerLiveBottomChatTableView>().size(), 1u);
    EXPECT_LE(net::WebSocket::liveConnections(), 1u);
    EXPECT_EQ(center.observerCount(media::MediaPlayerLoadStateDidChangeNotification), 1u);
    EXPECT_EQ(center.observerCount(ui::KeyboardWillShowNotification), keyboardObservers);
    std::weak_ptr<OutLiveRoomController> weakRoom = vc;
    std::weak_ptr<OutLivePlayerView> weakOverlay = vc->playerView();
    // The local reference is dropped first, so that closeRoom releases the last strong one held
    // here.
    vc.reset();
    closeRoom();
    ASSERT_TRUE(waitFor([&] { return net::WebSocket::liveConnections() == 0; }));
    EXPECT_EQ(center.observerCount(media::MediaPlayerLoadStateDidChangeNotification), 0u);
    waitFor([&] { return weakRoom.expired() && weakOverlay.expired(); });
    EXPECT_TRUE(weakRoom.expired());
    EXPECT_TRUE(weakOverlay.expired());
    // After closing, the room's keyboard observer is gone, leaving one fewer than the count taken
    // with the room open.
    EXPECT_EQ(center.observerCount(ui::KeyboardWillShowNotification), keyboardObservers - 1);
}

TEST_F(OutLiveRoomTest, ExitDismissesAfterAMomentAndRecordsTheVisit)
{
    auto vc = openJoined("3002");
    // Right after the exit tap the room is still presented; within 3 s it dismisses itself, drops
    // its socket model and records 3002 as watched.
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->exitButton.get()));
    EXPECT_TRUE(vc->presentingViewController());
    ASSERT_TRUE(waitFor([&] { return vc->presentingViewController() == nullptr; }, 3));
    EXPECT_FALSE(vc->socketModel);
    EXPECT_EQ(base::stringValue(PlayManager::getWatchingLivingRoomCids().at(0)), "3002");
    room.reset();
}
