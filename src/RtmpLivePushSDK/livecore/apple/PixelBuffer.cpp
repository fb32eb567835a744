/*
 * Each wrapper takes its own reference to the platform buffer and drops it on destruction; the
 * pixel format is read once, as 0 for a null handle.
 */
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"

namespace livecore::Apple {

PixelBuffer::PixelBuffer(media::PixelBuffer* handle, bool temporary)
    : handle_(media::PixelBuffer::retain(handle)), pixelFormat_(handle ? handle->pixelFormatType() : 0),
      temporary_(temporary) {}

PixelBuffer::~PixelBuffer() { media::PixelBuffer::release(handle_); }

} // namespace livecore::Apple
