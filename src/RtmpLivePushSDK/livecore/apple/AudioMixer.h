#pragma once
// The audio mixer with the platform's PCM converter for sources whose format differs from the output's.
#include "RtmpLivePushSDK/livecore/mixers/GenericAudioMixer.h"
#include "platform/media/PcmConverter.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace livecore::Apple {

class AudioMixer : public GenericAudioMixer {
public:
    AudioMixer(int outChannelCount, int outFrequencyInHz, int outBitsPerChannel, double frameDuration);
    ~AudioMixer() override;

    std::shared_ptr<Buffer> resample(const uint8_t* buffer, size_t size, AudioFormatMetadata& metadata) override;
    // Input-format key: frequency (32 bits), bits (8), channels (8), flags (8), bytes per frame (8), low bits up.
    static uint64_t formatKey(int frequency, int bits, int channels, int flags, int bytesPerFrame);
    size_t converterCount();

private:
    struct Converter {
        std::unique_ptr<media::PcmConverter> converter;
        media::AudioStreamBasicDescription in, out;
    };
    std::mutex mu_;
    std::unordered_map<uint64_t, Converter> converters_;
};

} // namespace livecore::Apple
