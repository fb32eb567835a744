#pragma once
// Decoded pictures to RGBA rows.
// swscale's vector code stores whole blocks of 16 pixels: into rows of exactly width*4 bytes it
// writes past the last row for some widths (540, 536, 638...) and leaves the right-hand pixels of
// others unwritten (100, 324, 641...). Rows padded to a multiple of 64 bytes hold every block it
// stores, so it converts straight into the caller's buffer and nothing is copied afterwards.
#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace media {

class MediaPlayerRgbaConverter {
public:
    MediaPlayerRgbaConverter() = default;
    ~MediaPlayerRgbaConverter();
    MediaPlayerRgbaConverter(const MediaPlayerRgbaConverter&) = delete;
    MediaPlayerRgbaConverter& operator=(const MediaPlayerRgbaConverter&) = delete;

    // Bytes per row the converter needs for a picture `width` pixels wide (0 for no usable width).
    static int strideFor(int width);

    // Writes `picture` as picture.height rows of `stride` bytes at `rgba`, each row's first
    // picture.width * 4 bytes painted, and nothing beyond stride * picture.height bytes. False when
    // the picture cannot be converted; one refused for its size, format or `stride` (below
    // strideFor(width)) leaves `rgba` untouched.
    bool convert(const AVFrame& picture, uint8_t* rgba, int stride);

private:
    SwsContext* sws_ = nullptr;
};

} // namespace media
