#include "PipelineTestSupport.h"
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "support/BlockedSend.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/IngestDouble.h"
#include "support/NginxRtmp.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <future>
#include <optional>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace livecore;
using namespace pipelinetest;

namespace {

constexpr int kWidth = 320, kHeight = 240, kFps = 30, kRate = 44100;

struct States {
    std::mutex mu;
    std::vector<ClientState_t> seen;
    void add(ClientState_t s) {
        std::lock_guard<std::mutex> lk(mu);
        seen.push_back(s);
    }
    std::vector<ClientState_t> all() {
        std::lock_guard<std::mutex> lk(mu);
        return seen;
    }
    int count(ClientState_t s) {
        std::lock_guard<std::mutex> lk(mu);
        return int(std::count(seen.begin(), seen.end(), s));
    }
};

bool waitFor(const std::function<bool()>& pred, double seconds) {
    return base::RunLoop::main().runUntil(pred, seconds);
}

double elapsedSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The encode-and-send half of a publish: the output first, the encoders once it is connected.
class Publisher {
public:
    explicit Publisher(const std::string& url) {
        session_ = std::make_shared<LibRtmpSessionMgr>(url, [this](LibRtmpSessionMgr&, ClientState_t s) {
            states.add(s);
        });
        RtmpSessionParams params;
        params.setData<kRtmpSessionParamWidth>(kWidth);
        params.setData<kRtmpSessionParamHeight>(kHeight);
        params.setData<kRtmpSessionParamFrameDuration>(1.0 / kFps);
        params.setData<kRtmpSessionParamVideoBitrate>(500000);
        params.setData<kRtmpSessionParamAudioFrequency>(double(kRate));
        params.setData<kRtmpSessionParamStereo>(true);
        session_->setSessionParameters(params);
    }
    ~Publisher() { end(); }

    void buildEncoders() {
        chain_ = LiveSimpleSession::makeEncodeChain({kWidth, kHeight}, kFps, 500000, float(kRate), 2, session_);
        venc_ = chain_.h264Encoder;
        aenc_ = chain_.aacEncoder;
        pb_.reset(media::PixelBuffer::create(kWidth, kHeight));
    }

    // Feeds `frames` video frames with the audio that belongs to them (or that audio alone), keeping the send queue
    // short.
    void feed(int frames, bool withVideo = true) {
        for (int n = 0; n < frames; ++n, ++frame_) {
            const double t = frame_ * 1000.0 / kFps;
            while (audioFrames_ * 1000.0 / kRate <= t) {
                auto pcm = tone(1024, 2, kRate, audioFrames_);
                AudioFormatMetadata md(audioFrames_ * 1000.0 / kRate);
                aenc_->pushBuffer(pcm.data(), pcm.size(), md);
                audioFrames_ += 1024;
            }
            if (withVideo) {
                paintFrame(pb_.get(), frame_);
                VideoFrameMetadata md(t, t);
                venc_->pushBuffer(reinterpret_cast<const uint8_t*>(pb_.get()), 8, md);
            }
            waitFor([&] { return session_->backlog() < 20; }, 5);
        }
    }
    bool drain() {
        return waitFor([&] { return session_->backlog() == 0; }, 5);
    }
    void end() {
        if (session_) session_->setEndFlag(1);
        session_.reset();
    }
    LibRtmpSessionMgr& session() { return *session_; }
    std::shared_ptr<LibRtmpSessionMgr> handle() { return session_; }

    States states;

private:
    std::shared_ptr<LibRtmpSessionMgr> session_;
    LiveSimpleSession::EncodeChain chain_;
    std::shared_ptr<ITransform> venc_, aenc_;
    media::PixelBufferPtr pb_;
    int frame_ = 0;
    long audioFrames_ = 0;
};

double number(const std::string& text, const std::string& key) {
    auto at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size() + 1);
}

