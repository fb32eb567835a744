#pragma once
// The end of the publishing pipeline: queues FLV bodies and sends them to an RTMP server over librtmp, on a send
// loop that also connects and reconnects.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace livecore {

enum ClientState_t {
    kClientStateNone = 0,
    ClientConnecting = 1,
    ClientNotConnected = 2,
    ClientConnected = 9,
    ClientError = 10,
    ClientClosed = 11,
};

// Bodies waiting to be sent. The whole backlog is dropped when a body arrives at capacity.
class PacketQueue {
public:
    struct Entry {
        uint64_t size = 0;
        int type = 0;
        int timestamp = 0;
        std::unique_ptr<uint8_t[]> data;
    };
    explicit PacketQueue(int capacity) : capacity_(capacity) {}
    // True when the backlog was dropped to make room; lengthAfter gets the length the append left.
    bool append(const uint8_t* data, uint64_t size, int type, int timestamp, int* lengthAfter = nullptr);
    std::unique_ptr<Entry> take();
    // Waits up to timeout for an entry or a wake(). The entry counts as outstanding until markDone().
    std::unique_ptr<Entry> waitTake(std::chrono::microseconds timeout);
    void markDone();
    int outstanding() const;
    void wake();
    void clear();
    int length() const;
    int capacity() const { return capacity_; }

private:
    int capacity_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Entry>> entries_;
    bool woken_ = false;
    int taken_ = 0;
};

class LibRtmpSessionMgr : public IOutputSession {
public:
    using StateCallback = std::function<void(LibRtmpSessionMgr&, ClientState_t)>;
    static constexpr int kPacketQueueCapacity = 100;
    static constexpr size_t kUrlCapacity = 256;
    // Wait after a failed connection attempt, or a link lost before it held: doubles from the first value up to
    // the second, reset by a link that carried the publish for kLinkHeldMs. An ingest that drops every link at
    // once is not stormed; one lost after a while is tried again at once.
    static constexpr int kRetryDelayFirstMs = 100;
    static constexpr int kRetryDelayMaxMs = 2000;
    static constexpr int kLinkHeldMs = 10000;

    LibRtmpSessionMgr(const std::string& url, StateCallback callback);
    ~LibRtmpSessionMgr() override;

    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setSessionParameters(IMetadata& parameters) override;
    void setThroughputCallback(ThroughputCallback callback) override {}
    void setEndFlag(int value) override;
    bool isConnected() const;

    // Observation for tests and measurements.
    int connectAttempts() const { return connectAttempts_.load(); }
    int packetsSent() const { return packetsSent_.load(); }
    int queueLength() const { return packets_.length(); }
    // Bodies accepted and not yet handed to librtmp (queued, on their way to the queue, or being sent).
    int backlog() const { return pendingJobs_.load() + packets_.outstanding(); }
    // The size of the body being written to the link now; 0 between writes.
    size_t bodyBeingSent() const { return bodyBeingSent_.load(); }
    // Called on the send queue right after each RTMP_SendPacket.
    using SendObserver = std::function<void(int type, int timestamp, const uint8_t* body, size_t size)>;
    void setSendObserver(SendObserver observer);

    // Stored session parameters.
    int videoBitrate() const { return videoBitrate_; }
    double frameDuration() const { return frameDuration_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double audioSampleRate() const { return audioSampleRate_; }
    int audioChannelCount() const { return audioChannelCount_; }

private:
    void sendLoop();
    void report(ClientState_t state);
    void sendEntry(std::unique_ptr<PacketQueue::Entry> entry);
    bool sendData(PacketQueue::Entry& entry);
    bool sendRaw(int type, int timestamp, const uint8_t* data, size_t size);
    void waitRetry(int ms);
    // Ends the send loop, breaking off what its link is blocked in, and closes the link.
    void stopSending();

    struct LinkState;
    std::unique_ptr<LinkState> link_;  // send queue only
    std::unique_ptr<RtmpConnection> connection_;
    StateCallback stateCallback_;
    char url_[kUrlCapacity] = {};
    bool urlFits_ = false;

    int videoBitrate_ = 0;
    double frameDuration_ = 0;
    int height_ = 0;
    int width_ = 0;
    double audioSampleRate_ = 0;
    int audioChannelCount_ = 0;

    PacketQueue packets_{kPacketQueueCapacity};
    std::atomic<int> endFlag_{0};
    std::atomic<int> connectAttempts_{0};
    std::atomic<int> packetsSent_{0};
    std::atomic<int> pendingJobs_{0};
    std::atomic<size_t> bodyBeingSent_{0};

    // Codec configurations, replayed ahead of the first data on every new link.
    std::mutex headersMu_;
    std::vector<uint8_t> videoHeader_, audioHeader_;
    std::mutex observerMu_;
    SendObserver sendObserver_;
    std::mutex retryMu_;
    std::condition_variable retryCv_;

    // Declared last: their destructors wait for running jobs while the fields above still exist.
    std::unique_ptr<JobQueue> controlQueue_;
    std::unique_ptr<JobQueue> sendQueue_;
};

} // namespace livecore
