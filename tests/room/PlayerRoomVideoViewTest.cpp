/*
 * Tests PlayerRoomVideoView playing a three-second FLV file served by a local HTTP test server. A
 * RecordingDelegate turns each forwarded callback into a string such as "load:3" or "finish:0".
 * The fixture resets the main run loop and the idle timer before each test and ends playback
 * afterwards. Tests pump RunLoop::main() until a player condition holds or the timeout passes.
 * They cover taking hardware or software decoding from PlayManager's setting at each start,
 * setting up and resizing the picture view, toggling pause, stopping observation on endPlaying,
 * keeping one observed player across restarts, and an empty URL that starts no player.
 */
#include "room/PlayerRoomVideoView.h"

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/media/MediaPlayerView.h"
#include "platform/ui/Application.h"
#include "room/PlayManager.h"
#include "support/FlvHttpServer.h"
#include "support/StreamFixtures.h"

using namespace media;
using base::RunLoop;

namespace {

struct RecordingDelegate : PlayerRoomVideoViewDelegate {
    std::vector<std::string> calls;
    void playerViewLoadStateDidChange(PlayerRoomVideoView&, unsigned s) override {
        calls.push_back("load:" + std::to_string(s));
    }
    void playerViewPlayState(PlayerRoomVideoView&, int s) override { calls.push_back("state:" + std::to_string(s)); }
    void playerViewMoviePlayBackDidFinish(PlayerRoomVideoView&, int r) override {
        calls.push_back("finish:" + std::to_string(r));
    }
    // Lets tests wait for a given callback regardless of what else arrived or in what order.
    bool has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

class PlayerRoomVideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run loop is reset so nothing queued by an earlier test runs here. The idle timer
        // starts enabled so the test can see playback disable it.
        RunLoop::main().reset();
        ui::Application::shared().setIdleTimerDisabled(false);
        view = std::make_shared<PlayerRoomVideoView>(ui::Rect{0, 20, 375, 211});
        delegate = std::make_shared<RecordingDelegate>();
        view->delegate = delegate;
        // start() must return a positive value before any stream URL is used.
        ASSERT_GT(server.start(), 0);
    }
    void TearDown() override {
        // Playback is ended before the run loop is cleared, so the player is stopped first.
        view->endPlaying();
        RunLoop::main().reset();
    }
    // Counts the MediaPlayerView subviews, that is, how many player pictures are attached to the
    // view.
    size_t pictures() const {
        size_t n = 0;
        for (auto& v : view->subviews()) n += std::dynamic_pointer_cast<MediaPlayerView>(v) != nullptr;
        return n;
    }
    // A three-second file, served whole over HTTP as a room's line would be.
    std::string stream() const { return server.url("/file.flv"); }

    testsupport::FlvHttpServer server{testsupport::StreamFixtures::flv(3)};
    base::testing::ScopedHome home;
    std::shared_ptr<PlayerRoomVideoView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace

TEST_F(PlayerRoomVideoViewTest, DecodingModeFollowsTheSettingAtEachStart) {
    // Nothing stored: hardware decoding.
    ASSERT_TRUE(view->playerOptions.has_value());
    EXPECT_TRUE(view->playerOptions->hardwareDecoding);

    PlayManager::setSoftDecoding(true);
    // A refresh reads the setting again, so the new player is built with software decoding.
    view->getPlayerContentUrlAndRefresh(stream());
    ASSERT_NE(view->player, nullptr);
    EXPECT_FALSE(view->player->options().hardwareDecoding);

    PlayManager::setSoftDecoding(false);
    view->getPlayerContentUrlAndRefresh(stream());
    EXPECT_TRUE(view->player->options().hardwareDecoding);

    // After endPlaying the option set is gone; a start afresh builds it from the current setting.
    view->endPlaying();
    // endPlaying clears the option set, and initWithPlayerUrl rebuilds it from the setting that is
    // current at that moment.
    EXPECT_FALSE(view->playerOptions.has_value());
    PlayManager::setSoftDecoding(true);
    view->initWithPlayerUrl(stream());
    EXPECT_FALSE(view->player->options().hardwareDecoding);
}

TEST_F(PlayerRoomVideoViewTest, PlaysForwardsStatesAndTogglesPause) {
    view->initWithPlayerUrl(stream());
    ASSERT_NE(view->player, nullptr);
    // Starting playback disables the idle timer; the detach test checks that endPlaying enables it
    // again.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    ASSERT_EQ(pictures(), 1u);
    auto picture = view->player->view();
    // The picture fills the view's bounds at origin 0,0, even though the view itself sits at y 20.
    EXPECT_EQ(picture->frame(), (ui::Rect{0, 0, 375, 211}));
    EXPECT_EQ(picture->backgroundColor(), ui::Color::black());
    // Flexible width and height let the picture follow the view's frame change further down.
    EXPECT_EQ(picture->autoresizingMask(), unsigned(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight));
    EXPECT_EQ(view->player->scalingMode(), MediaScalingMode::AspectFit);

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return view->player->isPlaying(); }, 10));
    // The delegate receives the player's load state and play state values unchanged.
    EXPECT_TRUE(delegate->has("load:3"));
    EXPECT_TRUE(delegate->has("state:1"));
    // The picture follows the view and is fitted inside it.
    view->setFrame({0, 0, 667, 375});
    EXPECT_EQ(picture->frame(), (ui::Rect{0, 0, 667, 375}));
    RunLoop::main().runUntil([&] { return picture->frameCount() > 0; }, 5);
    // Once a frame has been shown, the fitted picture uses the full 375 height.
    EXPECT_DOUBLE_EQ(picture->pictureRect().height(), 375);

    // pausePlaying toggles: the first call pauses and yields play state 2, and the second call
    // resumes.
    view->pausePlaying();
    EXPECT_FALSE(view->player->isPlaying());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->has("state:2"); }, 5));
    view->pausePlaying();
    EXPECT_TRUE(view->player->isPlaying());

    // The stream ends: the finish reason reaches the delegate.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->has("finish:0"); }, 10));
}

