#pragma once
// Hands mixed video frames to the next stage (the H.264 encoder and what follows it) on a serial queue of its own,
// so that encoding one frame overlaps mixing the next and a slow encode never holds the mixer up. At most
// `capacity` frames wait; a frame arriving when they are all taken pushes out the oldest waiting one. Frames leave
// in arrival order with their timestamps.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "platform/media/PixelBuffer.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace livecore {

class FrameQueue : public ITransform {
public:
    explicit FrameQueue(const std::string& label, size_t capacity = 2);
    ~FrameQueue() override;

    // data is a media::PixelBuffer*; the buffer is retained while it waits. Never blocks on the next stage.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    // Takes no more frames, drops those waiting and returns once the frame being handed on (if any) is through.
    void stop();

    long framesPassed() const { return passed_.load(); }
    long framesDropped() const { return dropped_.load(); }

private:
    struct Waiting {
        media::PixelBufferPtr buffer;
        double pts = 0, dts = 0;
    };
    void drain();

    const size_t capacity_;
    std::mutex mu_;
    std::deque<Waiting> waiting_;
    bool draining_ = false;
    bool stopped_ = false;
    std::weak_ptr<IOutput> output_;
    std::atomic<long> passed_{0}, dropped_{0};
    // Last: its thread is joined before the fields above go.
    JobQueue queue_;
};

} // namespace livecore
