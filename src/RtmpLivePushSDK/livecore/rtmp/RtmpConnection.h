#pragma once
// One librtmp session handle: the bounded connect sequence and the sending of one message.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

typedef struct RTMP RTMP;

namespace livecore {

// Ends a link's blocking reads and writes from another thread by shutting its socket down: at a deadline, or when
// publishing stops. It holds the socket through a descriptor of its own, closed only here: librtmp closes its
// descriptor whenever a read or write fails, and the number may be handed out again at once.
class LinkBreaker {
public:
    LinkBreaker() = default;
    ~LinkBreaker();
    LinkBreaker(const LinkBreaker&) = delete;
    LinkBreaker& operator=(const LinkBreaker&) = delete;

    // Holds fd's socket until release(); false (holding nothing) once stopped.
    bool watch(int fd);
    // Lets the socket go, and the deadline with it (a stop's stays): right after the link closed.
    void release();
    // Shuts the socket held down at `deadline`, unless let go or disarmed first.
    void arm(std::chrono::steady_clock::time_point deadline);
    void disarm();
    // Whether the armed deadline, rather than a stop, shut the socket down.
    bool expired() const;
    // From any thread, for good: the socket held now is shut down after `grace`, any later one is refused.
    void stop(std::chrono::milliseconds grace);
    bool stopped() const;

private:
    void shutLocked();
    void timerLoop();

    mutable std::mutex mu_;
    std::condition_variable cv_;
    int fd_ = -1;
    bool stopped_ = false, expired_ = false, quit_ = false;
    std::optional<std::chrono::steady_clock::time_point> deadline_, stopAt_;
    std::thread timer_;
};

class RtmpConnection {
public:
    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kLinkTimeoutSeconds = 3;
    static constexpr int kChunkStream = 4;
    // From the TCP connect to the ingest's word that the stream is published, whatever it sends meanwhile.
    static constexpr int kPublishDeadlineSeconds = 12;
    // What a stop on the air leaves the message being written and the close's own messages to go out in.
    static constexpr int kStopGraceMs = 300;

    // url must be shorter than 256 bytes; a longer one is refused by connect().
    explicit RtmpConnection(const std::string& url);
    ~RtmpConnection();

    // 0 connected, -1 no handle, -2 URL refused, -3 connection or handshake failed, -4 stream set-up failed.
    int connect();
    bool linkUp() const;
    bool connected() const { return connected_.load(); }
    void clearConnected() { connected_.store(false); }
    // True when librtmp wrote the whole message.
    bool sendAudio(const uint8_t* body, size_t size, int timestamp);
    bool sendVideo(const uint8_t* body, size_t size, int timestamp);
    // Called only with no connect() or send running, as the handle goes with it.
    void close();
    // From any thread: ends a connect at once, and a write on the air after kStopGraceMs; no connect is made after.
    void interrupt();

private:
    bool send(int type, const uint8_t* body, size_t size, int timestamp);
    void drop();

    char url_[256] = {};
    char linkUrl_[256] = {};  // librtmp parses in place and points into it while the handle lives
    bool urlFits_ = false;
    RTMP* rtmp_ = nullptr;
    char* playPath_ = nullptr;  // librtmp's, taken over while the handle lives
    std::atomic<bool> connected_{false};
    LinkBreaker breaker_;
};

// librtmp's connect with a time limit: resolve, non-blocking TCP connect waited with poll, then the RTMP
// handshake over the connected socket. Returns librtmp's TRUE/FALSE. With a breaker, each socket tried is held by
// it (let go again when the try fails), and once the TCP connect is made it is armed with the publish deadline.
int rtmpConnectWithTimeout(RTMP* r, int timeoutMs, LinkBreaker* breaker = nullptr);

} // namespace livecore
