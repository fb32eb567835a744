/*
 * Accessors answer 0 or nullptr for a null handle. State, the lock flag and the temporary flag are
 * atomics, so any thread may set or read them without further locking.
 */
#pragma once
// The wrapper in which video sources hand their frames to the graph: a retained platform pixel buffer with a
// state and a temporary flag.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/PixelBuffer.h"

#include <atomic>

namespace livecore::Apple {

class PixelBuffer : public IPixelBuffer {
public:
    PixelBuffer(media::PixelBuffer* handle, bool temporary);
    ~PixelBuffer() override;
    // Each object holds exactly one reference to the handle, so copying is disabled; a copy would
    // release the handle twice.
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const override { return handle_ ? handle_->width() : 0; }
    int height() const override { return handle_ ? handle_->height() : 0; }
    uint32_t pixelFormat() const override { return pixelFormat_; }
    void* baseAddress() override { return handle_ ? handle_->baseAddress() : nullptr; }
    // Only a flag is set: the platform buffer's base address is not locked, and readOnly is
    // ignored.
    void lock(bool readOnly = false) override { locked_.store(true); }
    void unlock(bool readOnly = false) override { locked_.store(false); }
    void setState(int state) override { state_.store(state); }
    int state() const override { return state_.load(); }
    bool isTemporary() const override { return temporary_.load(); }
    void setTemporary(bool temporary) override { temporary_.store(temporary); }

    // The handle is returned without an extra reference, so it stays valid only while this wrapper
    // or another owner holds one.
    media::PixelBuffer* cvBuffer() const { return handle_; }
    bool isLocked() const { return locked_.load(); }

private:
    media::PixelBuffer* handle_;
    uint32_t pixelFormat_;
    std::atomic<int> state_{0};
    std::atomic<bool> locked_{false};
    std::atomic<bool> temporary_;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

} // namespace livecore::Apple
