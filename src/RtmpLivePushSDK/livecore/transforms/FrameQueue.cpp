/*
 * Frames from the mixer are retained and queued under mu_, and at most one drain job at a time
 * runs on queue_, taking frames one by one and handing them on outside the lock. The draining_
 * flag links the two: pushBuffer posts a job only when none is pending, and drain clears the flag
 * under the same lock when it finds the queue empty. stop() closes the gate, empties the queue and
 * waits for queue_ to catch up.
 */
#include "RtmpLivePushSDK/livecore/transforms/FrameQueue.h"

#include <utility>

namespace livecore {

FrameQueue::FrameQueue(const std::string& label, size_t capacity)
    : capacity_(capacity > 0 ? capacity : 1), queue_(label, 0) {}

FrameQueue::~FrameQueue() { stop(); }

void FrameQueue::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    output_ = output;
}

void FrameQueue::pushBuffer(const uint8_t* data, size_t, IMetadata& metadata) {
    auto* buffer = reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data));
    if (!buffer) return;
    Waiting frame{media::PixelBufferPtr(media::PixelBuffer::retain(buffer)), metadata.pts, metadata.dts};
    // Declared outside the block so that releasing the pushed-out buffer happens after mu_ is
    // unlocked.
    Waiting pushedOut;  // released after the lock
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (stopped_) return;
        if (waiting_.size() >= capacity_) {
            pushedOut = std::move(waiting_.front());
            waiting_.pop_front();
            dropped_.fetch_add(1);
        }
        waiting_.push_back(std::move(frame));
        if (draining_) return;
        draining_ = true;
    }
    queue_.enqueue([this] { drain(); });
}

void FrameQueue::drain() {
    for (;;) {
        Waiting frame;
        std::shared_ptr<IOutput> out;
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (waiting_.empty() || stopped_) {
                draining_ = false;
                return;
            }
            frame = std::move(waiting_.front());
            waiting_.pop_front();
            out = output_.lock();
        }
        // With no live output the frame is released uncounted: neither passed_ nor dropped_ grows.
        if (!out) continue;
        VideoFrameMetadata md(frame.pts, frame.dts);
        out->pushBuffer(reinterpret_cast<const uint8_t*>(frame.buffer.get()), sizeof(media::PixelBuffer*), md);
        passed_.fetch_add(1);
    }
}

void FrameQueue::stop() {
    std::deque<Waiting> dropped;
    {
        std::lock_guard<std::mutex> lk(mu_);
        stopped_ = true;
        dropped.swap(waiting_);
    }
    dropped.clear();
    // The frame in hand goes through before this returns.
    queue_.enqueueSync([] {});
}

} // namespace livecore