double rate(const std::string& text, const std::string& key) {
    auto at = text.find(key + "=");
    if (at == std::string::npos) return -1;
    double num = std::atof(text.c_str() + at + key.size() + 1);
    auto slash = text.find('/', at);
    double den = slash == std::string::npos ? 1 : std::atof(text.c_str() + slash + 1);
    return den > 0 ? num / den : -1;
}

void expectDecodableRecording(const std::string& path, double seconds) {
    const std::string v = probe(path, "-select_streams v -show_entries stream=codec_name,width,height,avg_frame_rate");
    const std::string a = probe(path, "-select_streams a -show_entries stream=codec_name,sample_rate,channels");
    const std::string f = probe(path, "-show_entries format=duration");
    EXPECT_NE(v.find("codec_name=h264"), std::string::npos) << v;
    EXPECT_EQ(number(v, "width"), kWidth) << v;
    EXPECT_EQ(number(v, "height"), kHeight) << v;
    EXPECT_NEAR(rate(v, "avg_frame_rate"), kFps, 1.0) << v;
    EXPECT_NE(a.find("codec_name=aac"), std::string::npos) << a;
    EXPECT_EQ(number(a, "sample_rate"), kRate) << a;
    EXPECT_EQ(number(a, "channels"), 2) << a;
    EXPECT_NEAR(number(f, "duration"), seconds, 0.35) << f;
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(decodingTimeFault(path), "");
    const std::string first = run("ffprobe -v error -select_streams v -read_intervals %+#1 -show_entries "
                                  "frame=key_frame -of default=noprint_wrappers=1 '" + path + "'");
    EXPECT_NE(first.find("key_frame=1"), std::string::npos) << "the recording starts with a key frame: " << first;
}

class RtmpSession : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }
    void TearDown() override { base::RunLoop::main().reset(); }
};

} // namespace

TEST_F(RtmpSession, PublishesARecordingThatDecodes) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    std::vector<int> sentTypes;
    std::mutex mu;
    {
        Publisher pub(server.url("live", "cam"));
        pub.session().setSendObserver([&](int type, int, const uint8_t*, size_t) {
            std::lock_guard<std::mutex> lk(mu);
            sentTypes.push_back(type);
        });
        ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
        EXPECT_TRUE(pub.session().isConnected());
        // A body of another message type is never sent.
        RtmpPacketMetadata script;
        script.setData<kRtmpMetadataMsgTypeId>(uint8_t(18));
        const uint8_t junk[4] = {2, 0, 1, 'x'};
        pub.session().pushBuffer(junk, sizeof junk, script);

        pub.buildEncoders();
        pub.feed(3 * kFps);
        ASSERT_TRUE(pub.drain());
        pub.end();
        EXPECT_EQ(pub.states.all(), std::vector<ClientState_t>{ClientConnected});
    }
    server.stop();
    for (int t : sentTypes) EXPECT_TRUE(t == 8 || t == 9) << t;
    expectDecodableRecording(server.recordingPath("cam"), 3.0);
}

TEST_F(RtmpSession, AudioAloneIsPublished) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    {
        Publisher pub(server.url("live", "mic"));
        ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
        pub.buildEncoders();
        pub.feed(2 * kFps, false);
        ASSERT_TRUE(pub.drain());
        pub.end();
    }
    server.stop();
    const std::string path = server.recordingPath("mic");
    const std::string a = probe(path, "-select_streams a -count_packets -show_entries stream=codec_name,nb_read_packets");
    EXPECT_NE(a.find("codec_name=aac"), std::string::npos) << a;
    // Two seconds are about 86 windows of 1024 frames; the encoder keeps its last ones.
    EXPECT_GE(number(a, "nb_read_packets"), 75) << a;
    EXPECT_EQ(probe(path, "-select_streams v -show_entries stream=codec_name"), "");
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(decodingTimeFault(path), "");
}

