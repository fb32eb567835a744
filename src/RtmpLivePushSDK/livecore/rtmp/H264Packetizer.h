#pragma once
// Wraps H.264 units into FLV video tag bodies; sends the decoder configuration once.
#include "RtmpLivePushSDK/livecore/Interfaces.h"

#include <vector>

namespace livecore::rtmp {

class H264Packetizer : public ITransform {
public:
    explicit H264Packetizer(int ctsOffset);

    void setTimeOrigin(TimePoint origin) override { origin_ = origin; }
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override { output_ = output; }

    bool sentConfig() const { return sentConfig_; }

private:
    std::weak_ptr<IOutput> output_;
    std::vector<uint8_t> sps_, pps_;
    std::vector<uint8_t> body_;
    int ctsOffset_;
    bool sentConfig_ = false;
    TimePoint origin_{};
};

} // namespace livecore::rtmp
