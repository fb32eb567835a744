#pragma once
// Pixel buffers in CPU memory: reference-counted frames handed through the pipeline by handle.
// Create gives a buffer with one reference; retain/release adjust it; the last release frees it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace media {

constexpr uint32_t pixelFormatCode(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kPixelFormat32BGRA = pixelFormatCode("BGRA");
// 16-bit little-endian RGB 5-6-5.
constexpr uint32_t kPixelFormat16LE565 = pixelFormatCode("L565");

class PixelBufferPool;

class PixelBuffer {
public:
    // 32-bit BGRA and 16-bit L565 are served; nullptr for other formats or a size outside 1..16384.
    static PixelBuffer* create(int width, int height, uint32_t pixelFormat = kPixelFormat32BGRA);
    static PixelBuffer* retain(PixelBuffer* buffer);
    static void release(PixelBuffer* buffer);

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t pixelFormatType() const { return format_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    size_t dataSize() const { return bytesPerRow_ * size_t(height_); }
    void* baseAddress() { return data_.get(); }
    const void* baseAddress() const { return data_.get(); }

    // Bookkeeping only: CPU memory needs no mapping.
    void lockBaseAddress(bool readOnly = false) { locks_.fetch_add(1); }
    void unlockBaseAddress(bool readOnly = false) { locks_.fetch_sub(1); }
    int lockCount() const { return locks_.load(); }
    // Writers bump the generation after changing the pixels, so GPU copies know when to upload again.
    void markWritten() { generation_.fetch_add(1, std::memory_order_release); }
    uint64_t writeGeneration() const { return generation_.load(std::memory_order_acquire); }
    int retainCount() const { return refs_.load(); }

    // Live buffers in the process (leak checks in tests).
    static long liveCount();

private:
    PixelBuffer(int width, int height, uint32_t format);
    ~PixelBuffer();
    friend class PixelBufferPool;

    int width_;
    int height_;
    uint32_t format_;
    size_t bytesPerRow_;
    std::unique_ptr<uint8_t[]> data_;
    std::atomic<int> refs_{1};
    std::atomic<int> locks_{0};
    std::atomic<uint64_t> generation_{0};
    std::shared_ptr<struct PoolState> pool_;  // set while the buffer belongs to a pool
};

// Recycles buffers of one size and format: a buffer whose last reference is released returns to the pool instead
// of being freed, and the next create() hands it out again. Buffers outlive the pool safely.
class PixelBufferPool {
public:
    PixelBufferPool(int width, int height, uint32_t pixelFormat = kPixelFormat32BGRA, size_t maxFree = 8);
    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;
    // A buffer with one reference, or nullptr.
    PixelBuffer* create();
    int width() const { return width_; }
    int height() const { return height_; }
    size_t freeCount() const;
    // Buffers made so far (recycled ones are not counted again).
    long allocations() const;

private:
    int width_, height_;
    uint32_t format_;
    std::shared_ptr<struct PoolState> state_;
};

// Owning handle for C++ callers.
struct PixelBufferRelease {
    void operator()(PixelBuffer* b) const { PixelBuffer::release(b); }
};
using PixelBufferPtr = std::unique_ptr<PixelBuffer, PixelBufferRelease>;

} // namespace media
