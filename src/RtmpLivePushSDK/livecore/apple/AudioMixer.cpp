/*
 * Turns incoming PCM into the mixer's 16-bit interleaved output at its rate and channel count,
 * keeping one converter per input format under mu_. resample returns null when the input already
 * matches, an empty buffer when the format has no usable converter or sizes, and otherwise the
 * converted frames.
 */
#include "RtmpLivePushSDK/livecore/apple/AudioMixer.h"

#include <cmath>

namespace livecore::Apple {

AudioMixer::AudioMixer(int outChannelCount, int outFrequencyInHz, int outBitsPerChannel, double frameDuration)
    : GenericAudioMixer(outChannelCount, outFrequencyInHz, outBitsPerChannel, frameDuration) {}

AudioMixer::~AudioMixer() = default;

// Frequency fills the low 32 bits; bits, channels, flags and bytes per frame each add only their
// low byte. Example: 44100 Hz, 16 bits, 2 channels, flags 0, 4 bytes gives 44100 | 16<<32 | 2<<40
// | 4<<56.
uint64_t AudioMixer::formatKey(int frequency, int bits, int channels, int flags, int bytesPerFrame) {
    return uint64_t(uint32_t(frequency)) | uint64_t(uint8_t(bits)) << 32 | uint64_t(uint8_t(channels)) << 40 |
           uint64_t(uint8_t(flags)) << 48 | uint64_t(uint8_t(bytesPerFrame)) << 56;
}

size_t AudioMixer::converterCount() {
    std::lock_guard<std::mutex> lk(mu_);
    return converters_.size();
}

std::shared_ptr<Buffer> AudioMixer::resample(const uint8_t* buffer, size_t size, AudioFormatMetadata& metadata) {
    const int freq = metadata.getData<kAudioMetadataFrequencyHz>();
    const int bits = metadata.getData<kAudioMetadataBitsPerChannel>();
    const int channels = metadata.getData<kAudioMetadataChannelCount>();
    const int flags = metadata.getData<kAudioMetadataFormatFlags>();
    const int bytesPerFrame = metadata.getData<kAudioMetadataBytesPerFrame>();
    const int outFreq = outputFrequency(), outChannels = outputChannelCount();
    // Null tells the caller to use the input as it is.
    if (freq == outFreq && bits == 16 && !(flags & media::kAudioFormatFlagIsFloat) &&
        !(flags & media::kAudioFormatFlagIsNonInterleaved) && channels == outChannels)
        return nullptr;

    // Held for the whole conversion, so a cached converter is used by one call at a time.
    std::lock_guard<std::mutex> lk(mu_);
    const uint64_t key = formatKey(freq, bits, channels, flags, bytesPerFrame);
    auto it = converters_.find(key);
    if (it == converters_.end()) {
        Converter c;
        c.in.sampleRate = freq;
        c.in.formatFlags = uint32_t(flags);
        c.in.bytesPerPacket = uint32_t(bytesPerFrame);
        c.in.framesPerPacket = 1;
        c.in.bytesPerFrame = uint32_t(bytesPerFrame);
        c.in.channelsPerFrame = uint32_t(channels);
        c.in.bitsPerChannel = uint32_t(bits);
        c.out.sampleRate = outFreq;
        c.out.formatFlags = 12;
        // Two bytes per 16-bit channel: stereo gives 4 bytes per frame.
        c.out.bytesPerPacket = c.out.bytesPerFrame = uint32_t(outChannels * 2);
        c.out.framesPerPacket = 1;
        c.out.channelsPerFrame = uint32_t(outChannels);
        c.out.bitsPerChannel = 16;
        // The entry is cached even when create returns null, so that format then always yields an
        // empty buffer without a new attempt.
        c.converter = media::PcmConverter::create(c.in, c.out);
        it = converters_.emplace(key, std::move(c)).first;
    }
    Converter& c = it->second;
    if (!c.converter || bytesPerFrame <= 0 || freq <= 0) return std::make_shared<Buffer>();

    const bool planar = flags & media::kAudioFormatFlagIsNonInterleaved;
    // Planar data arrives as the channels' planes one after another.
    const size_t frames = planar ? size / size_t(bytesPerFrame) / size_t(std::max(channels, 1))
                                 : size / size_t(bytesPerFrame);
    // Scaled by the rate ratio and rounded: 1024 frames from 48000 to 44100 Hz gives 941.
    const size_t outFrames = size_t(std::lround(double(frames) / (double(freq) / double(outFreq))));
    auto out = std::make_shared<Buffer>(outFrames * c.out.bytesPerFrame);
    size_t readFrame = 0;
    std::vector<const uint8_t*> planes(planar ? size_t(channels) : 1);
    // Hands out at most what is left of the buffer, then nothing.
    auto input = [&](uint32_t want, const uint8_t* const** out) -> uint32_t {
        const size_t left = frames - readFrame;
        const uint32_t give = uint32_t(std::min<size_t>(want, left));
        if (give == 0) return 0;
        if (planar) {
            const size_t planeBytes = frames * size_t(bytesPerFrame);
            for (int ch = 0; ch < channels; ++ch)
                planes[size_t(ch)] = buffer + size_t(ch) * planeBytes + readFrame * size_t(bytesPerFrame);
        } else {
            planes[0] = buffer + readFrame * size_t(bytesPerFrame);
        }
        *out = planes.data();
        readFrame += give;
        return give;
    };
    // fill may write fewer than outFrames; the buffer's size follows what it wrote.
    const uint32_t written = c.converter->fill(input, out->data(), uint32_t(outFrames));
    out->setSize(size_t(written) * c.out.bytesPerFrame);
    return out;
}

} // namespace livecore::Apple
