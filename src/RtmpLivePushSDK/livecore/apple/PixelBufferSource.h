#pragma once
// Raw pixels (a still image) into the graph as a blended video layer.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/PixelBuffer.h"

#include <memory>
#include <mutex>

namespace livecore::Apple {

class PixelBufferSource : public ISource, public std::enable_shared_from_this<PixelBufferSource> {
public:
    // Throws std::runtime_error("PixelBuffer creation failed") when the platform refuses the buffer.
    PixelBufferSource(int width, int height, uint32_t pixelFormat);
    ~PixelBufferSource() override;

    void setOutput(std::shared_ptr<IOutput> output) override;
    // Copies the pixels row by row (at most height rows of the buffer's row size) and pushes the buffer.
    void pushPixels(const void* data, size_t size);
    media::PixelBuffer* pixelBuffer() const { return pixelBuffer_; }

private:
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    media::PixelBuffer* pixelBuffer_;
    int width_, height_;
    uint32_t pixelFormat_;
};

} // namespace livecore::Apple
