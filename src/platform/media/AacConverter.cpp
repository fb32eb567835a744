/*
 * Encodes interleaved signed 16-bit PCM into raw AAC-LC packets with libavcodec's "aac" encoder.
 * createSpecific only validates the formats and picks the codec. Impl::open builds the encoder,
 * the resampler, the frame and the packet lazily, on the first fill or bit-rate query.
 * fillComplexBuffer alternates between draining ready packets into the caller's buffer and pulling
 * 1024-frame windows through the input callback. Each window is converted to planar float before
 * it is sent, and a single silent window is sent ahead of the first one.
 */
#include "platform/media/AacConverter.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {
constexpr int kFramesPerPacket = 1024;
// AAC allows 6144 bits per channel in one frame.
constexpr uint32_t kMaxBytesPerChannel = 768;
}

struct AacConverter::Impl {
    AudioStreamBasicDescription in{}, out{};
    uint32_t bitRate = 0;
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    // Set once the leading silent window has been sent; close clears it, so a reopened encoder is
    // primed again.
    bool primed = false;

    ~Impl() { close(); }

    void close() {
        if (ctx && pkt && primed) {
            // Frames still held by the encoder are dropped, as the platform converter drops them.
            avcodec_send_frame(ctx, nullptr);
            while (avcodec_receive_packet(ctx, pkt) == 0) av_packet_unref(pkt);
        }
        if (ctx) avcodec_free_context(&ctx);
        if (swr) swr_free(&swr);
        if (frame) av_frame_free(&frame);
        if (pkt) av_packet_free(&pkt);
        primed = false;
    }

    int open() {
        // An open encoder is kept as it is; after this point, bit-rate changes reach it only
        // through setProperty.
        if (ctx) return kOK;
        ctx = avcodec_alloc_context3(codec);
        if (!ctx) return kNoCodec;
        ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ctx->sample_rate = int(out.sampleRate);
        av_channel_layout_default(&ctx->ch_layout, int(out.channelsPerFrame));
        ctx->profile = FF_PROFILE_AAC_LOW;
        ctx->time_base = AVRational{1, ctx->sample_rate};
        if (bitRate) ctx->bit_rate = bitRate;
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            // Each failure frees what was allocated so far and leaves ctx null, so a later call
            // tries again from scratch.
            close();
            return kEncoderFailed;
        }
        AVChannelLayout layout;
        av_channel_layout_default(&layout, int(in.channelsPerFrame));
        // Converts interleaved S16 at the input rate into the encoder's planar float;
        // createSpecific has already required the same rate and channel count on both sides.
        int rc = swr_alloc_set_opts2(&swr, &ctx->ch_layout, AV_SAMPLE_FMT_FLTP, ctx->sample_rate, &layout,
                                     AV_SAMPLE_FMT_S16, int(in.sampleRate), 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (rc < 0 || swr_init(swr) < 0) {
            close();
            return kEncoderFailed;
        }
        frame = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!frame || !pkt) {
            close();
            return kEncoderFailed;
        }
        frame->format = AV_SAMPLE_FMT_FLTP;
        // The frame is sized once for a full window and reused for every send.
        frame->nb_samples = kFramesPerPacket;
        frame->sample_rate = ctx->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            close();
            return kEncoderFailed;
        }
        return kOK;
    }

    // Sends one window of 1024 frames (silence when pcm is null; short input is padded with silence).
    int sendWindow(const uint8_t* pcm, int frames) {
        // If the encoder still references the previous buffer, a new one is allocated before the
        // frame is overwritten.
        if (av_frame_make_writable(frame) < 0) return kEncoderFailed;
        int done = 0;
        if (pcm && frames > 0) {
            const uint8_t* src[1] = {pcm};
            done = swr_convert(swr, frame->data, kFramesPerPacket, src, frames);
            if (done < 0) return kEncoderFailed;
        }
        // Zeroes the tail of each channel plane; 300 converted frames leave 724 silent floats per
        // channel.
        for (int ch = 0; ch < frame->ch_layout.nb_channels; ++ch)
            std::memset(frame->data[ch] + done * sizeof(float), 0, (kFramesPerPacket - done) * sizeof(float));
        return avcodec_send_frame(ctx, frame) < 0 ? kEncoderFailed : kOK;
    }
};

AacConverter::AacConverter() : impl_(new Impl) {}
AacConverter::~AacConverter() = default;

