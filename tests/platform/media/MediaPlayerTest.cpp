#include "platform/media/MediaPlayer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayerRgba.h"
#include "platform/media/MediaPlayerView.h"
#include "support/DashHttpServer.h"
#include "support/FlvHttpServer.h"
#include "support/NginxRtmp.h"
#include "support/StreamFixtures.h"

extern "C" {
#include <libavutil/frame.h>
}

using namespace media;
using base::RunLoop;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one player told its observers, in order: "load:3", "state:1", "finish:0", "prepared", "decoder".
struct Recorder {
    std::vector<std::string> events;
    int finishReason = -1;
    double finishedAt = 0, stalledAt = 0;

    explicit Recorder(const std::shared_ptr<MediaPlayer>& player) : player_(player.get()) {
        auto& c = base::NotificationCenter::defaultCenter();
        c.addObserver(this, MediaPlayerLoadStateDidChangeNotification, [this, p = player.get()](const auto& n) {
            if (n.object != p) return;
            events.push_back("load:" + std::to_string(p->loadState()));
            if (p->loadState() == MediaLoadStateStalled && stalledAt == 0) stalledAt = now();
        });
        c.addObserver(this, MediaPlayerPlaybackStateDidChangeNotification, [this, p = player.get()](const auto& n) {
            if (n.object == p) events.push_back("state:" + std::to_string(p->playbackState()));
        });
        c.addObserver(this, MediaPlayerPlaybackDidFinishNotification, [this, p = player.get()](const auto& n) {
            if (n.object != p) return;
            finishReason = static_cast<int>(
                base::intValue(base::member(n.userInfo, MediaPlayerPlaybackDidFinishReasonUserInfoKey)));
            finishedAt = now();
            events.push_back("finish:" + std::to_string(finishReason));
        });
        c.addObserver(this, MediaPlayerIsPreparedToPlayDidChangeNotification, [this, p = player.get()](const auto& n) {
            if (n.object == p) events.push_back("prepared");
        });
        c.addObserver(this, MediaPlayerVideoDecoderOpenNotification, [this, p = player.get()](const auto& n) {
            if (n.object == p) events.push_back("decoder");
        });
    }
    ~Recorder() { base::NotificationCenter::defaultCenter().removeObserver(this); }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    size_t indexOf(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) - events.begin();
    }
    std::string joined() const {
        std::string s;
        for (auto& e : events) s += e + " ";
        return s;
    }

private:
    MediaPlayer* player_;
};

// A player that gives up on its source soon, for the tests of sources that fail; one that works is given
// patientOptions, as a loaded machine opens it slowly.
MediaPlayerOptions fastOptions() {
    MediaPlayerOptions o = MediaPlayerOptions::defaultOptions();
    o.openTimeout = 2.0;
    o.readTimeout = 1.0;
    return o;
}

// How long a shutdown may take before it counts as hung: far above what it needs, which a loaded machine stretches
// to seconds (bench_PlayerBench's Shutdown measures it). Where promptness is the point, the player waits longer than
// this for its source (patientOptions), so a shutdown that waited for a read or an opening to give up fails.
constexpr double kShutdownGuard = 30;

MediaPlayerOptions patientOptions() {
    MediaPlayerOptions o = MediaPlayerOptions::defaultOptions();
    o.openTimeout = 4 * kShutdownGuard;
    o.readTimeout = 4 * kShutdownGuard;
    return o;
}

// Standard input replaced by a pipe that holds `text` (the client's commands waiting to be read); the real one
// comes back when this goes.
class StandInInput {
public:
    explicit StandInInput(const std::string& text) {
        saved_ = ::dup(0);
        int ends[2];
        if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) return;
        ::dup2(ends[0], 0);
        ::close(ends[0]);
        writer_ = ends[1];
        ready_ = ::write(writer_, text.data(), text.size()) == ssize_t(text.size());
    }
    ~StandInInput() {
        if (saved_ >= 0) ::dup2(saved_, 0), ::close(saved_);
        if (writer_ >= 0) ::close(writer_);
    }
    bool ready() const { return ready_; }
    // What is still there for the client to read, without waiting for more.
    std::string unread() const {
        const int flags = ::fcntl(0, F_GETFL);
        ::fcntl(0, F_SETFL, flags | O_NONBLOCK);
        std::string got;
        char buf[256];
        for (ssize_t n; (n = ::read(0, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
        ::fcntl(0, F_SETFL, flags);
        return got;
    }

private:
    int saved_ = -1, writer_ = -1;
    bool ready_ = false;
};

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override {
        RunLoop::main().reset();
    }
    // The time given is a guard against a hang, far above what a loaded machine needs.
    static bool waitFor(const std::function<bool()>& pred, double seconds = 60) {
        return RunLoop::main().runUntil(pred, seconds);
    }
    // Shuts down and returns how long it took.
    static double timedShutdown(MediaPlayer& p) {
        double t0 = now();
        p.shutdown();
        return now() - t0;
    }
};

} // namespace

