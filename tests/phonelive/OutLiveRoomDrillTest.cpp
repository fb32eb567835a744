// Drills for the phone-live viewer room: the streamer ends the live while a viewer watches, and the chat
// peer dies and comes back while the room is on screen.
#include "OutLiveRoomFixture.h"

#include "support/FlvHttpServer.h"

using viewertest::OutLiveRoomFixture;

namespace {
class OutLiveRoomDrillTest : public OutLiveRoomFixture {};
}

TEST_F(OutLiveRoomDrillTest, TheStreamerEndsTheLiveAndTheViewerSeesTheNotice)
{
    std::string flv = testsupport::StreamFixtures::flv(2, 160, 120);
    ASSERT_FALSE(flv.empty());
    testsupport::FlvHttpServer server(flv);
    int port = server.start();
    ASSERT_GT(port, 0);
    // The source sends three seconds and ends, as the ingest does when the phone stops publishing.
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live.flv?loops=2&stopAfter=3";
    setRoom("3002", "streamList", base::Value::array({base::Value{{"HD", url}}}));
    setRoom("3002", "keepStreams", true);
    auto vc = openRoom("3002");
    ASSERT_TRUE(waitFor([&] {
        auto p = vc->streamPlayer ? vc->streamPlayer->mediaPlayer() : nullptr;
        return p && p->stats().videoFramesDecoded > 3;
    }, 10));
    EXPECT_TRUE(vc->playerView()->noLiveView->isHidden());
    setRoom("3002", "is_live", "0");
    // However the player reports the end (finished, or failed on the cut), the notice shows and nothing plays.
    ASSERT_TRUE(waitFor([&] { return !vc->playerView()->noLiveView->isHidden(); }, 15));
    EXPECT_FALSE(vc->playerView()->indicatorView->isAnimating());
    EXPECT_FALSE(vc->streamPlayer && vc->streamPlayer->mediaPlayer());
}

TEST_F(OutLiveRoomDrillTest, AStreamErrorEndsThePlayerAndShowsTheNotice)
{
    std::string flv = testsupport::StreamFixtures::flv(2, 160, 120);
    testsupport::FlvHttpServer server(flv);
    int port = server.start();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live.flv?loops=3&stopAfter=1.5&end=close";
    setRoom("3002", "streamList", base::Value::array({base::Value{{"HD", url}}}));
    setRoom("3002", "keepStreams", true);
    auto vc = openRoom("3002");
    ASSERT_TRUE(waitFor([&] { return !vc->playerView()->noLiveView->isHidden(); }, 15));
    ASSERT_TRUE(vc->streamPlayer);
    EXPECT_FALSE(vc->streamPlayer->mediaPlayer());
    // No automatic retry: the room asked for its detail once.
    EXPECT_EQ(requestsTo("/channels/channelDetail"), 1u);
}

TEST_F(OutLiveRoomDrillTest, TheChatPeerDiesAndComesBackEveryTenSeconds)
{
    UserManager::setUid("10002");
    auto vc = openJoined("3002");
    size_t tokens = requestsTo("/user/getToken");
    // The retry timer is armed on the virtual clock, so the time the drop takes to be noticed does not count.
    base::RunLoop::main().useVirtualClock(true);
    peer_->kill();
    // The drop is answered at once: one new token request, then a timer.
    ASSERT_TRUE(waitFor([&] { return vc->reconnectTimer != nullptr && requestsTo("/user/getToken") == tokens + 1; }));
    EXPECT_FALSE(OutLiveBottomView::chatConnected());
    kits::HintView::resetHistory();
    ASSERT_TRUE(ui::testing::tap(vc->playerView()->bottomView->btnMsg.get()));
    EXPECT_TRUE(hinted("弹幕正在连接中"));

    settle(0.3);
    base::RunLoop::main().advance(9.8);
    settle(0.3);
    EXPECT_EQ(requestsTo("/user/getToken"), tokens + 1);
    base::RunLoop::main().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return requestsTo("/user/getToken") == tokens + 2; }));

    delete peer_;
    peer_ = new quibra::testing::ChatPeer();
    sandbox::setChatPeer("127.0.0.1", peer_->controlPort());
    base::RunLoop::main().advance(10);
    ASSERT_TRUE(waitFor([&] { return OutLiveBottomView::chatConnected(); }, 10));
    EXPECT_EQ(requestsTo("/user/getToken"), tokens + 3);
    EXPECT_FALSE(vc->reconnectTimer);
    EXPECT_EQ(vc->chatTableView->socketStateLabel()->text(), "弹幕连接成功...");
    // Rejoined: the gates open and a pushed line arrives.
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "7"}, {"username", "回来"}, {"content", "又见面了"}}}}, "3002");
    ASSERT_TRUE(waitFor([&] { return chatShows(*vc, "又见面了"); }));
    base::RunLoop::main().useVirtualClock(false);
}
