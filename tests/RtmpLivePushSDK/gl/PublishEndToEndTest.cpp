// The facade publishes the virtual camera and microphone through both mixers and the encoders into nginx.
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/PipelineTestSupport.h"
#include "platform/base/RunLoop.h"
#include "platform/media/GLContext.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualMicrophone.h"
#include "support/NginxRtmp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>

namespace {

using namespace pipelinetest;

struct Heard {
    int state;
    std::string label;  // the queue that reported it ("" for a plain thread)
};

class Recorder : public LIVESessionDelegate {
public:
    void LiveConnectionStatusChanged(int state) override {
        std::lock_guard<std::mutex> lk(mu_);
        heard_.push_back({state, livecore::JobQueue::currentLabel()});
    }
    std::vector<Heard> heard() {
        std::lock_guard<std::mutex> lk(mu_);
        return heard_;
    }
    bool has(int state) {
        for (auto& h : heard())
            if (h.state == state) return true;
        return false;
    }
    std::string labelOf(int state) {
        for (auto& h : heard())
            if (h.state == state) return h.label;
        return "?";
    }
    void clear() {
        std::lock_guard<std::mutex> lk(mu_);
        heard_.clear();
    }

private:
    std::mutex mu_;
    std::vector<Heard> heard_;
};

// One RGB pixel of frame n of a 360 x 640 recording, as ffmpeg decodes it.
std::vector<int> pixelAt(const std::string& path, int frame, int x, int y) {
    constexpr size_t kFrame = 360 * 640 * 3;
    std::string out = run("ffmpeg -nostdin -v error -i '" + path + "' -frames:v " + std::to_string(frame + 1) +
                          " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t at = size_t(frame) * kFrame + (size_t(y) * 360 + size_t(x)) * 3;
    if (out.size() < (size_t(frame) + 1) * kFrame) return {};
    return {uint8_t(out[at]), uint8_t(out[at + 1]), uint8_t(out[at + 2])};
}

double durationOf(const std::string& path) {
    std::string d = probe(path, "-show_entries format=duration");
    auto at = d.find('=');
    return at == std::string::npos ? 0 : std::atof(d.c_str() + at + 1);
}

class PublishEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        media::CaptureDevice::resetForTesting();
        media::AudioSession::sharedInstance().resetForTesting();
        ASSERT_TRUE(nginx_.start()) << nginx_.errorLog();
        recorder_ = std::make_shared<Recorder>();
        LiveStreamSDK::sharedinstance().setDelegate(recorder_);
        liveBefore_ = media::PixelBuffer::liveCount();
    }
    void TearDown() override {
        LiveStreamSDK::sharedinstance().LiveRelease();
        base::RunLoop::main().drain();
        EXPECT_EQ(media::PixelBuffer::liveCount(), liveBefore_);
        EXPECT_EQ(media::GLContext::liveCount(), 0);
    }
    bool waitFor(int state, double seconds = 10) {
        return base::RunLoop::main().runUntil([&] { return recorder_->has(state); }, seconds);
    }
    // Lets the recording grow by `seconds` of real time.
    void publishFor(double seconds) { base::RunLoop::main().runUntil([] { return false; }, seconds); }
    // nginx closes the file once the stream has gone.
    std::string settled(const std::string& stream, const std::string& copyTo) {
        const std::string path = nginx_.recordingPath(stream);
        base::RunLoop::main().runUntil([&] { return durationOf(path) > 0.5; }, 5);
        std::filesystem::copy_file(path, copyTo, std::filesystem::copy_options::overwrite_existing);
        return copyTo;
    }

    testsupport::NginxRtmp nginx_;
    std::shared_ptr<Recorder> recorder_;
    TempDir dir_;
    long liveBefore_ = 0;
};