TEST_F(MediaPlayerTest, CreationNeedsAUrlAndRecordsTheDecodingChoice) {
    EXPECT_EQ(MediaPlayer::create("", MediaPlayerOptions::defaultOptions()), nullptr);
    EXPECT_EQ(MediaPlayer::create("   ", MediaPlayerOptions::defaultOptions()), nullptr);
    MediaPlayerOptions o = MediaPlayerOptions::defaultOptions();
    EXPECT_FALSE(o.hardwareDecoding);
    o.hardwareDecoding = true;
    auto p = MediaPlayer::create("http://127.0.0.1:9/x.flv", o);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->options().hardwareDecoding);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->playbackState(), MediaPlaybackStateStopped);
    EXPECT_EQ(p->loadState(), 0u);
    ASSERT_NE(p->view(), nullptr);
    EXPECT_EQ(p->view()->frameCount(), 0u);
    // Never prepared: shutting down waits for nothing and destruction is clean.
    EXPECT_LT(timedShutdown(*p), kShutdownGuard);
}

TEST_F(MediaPlayerTest, PictureIsFittedIntoTheBounds) {
    struct Case {
        MediaScalingMode mode;
        ui::Rect bounds;
        ui::Rect expected;
    } cases[] = {
        {MediaScalingMode::AspectFit, {0, 0, 375, 211}, {-0.0, 0, 375 * 211.0 / 211, 211}},
        {MediaScalingMode::AspectFit, {0, 0, 400, 400}, {0, 50, 400, 300}},
        {MediaScalingMode::AspectFit, {0, 0, 200, 300}, {0, 75, 200, 150}},
        {MediaScalingMode::AspectFill, {0, 0, 400, 400}, {-66.666666666666657, 0, 533.33333333333326, 400}},
        {MediaScalingMode::Fill, {0, 0, 10, 20}, {0, 0, 10, 20}},
        {MediaScalingMode::None, {0, 0, 400, 400}, {40, 80, 320, 240}},
    };
    for (auto& c : cases) {
        ui::Rect r = MediaPlayerView::fitRect(320, 240, c.bounds, c.mode);
        if (c.mode == MediaScalingMode::AspectFit && c.bounds.width() == 375) {
            // 16:9 box, 4:3 picture: full height, centred horizontally.
            EXPECT_DOUBLE_EQ(r.height(), 211);
            EXPECT_DOUBLE_EQ(r.width(), 211 * 4.0 / 3);
            EXPECT_DOUBLE_EQ(r.midX(), 187.5);
            continue;
        }
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
    EXPECT_TRUE(MediaPlayerView::fitRect(0, 0, {0, 0, 10, 10}, MediaScalingMode::AspectFit).isEmpty());
}

TEST_F(MediaPlayerTest, LiveHttpFlvPlaysPausesResumesAndShutsDownPromptly) {
    std::string file = testsupport::StreamFixtures::flv(6);
    ASSERT_FALSE(file.empty());
    testsupport::FlvHttpServer server(file);
    ASSERT_TRUE(server.loaded());
    ASSERT_GT(server.start(), 0);

    auto p = MediaPlayer::create(server.url("/live.flv"), patientOptions());
    Recorder rec(p);
    p->prepareToPlay();
    p->play();
    ASSERT_TRUE(waitFor([&] { return p->isPlaying() && p->view()->frameCount() > 5; })) << rec.joined();
    EXPECT_LT(rec.indexOf("decoder"), rec.indexOf("prepared"));
    EXPECT_LT(rec.indexOf("prepared"), rec.indexOf("load:3"));
    EXPECT_LT(rec.indexOf("load:3"), rec.indexOf("state:1"));
    EXPECT_EQ(p->loadState(), MediaLoadStatePlayable | MediaLoadStatePlaythroughOK);
    EXPECT_TRUE(p->isPreparedToPlay());
    EXPECT_TRUE(p->hasAudio());
    EXPECT_TRUE(p->hasVideo());
    EXPECT_EQ(p->videoWidth(), 320);
    EXPECT_EQ(p->videoHeight(), 240);
    PlayerFrame f = p->view()->lastFrame();
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 240);
    ASSERT_GE(f.stride, 320 * 4);
    ASSERT_EQ(f.rgba.size(), size_t(f.stride) * 240);
    EXPECT_EQ(f.pixel(319, 239)[3], 255);  // opaque

    // Audio and video follow one clock, the sound's: over a second of it the sound heard moves as far, pictures go
    // on, and none is shown ahead of the clock (a loaded machine makes them late or dropped, never early). How close
    // to real time all of them keep on an idle machine: bench_PlayerBench's Pacing.
    const double t0 = p->currentPlaybackTime();
    const auto stats0 = p->stats();
    size_t early = 0;
    ASSERT_TRUE(waitFor([&] {
        const double shownAt = p->view()->lastFrame().pts;  // before the clock, which only moves on
        early += shownAt > p->currentPlaybackTime() + 0.01;
        return p->currentPlaybackTime() - t0 >= 1.0;
    }, 60));
    const double played = p->currentPlaybackTime() - t0;
    const auto stats1 = p->stats();
    EXPECT_NEAR((stats1.audioSamplesConsumed - stats0.audioSamplesConsumed) / 44100.0, played, 0.2);
    EXPECT_GT(stats1.videoFramesShown + stats1.videoFramesDropped, stats0.videoFramesShown + stats0.videoFramesDropped);
    EXPECT_EQ(early, 0u);

    // Pause holds the clock and the picture at it: pictures already due may still come (a loaded machine leaves
    // several behind the clock), none past it; play resumes.
    p->pause();
    EXPECT_FALSE(p->isPlaying());
    ASSERT_TRUE(waitFor([&] { return rec.has("state:2"); }));
    double paused = p->currentPlaybackTime();
    uint64_t pausedFrames = p->view()->frameCount();
    double w1 = now();
    waitFor([&] { return now() - w1 > 0.4; }, 2);
    EXPECT_NEAR(p->currentPlaybackTime(), paused, 0.05);
    EXPECT_LE(p->view()->lastFrame().pts, paused + 0.01);
    p->play();
    ASSERT_TRUE(waitFor([&] { return p->view()->frameCount() > pausedFrames + 5; }));
    EXPECT_TRUE(p->isPlaying());

    EXPECT_LT(timedShutdown(*p), kShutdownGuard);
    EXPECT_FALSE(p->isPlaying());
    ASSERT_TRUE(waitFor([&] { return rec.has("finish:2"); }));
    EXPECT_EQ(rec.events.back(), "finish:2");
}

