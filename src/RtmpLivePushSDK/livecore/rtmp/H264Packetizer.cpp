/*
 * Wraps length-prefixed H.264 units into FLV video tag bodies. The first SPS and PPS seen are
 * stored, and the parameter set that completes the pair produces a single AVC decoder
 * configuration body. Every other unit goes out as a NALU body, marked key only when it is IDR.
 */
#include "RtmpLivePushSDK/livecore/rtmp/H264Packetizer.h"

namespace livecore::rtmp {

namespace {
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kNalIdr = 5;
constexpr size_t kPrefix = 4;

void put24(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t((v >> 16) & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}
void put16(std::vector<uint8_t>& b, size_t v) {
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}
} // namespace

H264Packetizer::H264Packetizer(int ctsOffset) : ctsOffset_(ctsOffset) {}

void H264Packetizer::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    body_.clear();
    // The NAL header sits after the 4-byte length: nothing shorter carries a unit.
    if (!data || size <= kPrefix) return;
    const int nalType = data[kPrefix] & 0x1F;

    // With a positive dts the tag time is the dts, otherwise the pts. For example, pts 100, dts 80
    // and ctsOffset 40 give timestamp 80 and composition offset 60, while dts 0 gives timestamp
    // 100 and offset 40.
    int dts = int(metadata.dts);
    int timestamp = dts > 0 ? dts : int(metadata.pts + ctsOffset_) - ctsOffset_;
    int compositionOffset = int(metadata.pts + ctsOffset_) - timestamp;

    // A parameter set too short to hold profile, compatibility and level bytes cannot configure a decoder.
    if (nalType == kNalSps && sps_.empty() && size >= kPrefix + 4) sps_.assign(data + kPrefix, data + size);
    if (nalType == kNalPps && pps_.empty()) pps_.assign(data + kPrefix, data + size);

    const bool isConfig = nalType == kNalSps || nalType == kNalPps;
    // 0x17 is key frame with codec 7 (AVC) and 0x27 is inter frame; parameter sets are marked key.
    const uint8_t first = (nalType == kNalIdr || isConfig) ? 0x17 : 0x27;

    auto out = output_.lock();
    if (!out) return;

    RtmpPacketMetadata md;
    if (!isConfig) {
        // Five header bytes come first, then the unit with its 4-byte length kept, matching the
        // 4-byte lengths the configuration declares.
        body_.reserve(size + 5);
        body_.push_back(first);
        body_.push_back(1);
        put24(body_, compositionOffset);
        body_.insert(body_.end(), data, data + size);
        md.setData<kRtmpMetadataIsKeyframe>(nalType == kNalIdr);
    } else {
        // An SPS that arrives before its PPS, or any parameter set after the configuration went
        // out, sends nothing.
        if (sps_.empty() || pps_.empty() || sentConfig_) return;
        body_.push_back(first);
        body_.push_back(0);
        put24(body_, compositionOffset);
        body_.push_back(0x01);
        // The stored set starts at the NAL header, so bytes 1 to 3 are profile, compatibility and
        // level.
        body_.push_back(sps_[1]);
        body_.push_back(sps_[2]);
        body_.push_back(sps_[3]);
        // 0xFF declares 4-byte NAL lengths and 0xE1 declares one SPS.
        body_.push_back(0xFF);
        body_.push_back(0xE1);
        put16(body_, sps_.size());
        body_.insert(body_.end(), sps_.begin(), sps_.end());
        body_.push_back(0x01);
        put16(body_, pps_.size());
        body_.insert(body_.end(), pps_.begin(), pps_.end());
        sentConfig_ = true;
        md.setData<kRtmpMetadataIsKeyframe>(false);
    }
    md.pts = md.dts = timestamp;
    md.setData<kRtmpMetadataTimestamp>(timestamp);
    md.setData<kRtmpMetadataMsgLength>(int(body_.size()));
    md.setData<kRtmpMetadataMsgTypeId>(uint8_t(9));
    md.setData<kRtmpMetadataStreamTag>(6);
    out->pushBuffer(body_.data(), body_.size(), md);
}

} // namespace livecore::rtmp
