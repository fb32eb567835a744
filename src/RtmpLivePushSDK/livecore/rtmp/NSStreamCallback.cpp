#include "RtmpLivePushSDK/livecore/rtmp/NSStreamCallback.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

namespace livecore {

const char* const kStreamErrorNotification = "com.livecore.stream.error";

void NSStreamCallback::stream(StreamKind kind, StreamEvent event) {
    switch (event) {
    case StreamEvent::OpenCompleted:
        session_.setStatus(kStreamStatusConnected);
        break;
    case StreamEvent::HasBytesAvailable:
        // Only an input stream has bytes to read.
        if (kind == StreamKind::Input) session_.setStatus(kStreamStatusReadBytes);
        break;
    case StreamEvent::HasSpaceAvailable:
        if (kind == StreamKind::Output) session_.setStatus(kStreamStatusWriteBytes);
        break;
    case StreamEvent::ErrorOccurred: {
        session_.setStatus(kStreamStatusErrorEncountered);
        // The center is main-thread only; the session pointer is an identity, never dereferenced there.
        const void* object = &session_;
        base::RunLoop::main().post(
            [object] { base::NotificationCenter::defaultCenter().post(kStreamErrorNotification, {}, object); });
        break;
    }
    case StreamEvent::EndEncountered:
        session_.setStatus(kStreamStatusEndEncountered);
        break;
    }
}

} // namespace livecore