TEST_F(MediaPlayerTest, StaticFilePlaysToItsEnd) {
    std::string file = testsupport::StreamFixtures::flv(2);
    ASSERT_FALSE(file.empty());
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    // The file itself only for a caller that asks for local files.
    MediaPlayerOptions local = patientOptions();
    local.allowLocalFiles = true;
    for (const std::string& url : {file, server.url("/file.flv")}) {
        SCOPED_TRACE(url);
        auto p = MediaPlayer::create(url, local);
        Recorder rec(p);
        double t0 = now();
        p->prepareToPlay();
        p->play();
        ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; })) << rec.joined();
        EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackEnded) << rec.joined();
        // Paced in real time, not decoded as fast as possible.
        EXPECT_GT(rec.finishedAt - t0, 1.7);
        EXPECT_EQ(p->playbackState(), MediaPlaybackStateStopped);
        EXPECT_EQ(rec.events.back(), "finish:0");
        EXPECT_EQ(rec.indexOf("state:0"), rec.events.size() - 2);
        auto st = p->stats();
        // Every picture is shown or dropped; how few it drops keeping pace is bench_PlayerBench's Pacing.
        EXPECT_GE(st.videoFramesShown + st.videoFramesDropped, 58u);
        EXPECT_NEAR(st.audioSamplesConsumed / 44100.0, 2.0, 0.1);
        // Shutting down a finished player posts nothing more.
        p->shutdown();
        size_t n = rec.events.size();
        RunLoop::main().drain();
        EXPECT_EQ(rec.events.size(), n);
    }
}

TEST_F(MediaPlayerTest, VideoWithoutAudioRunsOnItsOwnClock) {
    std::string file = testsupport::StreamFixtures::flv(1.5, 320, 240, 30, false);
    ASSERT_FALSE(file.empty());
    MediaPlayerOptions local = patientOptions();
    local.allowLocalFiles = true;
    auto p = MediaPlayer::create(file, local);
    Recorder rec(p);
    double t0 = now();
    p->prepareToPlay();
    p->play();
    ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; })) << rec.joined();
    EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackEnded);
    EXPECT_GT(rec.finishedAt - t0, 1.2);
    EXPECT_FALSE(p->hasAudio());
    EXPECT_GE(p->stats().videoFramesShown + p->stats().videoFramesDropped, 44u);
}