TEST_F(PlayerRoomVideoViewTest, EndPlayingDetachesTheOldPlayer) {
    view->initWithPlayerUrl(stream());
    // A reference to the old player is kept so the test can post as that player after it has been
    // detached.
    std::shared_ptr<MediaPlayer> old = view->player;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return old->isPlaying(); }, 10));
    view->endPlaying();
    EXPECT_EQ(view->player, nullptr);
    EXPECT_EQ(pictures(), 0u);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    size_t before = delegate->calls.size();
    // The shutdown's own notifications and anything else of the old player reach nobody.
    base::NotificationCenter::defaultCenter().post(MediaPlayerPlaybackDidFinishNotification,
                                                   {{MediaPlayerPlaybackDidFinishReasonUserInfoKey, 1}}, old.get());
    RunLoop::main().drain();
    EXPECT_EQ(delegate->calls.size(), before);
}

TEST_F(PlayerRoomVideoViewTest, RestartKeepsOnePlayerObservedOnce) {
    view->initWithPlayerUrl(stream());
    view->getPlayerContentUrlAndRefresh(stream());
    view->initWithPlayerUrl(stream());  // a second start afresh without endPlaying
    // Restarts replace the player instead of stacking them, so exactly one picture remains.
    EXPECT_EQ(pictures(), 1u);
    delegate->calls.clear();
    base::NotificationCenter::defaultCenter().post(MediaPlayerPlaybackDidFinishNotification,
                                                   {{MediaPlayerPlaybackDidFinishReasonUserInfoKey, 2}},
                                                   view->player.get());
    // Reason 2 is forwarded like the others, exactly once.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish:2"}));

    // A delegate that is gone receives nothing, and nothing breaks.
    delegate.reset();
    base::NotificationCenter::defaultCenter().post(MediaPlayerLoadStateDidChangeNotification, {}, view->player.get());
}

TEST_F(PlayerRoomVideoViewTest, EmptyUrlStartsNoPlayer) {
    // An empty URL creates neither a player nor a picture; pause and begin on such a view must
    // simply do nothing.
    view->initWithPlayerUrl("");
    EXPECT_EQ(view->player, nullptr);
    EXPECT_EQ(pictures(), 0u);
    view->pausePlaying();
    view->beginPlaying();
    // Notifications without an object (or of other players) are not taken for this view's.
    base::NotificationCenter::defaultCenter().post(MediaPlayerPlaybackDidFinishNotification,
                                                   {{MediaPlayerPlaybackDidFinishReasonUserInfoKey, 1}});
    RunLoop::main().drain();
    // A notification with no sender object is not forwarded.
    EXPECT_TRUE(delegate->calls.empty());
    view->endPlaying();
    EXPECT_EQ(view->player, nullptr);
}
