/*
 * Exercises the H.264 and AAC encoders through their setters and a capture sink. It checks the
 * session properties derived from constructor arguments, the order in which parameter sets, key
 * frames and the audio config leave each encoder, the time offset, bitrate changes, and input that
 * is dropped. Video is pushed as a pointer to a pixel buffer, so the length passed with it is only
 * a pointer size; audio is pushed as PCM bytes in 1024-frame windows. Two tests also run encoder
 * output through packetizers into an FLV file and read it back with the shell tools ffmpeg and
 * ffprobe.
 */
#include "PipelineTestSupport.h"
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "RtmpLivePushSDK/livecore/apple/H264Encode.h"
#include "RtmpLivePushSDK/livecore/ios/AACEncode.h"
#include "RtmpLivePushSDK/livecore/rtmp/AACPacketizer.h"

#include <gtest/gtest.h>

using namespace livecore;
using namespace pipelinetest;
using media::H264CompressionSession;
using Property = H264CompressionSession::Property;
using Bytes = std::vector<uint8_t>;

namespace {

// copyProperty returns non-zero for a property the session does not hold, and that case yields an
// empty Value, so an unset property compares equal only to base::Value().
base::Value prop(H264CompressionSession* s, Property p) {
    base::Value v;
    return s->copyProperty(p, v) == 0 ? v : base::Value();
}

// Pushes `count` frames of the moving pattern at the given rate, starting at frame `first`.
void feedFrames(IEncoder& enc, int width, int height, int fps, int count, int first = 0) {
    // One buffer is reused for every frame; paintFrame repaints it with the pattern for index i
    // before each push.
    media::PixelBufferPtr pb(media::PixelBuffer::create(width, height));
    for (int i = first; i < first + count; ++i) {
        paintFrame(pb.get(), i);
        // pts and dts are both frame index times the frame period; at 20 fps, frame 26 is at 26 *
        // 1000 / 20 = 1300 ms.
        VideoFrameMetadata md(double(i) * 1000.0 / fps, double(i) * 1000.0 / fps);
        enc.pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), sizeof(void*), md);
    }
}

// Byte 4 is the first byte past a four-byte length prefix, and its low five bits are the NAL unit
// type (7 SPS, 8 PPS, 5 IDR slice); -1 marks an item too short to have one.
int nalType(const Capture::Item& it) { return it.data.size() > 4 ? it.data[4] & 0x1F : -1; }

} // namespace

TEST(H264Encode, SessionConfiguration) {
    struct Case {
        bool baseline;
        const char* profile;
        bool reordering;
        const char* entropy;  // null: not set
    };
    // A main-profile session allows frame reordering and uses CABAC; a baseline session allows
    // neither and leaves the entropy mode unset.
    const Case cases[] = {{false, H264CompressionSession::kProfileLevelMainAuto, true, "CABAC"},
                          {true, H264CompressionSession::kProfileLevelBaselineAuto, false, nullptr}};
    for (const auto& c : cases) {
        // The last argument is the time offset in milliseconds that later tests see added to
        // output times.
        Apple::H264Encode enc(320, 240, 20, 1000000, c.baseline, 100);
        auto* s = enc.session();
        ASSERT_NE(s, nullptr);
        // 40 is twice the 20 fps frame rate, so there is one key frame every two seconds.
        EXPECT_EQ(prop(s, Property::MaxKeyFrameInterval), 40);
        EXPECT_EQ(prop(s, Property::ExpectedFrameRate), 20);
        EXPECT_EQ(prop(s, Property::AverageBitRate), 1000000);
        EXPECT_EQ(prop(s, Property::RealTime), true);
        EXPECT_EQ(prop(s, Property::ProfileLevel), c.profile);
        EXPECT_EQ(prop(s, Property::AllowFrameReordering), c.reordering);
        EXPECT_EQ(prop(s, Property::H264EntropyMode), c.entropy ? base::Value(c.entropy) : base::Value());
    }
}

