// The GL mixer and its filters on llvmpipe: expected pixels come from the filters' formulas, computed here.
#include "RtmpLivePushSDK/livecore/apple/PixelBufferSource.h"
#include "RtmpLivePushSDK/livecore/ios/GLESVideoMixer.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/GLContext.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <chrono>
#include <future>
#include <mutex>

namespace {

using namespace livecore;

// Each of the kW columns holds one of kColours, and both rows repeat the same colours.
constexpr int kW = 8, kH = 2;  // one column per test colour

// Keeps a copy of the newest frame the mixer hands on.
class FrameSink : public IOutput {
public:
    // The data pointer is the mixer's media::PixelBuffer. Rows are copied one at a time at
    // bytesPerRow, since a row's stride may exceed width * 4, and are stored packed at width * 4.
    // The pts is recorded and the count raised under the lock before waiters are woken.
    void pushBuffer(const uint8_t* data, size_t, IMetadata& md) override {
        auto* pb = reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data));
        std::lock_guard<std::mutex> lk(mu_);
        pixels_.resize(size_t(pb->width()) * pb->height() * 4);
        for (int y = 0; y < pb->height(); ++y)
            std::memcpy(&pixels_[size_t(y) * pb->width() * 4],
                        static_cast<uint8_t*>(pb->baseAddress()) + y * pb->bytesPerRow(), size_t(pb->width()) * 4);
        pts_.push_back(md.pts);
        ++count_;
        cv_.notify_all();
    }
    bool waitCount(long target) {
        std::unique_lock<std::mutex> lk(mu_);
        // Gives up after 10 s and returns false, so ASSERT_TRUE fails instead of the test hanging.
        return cv_.wait_for(lk, std::chrono::seconds(10), [&] { return count_ >= target; });
    }
    long count() {
        std::lock_guard<std::mutex> lk(mu_);
        return count_;
    }
    // (r, g, b, a) in 0..1 at x, y.
    glm::vec4 at(int x, int y) {
        std::lock_guard<std::mutex> lk(mu_);
        // Rows are indexed by kW, so this assumes a frame kW wide. Bytes are stored as BGRA, so
        // p[2], p[1], p[0] give r, g, b.
        const uint8_t* p = &pixels_[(size_t(y) * kW + x) * 4];
        return {p[2] / 255.f, p[1] / 255.f, p[0] / 255.f, p[3] / 255.f};
    }
    std::vector<double> pts() {
        std::lock_guard<std::mutex> lk(mu_);
        return pts_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<uint8_t> pixels_;
    std::vector<double> pts_;
    long count_ = 0;
};

const glm::vec3 kColours[kW] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1},
                                {0.5f, 0.5f, 0.5f}, {0.2f, 0.4f, 0.6f}, {0, 0, 0}, {0.9f, 0.1f, 0.3f}};

// Computes in floats what each named filter should draw for colour c. Any other name, such as the
// plain bgra filter, passes the colour through.
glm::vec3 expected(const std::string& filter, glm::vec3 c) {
    if (filter == "com.livecore.filters.grayscale") {
        // For red (1, 0, 0) this gives a grey of 0.299 in every channel.
        float v = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
        return {v, v, v};
    }
    if (filter == "com.livecore.filters.invertColors") return glm::vec3(1) - c;
    if (filter == "com.livecore.filters.sepia") {
        float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        // White gives grey 1 and the tint (1.2, 1, 0.8). Mixed 1:3 with white, that is (1.15, 1,
        // 0.85), which clamps to (1, 1, 0.85).
        return glm::clamp(0.25f * c + 0.75f * glm::vec3(1.2f * grey, grey, 0.8f * grey), 0.f, 1.f);
    }
    if (filter == "com.livecore.filters.bgra2yuva") {
        // The colour as a row vector times the matrix of the four given columns.
        glm::vec4 v(c, 1);
        // Each output channel is the dot product of (r, g, b, 1) with one column, and each
        // column's last entry is 0. White therefore gives (0.257 + 0.504 + 0.098, 0.439 - 0.368 -
        // 0.071, -0.148 - 0.291 + 0.439) = (0.859, 0, 0).
        return glm::clamp(glm::vec3(glm::dot(v, {0.257f, 0.439f, -0.148f, 0.f}),
                                    glm::dot(v, {0.504f, -0.368f, -0.291f, 0.f}),
                                    glm::dot(v, {0.098f, -0.071f, 0.439f, 0.f})),
                          0.f, 1.f);
    }
    if (filter == "com.livecore.filters.antique") {
        // Identity curve: desaturate by 0.65, then the warm overlay.
        float m = (c.r + c.g + c.b) / 3;
        glm::vec3 base = glm::clamp(0.35f * m + 0.65f * c, 0.f, 1.f);
        glm::vec3 overlay(250 / 255.f, 227 / 255.f, 193 / 255.f);
        // Black stays black because base is 0. For white, base is 1 and the result is 1 - (1 -
        // overlay) * 0.851, about (0.983, 0.907, 0.793).
        return (overlay * base - base) * 0.850980f + base;
    }
    return c;  // pass-through
}

