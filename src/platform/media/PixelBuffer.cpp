/*
 * Implements reference-counted CPU pixel buffers and a pool that recycles them. Each buffer's rows
 * are padded to 64 bytes and its memory starts zeroed. On the last release a buffer is deleted,
 * unless an open pool with room on its free list takes it back. The pool's state is shared by the
 * pool and its buffers, so a buffer released after the pool's destructor finds the state closed
 * and deletes itself.
 */
#include "platform/media/PixelBuffer.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace media {

namespace {
// Counts buffers constructed and not yet destroyed, including those waiting on a free list.
std::atomic<long> gLive{0};
constexpr size_t kRowAlignment = 64;

// Only the two formats create accepts: L565 takes 2 bytes per pixel and BGRA takes 4.
int bytesPerPixel(uint32_t format) { return format == kPixelFormat16LE565 ? 2 : 4; }
} // namespace

struct PoolState {
    std::mutex mu;
    std::vector<PixelBuffer*> free;
    size_t maxFree = 8;
    bool open = true;
    long allocations = 0;
};

// Rows round up to 64 bytes, so BGRA width 100 gives 400 bytes padded to 448. A failed allocation
// leaves data_ null, which create checks.
PixelBuffer::PixelBuffer(int width, int height, uint32_t format)
    : width_(width), height_(height), format_(format),
      bytesPerRow_((size_t(width) * bytesPerPixel(format) + kRowAlignment - 1) / kRowAlignment * kRowAlignment),
      data_(new (std::nothrow) uint8_t[bytesPerRow_ * size_t(height)]()) {
    gLive.fetch_add(1);
}

PixelBuffer::~PixelBuffer() { gLive.fetch_sub(1); }

PixelBuffer* PixelBuffer::create(int width, int height, uint32_t pixelFormat) {
    if ((pixelFormat != kPixelFormat32BGRA && pixelFormat != kPixelFormat16LE565) || width <= 0 || height <= 0 ||
        width > 16384 || height > 16384)
        return nullptr;
    auto* b = new (std::nothrow) PixelBuffer(width, height, pixelFormat);
    if (b && !b->data_) {
        delete b;
        return nullptr;
    }
    return b;
}

PixelBuffer* PixelBuffer::retain(PixelBuffer* buffer) {
    if (buffer) buffer->refs_.fetch_add(1, std::memory_order_relaxed);
    return buffer;
}

void PixelBuffer::release(PixelBuffer* buffer) {
    // Only the call that takes the count from 1 to 0 goes on.
    if (!buffer || buffer->refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (auto pool = buffer->pool_) {
        std::lock_guard<std::mutex> lk(pool->mu);
        if (pool->open && pool->free.size() < pool->maxFree) {
            // A recycled buffer comes back with one reference and no locks. Its pixels and write
            // generation are kept.
            buffer->refs_.store(1, std::memory_order_relaxed);
            buffer->locks_.store(0, std::memory_order_relaxed);
            pool->free.push_back(buffer);
            return;
        }
    }
    delete buffer;
}

long PixelBuffer::liveCount() { return gLive.load(); }

PixelBufferPool::PixelBufferPool(int width, int height, uint32_t pixelFormat, size_t maxFree)
    : width_(width), height_(height), format_(pixelFormat), state_(std::make_shared<PoolState>()) {
    state_->maxFree = maxFree;
}

PixelBufferPool::~PixelBufferPool() {
    std::vector<PixelBuffer*> free;
    {
        std::lock_guard<std::mutex> lk(state_->mu);
        // Closing under the lock means a later release sees the pool closed and deletes its buffer
        // instead of adding it to a list nobody frees.
        state_->open = false;
        free.swap(state_->free);
    }
    for (auto* b : free) delete b;
}

PixelBuffer* PixelBufferPool::create() {
    {
        std::lock_guard<std::mutex> lk(state_->mu);
        if (!state_->free.empty()) {
            PixelBuffer* b = state_->free.back();
            state_->free.pop_back();
            return b;
        }
    }
    PixelBuffer* b = PixelBuffer::create(width_, height_, format_);
    if (!b) return nullptr;
    // Attaching the shared state is what sends this buffer back to the pool on its last release.
    b->pool_ = state_;
    std::lock_guard<std::mutex> lk(state_->mu);
    ++state_->allocations;
    return b;
}

size_t PixelBufferPool::freeCount() const {
    std::lock_guard<std::mutex> lk(state_->mu);
    return state_->free.size();
}

long PixelBufferPool::allocations() const {
    std::lock_guard<std::mutex> lk(state_->mu);
    return state_->allocations;
}

} // namespace media