int AacConverter::createSpecific(const AudioStreamBasicDescription& in, const AudioStreamBasicDescription& out,
                                 const AudioClassDescription* descriptions, uint32_t count,
                                 std::unique_ptr<AacConverter>& converter) {
    converter.reset();
    const AVCodec* codec = nullptr;
    // The first software AAC description wins; hardware entries and other subtypes are skipped.
    for (uint32_t i = 0; descriptions && i < count && !codec; ++i) {
        if (descriptions[i].subType == kAudioFormatMPEG4AAC &&
            descriptions[i].manufacturer == AudioCodecManufacturer::Software)
            codec = avcodec_find_encoder_by_name("aac");
    }
    if (!codec) return kNoCodec;
    // Frames must hold exactly 2 bytes per channel, so stereo needs bytesPerFrame 4.
    const bool pcmOk = in.formatID == kAudioFormatLinearPCM && in.bitsPerChannel == 16 &&
                       (in.formatFlags & kAudioFormatFlagIsSignedInteger) && in.channelsPerFrame >= 1 &&
                       in.channelsPerFrame <= 2 && in.bytesPerFrame == 2 * in.channelsPerFrame &&
                       in.framesPerPacket == 1 && in.sampleRate > 0;
    const bool aacOk = out.formatID == kAudioFormatMPEG4AAC && out.sampleRate == in.sampleRate &&
                       out.channelsPerFrame == in.channelsPerFrame && out.framesPerPacket == kFramesPerPacket;
    bool rateOk = false;
    // The rate must appear in the encoder's zero-terminated list; a null list leaves rateOk false.
    for (const int* r = codec->supported_samplerates; r && *r; ++r) rateOk |= *r == int(out.sampleRate);
    if (!pcmOk || !aacOk || !rateOk) return kFormatNotSupported;
    converter.reset(new AacConverter());
    converter->impl_->in = in;
    converter->impl_->out = out;
    converter->impl_->codec = codec;
    return kOK;
}

int AacConverter::setProperty(Property key, uint32_t value) {
    if (key != Property::EncodeBitRate) return kPropertyNotSupported;
    if (value == 0) return kBadPropertySize;
    impl_->bitRate = value;
    // libavcodec's AAC encoder reads the context's rate for every frame's bit budget, so an open encoder keeps
    // going at the new rate: no new priming, no silent window.
    if (impl_->ctx) impl_->ctx->bit_rate = value;
    return kOK;
}

int AacConverter::getProperty(Property key, uint32_t& value) const {
    switch (key) {
    case Property::EncodeBitRate:
        // Reading the rate opens the encoder so that the value reported is the one the encoder
        // settled on; opening mutates Impl, hence the const_cast.
        if (const_cast<Impl&>(*impl_).open() != kOK) return kEncoderFailed;
        value = uint32_t(impl_->ctx->bit_rate);
        return kOK;
    case Property::MaximumOutputPacketSize:
        // Derived from the output format alone, without opening the encoder.
        value = kMaxBytesPerChannel * impl_->out.channelsPerFrame;
        return kOK;
    }
    return kPropertyNotSupported;
}

int AacConverter::encoderExtradataSize() const { return impl_->ctx ? impl_->ctx->extradata_size : 0; }

int AacConverter::fillComplexBuffer(AudioConverterInputProc inputProc, void* userData,
                                    uint32_t* ioOutputDataPacketSize, AudioBufferList* outData,
                                    AudioStreamPacketDescription* outPacketDescriptions) {
    if (!ioOutputDataPacketSize || !outData || outData->numberBuffers < 1 || !inputProc) return kBadPropertySize;
    const uint32_t wanted = *ioOutputDataPacketSize;
    *ioOutputDataPacketSize = 0;
    auto& d = *impl_;
    int rc = d.open();
    if (rc != kOK) return rc;
    uint8_t* dst = static_cast<uint8_t*>(outData->buffers[0].data);
    const uint32_t capacity = outData->buffers[0].dataByteSize;
    uint32_t written = 0, produced = 0;
    rc = kOK;
    // Each pass tries to take a ready packet first; a window is pulled from the callback only when
    // the encoder answers EAGAIN.
    while (produced < wanted) {
        int r = avcodec_receive_packet(d.ctx, d.pkt);
        if (r == 0) {
            // A packet that does not fit is discarded rather than kept for the next call, and the
            // fill stops with what was already written.
            if (written + uint32_t(d.pkt->size) > capacity) {
                av_packet_unref(d.pkt);
                rc = kBadPropertySize;
                break;
            }
            std::memcpy(dst + written, d.pkt->data, d.pkt->size);
            if (outPacketDescriptions)
                outPacketDescriptions[produced] = {int64_t(written), 0, uint32_t(d.pkt->size)};
            written += uint32_t(d.pkt->size);
            ++produced;
            av_packet_unref(d.pkt);
            continue;
        }
        if (r != AVERROR(EAGAIN)) {
            rc = kEncoderFailed;
            break;
        }
        AudioBufferList input;
        input.numberBuffers = 1;
        uint32_t frames = kFramesPerPacket;
        // A callback error, zero frames or missing data ends the fill without an error status, and
        // the packets already produced are still returned.
        if (inputProc(this, &frames, &input, nullptr, userData) != 0 || frames == 0 || !input.buffers[0].data)
            break;
        // Caps the frames by the bytes actually supplied and by one window; 2000 bytes of stereo
        // input give at most 500 frames.
        frames = std::min(frames, input.buffers[0].dataByteSize / d.in.bytesPerFrame);
        frames = std::min<uint32_t>(frames, kFramesPerPacket);
        // The encoder holds one window back; a leading silent window makes every window yield its packet.
        if (!d.primed) {
            d.primed = true;
            if ((rc = d.sendWindow(nullptr, 0)) != kOK) break;
        }
        if ((rc = d.sendWindow(static_cast<const uint8_t*>(input.buffers[0].data), int(frames))) != kOK) break;
    }
    *ioOutputDataPacketSize = produced;
    outData->buffers[0].dataByteSize = written;
    return rc;
}

} // namespace media