// Picture n and the sound windows are fed with their capture times, as the mixers stamp them. The viewer's player
// keeps the two in step by the times on the wire: a picture must be shown when the sound captured with it is.
TEST_F(RtmpSession, EachPictureIsShownWithTheSoundCapturedWithIt) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    std::mutex mu;
    std::vector<int> pictures, sounds;  // presentation times on the wire
    {
        Publisher pub(server.url("live", "sync"));
        pub.session().setSendObserver([&](int type, int timestamp, const uint8_t* body, size_t size) {
            std::lock_guard<std::mutex> lk(mu);
            if (type == 9 && size >= 5 && body[1] == 1) {
                const int offset = (body[2] << 16) | (body[3] << 8) | body[4];
                pictures.push_back(timestamp + offset);
            }
            if (type == 8 && size >= 2 && body[1] == 1) sounds.push_back(timestamp);
        });
        ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
        pub.buildEncoders();
        pub.feed(kFps);
        ASSERT_TRUE(pub.drain());
        pub.end();
    }
    server.stop();
    const int cts = LiveSimpleSession::ctsOffsetForFps(kFps);
    std::sort(pictures.begin(), pictures.end());
    ASSERT_GE(pictures.size(), size_t(kFps / 2));
    ASSERT_GE(sounds.size(), size_t(20));
    // Times are whole milliseconds, each truncated on its own way.
    for (size_t n = 0; n < pictures.size(); ++n)
        EXPECT_NEAR(pictures[n], n * 1000.0 / kFps + cts, 1.0) << "picture " << n;
    for (size_t k = 0; k < sounds.size(); ++k)
        EXPECT_NEAR(sounds[k], k * 1024 * 1000.0 / kRate + cts, 1.0) << "sound window " << k;
}