TEST(H264Encode, KeyFramesCarryParameterSetsAndTimesAreShiftedByTheOffset) {
    auto cap = std::make_shared<Capture>();
    Apple::H264Encode enc(320, 240, 20, 500000, false, 100);
    enc.setOutput(cap);
    media::PixelBufferPtr pb(media::PixelBuffer::create(320, 240));
    paintFrame(pb.get(), 0);
    VideoFrameMetadata first(1234.9, 1234.9);
    enc.pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), 8, first);
    // Frames 26 to 84 follow at 1300 to 4200 ms, which makes 60 frames in all with the first one.
    feedFrames(enc, 320, 240, 20, 59, 26);  // 3 s of frames after the first: key frames every 40

    auto items = cap->items();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(nalType(items[0]), 7);
    EXPECT_EQ(nalType(items[1]), 8);
    EXPECT_EQ(nalType(items[2]), 5);
    // 1234.9 + 100 = 1334.9, which is cut down to 1334.
    EXPECT_EQ(items[2].pts, 1334);  // 1234.9 + 100, whole milliseconds
    int keyFrames = 0, frames = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        EXPECT_EQ(it.tag, kVideoTag);
        EXPECT_GE(it.dts, 0);
        EXPECT_LE(it.dts, it.pts);
        if (nalType(it) == 7) {
            ASSERT_LT(i + 2, items.size());
            EXPECT_EQ(nalType(items[i + 1]), 8);
            EXPECT_EQ(nalType(items[i + 2]), 5);
            ++keyFrames;
            // Skips the PPS and IDR just checked, so SPS, PPS and IDR count as one frame.
            i += 2;
            ++frames;
            continue;
        }
        EXPECT_NE(nalType(it), 5) << "a key frame without parameter sets";
        ++frames;
    }
    // One key frame comes at the start and one 40 frames later; 60 frames do not reach a third.
    EXPECT_EQ(keyFrames, 2);
    EXPECT_GE(frames, 58);  // at most one frame held back for reordering
}

TEST(H264Encode, BitrateChangesAndReleasedOutput) {
    auto cap = std::make_shared<Capture>();
    Apple::H264Encode enc(320, 240, 20, 1000000, false, 0);
    enc.setOutput(cap);
    // Setting the rate the session already has leaves the data-rate limits at {0, 0}.
    enc.setTargetBitrate(1000000);
    EXPECT_EQ(prop(enc.session(), Property::DataRateLimits), base::Value::array({0, 0}));
    enc.setTargetBitrate(800000);
    EXPECT_EQ(enc.targetBitrate(), 800000);
    EXPECT_EQ(prop(enc.session(), Property::AverageBitRate), 800000);
    // 100000 is 800000 bits divided by 8, paired with 1.
    EXPECT_EQ(prop(enc.session(), Property::DataRateLimits), base::Value::array({100000, 1}));

    feedFrames(enc, 320, 240, 20, 3);
    const size_t before = cap->items().size();
    EXPECT_GT(before, 0u);
    std::weak_ptr<Capture> gone = cap;
    // The encoder must not keep its output alive: once the test drops its reference, the weak
    // pointer expires, and the encoder still takes frames (3 + 5 = 8 submitted).
    cap.reset();
    feedFrames(enc, 320, 240, 20, 5, 3);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(enc.session()->framesSubmitted(), 8);
}

