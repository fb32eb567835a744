#pragma once
// The phone's audio converter for the PCM-to-AAC direction, on libavcodec's native "aac" encoder: interleaved
// signed 16-bit PCM pulled through an input callback, raw AAC-LC packets (no ADTS) out.
#include <cstdint>
#include <memory>

namespace media {

constexpr uint32_t audioFormatCode(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kAudioFormatLinearPCM = audioFormatCode("lpcm");
constexpr uint32_t kAudioFormatMPEG4AAC = audioFormatCode("aac ");
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr uint32_t kAudioFormatFlagIsPacked = 1u << 3;

struct AudioStreamBasicDescription {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
};

struct AudioBuffer {
    uint32_t numberChannels = 0;
    uint32_t dataByteSize = 0;
    void* data = nullptr;
};
struct AudioBufferList {
    uint32_t numberBuffers = 0;
    AudioBuffer buffers[1];
};
struct AudioStreamPacketDescription {
    int64_t startOffset = 0;
    uint32_t variableFramesInPacket = 0;
    uint32_t dataByteSize = 0;
};

enum class AudioCodecManufacturer { Software, Hardware };
struct AudioClassDescription {
    uint32_t type = audioFormatCode("aenc");
    uint32_t subType = kAudioFormatMPEG4AAC;
    AudioCodecManufacturer manufacturer = AudioCodecManufacturer::Software;
};

class AacConverter;
// Fills ioData with input; sets *ioNumberDataPackets to the frames handed out. Non-zero stops the fill.
using AudioConverterInputProc = int (*)(AacConverter* converter, uint32_t* ioNumberDataPackets,
                                        AudioBufferList* ioData, AudioStreamPacketDescription** outDescriptions,
                                        void* userData);

class AacConverter {
public:
    enum Status : int {
        kOK = 0,
        kFormatNotSupported = 0x666d743f,      // 'fmt?'
        kPropertyNotSupported = 0x70726f70,    // 'prop'
        kBadPropertySize = 0x2170737a,         // '!psz'
        kEncoderFailed = 0x21656e63,           // '!enc'
        kNoCodec = 0x21636f64,                 // '!cod'
    };
    enum class Property { EncodeBitRate, MaximumOutputPacketSize };

    // The first description the platform can serve is used; only the software codec exists here.
    static int createSpecific(const AudioStreamBasicDescription& in, const AudioStreamBasicDescription& out,
                              const AudioClassDescription* descriptions, uint32_t count,
                              std::unique_ptr<AacConverter>& converter);
    ~AacConverter();

    int setProperty(Property key, uint32_t value);
    int getProperty(Property key, uint32_t& value) const;
    // Produces at most *ioOutputDataPacketSize packets into outData (one buffer), one description each;
    // *ioOutputDataPacketSize becomes the number produced. Each packet pulls 1024 frames through inputProc once.
    int fillComplexBuffer(AudioConverterInputProc inputProc, void* userData, uint32_t* ioOutputDataPacketSize,
                          AudioBufferList* outData, AudioStreamPacketDescription* outPacketDescriptions);

    // Bytes of the native encoder's own AudioSpecificConfig (may be longer than the 2-byte LC form).
    int encoderExtradataSize() const;

private:
    AacConverter();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace media