// How a source's buffer lies in the frame.
struct Placement {
    // Placement fields are the draw order, where a higher z is drawn later and covers a lower one,
    // the transform of the layer, whether its alpha is blended, and the second argument given to
    // Apple::PixelBuffer.
    int z;
    glm::mat4 matrix;
    bool blends;
    bool temporary;
};
const glm::mat4 kWhole(1.f);
// The left and right halves of the frame.
const glm::mat4 kLeft = glm::mat4(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                                  glm::vec4(-0.5f, 0, 0, 1));
// glm takes columns, so the fourth column is the translation. Here x in -1..1 maps to 0..1, and
// kLeft maps it to -1..0.
const glm::mat4 kRight = glm::mat4(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                                   glm::vec4(0.5f, 0, 0, 1));

// Pushes a buffer as a source of the mixer does.
void pushLayer(IVideoMixer& mixer, const std::shared_ptr<ISource>& source, media::PixelBuffer* buffer,
               const Placement& at) {
    // The data handed to the mixer is the address of this shared_ptr, with the shared_ptr's size
    // as the length. The metadata carries the placement and a weak reference to the source.
    auto frame = std::make_shared<Apple::PixelBuffer>(buffer, at.temporary);
    VideoLayerMetadata md(0);
    md.setData<kVideoMetadataZIndex>(at.z);
    md.setData<kVideoMetadataMatrix>(at.matrix);
    md.setData<kVideoMetadataBlends>(at.blends);
    md.setData<kVideoMetadataSource>(std::weak_ptr<ISource>(source));
    mixer.pushBuffer(reinterpret_cast<const uint8_t*>(&frame), sizeof frame, md);
}

// A source known to the mixer by its pushes alone, as the camera is.
struct Layer : ISource {
    // A Layer outputs nothing, so setOutput has nothing to keep.
    void setOutput(std::shared_ptr<IOutput>) override {}
};

