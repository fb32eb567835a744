// How far a line has come, as the player tells it: answered once the server took the request, carrying media once
// its first sound or picture data is in. A line that refused is neither; a line whose connect was never completed,
// or that the player turns away before any connect, finishes unanswered, which a refusal does not.
#include "platform/media/MediaPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "support/FlvHttpServer.h"
#include "support/FullListener.h"
#include "support/IngestDouble.h"
#include "support/NginxRtmp.h"
#include "support/RawPeer.h"
#include "support/StreamFixtures.h"

using namespace media;
using base::RunLoop;

namespace {

// The line states one player told, in order, and whether it finished.
struct LineRecorder {
    std::vector<MediaLineState> states;
    bool finished = false;

    explicit LineRecorder(const std::shared_ptr<MediaPlayer>& player) {
        auto& c = base::NotificationCenter::defaultCenter();
        c.addObserver(this, MediaPlayerLineStateDidChangeNotification, [this, p = player.get()](const auto& n) {
            if (n.object == p) states.push_back(p->lineState());
        });
        c.addObserver(this, MediaPlayerPlaybackDidFinishNotification, [this, p = player.get()](const auto& n) {
            if (n.object == p) finished = true;
        });
    }
    ~LineRecorder() { base::NotificationCenter::defaultCenter().removeObserver(this); }
};

// No limits of the player's own: whoever owns it bounds the wait.
MediaPlayerOptions unbounded() {
    MediaPlayerOptions o = MediaPlayerOptions::defaultOptions();
    o.openTimeout = 0;
    o.readTimeout = 0;
    return o;
}

class MediaPlayerLine : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }
};

} // namespace

TEST_F(MediaPlayerLine, ALineIsToldAnsweredThenCarryingMediaAndARefusalIsNeitherNorUnanswered) {
    const std::string file = testsupport::StreamFixtures::flv(4);
    ASSERT_FALSE(file.empty());
    testsupport::FlvHttpServer http(file);
    ASSERT_GT(http.start(), 0);
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    quibra::testing::RawPeer refusing(quibra::testing::RawPeer::Mode::Refuse);
    const std::string refused = "rtmp://127.0.0.1:" + std::to_string(refusing.port()) + "/live/room";
    quibra::testing::RawPeer closing(quibra::testing::RawPeer::Mode::PlainHttpClose);
    const std::string closed = "rtmp://127.0.0.1:" + std::to_string(closing.port()) + "/live/room";
    // FFmpeg gives such a connect up after its own bound, whatever the player's.
    testsupport::FullListener dropping;

    using S = MediaLineState;
    struct Case {
        const char* name;
        std::string url;
        std::vector<S> told;  // once the line has come this far
        bool finishes;
        bool unanswered;
    };
    const Case cases[] = {
        {"an HTTP line serving media", http.url("/live.flv"), {S::Answered, S::CarriesMedia}, false, false},
        {"an HTTP line that answers and sends no media", http.url("/live.flv?stopAfter=0&end=hang"), {S::Answered},
         false, false},
        {"an HTTP line that is not there", http.url("/missing.flv"), {}, true, false},
        {"an RTMP port that refuses", refused, {}, true, false},
        {"an RTMP line that takes the connect and closes", closed, {}, true, false},
        {"an RTMP line whose connect is never completed", dropping.url("rtmp", "/live/room"), {}, true, true},
        {"an HTTP line whose connect is never completed", dropping.url("http", "/live.flv"), {}, true, true},
        {"a line whose address reaches no socket", "http://127.0.0.1:99999/live.flv", {}, true, true},
        // Each names the refusing port: a connect made would read as a refusal.
        {"an RTMP line with its scheme in upper case", "RTMP" + refused.substr(4), {}, true, true},
        {"an RTSP line", "rtsp" + refused.substr(4), {}, true, true},
        {"an FTP line", "ftp" + refused.substr(4), {}, true, true},
        {"an RTMP line with options after its address", refused + " live=1", {}, true, true},
        {"a line that is not an address", "127.0.0.1:" + std::to_string(refusing.port()), {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = MediaPlayer::create(c.url, unbounded());
        ASSERT_TRUE(player);
        LineRecorder rec(player);
        EXPECT_EQ(player->lineState(), S::Opening);
        player->prepareToPlay();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return rec.states == c.told && rec.finished == c.finishes; }, 20))
            << rec.states.size() << " states told, finished " << rec.finished;
        EXPECT_EQ(player->lineState(), c.told.empty() ? S::Opening : c.told.back());
        EXPECT_EQ(player->lineUnanswered(), c.unanswered);
        player->shutdown();
    }
}

