/*
 * Tests how the H.264 and AAC packetizers turn encoder output into RTMP message bodies. Each test
 * attaches a Capture as the packetizer's output, pushes hand-built units, and checks both the
 * bytes of each body and the RTMP fields set on its metadata. The video tests cover when the
 * configuration is sent, how the timestamp and composition offset are derived, and which short
 * inputs produce nothing. The audio tests check the flag byte chosen for each rate and channel
 * count.
 */
#include "PipelineTestSupport.h"
#include "RtmpLivePushSDK/livecore/rtmp/AACPacketizer.h"
#include "RtmpLivePushSDK/livecore/rtmp/H264Packetizer.h"

#include <gtest/gtest.h>

using namespace livecore;
using pipelinetest::Capture;
using Bytes = std::vector<uint8_t>;

namespace {

// A unit as the encoder hands it on: 4 prefix bytes, then the NAL.
Bytes unit(Bytes nal) {
    // The prefix is a big-endian length whose top three bytes are zero, so nal must be under 256
    // bytes; for example kSps (6 bytes) becomes 00 00 00 06 67 4D ...
    Bytes b = {0, 0, 0, uint8_t(nal.size())};
    b.insert(b.end(), nal.begin(), nal.end());
    return b;
}

// A dts left at its default of 0 makes the timestamp come from pts, as the
// TimestampAndCompositionOffset cases show.
void push(ITransform& p, const Bytes& b, double pts, double dts = 0) {
    VideoLayerMetadata md(pts, dts);
    p.pushBuffer(b.data(), b.size(), md);
}

// Under the H.264 rule type = first byte & 0x1F, these units are an SPS (7), a PPS (8), an IDR
// slice (5) and a non-IDR slice (1).
const Bytes kSps = {0x67, 0x4D, 0x40, 0x1F, 0xAA, 0xBB};
const Bytes kPps = {0x68, 0xEE, 0x3C, 0x80};
const Bytes kIdr = {0x65, 0x88, 0x84, 0x00};
const Bytes kSlice = {0x41, 0x9A, 0x02};

} // namespace

TEST(H264Packetizer, ConfigurationOnceThenFramesWithTheirFrameType) {
    auto cap = std::make_shared<Capture>();
    rtmp::H264Packetizer p(80);
    p.setOutput(cap);
    push(p, unit(kSps), 0);
    EXPECT_TRUE(cap->items().empty()) << "the SPS alone makes nothing";
    push(p, unit(kPps), 0);
    push(p, unit(kIdr), 0);
    push(p, unit({0x67, 0x64, 0, 0x28}), 40);  // a later pair changes nothing
    push(p, unit({0x68, 0x11}), 40);
    push(p, unit(kSlice), 40);

    auto items = cap->items();
    ASSERT_EQ(items.size(), 3u);
    // The profile, compatibility and level bytes (4D 40 1F) are copied from SPS bytes 1 to 3, and
    // each parameter set follows its 16-bit length. Only the first SPS/PPS pair is used.
    const Bytes config = {0x17, 0x00, 0x00, 0x00, 0x50,                         // key, header, cts 80
                          0x01, 0x4D, 0x40, 0x1F, 0xFF, 0xE1, 0x00, 0x06,       // record, one SPS
                          0x67, 0x4D, 0x40, 0x1F, 0xAA, 0xBB, 0x01, 0x00, 0x04,  // SPS, one PPS
                          0x68, 0xEE, 0x3C, 0x80};
    EXPECT_EQ(items[0].data, config);
    EXPECT_FALSE(items[0].keyFrame);
    // The frame body keeps the unit's 4-byte length prefix as it came from the encoder, after the
    // 5-byte FLV video header.
    Bytes frame = {0x17, 0x01, 0x00, 0x00, 0x50};
    auto idr = unit(kIdr);
    frame.insert(frame.end(), idr.begin(), idr.end());
    EXPECT_EQ(items[1].data, frame);
    EXPECT_TRUE(items[1].keyFrame);
    // 0x27 marks an inter frame and 0x17 a key frame. The configuration body carries 0x17 too, yet
    // its keyFrame flag stays false.
    EXPECT_EQ(items[2].data[0], 0x27);
    EXPECT_EQ(items[2].data[1], 0x01);
    EXPECT_FALSE(items[2].keyFrame);
    for (auto& it : items) {
        EXPECT_EQ(it.msgType, 9);
        EXPECT_EQ(it.streamTag, 6);
        EXPECT_EQ(it.tag, kRtmpTag);
        EXPECT_EQ(size_t(it.timestamp), size_t(it.pts));
    }
}

