// The facade publishes the virtual camera and microphone through both mixers and the encoders into nginx.
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/PipelineTestSupport.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/GLContext.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualMicrophone.h"
#include "support/FullListener.h"
#include "support/HangGuard.h"
#include "support/NginxRtmp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>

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

// ThreadSanitizer runs the pipeline several times slower: publish longer there, so a recording still holds
// enough frames to judge.
#if defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 3;
#else
constexpr double kSlowdown = 1;
#endif

// Video frames a recording needs to be judged: the frame grid check leaves out the first few.
constexpr int kFramesToJudge = 20;
// Frames of 15 a second that span more than 2 s: past the first three, which may be off the grid, 31 slots.
constexpr int kFramesOver2s = 3 + 2 * 15 + 2;

// A frame from the last part of a recording, well past any the encoder started on.
int settledFrame(const std::string& path) {
    const std::string n = run("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
                              "-of csv=p=0 '" + path + "'");
    return std::max(0, std::atoi(n.c_str()) * 4 / 5);
}

// One RGB pixel of frame n of a 360 x 640 recording, as ffmpeg decodes it.
std::vector<int> pixelAt(const std::string& path, int frame, int x, int y) {
    constexpr size_t kFrame = 360 * 640 * 3;
    std::string out = run("ffmpeg -nostdin -v error -i '" + path + "' -frames:v " + std::to_string(frame + 1) +
                          " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t at = size_t(frame) * kFrame + (size_t(y) * 360 + size_t(x)) * 3;
    if (out.size() < (size_t(frame) + 1) * kFrame) return {};
    return {uint8_t(out[at]), uint8_t(out[at + 1]), uint8_t(out[at + 2])};
}

// Decoding errors, without the null muxer's complaint about equal decode times after it rounds the
// millisecond timestamps to the frame rate.
std::string decodeProblems(const std::string& path) {
    std::string all = decodeErrors(path), kept;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (line.find("non monotonically increasing dts") == std::string::npos && !line.empty()) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

// Frames lie on the session's 1/fps grid: every gap between presentation times is a whole number of frame
// intervals (more than one where the mixer skipped a slot). The first frames are left out: when video starts well
// behind audio they are moved up to the link's start. "" when all fit.
std::string offFrameGrid(const std::string& path, int fps) {
    std::istringstream in(run("ffprobe -v error -select_streams v -show_entries packet=pts -of csv=p=0 '" + path + "'"));
    std::vector<long> pts;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) pts.push_back(std::atol(line.c_str()));
    if (pts.size() < 10) return "only " + std::to_string(pts.size()) + " frames";
    pts.erase(pts.begin(), pts.begin() + 3);
    std::sort(pts.begin(), pts.end());
    const double interval = 1000.0 / fps;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double gap = double(pts[i] - pts[i - 1]), slots = std::round(gap / interval);
        if (slots < 1 || std::abs(gap - slots * interval) > 1.5)
            return "gap of " + std::to_string(long(gap)) + " ms after " + std::to_string(pts[i - 1]);
    }
    return "";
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
    // One RGB pixel of the preview's latest picture (180 x 320); empty before there is one.
    static std::vector<int> previewAt(int x, int y) {
        const media::PlayerFrame shown = LiveStreamSDK::sharedinstance().session()->previewView()->frames().latest();
        if (shown.width != 180 || shown.height != 320) return {};
        const uint8_t* p = shown.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    // Waits until the preview shows a picture that `shows` accepts. The mixer draws nothing for a source that has
    // not delivered a frame yet, nor a filter before it takes effect; a publish started before then records
    // frames without them (a starved machine starts its camera late).
    static bool waitForPreview(const std::function<bool(const std::vector<int>&)>& shows, int x, int y) {
        return base::RunLoop::main().runUntil([&] { return shows(previewAt(x, y)); }, 30 * kSlowdown);
    }
    static std::string rgbText(const std::vector<int>& rgb) {
        return rgb.size() == 3 ? std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2])
                               : "no picture";
    }
    // Lets the recording grow by `seconds` of real time.
    void publishFor(double seconds) { base::RunLoop::main().runUntil([] { return false; }, seconds * kSlowdown); }
    // Publishes for `seconds` of real time and on until nginx has recorded `frames` video frames: a loaded machine
    // mixes and encodes fewer frames a second. Returns the real time published.
    double publishRecording(const std::string& stream, double seconds, int frames) {
        const auto start = std::chrono::steady_clock::now();
        publishFor(seconds);
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return nginx_.recordedVideoFrames(stream) >= frames; },
                                                   30 * kSlowdown))
            << nginx_.recordedVideoFrames(stream) << " frames recorded";
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Ends the publish and copies nginx's recording once nginx has closed it: the last frames reach nginx after
    // the disconnect returns.
    std::string settled(const std::string& stream, const std::string& copyTo) {
        const int closed = nginx_.recordingsClosed(stream);
        LiveStreamSDK::sharedinstance().disconnect();
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return nginx_.recordingsClosed(stream) > closed; }, 10))
            << nginx_.errorLog();
        std::filesystem::copy_file(nginx_.recordingPath(stream), copyTo,
                                   std::filesystem::copy_options::overwrite_existing);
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
    // The preview shows the camera's picture upright: the first (red) bar down to the bottom, the frame number's
    // blocks along the top edge. Publishing starts once it does, so every recorded frame holds the picture.
    auto red = [](const std::vector<int>& rgb) { return rgb.size() == 3 && rgb[0] > 180 && rgb[2] < 70; };
    ASSERT_TRUE(waitForPreview(red, 5, 312)) << "the preview's bar: " << rgbText(previewAt(5, 312));
    const auto block = previewAt(1, 1);
    ASSERT_EQ(block.size(), 3u);
    EXPECT_NEAR(block[0], block[2], 24) << rgbText(block);
    sdk.connect();
    ASSERT_TRUE(waitFor(3)) << nginx_.errorLog();
    EXPECT_EQ(recorder_->labelOf(3), "com.livecore.librtmp.send");
    // A machine that runs the publish for only part of its real time records less than that: the recording is
    // judged long enough once its frames, on the 15 a second grid, span more than 2 s.
    const double published = publishRecording("cam", 3, std::max(kFramesToJudge, kFramesOver2s));
    const std::string plain = settled("cam", dir_.path + "/plain.flv");
    ASSERT_TRUE(recorder_->has(4));
    // Ending runs on the graph queue, so a start queued before it never overtakes it.
    EXPECT_EQ(recorder_->labelOf(4), "com.livecore.session.graph");

    const std::string streams = probe(plain, "-show_entries stream=codec_name,width,height,sample_rate,channels");
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("width=360"), std::string::npos) << streams;
    EXPECT_NE(streams.find("height=640"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    EXPECT_NE(streams.find("sample_rate=44100"), std::string::npos) << streams;
    EXPECT_NE(streams.find("channels=2"), std::string::npos) << streams;
    EXPECT_EQ(offFrameGrid(plain, 15), "");
    const double length = durationOf(plain);
    EXPECT_GT(length, 2.0);
    EXPECT_LT(length, published + 1.0);
    EXPECT_EQ(decodeProblems(plain), "");
    EXPECT_EQ(decodingTimeFault(plain), "");

    // The back camera's first bar is saturated red: plain, it stays red.
    auto recorded = pixelAt(plain, settledFrame(plain), 20, 560);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_GT(recorded[0], 180) << rgbText(recorded);
    EXPECT_LT(recorded[1], 70);
    EXPECT_LT(recorded[2], 70);

    // Grayscale on the same session, a second publish once the preview shows it: the red bar becomes an even grey.
    recorder_->clear();
    sdk.setFilter(3);
    auto grey = [](const std::vector<int>& rgb) {
        return rgb.size() == 3 && std::abs(rgb[0] - rgb[1]) <= 12 && std::abs(rgb[1] - rgb[2]) <= 12 && rgb[1] > 40;
    };
    ASSERT_TRUE(waitForPreview(grey, 5, 312)) << "the preview's bar: " << rgbText(previewAt(5, 312));
    sdk.connect();
    ASSERT_TRUE(waitFor(3)) << nginx_.errorLog();
    publishRecording("cam", 2.5, kFramesToJudge);
    const std::string greyRecording = settled("cam", dir_.path + "/grey.flv");
    EXPECT_EQ(decodeProblems(greyRecording), "") << "the second recording decodes from its first frame";
    EXPECT_EQ(decodingTimeFault(greyRecording), "");
    auto g = pixelAt(greyRecording, settledFrame(greyRecording), 20, 560);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0], g[1], 12) << g[0] << "," << g[1] << "," << g[2];
    EXPECT_NEAR(g[1], g[2], 12);
    EXPECT_NEAR(g[0], 0.299 * 255, 25);
}