TEST_F(MediaPlayerLine, APlayThatWaitsForItsPublisherCarriesMediaOnceItComes) {
    // With no limit of its own the play waits: the publisher may reach the ingest after the viewer.
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    auto player = MediaPlayer::create(nginx.url("live", "late"), unbounded());
    LineRecorder rec(player);
    player->prepareToPlay();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return nginx.errorLog().find("play: name='late'") != std::string::npos; },
                                         20));
    EXPECT_TRUE(rec.states.empty()) << "an RTMP play is told once its media comes";

    const std::string file = testsupport::StreamFixtures::flv(4);
    testsupport::StreamProcess publisher(testsupport::rtmpPublishCommand(file, nginx.url("live", "late")));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return player->lineState() == MediaLineState::CarriesMedia; }, 20));
    EXPECT_EQ(rec.states, (std::vector<MediaLineState>{MediaLineState::Answered, MediaLineState::CarriesMedia}));
    EXPECT_FALSE(rec.finished);
    player->shutdown();
}

// An RTMP line with text after its address, or whitespace in it, is not opened: what follows would be options to an
// RTMP library. It fails before anything reaches its ingest.
TEST_F(MediaPlayerLine, AnRtmpLineThatIsNotAnAddressIsNotOpened) {
    testsupport::IngestDouble ingest(testsupport::answerWith(""));
    base::LogCapture logs;
    for (const char* tail : {" swfUrl=http://127.0.0.1:9/player.swf swfVfy=1", "\tlive=1", "\n swfVfy=1\n"}) {
        SCOPED_TRACE(tail);
        auto player = MediaPlayer::create(ingest.url() + tail, unbounded());
        ASSERT_TRUE(player);
        LineRecorder rec(player);
        player->prepareToPlay();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return rec.finished; }, 20));
        EXPECT_TRUE(rec.states.empty());
        player->shutdown();
    }
    EXPECT_EQ(ingest.handshakes(), 0);
    EXPECT_TRUE(logs.contains("not an address")) << logs.joined();
}

namespace {

// Whitespace a room's line may come with at its ends.
struct LineEnds {
    const char* before;
    const char* after;
};
const LineEnds kLineEnds[] = {{"", "\n"}, {"", " "}, {"", "\r\n"}, {"", "\t"}, {" \t", "\n"}};

// `address` with each of those ends opens as the address and carries its media.
void expectEachCarriesMedia(const std::string& address) {
    for (const LineEnds& ends : kLineEnds) {
        const std::string line = ends.before + address + ends.after;
        SCOPED_TRACE(line);
        auto player = MediaPlayer::create(line, unbounded());
        ASSERT_TRUE(player);
        LineRecorder rec(player);
        player->prepareToPlay();
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return player->lineState() == MediaLineState::CarriesMedia || rec.finished; }, 20));
        EXPECT_EQ(player->lineState(), MediaLineState::CarriesMedia);
        EXPECT_FALSE(rec.finished);
        player->shutdown();
    }
}

} // namespace

// An RTMP line with whitespace at its ends, as a room's line may come, opens as the address it holds and carries the
// publisher's media, where it was refused as no address.
TEST_F(MediaPlayerLine, AnRtmpLineWithWhitespaceAtItsEndsOpensAsItsAddress) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    const std::string file = testsupport::StreamFixtures::flv(4);
    ASSERT_FALSE(file.empty());
    testsupport::StreamProcess publisher(testsupport::rtmpPublishCommand(file, nginx.url("live", "room")));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return nginx.recordedVideoFrames("room") > 0; }, 60))
        << nginx.errorLog();
    expectEachCarriesMedia(nginx.url("live", "room"));
}

// An HTTP-FLV line with whitespace at its ends plays as the RTMP one does, where the server was asked for a path
// ending in the escaped whitespace and answered 404.
TEST_F(MediaPlayerLine, AnHttpLineWithWhitespaceAtItsEndsOpensAsItsAddress) {
    testsupport::FlvHttpServer http(testsupport::StreamFixtures::flv(4));
    ASSERT_TRUE(http.loaded());
    ASSERT_GT(http.start(), 0);
    expectEachCarriesMedia(http.url("/live.flv"));
}
