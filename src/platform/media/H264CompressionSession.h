#pragma once
// The phone's H.264 compression session, on libx264: BGRA pixel buffers in, length-prefixed (AVCC) access units
// out through an output callback, with SPS and PPS as the format's parameter sets.
#include "platform/base/Value.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

constexpr uint32_t kCodecTypeH264 = pixelFormatCode("avc1");

// Time as value / timescale.
struct SampleTime {
    int64_t value = 0;
    int32_t timescale = 0;
    double seconds() const { return timescale ? double(value) / timescale : 0; }
};
inline SampleTime makeSampleTime(int64_t value, int32_t timescale) { return {value, timescale}; }

// One encoded frame.
class EncodedSample {
public:
    const uint8_t* data() const { return data_.data(); }
    size_t size() const { return data_.size(); }
    SampleTime presentationTime() const { return pts_; }
    SampleTime decodeTime() const { return dts_; }
    // The attachments array exists for every sample here; its first entry says whether the frame depends on others.
    bool hasAttachments() const { return true; }
    bool dependsOnOthers() const { return !keyFrame_; }
    // Parameter set 0 is the SPS, 1 the PPS, without start code or length prefix. False past the last one.
    bool parameterSetAtIndex(size_t index, const uint8_t** data, size_t* size, size_t* count = nullptr) const;

private:
    friend class H264CompressionSession;
    std::vector<uint8_t> data_;
    SampleTime pts_, dts_;
    bool keyFrame_ = false;
    std::shared_ptr<const std::vector<std::vector<uint8_t>>> parameterSets_;
};

class H264CompressionSession {
public:
    enum Status : int {
        kOK = 0,
        kErrorParameter = -12902,
        kErrorAllocationFailed = -12904,
        kErrorPropertyNotSupported = -12900,
        kErrorInvalidSession = -12903,
        kErrorEncoderFailed = -12911,
    };
    enum class Property {
        MaxKeyFrameInterval,   // int frames
        ExpectedFrameRate,     // int fps
        AllowFrameReordering,  // bool
        AverageBitRate,        // int bps
        RealTime,              // bool
        ProfileLevel,          // text: kProfileLevel...
        H264EntropyMode,       // text: kEntropyModeCABAC / kEntropyModeCAVLC
        DataRateLimits,        // [bytes, seconds]
    };
    static constexpr const char* kProfileLevelBaselineAuto = "H264_Baseline_AutoLevel";
    static constexpr const char* kProfileLevelMainAuto = "H264_Main_AutoLevel";
    static constexpr const char* kProfileLevelHighAuto = "H264_High_AutoLevel";
    static constexpr const char* kEntropyModeCABAC = "CABAC";
    static constexpr const char* kEntropyModeCAVLC = "CAVLC";
    // The libx264 speed preset standing in for the phone's hardware encoder.
    static constexpr const char* kX264Preset = "veryfast";
    // B-frames used when reordering is allowed: one, never referenced, so decoding trails presentation by one frame.
    static constexpr int kMaxBFrames = 1;

    struct SourceAttributes {
        uint32_t pixelFormat = kPixelFormat32BGRA;
        int width = 0;
        int height = 0;
        bool openGLESCompatible = true;
    };
    // status, info flags, sample (null when the frame was dropped or failed).
    using OutputCallback = std::function<void(int status, uint32_t infoFlags, const EncodedSample* sample)>;

    static int create(int width, int height, uint32_t codecType, const SourceAttributes& attributes,
                      OutputCallback callback, std::unique_ptr<H264CompressionSession>& out);
    ~H264CompressionSession();

    int setProperty(Property key, const base::Value& value);
    int copyProperty(Property key, base::Value& out) const;
    int prepareToEncodeFrames();
    // Encodes on the caller's thread; the callback runs before this returns for every frame the encoder emits.
    int encodeFrame(PixelBuffer* buffer, SampleTime pts, SampleTime duration);
    void invalidate();

    int framesSubmitted() const;

private:
    H264CompressionSession(int width, int height, OutputCallback cb);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace media