// What is measured is that release breaks off the link instead of waiting for its bounds: no connect of it runs
// out. The time is only a guard against a hang; under load the pipeline's own teardown takes seconds.
TEST_F(PublishEndToEnd, ReleaseReturnsWithinTheConnectBoundAndLeavesNothing) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    testsupport::FullListener unanswered;
    struct Case {
        const char* what;
        std::string url;
        double publishFirst;
    };
    const Case cases[] = {
        {"during a publish", nginx_.url("live", "rel"), 1.5},
        // A listener whose accept queue is full: the connect would run into its bound.
        {"during a connect to a server that does not answer", unanswered.url(), 0.3},
        {"right after connect", nginx_.url("live", "rel2"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_->clear();
        auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160));
        sdk.LiveInit(c.url, host, {180, 320}, 300000, 15);
        ASSERT_TRUE(waitFor(1));
        base::LogCapture logs;
        sdk.connect();
        if (c.publishFirst > 0) publishFor(c.publishFirst);
        testsupport::secondsTaken(std::string("release ") + c.what, 60, [&] { sdk.LiveRelease(); });
        EXPECT_FALSE(logs.contains("timed out")) << "a connect ran into its bound";
        base::RunLoop::main().drain();
        EXPECT_EQ(media::PixelBuffer::liveCount(), liveBefore_);
        EXPECT_EQ(media::GLContext::liveCount(), 0);
        EXPECT_EQ(media::glObjectCount(), 0);
        EXPECT_EQ(media::AudioUnit::liveCount(), 0);
    }
}

} // namespace