// A buffer of the frame's size in one colour (r, g, b, a in 0..1).
media::PixelBufferPtr solid(glm::vec4 c) {
    // Writes BGRA bytes, rounding each channel to 0..255. For example, 0.5 becomes lround(127.5) =
    // 128.
    media::PixelBufferPtr pb(media::PixelBuffer::create(kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = static_cast<uint8_t*>(pb->baseAddress()) + y * pb->bytesPerRow() + 4 * x;
            p[0] = uint8_t(std::lround(c.b * 255));
            p[1] = uint8_t(std::lround(c.g * 255));
            p[2] = uint8_t(std::lround(c.r * 255));
            p[3] = uint8_t(std::lround(c.a * 255));
        }
    return pb;
}

void expectColour(glm::vec4 got, glm::vec3 want, const std::string& where) {
    // The tolerance of 2.5/255 allows about two 8-bit steps of rounding in the GL pipeline.
    EXPECT_NEAR(got.r, want.r, 2.5 / 255) << where;
    EXPECT_NEAR(got.g, want.g, 2.5 / 255) << where;
    EXPECT_NEAR(got.b, want.b, 2.5 / 255) << where;
}

class GLMixer : public ::testing::Test {
protected:
    void SetUp() override {
        // The mixer is kW x kH with a frame slot of 1/30 s. The chain runs from source_ to mixer_
        // to sink_, and pixels_ holds one opaque colour per column.
        mixer_ = std::make_shared<iOS::GLESVideoMixer>(kW, kH, 1.0 / 30);
        ASSERT_TRUE(mixer_->hasContext());
        sink_ = std::make_shared<FrameSink>();
        mixer_->setOutput(sink_);
        source_ = std::make_shared<Apple::PixelBufferSource>(kW, kH, media::kPixelFormat32BGRA);
        source_->setOutput(mixer_);
        std::vector<uint8_t> bgra(kW * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &bgra[(y * kW + x) * 4];
                p[0] = uint8_t(std::lround(kColours[x].b * 255));
                p[1] = uint8_t(std::lround(kColours[x].g * 255));
                p[2] = uint8_t(std::lround(kColours[x].r * 255));
                p[3] = 255;
            }
        pixels_ = bgra;
    }
    void TearDown() override {
        // The source goes before the mixer. After both are gone, every GL context and GL object
        // must have been freed.
        source_.reset();
        mixer_.reset();
        EXPECT_EQ(media::GLContext::liveCount(), 0);
        EXPECT_EQ(media::glObjectCount(), 0);
    }
    // Waits until `frames` more frames were handed on.
    bool waitFrames(long frames) {
        // The target is counted from the current count, so frames already handed on do not satisfy
        // the wait.
        return sink_->waitCount(sink_->count() + frames);
    }

    std::shared_ptr<iOS::GLESVideoMixer> mixer_;
    std::shared_ptr<FrameSink> sink_;
    std::shared_ptr<Apple::PixelBufferSource> source_;
    std::vector<uint8_t> pixels_;
};

TEST_F(GLMixer, EachFilterDrawsItsFormula) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    const char* filters[] = {"com.livecore.filters.bgra", "com.livecore.filters.grayscale",
                             "com.livecore.filters.invertColors", "com.livecore.filters.sepia",
                             "com.livecore.filters.bgra2yuva", "com.livecore.filters.antique"};
    for (const char* name : filters) {
        SCOPED_TRACE(name);
        // The factory returns a filter by name. The cast yields null if the result is not a video
        // filter, and ASSERT_NE then ends the test.
        auto* f = dynamic_cast<IVideoFilter*>(mixer_->getFilterFactory().getFilter(name));
        ASSERT_NE(f, nullptr);
        mixer_->setFilterForSource(std::weak_ptr<ISource>(source_), f);
        source_->pushPixels(pixels_.data(), pixels_.size());
        // The buffer handed on is the one drawn a slot earlier: wait two more.
        ASSERT_TRUE(waitFrames(3));
        for (int x = 0; x < kW; ++x) {
            const glm::vec3 want = expected(name, kColours[x]);
            // Row 1 is read, and it holds the same colours as row 0.
            const glm::vec4 got = sink_->at(x, 1);
            EXPECT_NEAR(got.r, want.r, 2.5 / 255) << "column " << x;
            EXPECT_NEAR(got.g, want.g, 2.5 / 255) << "column " << x;
            EXPECT_NEAR(got.b, want.b, 2.5 / 255) << "column " << x;
        }
    }
}

TEST_F(GLMixer, BeautyKeepsFlatAreasAndBlackAndWritesOpaque) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    auto* f = dynamic_cast<IVideoFilter*>(mixer_->getFilterFactory().getFilter("com.livecore.filters.beauty"));
    mixer_->setFilterForSource(std::weak_ptr<ISource>(source_), f);
    std::vector<uint8_t> flat(pixels_.size());
    // Every pixel is black with alpha 128. The check on alpha shows the beauty filter writes an
    // opaque result anyway.
    for (size_t i = 0; i < flat.size(); i += 4) flat[i] = flat[i + 1] = flat[i + 2] = 0, flat[i + 3] = 128;
    source_->pushPixels(flat.data(), flat.size());
    ASSERT_TRUE(waitFrames(3));
    const glm::vec4 black = sink_->at(3, 1);
    EXPECT_NEAR(black.r, 0, 2.5 / 255);
    EXPECT_NEAR(black.g, 0, 2.5 / 255);
    EXPECT_NEAR(black.a, 1, 1 / 255.);
}

