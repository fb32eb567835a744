#pragma once
// The platform's PCM format converter, on libswresample: any linear PCM layout (8/16/24/32-bit integer or 32-bit
// float, interleaved or planar) in, 16-bit signed interleaved out at another rate and channel count. Input is
// pulled through a callback, as the platform's converter does.
#include "platform/media/AacConverter.h"

#include <cstdint>
#include <functional>
#include <memory>

struct SwrContext;

namespace media {

constexpr uint32_t kAudioFormatFlagIsFloat = 0x1;
constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 0x20;

class PcmConverter {
public:
    // Fills `data` with up to `frames` input frames; returns how many it gave (0: no more for this fill).
    // Non-interleaved input gives one pointer per channel.
    using InputProc = std::function<uint32_t(uint32_t frames, const uint8_t* const** planes)>;

    // nullptr when the formats cannot be converted.
    static std::unique_ptr<PcmConverter> create(const AudioStreamBasicDescription& in,
                                                const AudioStreamBasicDescription& out);
    ~PcmConverter();
    // Writes at most outFrames frames into out; returns the frames written.
    uint32_t fill(const InputProc& input, uint8_t* out, uint32_t outFrames);

private:
    PcmConverter() = default;
    SwrContext* swr_ = nullptr;
    AudioStreamBasicDescription in_{}, out_{};
    bool planar_ = false;
    bool packed24_ = false;
};

} // namespace media
