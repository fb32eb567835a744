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
    // PNG or JPEG by their signatures; nullopt (with a reason) for anything else or a damaged file.
    static std::optional<Image> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    static std::optional<Image> decodeFile(const std::string& path, std::string* error = nullptr);
    // Baseline JPEG of the image's colour (alpha dropped); quality 1..100. Empty for an empty image.
    static std::vector<uint8_t> encodeJPEG(const Image& image, int quality = 90);
    // Largest side accepted when decoding.
    static constexpr int kMaxSide = 16384;
};

} // namespace media
