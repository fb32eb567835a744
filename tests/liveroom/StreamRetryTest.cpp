// A stream room whose stream will not play, against the in-process sandbox and a real stream server: the room
// asks for its details again after growing pauses instead of hundreds of times a second, plays at its next try
// once the stream is back, and asks nothing more for a room it has left.
#include "LiveRoomTestSupport.h"

#include "support/FlvHttpServer.h"
#include "support/RetryClock.h"
#include "service/QuibraNetClient.h"

namespace {

using liveroomtest::LiveRoomTest;
using testsupport::RetryClock;

class StreamRetryTest : public LiveRoomTest {
protected:
    void SetUp() override
    {
        LiveRoomTest::SetUp();
        std::string flv = testsupport::StreamFixtures::flv(4, 160, 120);
        ASSERT_FALSE(flv.empty());
        server = std::make_unique<testsupport::FlvHttpServer>(flv);
        ASSERT_GT(server->start(), 0);
    }
    // Every line and quality of the room plays this path of the stream server.
    void streamFrom(const std::string& cid, const std::string& path)
    {
        std::string url = server->url(path);
        setRoom(cid, "streamList", base::Value::array({base::Value{{"BD", url}, {"SD", url}, {"HD", url}}}));
        setRoom(cid, "keepStreams", true);
    }
    // The detail requests so far, by room.
    std::vector<std::string> detailRooms()
    {
        std::vector<std::string> rooms;
        for (auto& r : sandbox_->requests()) {
            if (r.path != "/channels/channelDetail") continue;
            for (auto& [k, v] : r.query)
                if (k == "cid") rooms.push_back(v);
        }
        return rooms;
    }
    RetryClock clockFor(const std::shared_ptr<QBPlayerViewController>& vc)
    {
        return RetryClock([this] { return detailRequests(); }, [vc] {
            return QuibraNetClient::sharedClient().session().pendingCount() == 0 &&
                   (!vc->isVisible() || vc->streamRetry.waiting());
        });
    }
    static bool showsPicture(QBPlayerViewController& vc)
    {
        auto player = vc.playerView()->player;
        return player && player->stats().videoFramesShown > 0;
    }
    static bool nothingOnItsWay() { return QuibraNetClient::sharedClient().session().pendingCount() == 0; }
    // Lets the replies the service holds go, and waits until the room has handled them.
    bool releaseHeld()
    {
        sandbox::releaseHeld(sandbox_->state());
        return waitFor([] { return nothingOnItsWay(); }, 20);
    }
    bool holdingOne() { return waitFor([this] { return sandbox::heldReplies(sandbox_->state()) == 1; }, 20); }
    // The address the room's player plays, empty when it has none.
    static std::string playing(QBPlayerViewController& vc)
    {
        auto player = vc.playerView()->player;
        return player ? player->url() : std::string();
    }