// A live source whose pictures start seconds after its sound (a camera that starts late, or an ingest that forwards
// video only from its next key frame on): the RTMP input opens with sound alone, and the picture is taken up when it
// comes, held to the sizes a phone decodes as a picture known at opening is.
TEST_F(MediaPlayerTest, PicturesThatStartAfterTheSoundAreShownIfAPhoneDecodesThem) {
    struct Case {
        const char* name;
        const char* pictures;
        bool shown;
    };
    const Case cases[] = {{"late", "testsrc=size=320x240:rate=20", true},
                          {"huge", "color=c=gray:size=8192x4320:rate=1", false}};
    auto fileOf = [](const Case& c) { return testsupport::StreamFixtures::folder() + "/" + c.name + "-video.flv"; };
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    // Both files are made before either is published: a player has to open before its pictures start.
    for (const Case& c : cases) {
        const std::string make = std::string("ffmpeg -nostdin -loglevel error -y ") +
                                 "-f lavfi -i sine=sample_rate=44100:duration=12 -f lavfi -i " + c.pictures +
                                 ":duration=2 -filter_complex '[1:v]setpts=PTS+10/TB[v]' -map 0:a -map '[v]' " +
                                 "-c:v libx264 -preset ultrafast -threads 1 -g 20 -pix_fmt yuv420p -c:a aac " +
                                 "-f flv '" + fileOf(c) + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << c.name;
    }
    std::vector<std::unique_ptr<testsupport::StreamProcess>> publishers;
    for (const Case& c : cases) {
        // Sent as read, as a phone sends what it captures: not held back to interleave with pictures to come.
        publishers.push_back(std::make_unique<testsupport::StreamProcess>(
            std::vector<std::string>{"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-i", fileOf(c), "-c", "copy",
                                     "-max_interleave_delta", "1", "-f", "flv", nginx.url("live", c.name)}));
    }
    std::vector<std::shared_ptr<MediaPlayer>> players;
    std::vector<std::unique_ptr<Recorder>> recs;
    for (const Case& c : cases) {
        // Played once nginx has the publish (it records it from the start). A publisher slow to start on a loaded
        // machine moves its pictures' start as late: the wait is for the publish, not against the picture.
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(nginx.recordingPath(c.name)); }, 60)) << c.name;
        // Opening reads five seconds of sound looking for the picture: patient timeouts allow for that, and for a
        // publisher that a loaded machine holds up for seconds.
        players.push_back(MediaPlayer::create(nginx.url("live", c.name), patientOptions()));
        recs.push_back(std::make_unique<Recorder>(players.back()));
        players.back()->prepareToPlay();
        players.back()->play();
    }
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto& p = players[i];
        auto& rec = *recs[i];
        ASSERT_TRUE(waitFor([&] { return rec.has("prepared") || rec.finishReason >= 0; }, 60)) << rec.joined();
        ASSERT_TRUE(rec.has("prepared")) << rec.joined();
        // Read from the order of this player's own notices: by the time the loop gets to the second player both
        // pictures have started, and its decoder notice may well have come.
        EXPECT_LT(rec.indexOf("prepared"), rec.indexOf("decoder")) << "opened after the picture had started: "
                                                                   << rec.joined();
        if (cases[i].shown) {
            ASSERT_TRUE(waitFor([&] { return p->view()->frameCount() > 10; }, 60)) << rec.joined();
            EXPECT_TRUE(p->hasVideo());
            EXPECT_EQ(p->view()->lastFrame().width, 320);
        } else {
            // The sound plays on past the pictures' two seconds; none is made. Read on the stream's clock: a player
            // that a loaded machine started late hears less of the sound, from a later point on.
            ASSERT_TRUE(waitFor([&] { return p->currentPlaybackTime() > 11.5; }, 60)) << rec.joined();
            EXPECT_TRUE(rec.has("decoder")) << rec.joined();
            EXPECT_EQ(p->stats().videoFramesDecoded, 0u);
            EXPECT_EQ(p->view()->frameCount(), 0u);
        }
        EXPECT_LT(timedShutdown(*p), kShutdownGuard);
    }
}

TEST_F(MediaPlayerTest, InputLostMidStreamStallsThenFinishesWithAnError) {
    std::string file = testsupport::StreamFixtures::flv(6);
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    // A silent upstream (no more bytes, connection kept), a server that drops the connection mid-write,
    // and one that closes the stream cleanly: a live stream that stops is lost either way.
    // The end is held until the player plays: a loaded machine may otherwise take in the whole stream, end and all,
    // before its first picture, and a player never playing has nothing to stall. Its open is given far longer than
    // a loaded machine takes; a read waits long enough that only the silent upstream runs into it.
    MediaPlayerOptions options = patientOptions();
    options.readTimeout = 5;
    for (const char* end : {"hang", "close", "done"}) {
        SCOPED_TRACE(end);
        server.holdEnd();
        auto p = MediaPlayer::create(server.url(std::string("/live.flv?stopAfter=1.5&end=") + end), options);
        Recorder rec(p);
        p->prepareToPlay();
        p->play();
        ASSERT_TRUE(waitFor([&] { return rec.has("state:1") && p->view()->frameCount() > 0; }, 60)) << rec.joined();
        server.releaseEnd();
        ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60)) << rec.joined();
        EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackError) << rec.joined();
        ASSERT_TRUE(rec.has("load:4")) << rec.joined();
        EXPECT_LT(rec.indexOf("load:3"), rec.indexOf("load:4"));
        EXPECT_LT(rec.indexOf("load:4"), rec.indexOf("finish:1"));
        // No recovery is announced once the input is gone.
        EXPECT_EQ(std::count(rec.events.begin() + rec.indexOf("load:4"), rec.events.end(), "load:3"), 0)
            << rec.joined();
        // What came before the loss is played out: each picture reaches the clock, shown or, on a loaded machine,
        // passed over as late.
        const MediaPlayer::Stats st = p->stats();
        EXPECT_GT(st.videoFramesShown + st.videoFramesDropped, 20u);
        EXPECT_LT(timedShutdown(*p), kShutdownGuard);
    }
}

