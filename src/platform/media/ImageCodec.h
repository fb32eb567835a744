#pragma once
// Still images: PNG and JPEG decoding (libpng, libjpeg-turbo) into 8-bit RGBA, and JPEG encoding.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct Image {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, R G B A, rows packed, alpha not premultiplied.
    std::vector<uint8_t> rgba;
};

class ImageCodec {
public:
    // PNG or JPEG by their signatures; nullopt (with a reason) for anything else, a damaged or cut-short
    // file, or one whose declared size is past the decoding budget.
    static std::optional<Image> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    static std::optional<Image> decodeFile(const std::string& path, std::string* error = nullptr);
    // Baseline JPEG of the image's colour (alpha dropped); quality 1..100. Empty for an empty image.
    static std::vector<uint8_t> encodeJPEG(const Image& image, int quality = 90);
    // Largest side accepted when decoding.
    static constexpr int kMaxSide = 16384;
    // Most bytes a decoded picture may take: a 12-megapixel photo fits, a header declaring gigabytes
    // does not.
    static constexpr size_t kMaxDecodedBytes = size_t(64) << 20;
    // Whether a picture of this declared size may be decoded; checked before anything is allocated
    // for its pixels, since a few bytes of header can declare any size.
    static bool fitsDecodingBudget(int64_t width, int64_t height);
};

} // namespace media
