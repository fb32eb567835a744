/*
 * Converts a decoded picture into RGBA rows in the caller's buffer through one cached swscale
 * context, which the destructor frees. Callers size the buffer with strideFor before calling
 * convert. convert turns down a bad size, a short stride or an unknown format before it writes
 * anything.
 */
#include "platform/media/MediaPlayerRgba.h"

#include <climits>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace media {

MediaPlayerRgbaConverter::~MediaPlayerRgbaConverter() { sws_freeContext(sws_); }

int MediaPlayerRgbaConverter::strideFor(int width) {
    // The bound keeps width * 4 + 63 within int. Rounding up to 64 bytes means width 100 needs 400
    // bytes and gets 448.
    if (width <= 0 || width > (INT_MAX - 63) / 4) return 0;
    return (width * 4 + 63) & ~63;
}

bool MediaPlayerRgbaConverter::convert(const AVFrame& picture, uint8_t* rgba, int stride) {
    const int w = picture.width, h = picture.height;
    const int needed = strideFor(w);
    if (needed == 0 || h <= 0 || !rgba || stride < needed) return false;
    // swscale asserts on a format it does not know rather than failing.
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (format <= AV_PIX_FMT_NONE || !sws_isSupportedInput(format)) return false;
    // sws_getCachedContext keeps the context while the size and format stay the same, and replaces
    // it when they change.
    sws_ = sws_getCachedContext(sws_, w, h, format, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
    if (!sws_) return false;
    uint8_t* const planes[4] = {rgba, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    // Success only when all h rows were produced.
    return sws_scale(sws_, picture.data, picture.linesize, 0, h, planes, strides) == h;
}

} // namespace media