// What goes on the wire for bodies pushed straight into the output, by timestamp and composition offset.
TEST_F(RtmpSession, EachTrackRisesFromTheLinksFirstTimestamp) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    struct Sent {
        int type, timestamp, offset;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    std::mutex mu;
    {
        Publisher pub(server.url("live", "wire"));
        pub.session().setSendObserver([&](int type, int timestamp, const uint8_t* body, size_t size) {
            std::lock_guard<std::mutex> lk(mu);
            const int offset = type == 9 && size >= 5 ? (body[2] << 16) | (body[3] << 8) | body[4] : -1;
            sent.push_back({type, timestamp, offset});
        });
        ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
        auto push = [&](int type, int timestamp, std::vector<uint8_t> body) {
            RtmpPacketMetadata md;
            md.setData<kRtmpMetadataMsgTypeId>(uint8_t(type));
            md.setData<kRtmpMetadataTimestamp>(timestamp);
            pub.session().pushBuffer(body.data(), body.size(), md);
        };
        const std::vector<uint8_t> avc = {0x17, 0, 0, 0, 0, 1, 0x4D, 0x40, 0x1F, 0xFF, 0xE1, 0, 0, 1, 0, 0};
        push(8, 100, {0xAF, 1, 0x21});             // audio before its configuration: nothing to decode it with
        ASSERT_TRUE(pub.drain());
        push(8, 100, {0xAF, 0, 0x12, 0x10});       // its configuration
        push(9, 90, {0x27, 1, 0, 0, 10, 0, 0, 0}); // video before a key frame
        push(8, 110, {0xAF, 1, 0x21});             // audio flows at once, opening the link at 110
        push(9, 60, avc);
        push(9, 60, {0x17, 1, 0, 0, 80, 0, 0, 0}); // key frame decoded at 60, shown at 140
        push(9, 93, {0x27, 1, 0, 0, 80, 0, 0, 0}); // decoded at 93, shown at 173
        push(8, 133, {0xAF, 1, 0x21});
        push(8, 133, {0xAF, 1, 0x21});             // a repeated time moves on by one
        push(9, 126, {0x27, 1, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(pub.drain());
        pub.end();
    }
    server.stop();
    const std::vector<Sent> expected = {
        {8, 110, -1}, {8, 110, -1},             // configuration, then the first audio
        {9, 110, 0},  {9, 110, 30},             // video configuration and key frame moved to the start
        {9, 111, 62}, {8, 133, -1}, {8, 134, -1}, {9, 126, 0},
    };
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(sent[i] == expected[i]) << i << ": type " << sent[i].type << " at " << sent[i].timestamp
                                            << " offset " << sent[i].offset;
}

// A server that stops reading: the send blocks, the queue fills, and the body after the hundredth drops the backlog
// with one line that gives the length the queue was left with.
TEST_F(RtmpSession, AFullQueueIsDroppedWithOneLine) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    base::LogCapture logs;
    {
        Publisher pub(server.url("live", "stall"));
        ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
        auto push = [&](std::vector<uint8_t> body) {
            RtmpPacketMetadata md;
            md.setData<kRtmpMetadataMsgTypeId>(uint8_t(9));
            md.setData<kRtmpMetadataTimestamp>(0);
            pub.session().pushBuffer(body.data(), body.size(), md);
        };
        push({0x17, 0, 0, 0, 0, 1, 0x4D, 0x40, 0x1F, 0xFF, 0xE1, 0, 0, 1, 0, 0});
        std::vector<uint8_t> frame(256 * 1024, 0x55);
        frame[0] = 0x17;
        frame[1] = 1;
        ::kill(server.pid(), SIGSTOP);
        for (int i = 0; i < 400 && !logs.contains("is over"); ++i) {
            push(frame);
            frame[0] = 0x27;
            waitFor([] { return false; }, 0.002);
        }
        ::kill(server.pid(), SIGCONT);
        pub.end();
    }
    server.stop();
    std::vector<std::string> over;
    for (const auto& line : logs.lines())
        if (line.find("is over") != std::string::npos) over.push_back(line);
    ASSERT_FALSE(over.empty()) << logs.joined();
    EXPECT_EQ(over.front(), "##RTMP send queue length[1] is over 100\r\n");
}

TEST_F(RtmpSession, ReconnectsAfterTheServerRestartsAndTheNewRecordingDecodes) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    Publisher pub(server.url("live", "cam"));
    ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 5)) << server.errorLog();
    pub.buildEncoders();
    pub.feed(kFps);
    ASSERT_TRUE(pub.drain());
    server.stop();
    // Frames go on while the server is away; the send that fails brings the link down.
    for (int i = 0; i < 20 && pub.session().isConnected(); ++i) {
        pub.feed(3);
        waitFor([&] { return !pub.session().isConnected(); }, 0.05);
    }
    EXPECT_FALSE(pub.session().isConnected());
    const int attemptsBefore = pub.session().connectAttempts();
    ASSERT_TRUE(server.start()) << server.errorLog();
    ASSERT_TRUE(waitFor([&] { return pub.session().isConnected(); }, 6));
    EXPECT_GT(pub.session().connectAttempts(), attemptsBefore);
    pub.feed(int(2.5 * kFps));
    ASSERT_TRUE(pub.drain());
    pub.end();
    server.stop();
    EXPECT_EQ(pub.states.all(), std::vector<ClientState_t>{ClientConnected}) << "a reconnection reports nothing";
    // The second recording holds what was sent after the reconnection: from its next key frame on.
    const std::string path = server.recordingPath("cam", 2);
    EXPECT_EQ(decodeErrors(path), "");
    EXPECT_EQ(decodingTimeFault(path), "");
    const std::string v = probe(path, "-select_streams v -show_entries stream=codec_name,width,height");
    EXPECT_NE(v.find("codec_name=h264"), std::string::npos) << v;
    EXPECT_NE(probe(path, "-select_streams a -show_entries stream=codec_name").find("aac"), std::string::npos);
    const std::string first = run("ffprobe -v error -select_streams v -read_intervals %+#1 -show_entries "
                                  "frame=key_frame -of default=noprint_wrappers=1 '" + path + "'");
    EXPECT_NE(first.find("key_frame=1"), std::string::npos) << first;
}

