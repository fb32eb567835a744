#pragma once
// Records that travel with every buffer of the pipeline.
#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <tuple>

namespace livecore {

class ISource;

// Four-letter tag as a 32-bit integer, first letter in the most significant byte.
constexpr int32_t fourCC(const char (&s)[5]) {
    return (int32_t(uint8_t(s[0])) << 24) | (int32_t(uint8_t(s[1])) << 16) | (int32_t(uint8_t(s[2])) << 8) |
           int32_t(uint8_t(s[3]));
}

constexpr int32_t kVideoTag = fourCC("vide");
constexpr int32_t kAudioTag = fourCC("soun");
constexpr int32_t kRtmpTag = fourCC("rtmp");

struct IMetadata {
    IMetadata() = default;
    explicit IMetadata(double pts_, double dts_ = 0) : pts(pts_), dts(dts_) {}
    virtual ~IMetadata() = default;
    virtual int32_t type() const = 0;

    double pts = 0;  // ms since the time origin
    double dts = 0;  // ms since the time origin, 0 where the producer has none
};

// A record of fields in declared order, answering its tag.
template <int32_t Tag, typename... Fields>
struct MetaData : IMetadata {
    using IMetadata::IMetadata;
    static constexpr int32_t kTag = Tag;
    int32_t type() const override { return Tag; }

    template <size_t I>
    auto& getData() { return std::get<I>(data); }
    template <size_t I>
    const auto& getData() const { return std::get<I>(data); }
    template <size_t I, typename V>
    void setData(V&& v) { std::get<I>(data) = std::forward<V>(v); }

    std::tuple<Fields...> data{};
};

// Stacking order, placement matrix, blending, and which source the layer belongs to.
enum { kVideoMetadataZIndex, kVideoMetadataMatrix, kVideoMetadataBlends, kVideoMetadataSource };
using VideoLayerMetadata = MetaData<kVideoTag, int, glm::mat4, bool, std::weak_ptr<ISource>>;

using VideoFrameMetadata = MetaData<kVideoTag>;

enum {
    kAudioMetadataFrequencyHz,
    kAudioMetadataBitsPerChannel,
    kAudioMetadataChannelCount,
    kAudioMetadataFormatFlags,
    kAudioMetadataBytesPerFrame,
    kAudioMetadataFrameCount,
    kAudioMetadataIsBufferList,
    kAudioMetadataSpareFlag,
    kAudioMetadataSource
};
using AudioFormatMetadata = MetaData<kAudioTag, int, int, int, int, int, int, bool, bool, std::weak_ptr<ISource>>;

enum { kRtmpMetadataTimestamp, kRtmpMetadataMsgLength, kRtmpMetadataMsgTypeId, kRtmpMetadataStreamTag,
       kRtmpMetadataIsKeyframe };
using RtmpPacketMetadata = MetaData<kRtmpTag, int, int, uint8_t, int, bool>;

enum { kRtmpSessionParamWidth, kRtmpSessionParamHeight, kRtmpSessionParamFrameDuration,
       kRtmpSessionParamVideoBitrate, kRtmpSessionParamAudioFrequency, kRtmpSessionParamStereo };
// Distinct from RtmpPacketMetadata by its field list even though both answer 'rtmp'.
using RtmpSessionParams = MetaData<kRtmpTag, int, int, double, int, double, bool>;

} // namespace livecore
