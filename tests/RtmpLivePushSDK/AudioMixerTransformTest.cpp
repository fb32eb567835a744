// The audio mixer's arithmetic and pacing, the frame transforms and the split.
#include "PipelineTestSupport.h"
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "RtmpLivePushSDK/livecore/apple/AudioMixer.h"
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "RtmpLivePushSDK/livecore/transforms/Transforms.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>

namespace {

using namespace livecore;

// A source that serves only as an identity for registration and metadata; it never sends data.
class DummySource : public ISource {
public:
    void setOutput(std::shared_ptr<IOutput>) override {}
};

// Records the windows the mixer sends.
class WindowSink : public IOutput {
public:
    // Copies each window and its timestamp under the lock, then wakes any test thread waiting on
    // the condition.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& md) override {
        std::lock_guard<std::mutex> lk(mu_);
        windows_.emplace_back(data, data + size);
        pts_.push_back(md.pts);
        cv_.notify_all();
    }
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lk(mu_);
        // Gives up after five seconds; false means fewer than n windows arrived.
        return cv_.wait_for(lk, std::chrono::seconds(5), [&] { return windows_.size() >= n; });
    }
    // Whether a window sent within `seconds` holds the sample `value`.
    bool waitForSample(int16_t value, double seconds) {
        std::unique_lock<std::mutex> lk(mu_);
        return cv_.wait_for(lk, std::chrono::duration<double>(seconds), [&] {
            for (auto& w : windows_)
                for (size_t i = 0; i + 1 < w.size(); i += 2) {
                    int16_t s;
                    std::memcpy(&s, w.data() + i, 2);
                    if (s == value) return true;
                }
            return false;
        });
    }
    // Returns a copy taken under the lock, so the test never reads while the mixer thread appends.
    std::vector<std::vector<uint8_t>> windows() {
        std::lock_guard<std::mutex> lk(mu_);
        return windows_;
    }
    std::vector<double> pts() {
        std::lock_guard<std::mutex> lk(mu_);
        return pts_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::vector<uint8_t>> windows_;
    std::vector<double> pts_;
};

// Interleaved 16-bit PCM at the given rate and channel count: stereo is 2 × 2 = 4 bytes per frame.
// The weak source tag lets the mixer tell pushers apart.
AudioFormatMetadata pcmFor(const std::shared_ptr<ISource>& src, int freq = 44100, int channels = 2) {
    AudioFormatMetadata md(0);
    md.setData<kAudioMetadataFrequencyHz>(freq);
    md.setData<kAudioMetadataBitsPerChannel>(16);
    md.setData<kAudioMetadataChannelCount>(channels);
    md.setData<kAudioMetadataFormatFlags>(12);
    md.setData<kAudioMetadataBytesPerFrame>(2 * channels);
    md.setData<kAudioMetadataSource>(std::weak_ptr<ISource>(src));
    return md;
}

TEST(AudioMixer, SessionWindowIs4096BytesAndGainsFollowTheCurve) {
    // 1024 frames × 2 channels × 2 bytes gives the 4096-byte window.
    Apple::AudioMixer mixer(2, 44100, 16, 1024.0 / 44100);
    EXPECT_EQ(mixer.windowSize(), 4096u);
    auto src = std::make_shared<DummySource>();
    mixer.registerSource(src);
    EXPECT_FLOAT_EQ(mixer.gainOf(src), 1.f);
    // An input of 0 to 1 is stored raised to the power e, so 0.5 is stored as about 0.152; 2
    // clamps to 1 and -1 clamps to 0.
    const struct { float in, stored; } gains[] = {{0.5f, std::pow(0.5f, 2.7182817f)}, {2.f, 1.f}, {-1.f, 0.f}};
    for (auto g : gains) {
        mixer.setGainForSource(src, g.in);
        EXPECT_NEAR(mixer.gainOf(src), g.stored, 1e-6) << g.in;
    }
}