TEST_F(PublishEndToEnd, PublishesCameraAndMicrophoneWithTheFilterInPixelsAndReconnects) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 180, 320));
    sdk.LiveInit(nginx_.url("live", "cam"), host, {360, 640}, 600000, 15);
    ASSERT_EQ(sdk.destination(), "rtmp://127.0.0.1:" + std::to_string(nginx_.port()) + "/live");
    ASSERT_EQ(sdk.liveName(), "cam");

    ASSERT_TRUE(waitFor(1)) << "no preview frame";
    EXPECT_EQ(recorder_->labelOf(1), "com.livecore.composite");
    sdk.connect();
    ASSERT_TRUE(waitFor(3)) << nginx_.errorLog();
    EXPECT_EQ(recorder_->labelOf(3), "com.livecore.librtmp.send");
    publishFor(3);
    sdk.disconnect();
    ASSERT_TRUE(recorder_->has(4));
    // Ending runs on the graph queue, so a start queued before it never overtakes it.
    EXPECT_EQ(recorder_->labelOf(4), "com.livecore.session.graph");
    const std::string plain = settled("cam", dir_.path + "/plain.flv");

    const std::string streams = probe(plain, "-show_entries stream=codec_name,width,height,sample_rate,channels");
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("width=360"), std::string::npos) << streams;
    EXPECT_NE(streams.find("height=640"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    EXPECT_NE(streams.find("sample_rate=44100"), std::string::npos) << streams;
    EXPECT_NE(streams.find("channels=2"), std::string::npos) << streams;
    const std::string rate = probe(plain, "-select_streams v -show_entries stream=r_frame_rate");
    EXPECT_NE(rate.find("15/1"), std::string::npos) << rate;
    const double length = durationOf(plain);
    EXPECT_GT(length, 2.0);
    EXPECT_LT(length, 6.0);
    EXPECT_EQ(decodeErrors(plain), "");
    EXPECT_EQ(decodingTimeFault(plain), "");

    // The back camera's first bar is saturated red: plain, it stays red.
    auto red = pixelAt(plain, 10, 20, 560);
    ASSERT_EQ(red.size(), 3u);
    EXPECT_GT(red[0], 180) << red[0] << "," << red[1] << "," << red[2];
    EXPECT_LT(red[1], 70);
    EXPECT_LT(red[2], 70);

    // Grayscale on the same session, a second publish: the red bar becomes an even grey.
    recorder_->clear();
    sdk.setFilter(3);
    sdk.connect();
    ASSERT_TRUE(waitFor(3)) << nginx_.errorLog();
    publishFor(2.5);
    sdk.disconnect();
    const std::string grey = settled("cam", dir_.path + "/grey.flv");
    EXPECT_EQ(decodeErrors(grey), "") << "the second recording decodes from its first frame";
    EXPECT_EQ(decodingTimeFault(grey), "");
    auto g = pixelAt(grey, 10, 20, 560);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0], g[1], 12) << g[0] << "," << g[1] << "," << g[2];
    EXPECT_NEAR(g[1], g[2], 12);
    EXPECT_NEAR(g[0], 0.299 * 255, 25);
}

TEST_F(PublishEndToEnd, ReleaseReturnsWithinTheConnectBoundAndLeavesNothing) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    struct Case {
        const char* what;
        std::string url;
        double publishFirst;
    };
    const Case cases[] = {
        {"during a publish", nginx_.url("live", "rel"), 1.5},
        // A documentation address nobody answers: the connect runs into its bound.
        {"during a connect to an unreachable server", "rtmp://192.0.2.1:1935/live/none", 0.3},
        {"right after connect", nginx_.url("live", "rel2"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_->clear();
        auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160));
        sdk.LiveInit(c.url, host, {180, 320}, 300000, 15);
        ASSERT_TRUE(waitFor(1));
        sdk.connect();
        if (c.publishFirst > 0) publishFor(c.publishFirst);
        const auto start = std::chrono::steady_clock::now();
        sdk.LiveRelease();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, 3.0);
        base::RunLoop::main().drain();
        EXPECT_EQ(media::PixelBuffer::liveCount(), liveBefore_);
        EXPECT_EQ(media::GLContext::liveCount(), 0);
        EXPECT_EQ(media::glObjectCount(), 0);
        EXPECT_EQ(media::AudioUnit::liveCount(), 0);
    }
}

} // namespace
