#pragma once
// One librtmp session handle: the bounded connect sequence and the sending of one message.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

typedef struct RTMP RTMP;
struct addrinfo;

namespace livecore {

class PendingLookup;

// Ends a link's lookup, connect, blocking reads and writes from another thread: at a deadline, or when the link's
// owner stops. It holds the socket through a descriptor of its own, closed only here: librtmp closes its descriptor
// whenever a read or write fails, and the number may be handed out again at once.
class LinkBreaker {
public:
    LinkBreaker() = default;
    ~LinkBreaker();
    LinkBreaker(const LinkBreaker&) = delete;
    LinkBreaker& operator=(const LinkBreaker&) = delete;

    // Holds fd's socket until release(); false (holding nothing) once stopped.
    bool watch(int fd);
    // Holds a lookup under way, which a stop abandons; false (holding nothing) once stopped.
    bool watch(std::shared_ptr<PendingLookup> lookup);
    // Lets what it holds go, and the deadline with it (a stop's stays): right after the link closed.
    void release();
    // Shuts the socket held down at `deadline`, unless let go or disarmed first.
    void arm(std::chrono::steady_clock::time_point deadline);
    void disarm();
    // Whether the armed deadline, rather than a stop, shut the socket down.
    bool expired() const;
    // From any thread, for good: the socket held now is shut down after `grace`, a lookup held is abandoned at
    // once, any later one of either is refused.
    void stop(std::chrono::milliseconds grace);
    bool stopped() const;

private:
    void shutLocked();
    void timerLoop();

    mutable std::mutex mu_;
    std::condition_variable cv_;
    int fd_ = -1;
    std::shared_ptr<PendingLookup> lookup_;
    bool stopped_ = false, expired_ = false, quit_ = false;
    std::optional<std::chrono::steady_clock::time_point> deadline_, stopAt_;
    std::thread timer_;
};

class RtmpConnection {
public:
    // The TCP connect to each address of the ingest's name. The lookup before it has no bound of the client's: the
    // resolver's own timeouts end it, and a stop abandons it at once. A bound over both would leave a slow resolver no
    // try that ever connects, and a thread behind for every abandoned one.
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

// How a connect that made no link ended. Only a refusal is the ingest's own answer: the connect refused or reset,
// or the link closed or turned away once it was made. A name not found, a connect unanswered within its time or
// unreachable, a link gone silent, or a stop, tell nothing of the ingest.
enum class ConnectEnd { Linked, Refused, NoAnswer };

// librtmp's connect with limits: the host's lookup on a thread of its own, a non-blocking TCP connect to each of its
// addresses in turn until one is made, each waited with poll for at most timeoutMs of its own, then the RTMP
// handshake and connect over the connected socket. A refusal by any address is the host's. A stop of the breaker
// ends each step at once, the lookup included, whose answer is then dropped. The breaker holds each socket tried
// (let go again when the try fails) and, once the TCP connect is made, is armed with deadlineSeconds unless that is
// 0. Returns librtmp's TRUE/FALSE; `end`, if given, gets how it ended.
int rtmpConnectWithTimeout(RTMP* r, int timeoutMs, int deadlineSeconds, LinkBreaker& breaker,
                           ConnectEnd* end = nullptr);

// Only the TCP connect of the above, to host:port, made and closed again: Linked when an address took it, Refused
// when none did and any refused, else NoAnswer. The breaker is let go before it returns.
ConnectEnd tcpConnectEnd(const std::string& host, unsigned short port, int timeoutMs, LinkBreaker& breaker);

// A name lookup as getaddrinfo makes one; what it finds is freed with freeaddrinfo.
using LookupFunction =
    std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** found)>;
// Every later lookup of a link goes through `lookup` instead of getaddrinfo (nullptr: getaddrinfo again): the tests'
// stand-in for a resolver that takes its time.
void setLookupForTesting(LookupFunction lookup);

} // namespace livecore
