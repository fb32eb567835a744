#pragma once
// Stream delegate of a socket stream session: turns the events of its input and output streams into status bits
// and announces stream errors. librtmp owns the publishing socket, so nothing creates one of these today.
#include <atomic>
#include <cstdint>

namespace livecore {

extern const char* const kStreamErrorNotification;  // "com.livecore.stream.error"

enum class StreamKind { Input, Output };

enum class StreamEvent {
    OpenCompleted,
    HasBytesAvailable,
    HasSpaceAvailable,
    ErrorOccurred,
    EndEncountered,
};

enum StreamStatus : uint32_t {
    kStreamStatusNone = 0,
    kStreamStatusConnected = 1u << 0,
    kStreamStatusReadBytes = 1u << 1,
    kStreamStatusWriteBytes = 1u << 2,
    kStreamStatusErrorEncountered = 1u << 3,
    kStreamStatusEndEncountered = 1u << 4,
};

// Status of a socket stream session; stream events arrive on the streams' threads, readers are elsewhere.
class SocketStreamSession {
public:
    uint32_t status() const { return status_.load(); }
    bool hasStatus(uint32_t bits) const { return (status_.load() & bits) == bits; }
    void setStatus(uint32_t bits) { status_.fetch_or(bits); }
    void clearStatus(uint32_t bits) { status_.fetch_and(~bits); }

private:
    std::atomic<uint32_t> status_{kStreamStatusNone};
};

class NSStreamCallback {
public:
    // The session must outlive the callback.
    explicit NSStreamCallback(SocketStreamSession& session) : session_(session) {}

    // Safe from any thread. The error notification is posted on the main loop with the session as its object.
    void stream(StreamKind kind, StreamEvent event);

private:
    SocketStreamSession& session_;
};

} // namespace livecore