TEST_F(MediaPlayerTest, ASilentGapStallsAndRecovers) {
    std::string file = testsupport::StreamFixtures::flv(6);
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    // It waits far longer than the gap, and the source goes on long after it: a loaded machine stretches both. The
    // gap outlasts what a player that a loaded machine started late still holds of what came before it.
    auto p = MediaPlayer::create(server.url("/live.flv?pauseAt=1&pauseFor=6&loops=10"), patientOptions());
    Recorder rec(p);
    p->prepareToPlay();
    p->play();
    ASSERT_TRUE(waitFor([&] { return rec.has("load:4"); }, 60)) << rec.joined();
    // While stalled the clock holds. The recovery is told after the clock moves on, so two readings with no notice
    // told between or behind them (drained) are of one stall.
    const size_t told = rec.events.size();
    const double held = p->currentPlaybackTime();
    double w0 = now();
    waitFor([&] { return now() - w0 > 0.3 || rec.events.size() != told; }, 1);
    const double later = p->currentPlaybackTime();
    RunLoop::main().drain();
    if (rec.events.size() == told) EXPECT_NEAR(later, held, 0.02);
    ASSERT_TRUE(waitFor([&] { return std::count(rec.events.begin(), rec.events.end(), "load:3") == 2; }, 60))
        << rec.joined();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(rec.finishReason, -1);
    uint64_t frames = p->view()->frameCount();
    ASSERT_TRUE(waitFor([&] { return p->view()->frameCount() > frames + 10; }, 60));
    EXPECT_LT(timedShutdown(*p), kShutdownGuard);
}

// Each ends with its own cause rather than by running into a time limit; one that never answers ends at the time to
// open that the player was given, while another player given far longer, started first, still waits.
TEST_F(MediaPlayerTest, UnreachableSourcesFinishWithAnErrorInBoundedTime) {
    testsupport::SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    std::string file = testsupport::StreamFixtures::flv(1);
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    struct Case {
        std::string url;
        const char* cause;
    } cases[] = {
        {silent.url("http"), "Connection timed out"},              // accepts, never answers
        {silent.url("rtmp", "/live/x"), "Connection timed out"},   // same, over RTMP
        {"http://127.0.0.1:1/live.flv", "Connection refused"},
        {server.url("/missing.flv"), "Server returned 404 Not Found"},
        {"/nonexistent/folder/x.flv", "file is not a network stream"},
        {"notaprotocol://x/y", "an unknown protocol is not a network stream"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        const bool timesOut = std::string(c.cause) == "Connection timed out";
        auto patient = MediaPlayer::create(c.url, patientOptions());
        Recorder waiting(patient);
        if (timesOut) patient->prepareToPlay();
        base::LogCapture log;
        auto p = MediaPlayer::create(c.url, fastOptions());
        ASSERT_NE(p, nullptr);
        Recorder rec(p);
        p->prepareToPlay();
        p->play();
        ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60)) << rec.joined();
        EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackError);
        EXPECT_TRUE(log.contains("cannot open " + MediaPlayer::maskedURL(c.url) + ": " + c.cause)) << log.joined();
        EXPECT_FALSE(rec.has("prepared"));
        EXPECT_FALSE(p->isPlaying());
        if (timesOut) EXPECT_EQ(waiting.finishReason, -1) << "the patient player gave up first";
        patient->shutdown();
    }
}