TEST_F(GLMixer, EmptyMixerClearsToItsColourOnTheFrameGrid) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    // With no source at all, frames still come on schedule, filled with the clear colour of about
    // (0.05, 0.05, 0.07).
    ASSERT_TRUE(waitFrames(4));
    const glm::vec4 c = sink_->at(0, 0);
    EXPECT_NEAR(c.r, 0.05, 2.5 / 255);
    EXPECT_NEAR(c.g, 0.05, 2.5 / 255);
    EXPECT_NEAR(c.b, 0.07, 2.5 / 255);
    // Timestamps sit on the 1/30 s grid, truncated to whole milliseconds.
    for (double t : sink_->pts()) {
        const long slot = std::lround(t / (1000.0 / 30));
        // Slot times are truncated, so slot 3 is 99999 / 1000 = 99 ms and a pts of 100 would fail.
        EXPECT_EQ(long(t), long(slot * 33333 / 1000)) << t;
    }
}

TEST_F(GLMixer, SourceWithoutFilterIsNotDrawnAndWrongMetadataIsDropped) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    // With a null filter the source is not drawn, so the frame keeps the clear colour.
    mixer_->setFilterForSource(std::weak_ptr<ISource>(source_), nullptr);
    source_->pushPixels(pixels_.data(), pixels_.size());
    ASSERT_TRUE(waitFrames(3));
    EXPECT_NEAR(sink_->at(0, 0).r, 0.05, 2.5 / 255);  // clear colour, not red

    base::LogCapture log;
    auto pb = std::make_shared<Apple::PixelBuffer>(source_->pixelBuffer(), false);
    AudioFormatMetadata wrong(0);
    // The buffer itself is valid but the metadata is audio, so the mixer logs it and drops it.
    mixer_->pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof pb, wrong);
    EXPECT_TRUE(log.contains("not a video layer"));
}

// Keeps every frame handed on, with a copy of its pixels as they were on arrival.
class HoldingSink : public IOutput {
public:
    ~HoldingSink() override {
        // Balances the retain in pushBuffer, so held frames are freed only when the sink goes.
        for (auto& h : held_) media::PixelBuffer::release(h.buffer);
    }
    void pushBuffer(const uint8_t* data, size_t, IMetadata&) override {
        auto* pb = reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data));
        const auto* base = static_cast<const uint8_t*>(pb->baseAddress());
        std::lock_guard<std::mutex> lk(mu_);
        // The retain keeps the frame alive past the mixer. The copy taken on arrival is what
        // drawnOver compares against.
        held_.push_back({media::PixelBuffer::retain(pb), std::vector<uint8_t>(base, base + pb->dataSize())});
        cv_.notify_all();
    }
    bool waitCount(size_t n) {
        std::unique_lock<std::mutex> lk(mu_);
        return cv_.wait_for(lk, std::chrono::seconds(10), [&] { return held_.size() >= n; });
    }
    // Frames whose pixels changed after they were handed on.
    int drawnOver() {
        std::lock_guard<std::mutex> lk(mu_);
        int n = 0;
        for (auto& h : held_)
            n += std::memcmp(h.buffer->baseAddress(), h.onArrival.data(), h.onArrival.size()) != 0;
        return n;
    }

private:
    struct Held {
        media::PixelBuffer* buffer;
        std::vector<uint8_t> onArrival;
    };
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Held> held_;
};

TEST_F(GLMixer, AFrameStillHeldDownstreamIsNeverDrawnOver) {
    // An encoder working behind the mixer keeps the frames it has not encoded yet.
    auto holder = std::make_shared<HoldingSink>();
    mixer_->setOutput(holder);
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    // pixels_ reversed byte by byte, so alternate rounds differ and any drawing over a held frame
    // changes its bytes.
    std::vector<uint8_t> other(pixels_.rbegin(), pixels_.rend());
    for (int round = 0; round < 4; ++round) {
        const auto& picture = round % 2 ? other : pixels_;
        source_->pushPixels(picture.data(), picture.size());
        // The targets accumulate at 3, 6, 9 and 12 frames.
        ASSERT_TRUE(holder->waitCount(size_t(3 * (round + 1))));
    }
    EXPECT_EQ(holder->drawnOver(), 0);
    mixer_.reset();  // the held frames outlive the mixer
    EXPECT_EQ(holder->drawnOver(), 0);
}

