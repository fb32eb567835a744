#include "platform/media/MediaPlayerRgba.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace media {

MediaPlayerRgbaConverter::~MediaPlayerRgbaConverter() {
    sws_freeContext(sws_);
    av_frame_free(&padded_);
}

bool MediaPlayerRgbaConverter::convert(const AVFrame& picture, uint8_t* rgba) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || !rgba) return false;
    // swscale asserts on a format it does not know rather than failing.
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (format <= AV_PIX_FMT_NONE || !sws_isSupportedInput(format)) return false;
    sws_ = sws_getCachedContext(sws_, w, h, format, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
    if (!sws_) return false;
    if (!padded_ || padded_->width != w || padded_->height != h) {
        av_frame_free(&padded_);
        padded_ = av_frame_alloc();
        if (!padded_) return false;
        padded_->format = AV_PIX_FMT_RGBA;
        padded_->width = w;
        padded_->height = h;
        if (av_frame_get_buffer(padded_, 0) < 0) {
            av_frame_free(&padded_);
            return false;
        }
    }
    if (sws_scale(sws_, picture.data, picture.linesize, 0, h, padded_->data, padded_->linesize) != h) return false;
    av_image_copy_plane(rgba, w * 4, padded_->data[0], padded_->linesize[0], w * 4, h);
    return true;
}

} // namespace media