// A room's line names a network stream. One that names the client's standard input, a local file or a device is
// refused and ends as a line that does not answer, and the client's input is left to the client.
TEST_F(MediaPlayerTest, LinesOutsideTheNetworkAreRefusedAsLinesThatDoNotAnswer) {
    const std::string file = testsupport::StreamFixtures::flv(1);
    ASSERT_FALSE(file.empty());
    const std::string commands = "tree\necho still here\n";
    StandInInput input(commands);
    ASSERT_TRUE(input.ready());
    for (const std::string& line : {std::string("pipe:0"), std::string("pipe:"), file, "file:" + file,
                                    std::string("/dev/zero")}) {
        SCOPED_TRACE(line);
        base::LogCapture log;
        auto p = MediaPlayer::create(line, fastOptions());
        ASSERT_NE(p, nullptr);
        Recorder rec(p);
        p->prepareToPlay();
        p->play();
        ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60)) << rec.joined();
        EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackError) << rec.joined();
        EXPECT_FALSE(rec.has("prepared")) << rec.joined();
        EXPECT_EQ(p->stats().videoPacketsRead + p->stats().audioPacketsRead, 0u);
        EXPECT_TRUE(log.contains("is not a network stream")) << log.joined();
    }
    EXPECT_EQ(input.unread(), commands) << "the player read the client's standard input";
}

// A line whose answer is a DASH manifest, whatever its address says, ends as a line that does not answer: no reader
// but those of the formats a room's line comes in is opened (the DASH reader parses with libxml2 and then clears
// libxml2's global state), and the property lists read on the main thread meanwhile read whole.
TEST_F(MediaPlayerTest, ADashLineIsRefusedAsALineThatDoesNotAnswerBesideListReads) {
    const std::string manifest = testsupport::StreamFixtures::dash(2);
    ASSERT_FALSE(manifest.empty());
    testsupport::DashHttpServer server(manifest);
    ASSERT_TRUE(server.loaded());
    ASSERT_GT(server.start(), 0);
    const base::Value list{{"kUserID", "1001"}, {"channels", base::Value::array({"hot", "new", "near"})}};
    const std::string xml = base::PropertyList::serialize(list);
    auto p = MediaPlayer::create(server.url(), fastOptions());
    Recorder rec(p);
    p->prepareToPlay();
    p->play();
    size_t reads = 0, whole = 0;
    ASSERT_TRUE(waitFor([&] {
        ++reads;
        whole += base::PropertyList::parse(xml) == list;
        return rec.finishReason >= 0;
    })) << rec.joined();
    EXPECT_EQ(whole, reads);
    EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackError) << rec.joined();
    EXPECT_FALSE(rec.has("prepared")) << rec.joined();
    EXPECT_EQ(p->stats().videoPacketsRead + p->stats().audioPacketsRead, 0u);
    EXPECT_EQ(server.segmentRequests(), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(base::PropertyList::parse(xml), list);
}

TEST_F(MediaPlayerTest, ShutdownWhileOpeningASilentServerIsPrompt) {
    testsupport::SilentServer silent;
    for (const std::string& url : {silent.url("http"), silent.url("rtmp", "/live/x")}) {
        auto p = MediaPlayer::create(url, patientOptions());
        Recorder rec(p);
        p->prepareToPlay();
        p->play();
        double w0 = now();
        waitFor([&] { return now() - w0 > 0.3; }, 1);
        EXPECT_LT(timedShutdown(*p), kShutdownGuard);
        ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60));
        EXPECT_EQ(rec.finishReason, MediaFinishReasonUserExited);
    }
}

TEST_F(MediaPlayerTest, RtmpFromNginxPlays) {
    std::string file = testsupport::StreamFixtures::flv(4);
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    testsupport::StreamProcess publisher(testsupport::rtmpPublishCommand(file, nginx.url("live", "room")));
    auto p0 = now();
    std::shared_ptr<MediaPlayer> p;
    std::unique_ptr<Recorder> rec;
    // The publisher needs a moment to reach nginx (seconds on a loaded machine); a play before that ends with an
    // error and is retried.
    while (now() - p0 < 60) {
        p = MediaPlayer::create(nginx.url("live", "room"), fastOptions());
        rec = std::make_unique<Recorder>(p);
        p->prepareToPlay();
        p->play();
        if (waitFor([&] { return p->view()->frameCount() > 10 || rec->finishReason >= 0; }, 8) &&
            rec->finishReason < 0)
            break;
        p->shutdown();
    }
    ASSERT_GT(p->view()->frameCount(), 10u) << rec->joined();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->view()->lastFrame().width, 320);
    EXPECT_TRUE(rec->has("load:3"));

    // The publisher goes away: nginx ends the stream and playback finishes.
    publisher.stop();
    ASSERT_TRUE(waitFor([&] { return rec->finishReason >= 0; }, 60)) << rec->joined();
    EXPECT_LT(timedShutdown(*p), kShutdownGuard);
}