TEST_F(RtmpSession, UnreachableServerReportsOnceRetriesWithBackOffThenConnects) {
    testsupport::NginxRtmp server;
    ASSERT_TRUE(server.start()) << server.errorLog();
    server.stop();  // its port now refuses connections
    Publisher pub(server.url("live", "cam"));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return pub.session().connectAttempts() >= 4; }, 30));
    const double spent = elapsedSince(t0);
    // 100 + 200 + 400 ms of waiting lie between the first and the fourth attempt.
    EXPECT_GE(spent, 0.6);
    EXPECT_EQ(pub.states.all(), std::vector<ClientState_t>{ClientNotConnected});

    ASSERT_TRUE(server.start()) << server.errorLog();
    ASSERT_TRUE(waitFor([&] { return pub.states.count(ClientConnected) == 1; }, 30));
    testsupport::secondsTaken("the end of a publish", 60, [&] { pub.end(); });
    EXPECT_EQ(pub.states.all(), (std::vector<ClientState_t>{ClientNotConnected, ClientConnected}));
}

TEST_F(RtmpSession, EndFlagDuringAConnectAttemptReturnsWithinTheConnectLimit) {
    // A listener that never accepts, its queue already full: connection attempts hang until the limit.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, (sockaddr*)&a, sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, (sockaddr*)&a, &len);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, (sockaddr*)&a, sizeof a);
        fillers.push_back(s);
    }
    base::LogCapture logs;
    auto states = std::make_shared<States>();
    {
        LibRtmpSessionMgr session("rtmp://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/live/cam",
                                  [states](LibRtmpSessionMgr&, ClientState_t s) { states->add(s); });
        RtmpSessionParams params;
        session.setSessionParameters(params);
        // The attempt is in its TCP connect, which the full queue holds until the limit.
        ASSERT_TRUE(waitFor([&] { return logs.contains("RTMP connect socket="); }, 2));
        // The end breaks the connect off: its wait is not the one that runs out (a time would be load's to stretch).
        testsupport::secondsTaken("the end during a connect", 60, [&] { session.setEndFlag(1); });
        EXPECT_FALSE(logs.contains("timed out")) << logs.joined();
        EXPECT_EQ(session.connectAttempts(), 1);
    }
    EXPECT_TRUE(states->all().empty()) << "nothing is reported after the end flag";
    for (int s : fillers) ::close(s);
    ::close(listener);
}

