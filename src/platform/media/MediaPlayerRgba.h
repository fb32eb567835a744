#pragma once
// Decoded pictures to the packed RGBA rows of a PlayerFrame.
// swscale's vector code stores whole blocks of pixels: into a buffer of exactly width*4-byte rows it
// writes past the last row for some widths (540, 536, 638...) and leaves the right-hand pixels of
// others unwritten (100, 324, 641...). So it converts into a frame FFmpeg allocated with its own row
// alignment and padding, and copies the rows out packed.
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

    // Writes `picture` as picture.width * picture.height * 4 bytes at `rgba`, rows packed, and nothing
    // beyond them. False (nothing written) when the picture cannot be converted.
    bool convert(const AVFrame& picture, uint8_t* rgba);

private:
    SwsContext* sws_ = nullptr;
    AVFrame* padded_ = nullptr;
};

} // namespace media
