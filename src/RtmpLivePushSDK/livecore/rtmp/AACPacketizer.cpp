/*
 * Wraps AAC data into FLV audio tag bodies for the output. The first two-byte buffer is stored as
 * the decoder configuration, and the first body sent carries it as the sequence header. Every
 * later body carries the pushed frame.
 */
#include "RtmpLivePushSDK/livecore/rtmp/AACPacketizer.h"

namespace livecore::rtmp {

AACPacketizer::AACPacketizer(float sampleRate, int channelCount, int ctsOffset)
    : sampleRate_(sampleRate), ctsOffset_(ctsOffset), channelCount_(channelCount) {}

void AACPacketizer::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    body_.clear();
    if (!data || size == 0) return;
    const int timestamp = int(metadata.pts + ctsOffset_);

    if (size == 2 && audioConfig_[0] == 0 && audioConfig_[1] == 0) {
        audioConfig_[0] = data[0];
        audioConfig_[1] = data[1];
    }

    auto out = output_.lock();
    if (!out) return;

    // High nibble 10 marks AAC. The rate bits give 22.05 kHz only for exactly 22050 and 44 kHz for
    // anything else, and the low bit marks stereo, so 44100 Hz stereo gives 0xAF.
    uint8_t format = sampleRate_ == 22050.f ? 0xAA : 0xAE;
    if (channelCount_ == 2) format |= 0x01;
    body_.push_back(format);
    body_.push_back(sentConfig_ ? 1 : 0);
    if (sentConfig_) {
        body_.insert(body_.end(), data, data + size);
    } else {
        // The call that sends the header sends none of its own data.
        sentConfig_ = true;
        body_.push_back(audioConfig_[0]);
        body_.push_back(audioConfig_[1]);
    }

    RtmpPacketMetadata md;
    md.pts = md.dts = timestamp;
    md.setData<kRtmpMetadataTimestamp>(timestamp);
    md.setData<kRtmpMetadataMsgLength>(int(body_.size()));
    md.setData<kRtmpMetadataMsgTypeId>(uint8_t(8));
    md.setData<kRtmpMetadataStreamTag>(4);
    md.setData<kRtmpMetadataIsKeyframe>(false);
    out->pushBuffer(body_.data(), body_.size(), md);
}

} // namespace livecore::rtmp