TEST(H264Encode, WrongFramesAndNoSessionAreIgnored) {
    auto cap = std::make_shared<Capture>();
    // Without a session, pushes and setOutput are accepted but produce nothing.
    Apple::H264Encode bad(321, 240, 20, 500000, false, 0);  // odd width: no session
    EXPECT_FALSE(bad.hasSession());
    bad.setOutput(cap);
    feedFrames(bad, 321, 240, 20, 2);
    Apple::H264Encode enc(320, 240, 20, 500000, false, 0);
    enc.setOutput(cap);
    media::PixelBufferPtr other(media::PixelBuffer::create(160, 120));
    VideoFrameMetadata md(0);
    // A 160x120 buffer does not match the 320x240 session and is ignored, as is the null pointer
    // on the next line.
    enc.pushBuffer(reinterpret_cast<const uint8_t*>(other.get()), 8, md);
    enc.pushBuffer(nullptr, 8, md);
    EXPECT_TRUE(cap->items().empty());
}

TEST(AACEncode, WholeWindowsOnlyAndTheConfigFirst) {
    auto cap = std::make_shared<Capture>();
    iOS::AACEncode enc(44100, 2, 96000);
    // The config is known at construction, before any output is set or any PCM is pushed.
    EXPECT_EQ(enc.audioSpecificConfig(), (std::array<uint8_t, 2>{0x12, 0x10}));
    enc.setOutput(cap);
    AudioFormatMetadata md(500);

    auto short1 = tone(1023, 2, 44100, 0);
    short1.push_back(0);
    // 4095 bytes is one byte short of a whole window, so not even the config goes out yet.
    enc.pushBuffer(short1.data(), 4095, md);
    EXPECT_TRUE(cap->items().empty()) << "4095 bytes hold no whole window";

    auto one = tone(1024, 2, 44100, 0);
    enc.pushBuffer(one.data(), one.size(), md);
    auto items = cap->items();
    // The two-byte config comes out only together with the first encoded window.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data, (Bytes{0x12, 0x10}));
    EXPECT_GT(items[1].data.size(), 2u);
    // The packet carries the time from the pushed metadata, 500.
    EXPECT_EQ(items[1].pts, 500);

    auto two = tone(2048, 2, 44100, 1024);
    enc.pushBuffer(two.data(), two.size(), md);
    // Only one item is added for the two windows, and the config is not sent again.
    EXPECT_EQ(cap->items().size(), 3u) << "two windows go out as one buffer";
}

TEST(AACEncode, ConfigTableAndBitrate) {
    struct Case {
        int rate, channels;
        uint8_t b0, b1;
    };
    const Case cases[] = {{44100, 2, 0x12, 0x10}, {48000, 2, 0x11, 0x90}, {22050, 1, 0x13, 0x88},
                          {8000, 1, 0x15, 0x88}};
    for (const auto& c : cases) {
        iOS::AACEncode enc(c.rate, c.channels, 64000);
        EXPECT_EQ(enc.audioSpecificConfig(), (std::array<uint8_t, 2>{c.b0, c.b1})) << c.rate;
    }
    // 44000 is not in the table, so this encoder emits nothing for a full window.
    iOS::AACEncode odd(44000, 2, 64000);  // outside the standard's table: stays idle
    auto cap = std::make_shared<Capture>();
    odd.setOutput(cap);
    auto pcm = tone(1024, 2, 44000, 0);
    AudioFormatMetadata md(0);
    odd.pushBuffer(pcm.data(), pcm.size(), md);
    EXPECT_TRUE(cap->items().empty());

    iOS::AACEncode enc(44100, 2, 96000);
    // Setting the current rate again is accepted and leaves it unchanged.
    enc.setTargetBitrate(96000);
    EXPECT_EQ(enc.targetBitrate(), 96000);
    enc.setTargetBitrate(64000);
    EXPECT_EQ(enc.targetBitrate(), 64000);
}

