/*
 * Creates one platform buffer per source and reuses it. Every pushPixels call copies the caller's
 * pixels into that buffer and hands the output a fresh shared wrapper around the same buffer. The
 * constructor throws if the buffer cannot be created.
 */
#include "RtmpLivePushSDK/livecore/apple/PixelBufferSource.h"

#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"

#include <cstring>
#include <stdexcept>

namespace livecore::Apple {

PixelBufferSource::PixelBufferSource(int width, int height, uint32_t pixelFormat)
    : pixelBuffer_(media::PixelBuffer::create(width, height, pixelFormat)), width_(width), height_(height),
      pixelFormat_(pixelFormat) {
    if (!pixelBuffer_) throw std::runtime_error("PixelBuffer creation failed");
}

PixelBufferSource::~PixelBufferSource() { media::PixelBuffer::release(pixelBuffer_); }

void PixelBufferSource::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

void PixelBufferSource::pushPixels(const void* data, size_t size) {
    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    if (!out || !data) return;
    pixelBuffer_->lockBaseAddress();
    // The caller's rows are packed; the buffer's may be padded.
    const size_t bpp = pixelFormat_ == media::kPixelFormat16LE565 ? 2 : 4;
    const size_t srcRow = size_t(width_) * bpp;
    auto* dst = static_cast<uint8_t*>(pixelBuffer_->baseAddress());
    const auto* src = static_cast<const uint8_t*>(data);
    // Copying stops when the input runs out. At width 100 in BGRA (400-byte rows), 1000 bytes fill
    // two rows and half of a third, and later rows keep their earlier contents.
    for (int y = 0; y < height_ && size > 0; ++y) {
        const size_t n = std::min(size, srcRow);
        // Destination rows step by the buffer's bytesPerRow, source rows by the packed width.
        std::memcpy(dst + size_t(y) * pixelBuffer_->bytesPerRow(), src + size_t(y) * srcRow, n);
        size -= n;
    }
    pixelBuffer_->unlockBaseAddress();
    pixelBuffer_->markWritten();

    VideoLayerMetadata md(0);
    md.setData<kVideoMetadataZIndex>(4);
    md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
    md.setData<kVideoMetadataBlends>(true);
    // shared_from_this requires this source to be owned by a shared_ptr.
    md.setData<kVideoMetadataSource>(std::weak_ptr<ISource>(shared_from_this()));
    auto pb = std::make_shared<PixelBuffer>(pixelBuffer_, false);
    // The output receives the address of the local shared_ptr, which is valid only during this
    // call; to keep the buffer, the output must copy the pointer.
    out->pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof(pb), md);
}

} // namespace livecore::Apple
