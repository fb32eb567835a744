// The publishing session's audio format rules, and the states it reports from its first preview frame on.
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "platform/base/RunLoop.h"
#include "platform/media/GLContext.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualMicrophone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class StateRecorder : public LiveSimpleSessionDelegate {
public:
    void connectionStatusChanged(int state) override {
        std::lock_guard<std::mutex> lk(mu_);
        heard_.push_back(state);
    }
    std::vector<int> heard() {
        std::lock_guard<std::mutex> lk(mu_);
        return heard_;
    }

private:
    std::mutex mu_;
    std::vector<int> heard_;
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main();  // the test's thread is the main thread
        media::CaptureDevice::resetForTesting();
        media::AudioSession::sharedInstance().resetForTesting();
        liveBefore_ = media::PixelBuffer::liveCount();
    }
    void TearDown() override {
        base::RunLoop::main().drain();
        EXPECT_EQ(media::GLContext::liveCount(), 0);
        EXPECT_EQ(media::PixelBuffer::liveCount(), liveBefore_);
    }
    // Small and slow: the software GL driver draws it cheaply.
    static std::shared_ptr<LiveSimpleSession> make() {
        return LiveSimpleSession::initWithVideoSize({32, 32}, 15, 300000);
    }
    // Waits until the mixer has put out n more frames.
    static bool moreFrames(LiveSimpleSession& session, long n) {
        const long target = session.framesMixed() + n;
        return base::RunLoop::main().runUntil([&] { return session.framesMixed() >= target; }, 10);
    }

    long liveBefore_ = 0;
};

TEST_F(Session, AudioFormatIsRecordedByItsRulesWhateverTheMixerIsTold) {
    auto session = make();
    EXPECT_EQ(session->audioSampleRate(), 44100.f);
    EXPECT_EQ(session->audioChannelCount(), 2);
    EXPECT_EQ(session->micGain(), 0.f) << "the initialiser's gain came before there was an audio mixer";
    session->runOnGraphQueue([] {});  // the graph, with its audio mixer, is built
    const struct {
        float given, recorded;
    } rates[] = {{48000, 44100}, {44100, 44100}, {33076, 44100}, {33075, 22050},
                 {32000, 22050}, {22050, 22050}, {8000, 22050},  {0, 22050}};
    for (const auto& r : rates) {
        session->setAudioSampleRate(r.given);
        EXPECT_EQ(session->audioSampleRate(), r.recorded) << r.given;
    }
    for (int given : {1, 6, 2}) {
        session->setAudioChannelCount(given);
        EXPECT_EQ(session->audioChannelCount(), 2) << given;
    }
    session->setAudioSampleRate(44100);
    session->setMicGain(0.5f);
    EXPECT_EQ(session->micGain(), 0.5f) << "with the mixer there, the gain is kept";
}

TEST_F(Session, AStateSetBeforeTheFirstPreviewFrameStays) {
    // (An idle session's first frame is the next test's start.)
    for (int before : {SessionConnecting, SessionEnded}) {
        SCOPED_TRACE(before);
        StateRecorder recorder;
        auto session = make();
        session->setDelegate(&recorder);
        session->setRtmpSessionState(before);
        // The graph is built on its own queue, and its GL set-up alone outlasts the two calls above by far.
        ASSERT_EQ(session->framesMixed(), 0);
        ASSERT_TRUE(moreFrames(*session, 3));
        EXPECT_EQ(recorder.heard(), std::vector<int>{before});
        EXPECT_EQ(session->rtmpSessionState(), before);
        session.reset();
    }
}

TEST_F(Session, TheFirstFrameReportsPreviewReadyOnceThenOnlyTheOutputDoesAndAnEndWithoutPublishReportsNothing) {
    StateRecorder recorder;
    auto session = make();
    session->setDelegate(&recorder);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return !recorder.heard().empty(); }, 10));
    ASSERT_TRUE(moreFrames(*session, 3));
    EXPECT_EQ(recorder.heard(), std::vector<int>{SessionPreviewReady}) << "once, whatever the frames that follow";

    // Nothing listens there: the output reports that it is not connected, once.
    session->startRtmpSessionWithURL("rtmp://127.0.0.1:1/live", "x");
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return recorder.heard().size() >= 2; }, 10));
    session->endRtmpSession();
    EXPECT_EQ(recorder.heard(), (std::vector<int>{SessionPreviewReady, SessionPreviewReady, SessionEnded}));

    ASSERT_TRUE(moreFrames(*session, 3));
    session->endRtmpSession();
    EXPECT_EQ(recorder.heard().size(), 3u) << "frames after the end, and an end with no publish, report nothing";
    EXPECT_EQ(session->rtmpSessionState(), SessionEnded);
    session.reset();
}

// The output's queue sets "connecting" while the mixer's thread is still telling "preview ready": the delegate hears
// them in the order they were set, one at a time, so the screen never ends on a state that was already left.
TEST_F(Session, AStateSetWhileAnotherIsToldIsHeardAfterIt) {
    struct Recorder : LiveSimpleSessionDelegate {
        std::mutex mu;
        std::condition_variable changed;
        std::vector<int> heard;
        bool connectingSet = false;
        LiveSimpleSession* session = nullptr;
        std::thread output;
        void connectionStatusChanged(int state) override {
            std::unique_lock<std::mutex> lk(mu);
            if (state == SessionPreviewReady) {
                output = std::thread([this] {
                    session->setRtmpSessionState(SessionConnecting);
                    std::lock_guard<std::mutex> set(mu);
                    connectingSet = true;
                    changed.notify_all();
                });
                // Told states come one at a time, so this wait can only run out; the report is made after it.
                changed.wait_for(lk, std::chrono::milliseconds(500), [this] { return connectingSet; });
            }
            heard.push_back(state);
        }
    };
    Recorder recorder;
    auto session = make();
    recorder.session = session.get();
    session->setDelegate(&recorder);
    ASSERT_TRUE(moreFrames(*session, 1));
    ASSERT_TRUE(base::RunLoop::main().runUntil(
        [&] {
            std::lock_guard<std::mutex> lk(recorder.mu);
            return recorder.heard.size() >= 2;
        },
        10));
    recorder.output.join();
    EXPECT_EQ(recorder.heard, (std::vector<int>{SessionPreviewReady, SessionConnecting}));
    EXPECT_EQ(session->rtmpSessionState(), SessionConnecting);
    session->setDelegate(nullptr);
    session.reset();
}

} // namespace
