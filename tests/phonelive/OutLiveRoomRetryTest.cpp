// The phone-live viewer room and a stream that ends, without an error and without ever showing a picture (a
// short clip of sound where the live should be): the room asks for its detail again after growing pauses instead
// of at once each time, plays at its next try once the live has pictures, and asks nothing more once it is left.
// (A live source that stops is an error to the player, which this room answers with its notice, not a retry.)
#include "OutLiveRoomFixture.h"

#include "support/FlvHttpServer.h"
#include "support/RetryClock.h"
#include "platform/ui/Application.h"
#include "service/QuibraNetClient.h"

using testsupport::RetryClock;
using viewertest::OutLiveRoomFixture;

namespace {

class OutLiveRoomRetryTest : public OutLiveRoomFixture {
protected:
    void SetUp() override {
        OutLiveRoomFixture::SetUp();
        std::string sound = testsupport::StreamFixtures::soundOnlyFlv(0.5);
        std::string pictures = testsupport::StreamFixtures::flv(4, 160, 120);
        ASSERT_FALSE(sound.empty());
        ASSERT_FALSE(pictures.empty());
        soundOnly = std::make_unique<testsupport::FlvHttpServer>(sound);
        withPictures = std::make_unique<testsupport::FlvHttpServer>(pictures);
        ASSERT_GT(soundOnly->start(), 0);
        ASSERT_GT(withPictures->start(), 0);
    }
    void streamFrom(const std::string& url) {
        setRoom("3002", "streamList", base::Value::array({base::Value{{"SD", url}, {"HD", url}}}));
        setRoom("3002", "keepStreams", true);
    }
    RetryClock clockFor(const std::shared_ptr<OutLiveRoomController>& vc) {
        return RetryClock([this] { return requestsTo("/channels/channelDetail"); }, [vc] {
            return QuibraNetClient::sharedClient().session().pendingCount() == 0 &&
                   (!vc->isVisible() || vc->streamRetry.waiting());
        });
    }
    static bool showsPicture(OutLiveRoomController& vc) {
        auto player = vc.streamPlayer ? vc.streamPlayer->mediaPlayer() : nullptr;
        return player && player->stats().videoFramesShown > 0;
    }

    std::unique_ptr<testsupport::FlvHttpServer> soundOnly;
    std::unique_ptr<testsupport::FlvHttpServer> withPictures;
};

} // namespace

TEST_F(OutLiveRoomRetryTest, ALiveThatEndsWithoutAPictureIsAskedForAfterGrowingPausesAndPlaysOnceItHasOne)
{
    streamFrom(soundOnly->url("/file.flv"));
    auto vc = openRoom("3002");
    auto clock = clockFor(vc);
    ASSERT_TRUE(clock.liveUntil(60)) << clock.tries().size() << " detail requests";
    EXPECT_EQ(clock.tries(), RetryClock::minuteWithoutAPicture());
    EXPECT_TRUE(vc->playerView()->indicatorView->isAnimating()) << "the indicator turns through the pause";
    EXPECT_TRUE(vc->playerView()->noLiveView->isHidden());

    // The live has pictures again: the next try shows them, within the pause then running.
    streamFrom(withPictures->url("/live.flv?loops=100"));
    ASSERT_TRUE(clock.liveUntil(120, [&] { return showsPicture(*vc); }));
    EXPECT_EQ(clock.now(), 61);
    EXPECT_EQ(clock.tries().back(), 61);
}

TEST_F(OutLiveRoomRetryTest, ARoomLeftDuringAPauseAsksNothingMore)
{
    struct Case {
        const char* name;
        std::function<void(OutLiveRoomController&)> leave;
    } cases[] = {
        {"closed", [&](OutLiveRoomController&) { closeRoom(); }},
        {"covered by the login screen",
         [](OutLiveRoomController& vc) {
             vc.outLivePlayerViewGoLogin();
             ui::Presentation::finishPending();
         }},
    };
    streamFrom(soundOnly->url("/file.flv"));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_->clearRequests();
        // Held here, so a pause left running would still reach it.
        auto vc = openRoom("3002");
        EXPECT_EQ(clockFor(vc).leaveDuringTheSecondPause([&] { c.leave(*vc); }), std::vector<double>{});
        root->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        room.reset();
    }
}

// Away in the background the room asks nothing and starts no player nobody would see, whether a pause was running
// or the stream ended while away; the return asks at once, and a live still without a picture is paced again from
// the first pause.
TEST_F(OutLiveRoomRetryTest, TheBackgroundHoldsTheRetriesAndTheReturnAsksAgain)
{
    struct Case {
        const char* name;
        double awayAt;
        std::vector<double> before;  // the tries up to then
    } cases[] = {
        {"during a pause", 2, {0, 1}},
        {"before the stream ended", 0, {0}},
    };
    streamFrom(soundOnly->url("/file.flv"));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_->clearRequests();
        auto vc = openRoom("3002");
        bool away = false;
        RetryClock clock([this] { return requestsTo("/channels/channelDetail"); }, [&] {
            return QuibraNetClient::sharedClient().session().pendingCount() == 0 &&
                   (vc->streamRetry.waiting() || (away && !vc->streamPlayer));
        });
        if (c.awayAt > 0) {
            ASSERT_TRUE(clock.liveUntil(c.awayAt));
        }
        ui::Application::shared().enterBackground();
        away = true;
        ASSERT_TRUE(clock.liveUntil(c.awayAt + 60));
        EXPECT_EQ(clock.tries(), c.before) << "the room retried in the background";
        EXPECT_FALSE(vc->streamRetry.waiting());
        EXPECT_FALSE(vc->streamPlayer) << "a player was left or started unseen";

        ui::Application::shared().enterForeground();
        away = false;
        double back = clock.now();
        ASSERT_TRUE(clock.liveUntil(back + 2));
        std::vector<double> all = c.before;
        all.insert(all.end(), {back, back + 1});
        EXPECT_EQ(clock.tries(), all);
        closeRoom();
    }
}