TEST_F(MediaPlayerTest, NotificationsOfADestroyedPlayerReachNobody) {
    std::string file = testsupport::StreamFixtures::flv(2);
    MediaPlayerOptions local = patientOptions();
    local.allowLocalFiles = true;
    auto p = MediaPlayer::create(file, local);
    int seen = 0;
    base::NotificationCenter::defaultCenter().addObserver(&seen, MediaPlayerPlaybackDidFinishNotification,
                                                          [&](const auto&) { ++seen; });
    p->prepareToPlay();
    p->play();
    ASSERT_TRUE(waitFor([&] { return p->view()->frameCount() > 0; }));
    p.reset();  // destroyed without shutdown: threads end, nothing is posted afterwards
    RunLoop::main().drain();
    EXPECT_EQ(seen, 0);
    base::NotificationCenter::defaultCenter().removeObserver(&seen);
}

TEST_F(MediaPlayerTest, PlayUrlsAreLoggedWithoutStreamNameOrQuery) {
    struct Case {
        const char* url;
        const char* logged;
    } cases[] = {
        {"rtmp://ingest.example:1935/live/room42key?auth=s3cret&t=1", "rtmp://ingest.example:1935/live/***?***"},
        {"http://cdn.example/live/room42key.flv?sign=abc#x", "http://cdn.example/live/***?***"},
        {"http://cdn.example/live/room42key.flv#frag", "http://cdn.example/live/***#***"},
        {"http://cdn.example/?k=v", "http://cdn.example/?***"},
        {"http://cdn.example", "http://cdn.example"},
        {"/srv/media/room42key.flv", "/srv/media/***"},
    };
    for (auto& c : cases) EXPECT_EQ(MediaPlayer::maskedURL(c.url), c.logged) << c.url;

    // A refused source: its failure line names the server, never the stream key or the query.
    base::LogCapture log;
    auto p = MediaPlayer::create("http://127.0.0.1:1/live/room42key.flv?auth=s3cret", fastOptions());
    Recorder rec(p);
    p->prepareToPlay();
    ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60)) << rec.joined();
    EXPECT_TRUE(log.contains("127.0.0.1:1")) << log.joined();
    EXPECT_FALSE(log.contains("room42key")) << log.joined();
    EXPECT_FALSE(log.contains("s3cret")) << log.joined();
}

TEST_F(MediaPlayerTest, PicturesLargerThanAPhoneDecodesAreRefusedWhenTheStreamOpens) {
    const struct {
        int width, height;
        bool supported;
    } sizes[] = {{4096, 2304, true},  {2304, 4096, true},  {1280, 720, true},   {4097, 2304, false},
                 {4096, 2305, false}, {2305, 4096, false}, {8192, 4320, false}, {0, 0, false}};
    for (auto c : sizes)
        EXPECT_EQ(MediaPlayer::pictureSizeSupported(c.width, c.height), c.supported) << c.width << "x" << c.height;

    // An 8192 x 4320 live stream with sound: one frame of one colour keeps the fixture cheap to make.
    const std::string file = testsupport::StreamFixtures::folder() + "/8192x4320.flv";
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:size=8192x4320:rate=1 "
                             "-f lavfi -i sine=sample_rate=44100 -t 1 -c:v libx264 -preset ultrafast "
                             "-tune zerolatency -threads 1 -c:a aac -f flv '" + file + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    testsupport::FlvHttpServer server(file);
    ASSERT_GT(server.start(), 0);
    base::LogCapture log;
    // Opening decodes a picture of 35 million pixels: seconds on a loaded machine, which the opening is given.
    auto p = MediaPlayer::create(server.url("/live.flv?loops=100"), patientOptions());
    Recorder rec(p);
    p->prepareToPlay();
    p->play();
    ASSERT_TRUE(waitFor([&] { return rec.finishReason >= 0; }, 60)) << rec.joined();
    EXPECT_EQ(rec.finishReason, MediaFinishReasonPlaybackError) << rec.joined();
    EXPECT_TRUE(log.contains("MediaPlayer: picture size 8192x4320 is past what this device decodes (4096x2304)"))
        << log.joined();
    EXPECT_FALSE(rec.has("decoder")) << rec.joined();
    EXPECT_EQ(p->view()->frameCount(), 0u);
    EXPECT_LT(timedShutdown(*p), kShutdownGuard);
}

TEST(MediaPlayerThreads, DecoderThreadsFollowWhatTheStreamNeeds) {
    int cap = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    EXPECT_EQ(MediaPlayer::videoThreadsFor(0, 0, 30), 1);                 // audio only, or not known yet
    EXPECT_EQ(MediaPlayer::videoThreadsFor(320, 180, 15), 1);             // one thread keeps up easily
    EXPECT_EQ(MediaPlayer::videoThreadsFor(7680, 4320, 120), cap);        // no machine decodes that on one
    EXPECT_EQ(MediaPlayer::videoThreadsFor(7680, 4320, NAN), MediaPlayer::videoThreadsFor(7680, 4320, 30));
    EXPECT_LE(MediaPlayer::videoThreadsFor(1280, 720, 30), MediaPlayer::videoThreadsFor(1920, 1080, 60));
}