TEST(AudioMixer, MixesTwoSourcesWithTheSoftClipAndSendsOnTheWindowGrid) {
    auto mixer = std::make_shared<Apple::AudioMixer>(2, 44100, 16, 1024.0 / 44100);
    auto sink = std::make_shared<WindowSink>();
    mixer->setOutput(sink);
    auto a = std::make_shared<DummySource>(), b = std::make_shared<DummySource>();
    mixer->registerSource(a);
    mixer->registerSource(b);
    // A fixed origin puts the window timestamps on a grid the test can predict.
    const auto origin = std::chrono::steady_clock::now();
    mixer->setTimeOrigin(origin);
    // Each buffer holds 1024 stereo frames, one full window: a constant 10000 or full scale.
    std::vector<int16_t> tenK(1024 * 2, 10000), loud(1024 * 2, 32767);
    auto mdA = pcmFor(a), mdB = pcmFor(b);
    mixer->start();
    // The mixer places a buffer by its arrival on the wall clock, so a loaded machine can hold one push past the
    // other's window, or its mixing past the windows waited for: the pushes go again until a window holds the sum.
    auto mixes = [&](int16_t value, const std::function<void()>& push) {
        // At most 60 tries of half a second each, so about 30 seconds before failing.
        for (int attempt = 0; attempt < 60; ++attempt) {
            push();
            if (sink->waitForSample(value, 0.5)) return true;
        }
        return false;
    };
    // Both land in one window, sent a frame duration after it ended, on the grid from the origin.
    EXPECT_TRUE(mixes(12617, [&] {
        mixer->pushBuffer(reinterpret_cast<uint8_t*>(tenK.data()), tenK.size() * 2, mdA);
        mixer->pushBuffer(reinterpret_cast<uint8_t*>(tenK.data()), tenK.size() * 2, mdB);
    })) << "7071 + 7071 - 7071*7071/32767";
    // Two windows must exist before their timestamps are read.
    ASSERT_TRUE(sink->waitFor(2));
    auto pts = sink->pts();
    EXPECT_EQ(pts[0], 0);
    // A window is 1024/44100 s, about 23.2 ms, and the second window's stamp is expected to be 23.
    EXPECT_EQ(pts[1], 23);

    // A single full-scale sample at gain 1 becomes 23169.
    auto c = std::make_shared<DummySource>();
    // A source registered while the mixer runs is mixed like the others; alone, 32767 × 0.7071
    // gives 23169.
    mixer->registerSource(c);
    auto mdC = pcmFor(c);
    EXPECT_TRUE(mixes(23169, [&] { mixer->pushBuffer(reinterpret_cast<uint8_t*>(loud.data()), loud.size() * 2, mdC); }));
}

TEST(AudioMixer, ConvertsOtherFormatsAndDropsWrongMetadata) {
    Apple::AudioMixer mixer(2, 44100, 16, 1024.0 / 44100);
    auto src = std::make_shared<DummySource>();
    // Mono 22.05 kHz becomes stereo 44.1 kHz: about twice the frames, 4 bytes each.
    std::vector<int16_t> mono(512, 1000);
    auto md = pcmFor(src, 22050, 1);
    auto out = mixer.resample(reinterpret_cast<uint8_t*>(mono.data()), mono.size() * 2, md);
    ASSERT_TRUE(out);
    EXPECT_GT(out->size(), 900u * 4);
    EXPECT_LE(out->size(), 1024u * 4);
    // One converter is made for this source's format.
    EXPECT_EQ(mixer.converterCount(), 1u);
    auto same = pcmFor(src);
    // Input already in the output format needs no conversion, so resample returns nothing.
    EXPECT_FALSE(mixer.resample(reinterpret_cast<uint8_t*>(mono.data()), 4, same)) << "already the output format";

    base::LogCapture log;
    VideoFrameMetadata wrong(0);
    // Video metadata pushed to the audio mixer is logged and dropped.
    mixer.pushBuffer(reinterpret_cast<uint8_t*>(mono.data()), 4, wrong);
    EXPECT_TRUE(log.contains("not an audio format"));
}

// ---- transforms ----

class LayerSink : public IOutput {
public:
    void pushBuffer(const uint8_t*, size_t, IMetadata& md) override {
        // Keeps the matrix of the last push and counts the pushes.
        matrix = static_cast<VideoLayerMetadata&>(md).getData<kVideoMetadataMatrix>();
        ++count;
    }
    glm::mat4 matrix{0.f};
    int count = 0;
};

std::shared_ptr<Apple::PixelBuffer> bufferOf(int w, int h) {
    media::PixelBufferPtr pb(media::PixelBuffer::create(w, h));
    return std::make_shared<Apple::PixelBuffer>(pb.get(), true);
}

