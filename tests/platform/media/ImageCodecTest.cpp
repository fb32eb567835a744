// Still images: PNG and JPEG made by the ffmpeg CLI decode to RGBA (the CLI goes through YUV, hence the small
// tolerance even for PNG); JPEG encoding round-trips; junk is refused.
#include "platform/media/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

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
        const uint8_t* p = &image->rgba[(5 * 24 + 12) * 4];
        EXPECT_NEAR(p[0], 255, c.tolerance);
        EXPECT_NEAR(p[1], 0, c.tolerance);
        EXPECT_NEAR(p[2], 0, c.tolerance);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageCodec, JpegRoundTripAndRefusals) {
    media::Image img;
    img.width = 16;
    img.height = 8;
    img.rgba.assign(16 * 8 * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 2] = 200, img.rgba[i + 3] = 255;
    auto jpeg = media::ImageCodec::encodeJPEG(img, 90);
    ASSERT_GT(jpeg.size(), 100u);
    auto back = media::ImageCodec::decode(jpeg.data(), jpeg.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 16);
    EXPECT_NEAR(back->rgba[2], 200, 8);

    const std::string junk = "not an image at all";
    std::string error;
    EXPECT_FALSE(media::ImageCodec::decode(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &error));
    EXPECT_FALSE(error.empty());
    // A JPEG cut short after its header: an error, never a crash.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
    EXPECT_FALSE(media::ImageCodec::decode(cut.data(), cut.size(), &error));
    EXPECT_TRUE(media::ImageCodec::encodeJPEG(media::Image{}).empty());
}

} // namespace