TEST(H264Packetizer, TimestampAndCompositionOffset) {
    struct Case {
        int ctsOffset;
        double pts, dts;
        int timestamp, composition;
    };
    // When dts is positive it is the timestamp, and the offset is ctsOffset + pts - dts; for
    // example 80 + 1000 - 960 = 120. Otherwise pts is truncated and the offset is ctsOffset alone.
    const Case cases[] = {
        {80, 1000.4, 0, 1000, 80},
        {80, 1000, 960, 960, 120},
        {66, 66, 33, 33, 99},
        {0, 500.9, 0, 500, 0},
        {80, 10, -5, 10, 80},  // a negative decoding time is not used
    };
    for (const auto& c : cases) {
        auto cap = std::make_shared<Capture>();
        rtmp::H264Packetizer p(c.ctsOffset);
        p.setOutput(cap);
        push(p, unit(kSlice), c.pts, c.dts);
        auto items = cap->items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].timestamp, c.timestamp) << c.pts << "/" << c.dts;
        const auto& d = items[0].data;
        // Bytes 2 to 4 of the body hold the offset as a 24-bit big-endian number.
        EXPECT_EQ((d[2] << 16) | (d[3] << 8) | d[4], c.composition) << c.pts << "/" << c.dts;
    }
}

TEST(H264Packetizer, ShortBodiesAndMissingOutput) {
    auto cap = std::make_shared<Capture>();
    rtmp::H264Packetizer p(0);
    // A parameter set remembered while no output exists still configures the stream later.
    push(p, unit(kPps), 0);
    p.setOutput(cap);
    // An empty body, a body shorter than the prefix, and a prefix that announces one byte but
    // carries none each produce nothing.
    for (Bytes b : {Bytes{}, Bytes{0, 0, 0}, Bytes{0, 0, 0, 1}}) push(p, b, 0);
    EXPECT_TRUE(cap->items().empty());
    push(p, unit({0x67, 0x4D}), 0);  // too short to configure anything
    EXPECT_TRUE(cap->items().empty());
    push(p, unit(kSps), 0);
    ASSERT_EQ(cap->items().size(), 1u);
    EXPECT_EQ(cap->items()[0].data[1], 0);
    EXPECT_EQ(cap->items()[0].data[6], 0x4D);  // profile of the first, whole SPS
    cap.reset();
    push(p, unit(kIdr), 0);  // consumer gone: dropped without error
}

TEST(AACPacketizer, FirstBodyIsTheSequenceHeader) {
    struct Case {
        float rate;
        int channels;
        uint8_t format;
    };
    // High nibble 0xA is AAC, and the low bits give 16-bit samples plus the channel flag. 22050
    // sets the rate bits to 0xA rather than 0xE, while 48000 gets the same byte as 44100.
    const Case cases[] = {{44100, 2, 0xAF}, {44100, 1, 0xAE}, {22050, 1, 0xAA}, {22050, 2, 0xAB},
                          {48000, 1, 0xAE}, {48000, 2, 0xAF}};
    for (const auto& c : cases) {
        auto cap = std::make_shared<Capture>();
        rtmp::AACPacketizer p(c.rate, c.channels, 66);
        p.setOutput(cap);
        const Bytes asc = {0x12, 0x10}, frame = {0x21, 0x10, 0x05};
        AudioFormatMetadata md(100.7);
        p.pushBuffer(asc.data(), asc.size(), md);
        p.pushBuffer(frame.data(), frame.size(), md);
        auto items = cap->items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].data, (Bytes{c.format, 0x00, 0x12, 0x10})) << c.rate;
        EXPECT_EQ(items[1].data, (Bytes{c.format, 0x01, 0x21, 0x10, 0x05})) << c.rate;
        for (auto& it : items) {
            // 100.7 ms plus the offset of 66 gives 166.7, which is truncated to 166.
            EXPECT_EQ(it.timestamp, 166);
            EXPECT_EQ(it.msgType, 8);
            EXPECT_EQ(it.streamTag, 4);
            EXPECT_FALSE(it.keyFrame);
        }
    }
}

TEST(AACPacketizer, FirstBufferNotAConfigBecomesAnEmptyHeader) {
    auto cap = std::make_shared<Capture>();
    rtmp::AACPacketizer p(44100, 2, 0);
    p.setOutput(cap);
    const Bytes frame = {0x21, 0x10, 0x05};
    AudioFormatMetadata md(0);
    p.pushBuffer(frame.data(), frame.size(), md);
    p.pushBuffer(frame.data(), frame.size(), md);
    auto items = cap->items();
    ASSERT_EQ(items.size(), 2u);
    // The first buffer's bytes are not in the header: its two payload bytes are zero, and only the
    // second push shows up as a raw frame.
    EXPECT_EQ(items[0].data, (Bytes{0xAF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(items[1].data, (Bytes{0xAF, 0x01, 0x21, 0x10, 0x05}));
}
