/*
 * Wraps a libswresample context that turns linear PCM into 16-bit interleaved output at another
 * rate and channel count. create maps the input description to a sample format and builds the
 * context. fill then alternates between draining the resampler and pulling more input through the
 * callback, until the output is full or the input stops. 24-bit input is widened to 32 bits inside
 * fill before the resampler sees it.
 */
#include "platform/media/PcmConverter.h"

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace media {

std::unique_ptr<PcmConverter> PcmConverter::create(const AudioStreamBasicDescription& in,
                                                   const AudioStreamBasicDescription& out) {
    // Only 16-bit output is built, and rates and channel counts must be positive.
    if (in.sampleRate <= 0 || out.sampleRate <= 0 || in.channelsPerFrame < 1 || out.channelsPerFrame < 1 ||
        out.bitsPerChannel != 16)
        return nullptr;
    const bool isFloat = in.formatFlags & kAudioFormatFlagIsFloat;
    const bool planar = in.formatFlags & kAudioFormatFlagIsNonInterleaved;
    AVSampleFormat fmt;
    bool packed24 = false;
    switch (in.bitsPerChannel) {
    case 8: fmt = planar ? AV_SAMPLE_FMT_U8P : AV_SAMPLE_FMT_U8; break;
    case 16: fmt = planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16; break;
    // 24-bit samples are declared to swresample as 32-bit, and fill widens each 3-byte sample to
    // match.
    case 24: fmt = planar ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_S32; packed24 = true; break;
    // Only at 32 bits does the float flag choose the format; 8, 16 and 24 bits are always taken as
    // integer.
    case 32: fmt = isFloat ? (planar ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT) : (planar ? AV_SAMPLE_FMT_S32P
                                                                                          : AV_SAMPLE_FMT_S32);
        break;
    default: return nullptr;
    }
    AVChannelLayout inLayout, outLayout;
    // Default layouts for the channel counts are used; the description carries no channel
    // positions here.
    av_channel_layout_default(&inLayout, int(in.channelsPerFrame));
    av_channel_layout_default(&outLayout, int(out.channelsPerFrame));
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, int(out.sampleRate), &inLayout, fmt,
                            int(in.sampleRate), 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        // Frees whatever context was allocated before the step that failed.
        swr_free(&swr);
        return nullptr;
    }
    std::unique_ptr<PcmConverter> c(new PcmConverter);
    c->swr_ = swr;
    c->in_ = in;
    c->out_ = out;
    c->planar_ = planar;
    c->packed24_ = packed24;
    return c;
}

PcmConverter::~PcmConverter() { swr_free(&swr_); }

uint32_t PcmConverter::fill(const InputProc& input, uint8_t* out, uint32_t outFrames) {
    uint32_t written = 0;
    const int channels = int(in_.channelsPerFrame);
    std::vector<int32_t> widened;
    std::vector<const uint8_t*> widenedPlanes;
    while (written < outFrames) {
        // Each output frame takes channelsPerFrame * 2 bytes, so dst skips the frames already
        // written.
        uint8_t* dst = out + size_t(written) * out_.channelsPerFrame * 2;
        // Drain what the resampler holds before asking for more.
        int n = swr_convert(swr_, &dst, int(outFrames - written), nullptr, 0);
        if (n > 0) {
            written += uint32_t(n);
            continue;
        }
        const uint8_t* const* planes = nullptr;
        // Asks for as many input frames as output frames are still missing. With a rate change the
        // real ratio differs, and the loop keeps pulling until the output is full.
        uint32_t got = input ? input(outFrames - written, &planes) : 0;
        // End of input for this fill; what the resampler still holds comes out with the next one.
        if (got == 0 || !planes) break;
        const uint8_t* const* src = planes;
        if (packed24_) {
            // 3-byte samples widened to 32 bits.
            const int nPlanes = planar_ ? channels : 1;
            // Interleaved input is one plane of got * channels samples, and planar input is
            // channels planes of got samples. Stereo interleaved with got 100 gives 200 three-byte
            // samples.
            const size_t perPlane = planar_ ? got : size_t(got) * channels;
            widened.assign(perPlane * nPlanes, 0);
            widenedPlanes.resize(nPlanes);
            for (int p = 0; p < nPlanes; ++p) {
                for (size_t i = 0; i < perPlane; ++i) {
                    const uint8_t* s = planes[p] + i * 3;
                    // The three little-endian bytes fill the top 24 bits, so the sign lands in bit
                    // 31. Bytes 01 02 80 become 0x80020100.
                    widened[p * perPlane + i] = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 |
                                                        uint32_t(s[2]) << 24);
                }
                widenedPlanes[p] = reinterpret_cast<const uint8_t*>(&widened[p * perPlane]);
            }
            src = widenedPlanes.data();
        }
        n = swr_convert(swr_, &dst, int(outFrames - written), const_cast<const uint8_t**>(src), int(got));
        // A resampler error ends this fill with the frames written so far.
        if (n < 0) break;
        written += uint32_t(n);
    }
    return written;
}

} // namespace media