// A rate change keeps the encoder: the decoded tone runs on through the change with no quiet window, and the new
// rate is what the packets after it cost.
TEST(AACEncode, ARateChangeLeavesNoSilentWindow) {
    TempDir dir;
    const std::string path = dir.path + "/tone.flv";
    // 86 windows of 1024 frames are 88064 frames, just under 2 s at 44100 Hz, and the rate drops
    // halfway, at window 43.
    constexpr int kRate = 44100, kWindows = 86, kChangeAt = 43;
    std::vector<size_t> packetBytes;
    {
        auto file = std::make_shared<FlvFile>(path);
        // The packetizer writes to the file, while the Capture sees the raw encoder output.
        auto apkt = std::make_shared<rtmp::AACPacketizer>(float(kRate), 2, 0);
        auto cap = std::make_shared<Capture>();
        apkt->setOutput(file);
        iOS::AACEncode enc(kRate, 2, 128000);
        // Sends each encoder buffer to both outputs, in the same call.
        struct Tee : IOutput {
            std::shared_ptr<IOutput> a, b;
            void pushBuffer(const uint8_t* d, size_t n, IMetadata& md) override {
                a->pushBuffer(d, n, md);
                b->pushBuffer(d, n, md);
            }
        };
        auto tee = std::make_shared<Tee>();
        tee->a = apkt;
        tee->b = cap;
        enc.setOutput(tee);
        for (int w = 0; w < kWindows; ++w) {
            if (w == kChangeAt) enc.setTargetBitrate(32000);
            // The last argument carries the tone's phase on, so the signal runs on unbroken from
            // one window to the next.
            auto pcm = tone(1024, 2, kRate, long(w) * 1024);
            // Window 43 starts at 43 * 1024 * 1000 / 44100 ≈ 998.5 ms.
            AudioFormatMetadata md(w * 1024 * 1000.0 / kRate);
            enc.pushBuffer(pcm.data(), pcm.size(), md);
        }
        for (auto& it : cap->items())
            if (it.data.size() > 2) packetBytes.push_back(it.data.size());
    }
    EXPECT_EQ(int(packetBytes.size()), kWindows) << "one packet for every window";
    // Decodes the file to mono 16-bit samples, so each sample is two bytes.
    const std::string pcm = run("ffmpeg -nostdin -v error -i '" + path + "' -f s16le -ac 1 - 2>/dev/null");
    const auto* s = reinterpret_cast<const int16_t*>(pcm.data());
    const size_t frames = pcm.size() / 2;
    // Up to two windows may be missing from the decoded length.
    ASSERT_GE(frames, size_t(kWindows - 2) * 1024);
    // 8000 / √2 ≈ 5657 is the RMS level of a sine that peaks at 8000.
    const double toneRms = 8000 / std::sqrt(2.0);
    // Quarter windows, so a gap shorter than a window still shows. The encoder's priming makes the first two
    // windows quiet, once; the last one is an edge.
    for (size_t at = 2048; at + 1024 + 256 <= frames; at += 256) {
        double sum = 0;
        for (size_t i = at; i < at + 256; ++i) sum += double(s[i]) * s[i];
        // Each quarter window must reach 0.7 × 5657 ≈ 3960.
        EXPECT_GT(std::sqrt(sum / 256), 0.7 * toneRms) << "quiet at frame " << at << " (change at "
                                                          << kChangeAt * 1024 << ")";
    }
    auto average = [&](int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i) sum += double(packetBytes[size_t(i)]);
        return sum / (to - from);
    };
    // This leaves five windows on each side of the change: windows 48 to 84 against 5 to 37. A
    // quarter of the rate must cost under half the bytes.
    EXPECT_LT(average(kChangeAt + 5, kWindows - 1), 0.5 * average(5, kChangeAt - 5));
}