// A 720x1280 frame into 1280x720: fit scales x by (720/1280)/(1280/720) = 0.31640625, and fill
// scales y by its inverse, 3.1605. A same-aspect frame stays at 1 either way.
TEST(Transforms, AspectFitAndFillScaleTheQuad) {
    const struct {
        int w, h, mode;
        float sx, sy;
    } cases[] = {
        {720, 1280, AspectTransform::kAspectFit, 0.31640625f, 1.f},
        {720, 1280, AspectTransform::kAspectFill, 1.f, 3.16049383f},
        {1280, 720, AspectTransform::kAspectFit, 1.f, 1.f},
        {1280, 720, AspectTransform::kAspectFill, 1.f, 1.f},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " mode " + std::to_string(c.mode));
        auto sink = std::make_shared<LayerSink>();
        AspectTransform t(1280, 720, c.mode);
        t.setOutput(sink);
        auto pb = bufferOf(c.w, c.h);
        VideoLayerMetadata md(0);
        md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
        // The transforms receive the address of the shared pixel-buffer pointer as their data, not
        // pixel bytes.
        t.pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, md);
        EXPECT_NEAR(sink->matrix[0][0], c.sx, 1e-5);
        EXPECT_NEAR(sink->matrix[1][1], c.sy, 1e-5);
    }
}

TEST(Transforms, PositionZoomsAboutTheCentreAndSplitFansOut) {
    auto sink = std::make_shared<LayerSink>();
    PositionTransform p(640, 360, 1280, 720, 1280, 720);
    p.setOutput(sink);
    auto pb = bufferOf(16, 16);
    VideoLayerMetadata md(0);
    md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
    p.pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, md);
    EXPECT_EQ(sink->matrix, glm::mat4(1.f));
    // Doubling the placed size about the same centre scales both axes by 2 and leaves the x
    // translation at 0.
    p.setPlacedSize(2560, 1440);
    // The second push starts again from the identity matrix.
    md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
    p.pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, md);
    EXPECT_FLOAT_EQ(sink->matrix[0][0], 2.f);
    EXPECT_FLOAT_EQ(sink->matrix[1][1], 2.f);
    EXPECT_FLOAT_EQ(sink->matrix[3][0], 0.f);

    Split split;
    auto a = std::make_shared<LayerSink>(), b = std::make_shared<LayerSink>();
    split.setOutput(a);
    // Adding the same output twice keeps one entry.
    split.setOutput(a);
    split.setOutput(b);
    EXPECT_EQ(split.outputCount(), 2u);
    split.pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, md);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 1);
    {
        auto gone = std::make_shared<LayerSink>();
        // The only owner dies at the end of this scope, so the split keeps just an expired
        // reference to it.
        split.setOutput(gone);
    }
    split.detachOutput(a);
    EXPECT_EQ(split.outputCount(), 1u) << "the detached one and the expired one leave";

    base::LogCapture log;
    AudioFormatMetadata wrong(0);
    // Audio metadata sent to a video transform is logged and not forwarded.
    p.pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, wrong);
    EXPECT_TRUE(log.contains("not a video layer"));
}

TEST(Session, FilterCodesAndCompositionOffsets) {
    const struct { int code; const char* name; } filters[] = {
        {0, "com.livecore.filters.bgra"}, {1, "com.livecore.filters.grayscale"},
        {2, "com.livecore.filters.invertColors"}, {3, "com.livecore.filters.sepia"},
        {4, "com.livecore.filters.beauty"}, {5, "com.livecore.filters.antique"}, {7, "com.livecore.filters.bgra"}};
    // Codes 0 to 5 map to their filters; an unknown code such as 7 falls back to the bgra filter.
    for (auto f : filters) EXPECT_STREQ(LiveSimpleSession::filterName(f.code), f.name) << f.code;
    const struct { int fps, cts; } offsets[] = {{20, 100}, {25, 80}, {30, 66}, {0, 0}};
    // The offsets match two frame durations in whole milliseconds: 2000/30 = 66.67 gives 66, and
    // fps 0 gives 0 rather than dividing by zero.
    for (auto o : offsets) EXPECT_EQ(LiveSimpleSession::ctsOffsetForFps(o.fps), o.cts) << o.fps;
}

} // namespace
