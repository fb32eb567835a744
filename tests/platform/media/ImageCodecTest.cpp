// Still images: PNG and JPEG made by the ffmpeg CLI decode to RGBA (the CLI goes through YUV, hence the small
// tolerance even for PNG); JPEG encoding round-trips; junk is refused.
#include "platform/media/ImageCodec.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// mkstemp reserves a unique name. The file is then removed, and the extension is added so that the
// CLI picks its output format from it. The destructor deletes whatever was written under that
// path.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& ext) {
        char tmpl[] = "/tmp/quibra-image-XXXXXX";
        int fd = ::mkstemp(tmpl);
        if (fd >= 0) ::close(fd);
        ::unlink(tmpl);
        path = std::string(tmpl) + ext;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(ImageCodec, DecodesPngAndJpegFromTheCli) {
    // JPEG is lossy, so its tolerance is wider than the PNG one.
    const struct { const char* ext; int tolerance; } cases[] = {{".png", 3}, {".jpg", 12}};
    for (auto c : cases) {
        SCOPED_TRACE(c.ext);
        TempFile f(c.ext);
        const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0xFF0000:s=24x10 -frames:v 1 '" +
                                f.path + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string error;
        auto image = media::ImageCodec::decodeFile(f.path, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, 24);
        EXPECT_EQ(image->height, 10);
        ASSERT_EQ(image->rgba.size(), 24u * 10 * 4);
        // Samples the pixel at row 5, column 12: (5 * 24 + 12) * 4 = byte 528.
        const uint8_t* p = &image->rgba[(5 * 24 + 12) * 4];
        EXPECT_NEAR(p[0], 255, c.tolerance);
        EXPECT_NEAR(p[1], 0, c.tolerance);
        EXPECT_NEAR(p[2], 0, c.tolerance);
        // Alpha is exact: decoded pixels are fully opaque.
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageCodec, JpegRoundTripAndRefusals) {
    media::Image img;
    img.width = 16;
    img.height = 8;
    img.rgba.assign(16 * 8 * 4, 0);
    // The comma operator sets two bytes per pixel, blue to 200 and alpha to 255, leaving red and
    // green at 0.
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 2] = 200, img.rgba[i + 3] = 255;
    auto jpeg = media::ImageCodec::encodeJPEG(img, 90);
    ASSERT_GT(jpeg.size(), 100u);
    auto back = media::ImageCodec::decode(jpeg.data(), jpeg.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 16);
    // rgba[2] is the first pixel's blue, after a lossy encode at quality 90.
    EXPECT_NEAR(back->rgba[2], 200, 8);

    const std::string junk = "not an image at all";
    std::string error;
    EXPECT_FALSE(media::ImageCodec::decode(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &error));
    EXPECT_FALSE(error.empty());
    // A JPEG cut short after its header: an error, never a crash.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
    EXPECT_FALSE(media::ImageCodec::decode(cut.data(), cut.size(), &error));
    // An empty image encodes to no bytes.
    EXPECT_TRUE(media::ImageCodec::encodeJPEG(media::Image{}).empty());
}

// A PNG whose header declares 16384 x 16384 RGBA (1 GiB decoded), with a few bytes of data: 69 bytes.
const std::vector<uint8_t> kHugePng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xc8, 0x10, 0x84, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0xf6,
    0x17, 0x38, 0x55, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Writes a test-pattern picture of the given size with the CLI and reads it back whole. It returns
// an empty vector if the command fails, which callers assert against.
std::vector<uint8_t> cliPicture(const std::string& ext, const std::string& size) {
    TempFile f(ext);
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=" + size + " -frames:v 1 '" + f.path + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(f.path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. It never falls, so a
// difference shows only a new peak.
long peakResidentKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

TEST(ImageCodec, HugeDeclaredSizesAndCutFilesAreRefused) {
    std::vector<uint8_t> jpeg = cliPicture(".jpg", "320x240"), png = cliPicture(".png", "320x240");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(media::ImageCodec::decode(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(media::ImageCodec::decode(png.data(), png.size()));
    // The same JPEG declaring 16000 x 16000 in its frame header (height, then width, after the precision byte).
    std::vector<uint8_t> hugeJpeg = jpeg;
    bool patched = false;
    // Walks the JPEG segments from offset 2, just after the start marker. Each segment is 0xFF, a
    // marker byte and a big-endian length that counts itself, so the next one starts at i + 2 +
    // length. The walk stops at the first byte that is not 0xFF, or near the end of the data.
    for (size_t i = 2; !patched && i + 8 < hugeJpeg.size() && hugeJpeg[i] == 0xFF;
         i += 2 + (hugeJpeg[i + 2] << 8 | hugeJpeg[i + 3]))
        if (hugeJpeg[i + 1] >= 0xC0 && hugeJpeg[i + 1] <= 0xC2) {
            // A frame header holds the length at i+2..i+3, the precision at i+4, the height at
            // i+5..i+6 and the width at i+7..i+8. 16000 is 0x3E80, so each gets 0x3E then 0x80.
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 16000 >> 8;
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 16000 & 0xFF;
            patched = true;
        }
    ASSERT_TRUE(patched);
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"PNG declaring 16384x16384", kHugePng, "16384x16384 is too large to decode"},
        {"JPEG declaring 16000x16000", hugeJpeg, "16000x16000 is too large to decode"},
        {"JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "Premature end"},
        {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long peak0 = peakResidentKb();
        std::string error;
        EXPECT_FALSE(media::ImageCodec::decode(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Refused from the header: no buffer of the declared size was ever made.
        EXPECT_LT(peakResidentKb() - peak0, 64 * 1024);
    }
    // 4032 x 3024 is within the budget, 16384 x 16384 is not, and a zero dimension is refused.
    EXPECT_TRUE(media::ImageCodec::fitsDecodingBudget(4032, 3024));
    EXPECT_FALSE(media::ImageCodec::fitsDecodingBudget(16384, 16384));
    EXPECT_FALSE(media::ImageCodec::fitsDecodingBudget(0, 10));
}

} // namespace