namespace {

// Pixels of an RGBA picture (rows `stride` bytes apart) that are not opaque or differ from `rgb` by more
// than `tolerance`.
size_t offColour(const uint8_t* rgba, int width, int height, int stride, const uint8_t rgb[3], int tolerance) {
    size_t off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgba + size_t(y) * stride + size_t(x) * 4;
            if (p[3] != 255 || std::abs(p[0] - rgb[0]) > tolerance || std::abs(p[1] - rgb[1]) > tolerance ||
                std::abs(p[2] - rgb[2]) > tolerance)
                ++off;
        }
    return off;
}

size_t notOpaque(const PlayerFrame& f) {
    size_t n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) n += f.pixel(x, y)[3] != 255;
    return n;
}

} // namespace

TEST(MediaPlayerRgba, EveryPixelIsConvertedAndNothingPastThePicture) {
    // Widths at which swscale's block stores ran past a packed buffer (540, 536, 638) or left its
    // right-hand pixels unwritten (100, 324, 641); odd heights take another converter.
    struct Case {
        int width, height;
    } cases[] = {{540, 960}, {536, 64}, {638, 64}, {324, 240}, {100, 64}, {641, 63},
                 {1, 2},     {17, 7},   {320, 240}, {1920, 1080}};
    // One converter for all: a stream may change its size.
    MediaPlayerRgbaConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // One colour (Y 120, Cb 100, Cr 160) in a frame FFmpeg allocated, as a decoder hands them over.
        AVFrame* picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = c.width;
        picture->height = c.height;
        ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
        for (int plane = 0; plane < 3; ++plane) {
            int rows = plane == 0 ? c.height : (c.height + 1) / 2;
            std::fill_n(picture->data[plane], size_t(picture->linesize[plane]) * rows, plane == 0 ? 120 : plane == 1 ? 100 : 160);
        }
        const int stride = MediaPlayerRgbaConverter::strideFor(c.width);
        ASSERT_GE(stride, c.width * 4);
        const size_t bytes = size_t(stride) * c.height, guard = 256;
        std::vector<uint8_t> out(bytes + guard, 0xAB);
        // Rows closer than the converter needs are refused untouched.
        EXPECT_FALSE(converter.convert(*picture, out.data(), stride - 1));
        EXPECT_EQ(size_t(std::count(out.begin(), out.end(), 0xAB)), out.size());
        ASSERT_TRUE(converter.convert(*picture, out.data(), stride));
        EXPECT_EQ(size_t(std::count(out.begin() + bytes, out.end(), 0xAB)), guard) << "written past the picture";
        const uint8_t expected[3] = {172, 106, 65};  // BT.601, video range
        EXPECT_EQ(offColour(out.data(), c.width, c.height, stride, expected, 3), 0u)
            << "first pixel " << int(out[0]) << "," << int(out[1]) << "," << int(out[2]) << "," << int(out[3]);
        av_frame_free(&picture);
    }

    // Not a picture: nothing is written.
    AVFrame* empty = av_frame_alloc();
    std::vector<uint8_t> out(64, 0xAB);
    EXPECT_FALSE(converter.convert(*empty, out.data(), 64));
    empty->width = 4;
    empty->height = 4;
    empty->format = AV_PIX_FMT_NONE;
    EXPECT_FALSE(converter.convert(*empty, out.data(), 64));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xAB), 64);
    av_frame_free(&empty);
}

TEST_F(MediaPlayerTest, PicturesOfAnyWidthAreWholeAcrossATeardownAndRebuild) {
    // A room ends its player and builds another on the same stream (a login screen came and went over
    // it); the second player's pictures are whole, at widths swscale stores in blocks of pixels.
    for (auto [width, height] : {std::pair{324, 240}, std::pair{540, 960}}) {
        std::string file = testsupport::StreamFixtures::flv(3, width, height, 25);
        ASSERT_FALSE(file.empty());
        testsupport::FlvHttpServer server(file);
        ASSERT_GT(server.start(), 0);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " player " + std::to_string(round + 1));
            // Long enough that a loaded machine, late and dropping, still shows ten pictures before it ends.
            auto p = MediaPlayer::create(server.url("/live.flv?loops=10"), patientOptions());
            Recorder rec(p);
            p->prepareToPlay();
            p->play();
            ASSERT_TRUE(waitFor([&] { return p->view()->frameCount() >= 10; }, 60)) << rec.joined();
            PlayerFrame f = p->view()->lastFrame();
            EXPECT_EQ(f.width, width);
            EXPECT_EQ(f.height, height);
            ASSERT_GE(f.stride, width * 4);
            ASSERT_EQ(f.rgba.size(), size_t(f.stride) * height);
            EXPECT_EQ(notOpaque(f), 0u);
            EXPECT_LT(timedShutdown(*p), kShutdownGuard);
        }
    }
}
