#pragma once
// Wraps AAC frames into FLV audio tag bodies; the first body is the sequence header.
#include "RtmpLivePushSDK/livecore/Interfaces.h"

#include <array>
#include <vector>

namespace livecore::rtmp {

class AACPacketizer : public ITransform {
public:
    AACPacketizer(float sampleRate = 44100.f, int channelCount = 2, int ctsOffset = 0);

    void setTimeOrigin(TimePoint origin) override { origin_ = origin; }
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override { output_ = output; }

private:
    std::weak_ptr<IOutput> output_;
    std::vector<uint8_t> body_;
    std::array<uint8_t, 2> audioConfig_{0, 0};
    bool sentConfig_ = false;
    float sampleRate_;
    int ctsOffset_;
    int channelCount_;
    TimePoint origin_{};
};

} // namespace livecore::rtmp