TEST_F(GLMixer, OneTexelPerPixelIsExactAndAScaledSourceStillBlends) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    source_->pushPixels(pixels_.data(), pixels_.size());
    ASSERT_TRUE(waitFrames(3));
    // Each pixel is its source pixel, byte for byte.
    for (int x = 0; x < kW; ++x)
        EXPECT_NEAR(sink_->at(x, 0).r, std::lround(kColours[x].r * 255) / 255., 0.5 / 255) << "column " << x;

    // 2 x 1, black then white, stretched over the 8 x 2 frame: texel centres at columns 1.5 and 5.5.
    mixer_->unregisterSource(source_);
    auto small = std::make_shared<Apple::PixelBufferSource>(2, 1, media::kPixelFormat32BGRA);
    small->setOutput(mixer_);
    // BGRA bytes for an opaque black pixel followed by an opaque white one.
    const uint8_t bw[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    small->pushPixels(bw, sizeof bw);
    ASSERT_TRUE(waitFrames(3));
    // Sampled linearly between the two texels: column 3 lies 3/8 of the way from black to white.
    EXPECT_NEAR(sink_->at(0, 0).r, 0, 0.5 / 255);
    EXPECT_NEAR(sink_->at(3, 0).r, 0.375, 3 / 255.);
    EXPECT_NEAR(sink_->at(7, 0).r, 1, 0.5 / 255);
}

TEST_F(GLMixer, BuffersArrivingFasterThanTheyUploadGetOneTextureTheNewest) {
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    // The composite queue is held, as by a slow upload, while a camera delivers ten new buffers.
    std::promise<void> entered, gate;
    std::shared_future<void> opened = gate.get_future().share();
    // The job runs on the mixer's context and blocks there, after signalling entered, until gate
    // is set, which keeps the composite queue busy during the pushes.
    auto holder = std::async(std::launch::async, [&] {
        mixer_->runOnContext([&] {
            entered.set_value();
            opened.wait();
        });
    });
    entered.get_future().wait();
    const long before = mixer_->texturesCreated();
    for (int i = 0; i < 10; ++i) {
        media::PixelBufferPtr pb(media::PixelBuffer::create(kW, kH));
        // Buffer i is filled with byte 20 * i, so the newest, i = 9, is 180. That is the red the
        // last check expects.
        std::memset(pb->baseAddress(), 20 * i, pb->dataSize());
        pushLayer(*mixer_, source_, pb.get(), {1, kWhole, false, true});
    }
    gate.set_value();
    holder.get();
    EXPECT_EQ(mixer_->cachedBuffers(source_), 1u);
    // Ten pushes during the block yield one cached buffer and one new texture.
    EXPECT_EQ(mixer_->texturesCreated() - before, 1);
    ASSERT_TRUE(waitFrames(3));
    EXPECT_NEAR(sink_->at(0, 0).r, 180 / 255., 0.5 / 255);
}

