#pragma once
// AAC-LC encoder on the platform's audio converter.
#include "RtmpLivePushSDK/livecore/Buffer.h"
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/AacConverter.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace livecore::iOS {

class AACEncode : public IEncoder {
public:
    AACEncode(int frequencyInHz, int channelCount, int averageBitrate);
    ~AACEncode() override;

    // Interleaved signed 16-bit PCM; whole windows of 1024 frames are encoded, the rest is dropped.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void setTargetBitrate(int bitrate) override;
    int targetBitrate() override { return bitrate_.load(); }

    const std::array<uint8_t, 2>& audioSpecificConfig() const { return asc_; }
    static constexpr int kFramesPerPacket = 1024;
    // Sampling-frequency index of the AAC standard, or -1 outside its table.
    static int sampleRateIndex(int hz);

private:
    bool createConverter();

    media::AudioStreamBasicDescription in_{}, out_{};
    std::mutex lock_;
    std::unique_ptr<media::AacConverter> converter_;
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    int64_t bytesPerFrame_ = 0;
    uint32_t outputPacketMaxSize_ = 0;
    Buffer outputBuffer_;
    std::atomic<int> bitrate_;
    std::array<uint8_t, 2> asc_{0, 0};
    bool sentConfig_ = false;
};

} // namespace livecore::iOS
