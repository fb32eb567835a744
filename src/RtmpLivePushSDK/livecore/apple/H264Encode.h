#pragma once
// H.264 encoder on the platform's compression session.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/H264CompressionSession.h"

#include <memory>
#include <mutex>

namespace livecore::Apple {

class H264Encode : public IEncoder {
public:
    // useBaseline has no default: the session asks for main profile with reordering, and says so.
    H264Encode(int frame_w, int frame_h, int fps, int bitrate, bool useBaseline, int ctsOffset = 0);
    ~H264Encode() override;

    // data is the platform pixel buffer handle (media::PixelBuffer*); size is not used.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void setTargetBitrate(int bitrate) override;
    int targetBitrate() override;

    // The output callback of the session.
    void compressionSessionOutput(const media::EncodedSample* sample);

    bool hasSession() const { return session_ != nullptr; }
    media::H264CompressionSession* session() { return session_.get(); }

private:
    void setupCompressionSession(bool useBaseline);
    void pushOut(const uint8_t* data, size_t size, double pts, double dts);

    std::mutex lock_;
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::unique_ptr<media::H264CompressionSession> session_;
    int frameW_, frameH_, fps_;
    std::atomic<int> bitrate_;
    int ctsOffset_;
    bool useBaseline_;
};

} // namespace livecore::Apple