TEST_F(GLMixer, LayersAreDrawnFromTheLowestZUpAndWithinOneZInTheOrderOfFirstPush) {
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1), halfBlack(0, 0, 0, 0.5f);
    struct Push {
        int source;
        glm::vec4 colour;
        Placement at;
    };
    struct Case {
        const char* what;
        std::vector<Push> pushes;
        glm::vec3 left, right;  // what the two halves of the frame show
    };
    // In the last case green covers the whole frame at z 0. The left half-black layer blends to
    // 0.5 of green, (0, 0.5, 0). The right one does not blend and writes its black in place of the
    // green.
    const Case cases[] = {
        {"a higher z covers a lower one",
         {{0, red, {0, kWhole, false, false}}, {1, green, {7, kLeft, false, false}}}, green, red},
        {"whichever pushed first",
         {{0, green, {7, kLeft, false, false}}, {1, red, {0, kWhole, false, false}}}, green, red},
        {"within one z the first to push there is drawn first",
         {{0, blue, {4, kWhole, false, false}}, {1, white, {4, kRight, false, false}}}, blue, white},
        {"and stays first when it pushes again",
         {{0, white, {4, kRight, false, false}}, {1, blue, {4, kWhole, false, false}},
          {0, white, {4, kRight, false, false}}},
         blue, blue},
        {"only a source that blends is blended",
         {{0, green, {0, kWhole, false, false}}, {1, halfBlack, {1, kLeft, true, false}},
          {2, halfBlack, {1, kRight, false, false}}},
         {0, 0.5f, 0}, {0, 0, 0}},
    };
    mixer_->setTimeOrigin(std::chrono::steady_clock::now());
    mixer_->start();
    std::vector<std::shared_ptr<ISource>> kept;  // a source's address is its key: no case reuses one
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<ISource> sources[] = {std::make_shared<Layer>(), std::make_shared<Layer>(),
                                                    std::make_shared<Layer>()};
        // Each case keeps its buffers in this vector.
        std::vector<media::PixelBufferPtr> buffers;
        for (const auto& p : c.pushes) {
            buffers.push_back(solid(p.colour));
            pushLayer(*mixer_, sources[p.source], buffers.back().get(), p.at);
        }
        ASSERT_TRUE(waitFrames(3));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                expectColour(sink_->at(x, y), x < kW / 2 ? c.left : c.right,
                             "at " + std::to_string(x) + "," + std::to_string(y));
        for (const auto& source : sources) {
            // Unregistering removes this case's layers, so the next case's frames show only its
            // own layers.
            mixer_->unregisterSource(source);
            kept.push_back(source);
        }
    }
}

TEST_F(GLMixer, ATemporaryBuffersTextureGoesWhenAnotherReplacesItAndAKeptOnesStays) {
    enum Next { NewTemporary, NewKept, KeptSeenBefore };
    const struct {
        const char* what;
        bool firstTemporary;
        Next next;
        bool firstHeld;
    } cases[] = {
        {"temporary, then a new temporary one", true, NewTemporary, false},
        {"temporary, then a new kept one", true, NewKept, false},
        {"temporary, then a kept one seen before", true, KeptSeenBefore, false},
        {"kept, then a new temporary one", false, NewTemporary, true},
        {"kept, then a new kept one", false, NewKept, true},
    };
    const Placement kept{0, kWhole, false, false}, temporary{0, kWhole, false, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = std::make_shared<Layer>();
        auto first = solid({1, 0, 0, 1}), next = solid({0, 0, 1, 1});
        const long textures = mixer_->texturesCreated();
        // For KeptSeenBefore, next is pushed first as a kept buffer, so it already has a texture
        // when it returns. The case still expects two textures, one for next and one for first.
        if (c.next == KeptSeenBefore) {
            pushLayer(*mixer_, source, next.get(), kept);
            // The return value is ignored here.
            mixer_->cachedBuffers(source);  // waits for its texture job
        }
        pushLayer(*mixer_, source, first.get(), c.firstTemporary ? temporary : kept);
        mixer_->cachedBuffers(source);
        // After its push, the mixer holds first beyond the test's own reference.
        ASSERT_GT(first->retainCount(), 1);
        pushLayer(*mixer_, source, next.get(), c.next == NewTemporary ? temporary : kept);
        const size_t cached = mixer_->cachedBuffers(source);
        // The mixer's entry and its texture each hold the buffer.
        EXPECT_EQ(first->retainCount() > 1, c.firstHeld) << first->retainCount();
        // A kept first stays cached beside next, giving 2. A temporary one is replaced, giving 1.
        EXPECT_EQ(cached, c.firstHeld ? 2u : 1u);
        EXPECT_EQ(mixer_->texturesCreated() - textures, 2) << "a buffer seen before gets no second texture";
        mixer_->unregisterSource(source);
        mixer_->cachedBuffers(source);
        // Once the source is unregistered, both buffers are back to the test's single reference.
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_EQ(next->retainCount(), 1);
    }
}

// Brings the application back to the foreground however the test ends.
struct BackInForeground {
    // Runs even when an ASSERT leaves the test early, so later tests do not start in the
    // background.
    ~BackInForeground() {
        if (ui::Application::shared().applicationState() == ui::ApplicationState::Background)
            ui::Application::shared().enterForeground();
    }
};