// Ingests that keep a link busy and never let the publish go on, and a resolver that never answers the ingest's
// name. Each end breaks off what the link is blocked in rather than waiting on the ingest, the resolver, or the
// link's own timeout, which a byte now and then keeps renewing.
TEST_F(RtmpSession, AnEndBreaksOffWhatTheLinkIsBlockedIn) {
    using namespace std::chrono_literals;
    enum class Blocked { InTheLookup, InTheConnect, OnTheAir };
    struct Case {
        const char* what;
        testsupport::Answer answer;
        Blocked blocked;
    };
    const Case cases[] = {
        {"a lookup the resolver never answers", testsupport::answerWith(testsupport::rtmpwire::publishAnswer()),
         Blocked::InTheLookup},
        {"a connect kept going by pings", testsupport::keepsTheConnectGoing(2s), Blocked::InTheConnect},
        {"a connect kept going a byte at a time", testsupport::tricklesItsAnswer(2s), Blocked::InTheConnect},
        {"a send to an ingest that stopped reading", testsupport::keepsTheConnectGoing(2s, true), Blocked::OnTheAir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::IngestDouble ingest(c.answer);
        std::optional<testsupport::HeldLookup> resolver;
        if (c.blocked == Blocked::InTheLookup) resolver.emplace();
        Publisher publisher(ingest.url());
        LibRtmpSessionMgr& session = publisher.session();
        switch (c.blocked) {
        case Blocked::InTheLookup: ASSERT_TRUE(waitFor([&] { return resolver->entered() >= 1; }, 20)); break;
        case Blocked::InTheConnect: ASSERT_TRUE(waitFor([&] { return ingest.handshakes() >= 1; }, 20)); break;
        case Blocked::OnTheAir:
            ASSERT_TRUE(waitFor([&] { return session.isConnected(); }, 20));
            ASSERT_TRUE(testsupport::blockTheSend(session));
            break;
        }
        base::LogCapture endLogs;
        const double waited = testsupport::secondsTaken("the end", 60, [&] { session.setEndFlag(1); });
        std::printf("[ measured ] %s: the end waited %.3f s\n", c.what, waited);
        std::fflush(stdout);
        // Left alone, a write the ingest takes nothing of ends only by its timeout, as EAGAIN.
        EXPECT_FALSE(endLogs.contains("RTMP send error " + std::to_string(EAGAIN)))
            << "the end waited for a write's own timeout\n" << endLogs.joined();
        if (resolver) {
            EXPECT_EQ(resolver->returned(), 0) << "the end waited for the lookup";
            // Its answer, once it comes, is dropped: nothing connects after the end.
            resolver.reset();
            EXPECT_EQ(ingest.handshakes(), 0);
            EXPECT_EQ(session.connectAttempts(), 1);
            EXPECT_TRUE(publisher.states.all().empty());
        }
    }
}

// librtmp closes the link when a write fails while it answers the ingest, and goes on to its next command: what the
// close freed must still be there for it. A stop's shutdown makes such a write fail at any time.
TEST_F(RtmpSession, AWriteThatFailsWhileAnsweringTheIngestFailsTheConnect) {
    base::LogCapture logs;
    for (int i = 0; i < 5; ++i) {
        testsupport::IngestDouble ingest(testsupport::answersTheConnectThenResets());
        RtmpConnection connection(ingest.url());
        EXPECT_EQ(connection.connect(), -4);
        EXPECT_FALSE(connection.linkUp());
    }
    EXPECT_TRUE(logs.contains("RTMP send error")) << logs.joined();
}

TEST_F(RtmpSession, AConnectNotPublishedByItsDeadlineIsCutAndTriedAgain) {
    base::LogCapture logs;
    testsupport::IngestDouble ingest(testsupport::keepsTheConnectGoing(std::chrono::seconds(2)));
    Publisher publisher(ingest.url());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return publisher.session().connectAttempts() >= 2; },
                        RtmpConnection::kPublishDeadlineSeconds + 30));
    std::printf("[ measured ] the second attempt began %.1f s after the first\n", elapsedSince(t0));
    std::fflush(stdout);
    EXPECT_EQ(publisher.states.all(), std::vector<ClientState_t>{ClientNotConnected});
    EXPECT_TRUE(logs.contains("not published within")) << logs.joined();
    EXPECT_FALSE(publisher.session().isConnected());
}

// The pauses the session logged before its connects, in order, each with how long the link lost before it had
// carried the publish (-1 after a connect that failed).
struct Pause {
    long long held;
    int ms;
};
std::vector<Pause> pausesLogged(const base::LogCapture& logs) {
    std::vector<Pause> pauses;
    std::istringstream lines(logs.joined());
    for (std::string line; std::getline(lines, line);) {
        Pause p{-1, 0};
        if (std::sscanf(line.c_str(), "RTMP link lost %lld ms after it was published; next connect in %d ms", &p.held,
                        &p.ms) == 2 ||
            std::sscanf(line.c_str(), "RTMP connect failed; next connect in %d ms", &p.ms) == 1)
            pauses.push_back(p);
    }
    return pauses;
}

