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

class PixelBuffer {
public:
    // Only 32-bit BGRA is served; nullptr for it or for a size outside 1..16384.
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
    int retainCount() const { return refs_.load(); }

    // Live buffers in the process (leak checks in tests).
    static long liveCount();

private:
    PixelBuffer(int width, int height, uint32_t format);
    ~PixelBuffer();

    int width_;
    int height_;
    uint32_t format_;
    size_t bytesPerRow_;
    std::unique_ptr<uint8_t[]> data_;
    std::atomic<int> refs_{1};
    std::atomic<int> locks_{0};
};

// Owning handle for C++ callers.
struct PixelBufferRelease {
    void operator()(PixelBuffer* b) const { PixelBuffer::release(b); }
};
using PixelBufferPtr = std::unique_ptr<PixelBuffer, PixelBufferRelease>;

} // namespace media