TEST_F(GLMixer, InTheBackgroundPushesAreDroppedAndResumingBringsNoBurst) {
    auto& app = ui::Application::shared();
    auto& loop = base::RunLoop::main();
    BackInForeground restore;
    const auto origin = std::chrono::steady_clock::now();
    // Uses the same origin as the mixer's time origin, so its milliseconds compare with the pts
    // values.
    auto msSinceOrigin = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
    };
    mixer_->setTimeOrigin(origin);
    mixer_->start();
    auto camera = std::make_shared<Layer>();
    auto red = solid({1, 0, 0, 1}), blue = solid({0, 0, 1, 1});
    pushLayer(*mixer_, camera, red.get(), {0, kWhole, false, true});
    ASSERT_TRUE(waitFrames(3));
    expectColour(sink_->at(0, 0), {1, 0, 0}, "before the pause");
    const long textures = mixer_->texturesCreated();

    app.enterBackground();
    // Once a slot was skipped, no mix is queued any more; the one queued before may still be running.
    const long skipped = mixer_->slotsSkipped();
    // Runs the main loop until the skipped-slot counter rises, with 10 passed as the limit.
    ASSERT_TRUE(loop.runUntil([&] { return mixer_->slotsSkipped() > skipped; }, 10));
    // The result is ignored here. After it, handedOn is recorded.
    mixer_->cachedBuffers(camera);
    const long handedOn = sink_->count();
    pushLayer(*mixer_, camera, blue.get(), {0, kWhole, false, true});
    // A retain count of 1 means the mixer kept no reference to the blue buffer.
    EXPECT_EQ(blue->retainCount(), 1) << "the push was dropped";
    ASSERT_TRUE(loop.runUntil([&] { return mixer_->slotsSkipped() > skipped + 4; }, 10));
    EXPECT_EQ(sink_->count(), handedOn);
    // No frame was handed on and no texture was created over four more skipped slots.
    EXPECT_EQ(mixer_->texturesCreated(), textures);

    const double resumedAt = msSinceOrigin();
    app.enterForeground();
    ASSERT_TRUE(waitFrames(3));
    const double elapsed = msSinceOrigin() - resumedAt;
    const std::vector<double> pts = sink_->pts();
    // The slots missed while paused are not made up: frames keep the pace of the grid from the resume on.
    EXPECT_LE(double(pts.size() - size_t(handedOn)), elapsed / (1000.0 / 30) + 2);
    for (size_t i = size_t(handedOn); i < pts.size(); ++i) {
        EXPECT_GE(pts[i], resumedAt - 2 * 1000.0 / 30) << "frame " << i << " is of a slot missed while paused";
        // Gaps of at least 33 ms, the 33.333 ms slot less truncation, rule out a burst of catch-up
        // frames.
        if (i > size_t(handedOn)) EXPECT_GE(pts[i] - pts[i - 1], 33) << "frame " << i;
    }
    // Blue was dropped while paused, so red is still shown.
    expectColour(sink_->at(0, 0), {1, 0, 0}, "after: the last texture from before the pause");
}

TEST(GLMixerNoContext, ReportsOnStandardErrorAndHandsNothingOn) {
    // Context creation is refused only around the constructor and is allowed again straight after,
    // so later tests can create contexts.
    media::GLContext::refuseContextsForTesting(true);
    testing::internal::CaptureStderr();
    auto mixer = std::make_shared<iOS::GLESVideoMixer>(16, 16, 1.0 / 30);
    const std::string err = testing::internal::GetCapturedStderr();
    media::GLContext::refuseContextsForTesting(false);
    EXPECT_NE(err.find("Error! Unable to create an OpenGL ES 2.0 or 3.0 Context!\n"), std::string::npos);
    auto sink = std::make_shared<FrameSink>();
    mixer->setOutput(sink);
    mixer->setTimeOrigin(std::chrono::steady_clock::now());
    mixer->start();
    mixer.reset();
    // Even after start, a mixer without a context handed nothing to the sink before it was
    // destroyed.
    EXPECT_EQ(sink->count(), 0);
}

} // namespace