    std::unique_ptr<testsupport::FlvHttpServer> server;
};

TEST_F(StreamRetryTest, AStreamAnswering404IsAskedForAfterGrowingPausesAndPlaysAtTheNextTryOnceBack)
{
    streamFrom("3001", "/missing.flv");
    auto vc = openRoom("3001");
    auto clock = clockFor(vc);
    ASSERT_TRUE(clock.liveUntil(60)) << clock.tries().size() << " detail requests";
    EXPECT_EQ(clock.tries(), RetryClock::minuteWithoutAPicture());
    EXPECT_TRUE(vc->liveView->indicatorView()->isAnimating()) << "the indicator turns through the pause";
    EXPECT_TRUE(vc->liveStateLabel()->isHidden());

    // The stream is back for two seconds: the next try shows its picture, within the pause then running.
    streamFrom("3001", "/live.flv?stopAfter=2");
    ASSERT_TRUE(clock.liveUntil(120, [&] { return showsPicture(*vc); }));
    EXPECT_EQ(clock.now(), 61);
    EXPECT_EQ(clock.tries().back(), 61);

    // Its end is followed at once, as before; the stream is gone again, and the pauses start over from 1 s.
    streamFrom("3001", "/missing.flv");
    ASSERT_TRUE(clock.liveUntil(70));
    std::vector<double> all = RetryClock::minuteWithoutAPicture();
    all.insert(all.end(), {61, 61, 62, 64, 68});
    EXPECT_EQ(clock.tries(), all);
}

TEST_F(StreamRetryTest, ARoomLeftDuringAPauseAsksNothingMoreForIt)
{
    AppRegistry::setScreen(AppScreen::Login, [](const base::Value&) { return std::make_shared<ui::ViewController>(); });
    struct Case {
        const char* name;
        std::function<void(QBPlayerViewController&)> leave;
        std::vector<std::string> roomsAfter;  // the rooms of the detail requests after leaving, in order
        std::vector<double> triesAfter;       // their times
    } cases[] = {
        {"closed", [&](QBPlayerViewController&) { closeRoom(); }, {}, {}},
        {"covered by the login screen",
         [](QBPlayerViewController& vc) {
             vc.playerLiveViewGotoLoginView();
             ui::Presentation::finishPending();
         },
         {},
         {}},
        // The room now shown starts its own pauses from the first.
        {"switched to another room",
         [](QBPlayerViewController& vc) { vc.playerLiveViewDidSendMessage(vc.liveView.get(), 1, std::string("3002")); },
         std::vector<std::string>(6, "3002"),
         {2, 3, 5, 9, 17, 33}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_->clearRequests();
        streamFrom("3001", "/missing.flv");
        streamFrom("3002", "/missing.flv");
        // Held here, so a pause left running would still reach it.
        auto vc = openRoom("3001");
        EXPECT_EQ(clockFor(vc).leaveDuringTheSecondPause([&] { c.leave(*vc); }), c.triesAfter);
        std::vector<std::string> rooms = detailRooms();
        EXPECT_EQ(std::vector<std::string>(rooms.begin() + std::min<size_t>(2, rooms.size()), rooms.end()), c.roomsAfter);
        root->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        room.reset();
    }
}

// A playback the room started while a reload was due is the one it keeps: the viewer's line outlives the pause
// that was running when it was picked, and the reload already on its way when it was picked.
TEST_F(StreamRetryTest, ALinePickedWhileAReloadIsDueStillPlaysAfterThePausesRunOut)
{
    struct Case {
        const char* name;
        bool reloadOnItsWay;  // picked after the pause ran out, its reload held by the service
    } cases[] = {{"picked during the pause", false}, {"picked while the reload is on its way", true}};
    std::string picked = server->url("/live.flv?loops=100");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_->clearRequests();
        streamFrom("3001", "/missing.flv");
        auto vc = openRoom("3001");
        RetryClock clock([this] { return detailRequests(); },
                         [vc] { return nothingOnItsWay() && (vc->streamRetry.waiting() || showsPicture(*vc)); });
        ASSERT_TRUE(clock.liveUntil(1.5));
        ASSERT_EQ(clock.tries(), (std::vector<double>{0, 1}));
        ASSERT_TRUE(vc->streamRetry.waiting()) << "the second pause runs until 3 s";
        if (c.reloadOnItsWay) {
            sandbox::scriptFault(sandbox_->state(), "/channels/channelDetail", "hold");
            base::RunLoop::main().advance(1.5);
            ASSERT_TRUE(holdingOne());
        }

        vc->playerLiveViewDidSendMessage(vc->liveView.get(), 0, picked);
        ASSERT_TRUE(waitFor([&] { return showsPicture(*vc); }, 20));
        auto player = vc->playerView()->player;
        if (c.reloadOnItsWay) {
            ASSERT_TRUE(releaseHeld());
        }
        ASSERT_TRUE(clock.liveUntil(10));

        EXPECT_EQ(playing(*vc), picked);
        EXPECT_EQ(vc->playerView()->player, player) << "the picked line was restarted";
        EXPECT_TRUE(showsPicture(*vc));
        EXPECT_FALSE(vc->liveView->indicatorView()->isAnimating());
        EXPECT_EQ(clock.tries().size(), c.reloadOnItsWay ? 3u : 2u) << "no reload after the pick";
        closeRoom();
    }
}

// Away in the background, the room neither waits out its pause nor reloads; the return replays the room, and a
// stream still missing is paced again from the first pause.
TEST_F(StreamRetryTest, TheBackgroundDropsThePauseAndTheReturnReplays)
{
    streamFrom("3001", "/missing.flv");
    auto vc = openRoom("3001");
    bool away = false;
    RetryClock clock([this] { return detailRequests(); },
                     [&] { return nothingOnItsWay() && (away || vc->streamRetry.waiting()); });
    ASSERT_TRUE(clock.liveUntil(2));
    ASSERT_EQ(clock.tries(), (std::vector<double>{0, 1}));
    auto before = vc->playerView()->player;

    LiveRoomOnTop& onTop = *vc;
    onTop.enterBackground();
    away = true;
    EXPECT_FALSE(vc->streamRetry.waiting());
    ASSERT_TRUE(clock.liveUntil(62));
    EXPECT_EQ(clock.tries(), (std::vector<double>{0, 1})) << "the pause ran on in the background";
    EXPECT_EQ(vc->playerView()->player, before) << "a player was started unseen";

    onTop.enterForeground();
    away = false;
    EXPECT_NE(vc->playerView()->player, before) << "the return replays";
    ASSERT_TRUE(clock.liveUntil(66));
    EXPECT_EQ(clock.tries(), (std::vector<double>{0, 1, 63, 65}));
}

// A detail reply that lands after the viewer switched rooms is for a room no longer shown: the room now shown keeps
// its own stream and its own data, whether the reply was the first load's or a reload's.
TEST_F(StreamRetryTest, AReplyForARoomSwitchedAwayFromChangesNothingInTheRoomShown)
{
    struct Case {
        const char* name;
        bool firstLoad;  // else a reload after the first pause
    } cases[] = {{"the first load", true}, {"a reload", false}};
    std::string other = server->url("/live.flv?loops=100");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        streamFrom("3001", "/missing.flv");
        setRoom("3002", "streamList", base::Value::array({base::Value{{"BD", other}, {"SD", other}, {"HD", other}}}));
        setRoom("3002", "keepStreams", true);
        base::RunLoop::main().useVirtualClock(true);
        if (c.firstLoad) sandbox::scriptFault(sandbox_->state(), "/channels/channelDetail", "hold");
        auto vc = openRoom("3001");
        if (!c.firstLoad) {
            ASSERT_TRUE(waitFor([&] { return nothingOnItsWay() && vc->streamRetry.waiting(); }, 20));
            sandbox::scriptFault(sandbox_->state(), "/channels/channelDetail", "hold");
            base::RunLoop::main().advance(StreamRetryPause::kFirstPause);
        }
        ASSERT_TRUE(holdingOne());

        vc->playerLiveViewDidSendMessage(vc->liveView.get(), 1, std::string("3002"));
        ASSERT_TRUE(waitFor([&] { return showsPicture(*vc); }, 20));
        auto player = vc->playerView()->player;
        ASSERT_TRUE(releaseHeld());
        base::RunLoop::main().drain();

        EXPECT_EQ(vc->cid(), "3002");
        EXPECT_EQ(playing(*vc), other);
        EXPECT_EQ(vc->playerView()->player, player) << "the room shown was restarted";
        ASSERT_TRUE(vc->liveModel);
        EXPECT_EQ(vc->liveModel->cid, "3002");
        ASSERT_TRUE(vc->liveView->halfScreenView()->liveModel);
        EXPECT_EQ(vc->liveView->halfScreenView()->liveModel->cid, "3002");
        closeRoom();
    }
}

// A room destroyed while its pause waits, without leaving the screen first (its window went): the pause goes
// with it and nothing is asked for the room after.
TEST_F(StreamRetryTest, ARoomDestroyedDuringAPauseAsksNothingMore)
{
    streamFrom("3001", "/missing.flv");
    std::weak_ptr<QBPlayerViewController> gone;
    size_t timersBefore = base::RunLoop::main().activeTimerCount();
    {
        auto vc = openRoom("3001");
        gone = vc;
        ASSERT_TRUE(clockFor(vc).liveUntil(0.5));
        ASSERT_TRUE(vc->streamRetry.waiting());
        ASSERT_TRUE(vc->isVisible());
    }
    room.reset();
    root.reset();
    window.reset();
    ASSERT_TRUE(gone.expired()) << "the room is still held";
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), timersBefore) << "a timer of the room outlived it";
    size_t asked = detailRequests();
    for (int i = 0; i < 120; ++i) base::RunLoop::main().advance(0.5);
    EXPECT_TRUE(waitFor([] { return nothingOnItsWay(); }));
    EXPECT_EQ(detailRequests(), asked);
}

} // namespace
