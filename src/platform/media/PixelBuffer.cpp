#include "platform/media/PixelBuffer.h"

#include <atomic>
#include <cstring>
#include <new>

namespace media {

namespace {
std::atomic<long> gLive{0};
constexpr size_t kRowAlignment = 64;
}

PixelBuffer::PixelBuffer(int width, int height, uint32_t format)
    : width_(width), height_(height), format_(format),
      bytesPerRow_((size_t(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment),
      data_(new (std::nothrow) uint8_t[bytesPerRow_ * size_t(height)]()) {
    gLive.fetch_add(1);
}

PixelBuffer::~PixelBuffer() { gLive.fetch_sub(1); }

PixelBuffer* PixelBuffer::create(int width, int height, uint32_t pixelFormat) {
    if (pixelFormat != kPixelFormat32BGRA || width <= 0 || height <= 0 || width > 16384 || height > 16384)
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
    if (buffer && buffer->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete buffer;
}

long PixelBuffer::liveCount() { return gLive.load(); }

} // namespace media