// Encoders and packetizers together make a file the standard tools read back whole.
TEST(Encoders, PacketizedOutputDecodes) {
    TempDir dir;
    const std::string path = dir.path + "/out.flv";
    const int fps = 25, seconds = 2, rate = 44100;
    {
        auto file = std::make_shared<FlvFile>(path);
        // The chain has both encoders feed packetizers that write into the same file; leaving the
        // scope releases it.
        auto chain = LiveSimpleSession::makeEncodeChain({320, 240}, fps, 400000, float(rate), 2, file);
        auto& venc = *chain.h264Encoder;
        auto& aenc = *chain.aacEncoder;
        media::PixelBufferPtr pb(media::PixelBuffer::create(320, 240));
        long audioFrames = 0;
        for (int i = 0; i < fps * seconds; ++i) {
            const double t = i * 1000.0 / fps;
            // Before each video frame, this pushes every audio window that starts at or before it.
            // Frame 0 at 0 ms pushes the window at 0; frame 1 at 40 ms pushes only the one at 23.2
            // ms, since the next starts at 46.4 ms.
            while (audioFrames * 1000.0 / rate <= t) {
                auto pcm = tone(1024, 2, rate, audioFrames);
                AudioFormatMetadata md(audioFrames * 1000.0 / rate);
                aenc.pushBuffer(pcm.data(), pcm.size(), md);
                audioFrames += 1024;
            }
            paintFrame(pb.get(), i);
            VideoFrameMetadata md(t, t);
            venc.pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), 8, md);
        }
    }
    const std::string streams = probe(path, "-show_entries stream=codec_name,width,height,sample_rate,channels");
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    EXPECT_NE(streams.find("width=320"), std::string::npos) << streams;
    EXPECT_NE(streams.find("sample_rate=44100"), std::string::npos) << streams;
    EXPECT_NE(streams.find("channels=2"), std::string::npos) << streams;
    EXPECT_EQ(decodeErrors(path), "");
    // Counts the video frames ffprobe actually decodes, not the ones it only indexes.
    const std::string frames = run("ffprobe -v error -count_frames -select_streams v -show_entries "
                                   "stream=nb_read_frames -of csv=p=0 '" + path + "'");
    // 50 frames are pushed, and one may still be held by the encoder.
    EXPECT_GE(std::atoi(frames.c_str()), fps * seconds - 1) << frames;
}

TEST(H264Encode, MeasuredRateFollowsABitrateChangeAfterStart) {
    // Noise does not compress: the encoder spends what its rate control allows, so bytes follow the target.
    Apple::H264Encode enc(320, 240, 20, 1000000, false, 0);
    auto cap = std::make_shared<Capture>();
    enc.setOutput(cap);
    media::PixelBufferPtr pb(media::PixelBuffer::create(320, 240));
    uint32_t seed = 12345;
    auto bytesFor = [&](int first, int count) {
        cap->clear();
        for (int i = first; i < first + count; ++i) {
            // Every byte gets the top eight bits of a 32-bit linear congruential step, so no two
            // frames look alike.
            auto* base = static_cast<uint8_t*>(pb->baseAddress());
            for (size_t b = 0; b < pb->dataSize(); ++b) {
                seed = seed * 1664525u + 1013904223u;
                base[b] = uint8_t(seed >> 24);
            }
            // 50 ms apart is 20 fps, matching the session.
            VideoFrameMetadata md(i * 50.0, i * 50.0);
            enc.pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), sizeof(void*), md);
        }
        size_t total = 0;
        for (auto& it : cap->items()) total += it.data.size();
        return double(total);
    };
    // Bytes from the first 20 frames and from the 20 after the change are discarded, so each
    // measurement starts at a steady rate.
    bytesFor(0, 20);  // settle
    const double high = bytesFor(20, 40);
    enc.setTargetBitrate(200000);
    bytesFor(60, 20);  // the buffer drains
    const double low = bytesFor(80, 40);
    EXPECT_EQ(enc.targetBitrate(), 200000);
    // 40 frames at 20 fps are 2 s: about 250 kB at 1 Mbit/s and 50 kB at 200 kbit/s.
    EXPECT_LT(low, high * 0.45) << "high " << high << " low " << low;
    // 2 s at 200 kbit/s is 2 * 200000 / 8 = 50000 bytes; 1.5 times that is 75000.
    EXPECT_LT(low, 2 * 200000 / 8 * 1.5);
}
