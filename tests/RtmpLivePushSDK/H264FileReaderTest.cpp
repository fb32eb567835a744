/*
 * Checks the file-reading side of the iOS H.264 encoder: a bit reader with Exp-Golomb decoding,
 * reading length-prefixed SPS and PPS from a movie file, and a walk over the length-prefixed units
 * in its media data that counts slices and picture starts. It also checks the encoder that writes
 * to a file and hands out access units read back from it. Movies are made with ffmpeg and libx264,
 * and the output is checked with the ffmpeg tools.
 */
#include "PipelineTestSupport.h"
#include "RtmpLivePushSDK/livecore/ios/H264Encode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace livecore::iOS;

TEST(BitReader, ReadsAcrossWordsAndExpGolomb) {
    const uint32_t words[2] = {0xA0000001u, 0x80000000u};  // 101000...0001 | 1000...
    // The two 32-bit words are read as one stream of bits, most significant bit first.
    BitReader r(words, 2);
    EXPECT_EQ(r.readBits(3), 5u);
    EXPECT_EQ(r.readBits(28), 0u);
    EXPECT_EQ(r.readBits(2), 3u);  // last bit of word 0, first of word 1
    // 3 + 28 + 2 = 33 bits consumed.
    EXPECT_EQ(r.bitsRead, 33);
    struct Case {
        uint32_t word;
        uint32_t value;
    };
    // ue(v): 1 -> 0, 010 -> 1, 011 -> 2, 00100 -> 3, 0001000 -> 7
    const Case cases[] = {{0x80000000u, 0}, {0x40000000u, 1}, {0x60000000u, 2}, {0x20000000u, 3}, {0x10000000u, 7}};
    for (const auto& c : cases) {
        BitReader ue(&c.word, 1);
        EXPECT_EQ(ue.readUE(), c.value) << std::hex << c.word;
    }
}

TEST(H264FileReader, UnitsAndPicturesOfAMovieFile) {
    pipelinetest::TempDir dir;
    const std::string path = dir.path + "/tmp1.mov";
    // Four slices per picture: only the first of each starts a picture.
    pipelinetest::run("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=10 -t 1 -c:v libx264 "
                      "-preset ultrafast -x264-params slices=4 -f mov '" + path + "'");
    livecore::Buffer sps, pps;
    ASSERT_TRUE(H264FileReader::readParameterSets(path, sps, pps));
    ASSERT_GT(sps.size(), 8u);
    uint32_t len = 0;
    // The prefix is read with memcpy, so it is in the host's byte order, and it counts the bytes
    // after itself.
    std::memcpy(&len, sps.data(), 4);
    EXPECT_EQ(len, sps.size() - 4);
    EXPECT_EQ(sps.data()[4] & 0x1F, 7);
    EXPECT_EQ(pps.data()[4] & 0x1F, 8);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), H264FileReader::kMediaDataStart);
    // The test expects the mdat box header at offset 28, with its type at bytes 32 to 35.
    EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 36), "mdat");
    int slices = 0, pictures = 0;
    // Reads the big-endian box size at bytes 28 to 31 and adds the box's start, 28, to get the end
    // offset.
    const size_t mdatEnd = (size_t(file[28]) << 24 | file[29] << 16 | file[30] << 8 | file[31]) + 28;
    const size_t walked = H264FileReader::walkUnits(
        file.data() + H264FileReader::kMediaDataStart, mdatEnd - H264FileReader::kMediaDataStart,
        [&](const uint8_t* unit, size_t size) {
            const int type = unit[4] & 0x1F;
            // Types 1 and 5 are slices; other units (parameter sets, SEI) count toward neither
            // total.
            if (type == 1 || type == 5) {
                ++slices;
                if (H264FileReader::startsNewPicture(unit, size)) ++pictures;
            }
        });
    // The walk consumes every byte up to the end of the box.
    EXPECT_EQ(walked, mdatEnd - H264FileReader::kMediaDataStart);
    // 1 s at 10 fps is 10 pictures, and four slices each make 40.
    EXPECT_EQ(pictures, 10);
    EXPECT_EQ(slices, 40);
    // A unit cut short is left for later.
    EXPECT_EQ(H264FileReader::walkUnits(file.data() + H264FileReader::kMediaDataStart, 10, nullptr), 0u);
    EXPECT_FALSE(H264FileReader::readParameterSets(dir.path + "/missing.mov", sps, pps));
}

#include "RtmpLivePushSDK/livecore/rtmp/H264Packetizer.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"

// The file-writing encoder learns its parameter sets from a first finished file, then hands out access units
// read back from the growing one: key frames after their SPS and PPS, all of it decodable.
TEST(H264FileEncode, AccessUnitsFromTheGrowingFileDecode) {
    base::testing::ScopedHome home;
    pipelinetest::TempDir dir;
    const std::string path = dir.path + "/file.flv";
    const int fps = 15;
    auto cap = std::make_shared<pipelinetest::Capture>();
    {
        auto file = std::make_shared<pipelinetest::FlvFile>(path);
        auto pkt = std::make_shared<livecore::rtmp::H264Packetizer>(0);
        pkt->setOutput(file);
        struct Tee : livecore::IOutput {
            std::shared_ptr<livecore::IOutput> a, b;
            void pushBuffer(const uint8_t* d, size_t n, livecore::IMetadata& md) override {
                a->pushBuffer(d, n, md);
                b->pushBuffer(d, n, md);
            }
        };
        auto tee = std::make_shared<Tee>();
        tee->a = pkt;
        tee->b = cap;
        H264Encode enc(320, 240, fps, 300000);
        enc.setOutput(tee);
        media::PixelBufferPtr pb(media::PixelBuffer::create(320, 240));
        for (int i = 0; i < 3 * fps; ++i) {
            pipelinetest::paintFrame(pb.get(), i);
            livecore::VideoFrameMetadata md(i * 1000.0 / fps, i * 1000.0 / fps);
            enc.pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), 8, md);
            // At the fourth frame the main run loop is run until the parameter sets are learnt,
            // with a limit of 10.
            if (i == 3) ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return enc.parameterSetsKnown(); }, 10));
        }
    }
    auto items = cap->items();
    ASSERT_GT(items.size(), 3u);
    ASSERT_EQ(items[0].data[4] & 0x1F, 7);
    ASSERT_EQ(items[1].data[4] & 0x1F, 8);
    ASSERT_EQ(items[2].data[4] & 0x1F, 5);
    for (size_t i = 0; i < items.size(); ++i)
        if ((items[i].data[4] & 0x1F) == 5) EXPECT_EQ(items[i - 1].data[4] & 0x1F, 8) << i;
    EXPECT_EQ(pipelinetest::decodeErrors(path), "");
    EXPECT_NE(pipelinetest::probe(path, "-show_entries stream=codec_name").find("h264"), std::string::npos);
}