// An ingest that drops each link right after saying the stream is published gets its next links after growing
// pauses, as a refused connect does, where it got them one on the heels of another; a link that carried the
// publish a while resets the pauses, and is made again at once.
TEST_F(RtmpSession, ALinkLostBeforeItHeldIsTriedAgainAfterGrowingPauses) {
    base::LogCapture logs;
    std::promise<void> firstLinkEnds;
    testsupport::IngestDouble ingest(testsupport::publishesThenCloses(firstLinkEnds.get_future().share()));
    struct Release {
        std::promise<void>& p;
        bool done = false;
        void operator()() {
            if (!std::exchange(done, true)) p.set_value();
        }
        ~Release() { (*this)(); }
    } release{firstLinkEnds};
    Publisher pub(ingest.url());
    ASSERT_TRUE(waitFor([&] { return pub.session().isConnected(); }, 20));
    pub.buildEncoders();
    // The first link is held past the session's mark by its own clock, which started before this one.
    const auto seen = std::chrono::steady_clock::now();
    while (elapsedSince(seen) < LibRtmpSessionMgr::kLinkHeldMs / 1000.0 + 0.5) pub.feed(3);
    release();
    // The held link's loss and five pauses after it. The data fed is what finds each link gone; the ingest closes
    // each only once the client has sent its publish, so every one is lost after its publish.
    const auto t0 = std::chrono::steady_clock::now();
    while (pausesLogged(logs).size() < 6 && elapsedSince(t0) < 120) {
        pub.feed(3);
        waitFor([] { return false; }, 0.02);
    }
    pub.end();
    const auto pauses = pausesLogged(logs);
    ASSERT_GE(pauses.size(), 6u) << logs.joined();
    EXPECT_GE(pauses[0].held, LibRtmpSessionMgr::kLinkHeldMs);
    EXPECT_EQ(pauses[0].ms, 0) << "a link that held is made again at once";
    int linksLost = 0;
    for (size_t i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(pauses[i].held, LibRtmpSessionMgr::kLinkHeldMs);
        linksLost += pauses[i].held >= 0;
        // 100, 200, 400, 800 and 1600 ms.
        EXPECT_EQ(pauses[i].ms, std::min(LibRtmpSessionMgr::kRetryDelayFirstMs << (i - 1),
                                         LibRtmpSessionMgr::kRetryDelayMaxMs));
    }
    EXPECT_EQ(linksLost, 5) << logs.joined();
    EXPECT_LE(pub.states.count(ClientConnected), 1) << "a link made again reports nothing";
}

TEST_F(RtmpSession, UrlThatDoesNotFitIsRefused) {
    base::LogCapture logs;
    auto states = std::make_shared<States>();
    {
        LibRtmpSessionMgr session("rtmp://127.0.0.1:1/live/" + std::string(240, 'k'),
                                  [states](LibRtmpSessionMgr&, ClientState_t s) { states->add(s); });
        RtmpSessionParams params;
        params.setData<kRtmpSessionParamStereo>(true);
        session.setSessionParameters(params);
        EXPECT_EQ(session.audioChannelCount(), 2);
        ASSERT_TRUE(waitFor([&] { return !states->all().empty(); }, 2));
        session.setEndFlag(1);
        EXPECT_EQ(session.connectAttempts(), 0);
    }
    EXPECT_EQ(states->all(), std::vector<ClientState_t>{ClientNotConnected});
    EXPECT_TRUE(logs.contains("256 bytes")) << logs.joined();
}

TEST(PacketQueue, AFullQueueDropsItsWholeBacklog) {
    PacketQueue q(100);
    const uint8_t body[3] = {1, 2, 3};
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(q.append(body, 3, 9, i));
    EXPECT_EQ(q.length(), 100);
    EXPECT_TRUE(q.append(body, 3, 8, 100));
    EXPECT_EQ(q.length(), 1);
    auto e = q.take();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->timestamp, 100);
    EXPECT_EQ(e->type, 8);
    EXPECT_EQ(std::vector<uint8_t>(e->data.get(), e->data.get() + e->size), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_FALSE(q.take());
}

TEST(LibRtmpSessionMgr, BodiesBeforeAConnectionAreDropped) {
    LibRtmpSessionMgr session("rtmp://127.0.0.1:1/live/x", nullptr);
    RtmpPacketMetadata md;
    md.setData<kRtmpMetadataMsgTypeId>(uint8_t(9));
    const uint8_t body[6] = {0x27, 1, 0, 0, 0, 9};
    session.pushBuffer(body, sizeof body, md);
    EXPECT_EQ(session.queueLength(), 0);
    EXPECT_FALSE(session.isConnected());
}
