#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"
#include "platform/base/Log.h"
#include "platform/base/RtmpAddress.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace livecore {

namespace {

std::string formatLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatLine(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

void rtmpLog(int level, const char* fmt, va_list args) {
    if (level > int(RTMP_LogGetLevel())) return;
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    base::log(std::string("librtmp: ") + buf);
}

// librtmp writes with plain send(): a peer that went away must not kill the process. Its own lines join ours.
void ignoreBrokenPipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::signal(SIGPIPE, SIG_IGN);
        RTMP_LogSetCallback(rtmpLog);
    });
}

bool setBlocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

std::mutex& lookupMutex() {
    static std::mutex m;
    return m;
}
LookupFunction& lookupForTesting() {
    static LookupFunction f;
    return f;
}

} // namespace

// A lookup on a thread of its own. Whoever waits for it may stop waiting; an answer that comes after is dropped.
class PendingLookup {
public:
    ~PendingLookup() {
        if (found_) ::freeaddrinfo(found_);
    }
    void answer(int result, addrinfo* found) {
        {
            std::lock_guard<std::mutex> lk(mu_);
            result_ = result;
            found_ = found;
            done_ = true;
        }
        cv_.notify_all();
    }
    void abandon() {
        {
            std::lock_guard<std::mutex> lk(mu_);
            abandoned_ = true;
        }
        cv_.notify_all();
    }
    // Waits for the answer: getaddrinfo's result, and what it found, the caller's to free. False once abandoned.
    bool wait(int* result, addrinfo** found) {
        std::unique_lock<std::mutex> lk(mu_);
        cv_.wait(lk, [&] { return done_ || abandoned_; });
        if (abandoned_) return false;
        *result = result_;
        *found = std::exchange(found_, nullptr);
        return true;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false, abandoned_ = false;
    int result_ = EAI_FAIL;
    addrinfo* found_ = nullptr;
};

void setLookupForTesting(LookupFunction lookup) {
    std::lock_guard<std::mutex> lk(lookupMutex());
    lookupForTesting() = std::move(lookup);
}

namespace {

// host:port's addresses; null when the name is not found (with a line), or once the breaker stopped. Nothing bounds
// the wait but the resolver's own timeouts, and the stop.
addrinfo* lookUp(const std::string& host, unsigned short port, LinkBreaker& breaker, const char* what) {
    auto pending = std::make_shared<PendingLookup>();
    if (!breaker.watch(pending)) return nullptr;
    LookupFunction lookup;
    {
        std::lock_guard<std::mutex> lk(lookupMutex());
        lookup = lookupForTesting();
    }
    try {
        // The thread keeps only what it shares with the waiter: it may outlive the link.
        std::thread([pending, lookup = std::move(lookup), host, service = std::to_string(port)] {
            addrinfo hints{}, *found = nullptr;
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            const int result = lookup ? lookup(host.c_str(), service.c_str(), &hints, &found)
                                      : ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
            pending->answer(result, result == 0 ? found : nullptr);
        }).detach();
    } catch (const std::system_error& e) {
        base::log(formatLine("%s: cannot look %s up: %s", what, host.c_str(), e.what()));
        return nullptr;
    }
    int result = EAI_FAIL;
    addrinfo* found = nullptr;
    if (!pending->wait(&result, &found)) return nullptr;
    if (result != 0 || !found) {
        base::log(formatLine("%s: cannot resolve %s: %s", what, host.c_str(), ::gai_strerror(result)));
        return nullptr;
    }
    return found;
}

} // namespace

LinkBreaker::~LinkBreaker() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        quit_ = true;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    cv_.notify_all();
    if (timer_.joinable()) timer_.join();
}

bool LinkBreaker::watch(int fd) {
    std::lock_guard<std::mutex> lk(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lookup_.reset();
    expired_ = false;
    if (stopped_) return false;
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A link that could not be broken off is not made.
    if (fd_ < 0) base::log(formatLine("RTMP connect: cannot hold the socket: %s", std::strerror(errno)));
    return fd_ >= 0;
}

bool LinkBreaker::watch(std::shared_ptr<PendingLookup> lookup) {
    std::lock_guard<std::mutex> lk(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lookup_.reset();
    if (stopped_) return false;
    lookup_ = std::move(lookup);
    return true;
}

void LinkBreaker::release() {
    std::lock_guard<std::mutex> lk(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lookup_.reset();
    deadline_.reset();
}

void LinkBreaker::arm(std::chrono::steady_clock::time_point deadline) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        deadline_ = deadline;
        expired_ = false;
        if (!timer_.joinable()) timer_ = std::thread([this] { timerLoop(); });
    }
    cv_.notify_all();
}

void LinkBreaker::disarm() {
    std::lock_guard<std::mutex> lk(mu_);
    deadline_.reset();
}

bool LinkBreaker::expired() const {
    std::lock_guard<std::mutex> lk(mu_);
    return expired_;
}

void LinkBreaker::stop(std::chrono::milliseconds grace) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        stopped_ = true;
        // Nothing of a lookup is worth a grace.
        if (lookup_) lookup_->abandon();
        if (grace.count() <= 0) {
            shutLocked();
        } else {
            const auto at = std::chrono::steady_clock::now() + grace;
            if (!stopAt_ || at < *stopAt_) stopAt_ = at;
            if (!timer_.joinable()) timer_ = std::thread([this] { timerLoop(); });
        }
    }
    cv_.notify_all();
}

bool LinkBreaker::stopped() const {
    std::lock_guard<std::mutex> lk(mu_);
    return stopped_;
}

void LinkBreaker::shutLocked() {
    // The socket's blocked reads and writes return at once, whichever thread is in them.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void LinkBreaker::timerLoop() {
    std::unique_lock<std::mutex> lk(mu_);
    while (!quit_) {
        auto next = deadline_;
        if (stopAt_ && (!next || *stopAt_ < *next)) next = stopAt_;
        if (!next) {
            cv_.wait(lk);
            continue;
        }
        if (std::chrono::steady_clock::now() < *next) {
            cv_.wait_until(lk, *next);
            continue;
        }
        if (deadline_ && *deadline_ <= *next) {
            deadline_.reset();
            if (fd_ >= 0 && !stopped_) expired_ = true;
        }
        if (stopAt_ && *stopAt_ <= *next) stopAt_.reset();
        shutLocked();
    }
}

namespace {

// What a log line calls an address: "1.2.3.4:1935", "[::1]:80".
std::string addressText(const addrinfo& ai) {
    char host[NI_MAXHOST] = "?", port[NI_MAXSERV] = "?";
    ::getnameinfo(ai.ai_addr, ai.ai_addrlen, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
    return ai.ai_family == AF_INET6 ? "[" + std::string(host) + "]:" + port : std::string(host) + ":" + port;
}

// The first of `addresses` to take a TCP connect, tried in turn, each for at most timeoutMs of its own: a first
// address whose connect never completes (a broken IPv6 one, which lookups often list first) leaves the next its
// whole time. The connected socket, blocking, stays held by the breaker; -1 when none connected. `refused` is set
// when any of them refused, whatever the others said.
int connectFirst(const addrinfo* addresses, int timeoutMs, LinkBreaker& breaker, const char* what, bool* refused) {
    int fd = -1;
    for (const addrinfo* ai = addresses; ai && fd < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) continue;
        if (!breaker.watch(s)) {
            ::close(s);
            break;
        }
        const int timeout = std::max(timeoutMs, 0);
        base::log(formatLine("%s socket=%d, timeout=%d, to %s\n", what, s, timeout, addressText(*ai).c_str()));
        bool ok = setBlocking(s, false);
        int error = 0;
        if (ok && ::connect(s, ai->ai_addr, ai->ai_addrlen) != 0) {
            error = errno;
            // A shutdown before the connect began left nothing to break: the stop is looked at once it has.
            if (error != EINPROGRESS || breaker.stopped()) {
                ok = false;
            } else {
                pollfd p{s, POLLOUT, 0};
                int pr;
                do {
                    pr = ::poll(&p, 1, timeout);
                } while (pr < 0 && errno == EINTR);
                base::log(formatLine("%s poll timeout=%d return %d, %s\n", what, timeout, pr,
                                     pr == 0 ? "timed out" : pr < 0 ? std::strerror(errno) : "ready"));
                socklen_t len = sizeof error;
                error = 0;
                if (pr == 0) error = ETIMEDOUT;
                else if (pr < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
                ok = error == 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
            }
        }
        // The host answered, and said no.
        if (error == ECONNREFUSED || error == ECONNRESET) *refused = true;
        if (ok) ok = setBlocking(s, true);
        if (ok) {
            fd = s;
        } else {
            breaker.release();
            ::close(s);
        }
    }
    return fd;
}

} // namespace

ConnectEnd tcpConnectEnd(const std::string& host, unsigned short port, int timeoutMs, LinkBreaker& breaker) {
    ConnectEnd end = ConnectEnd::NoAnswer;
    int fd = -1;
    if (addrinfo* res = host.empty() ? nullptr : lookUp(host, port, breaker, "TCP connect")) {
        bool refused = false;
        fd = connectFirst(res, timeoutMs, breaker, "TCP connect", &refused);
        ::freeaddrinfo(res);
        if (fd >= 0) end = ConnectEnd::Linked;
        // A stop's shutdown resets a connect under way.
        else if (refused && !breaker.stopped()) end = ConnectEnd::Refused;
    }
    breaker.release();
    if (fd >= 0) ::close(fd);
    return end;
}

int rtmpConnectWithTimeout(RTMP* r, int timeoutMs, int deadlineSeconds, LinkBreaker& breaker, ConnectEnd* end) {
    ignoreBrokenPipe();
    if (end) *end = ConnectEnd::NoAnswer;
    std::string host(r->Link.hostname.av_val ? r->Link.hostname.av_val : "", r->Link.hostname.av_len);
    unsigned short port = r->Link.port;
    if (port == 0) port = 1935;
    if (host.empty()) return FALSE;

    addrinfo* res = lookUp(host, port, breaker, "RTMP connect");
    if (!res) return FALSE;
    bool refused = false;
    const int fd = connectFirst(res, timeoutMs, breaker, "RTMP connect", &refused);
    ::freeaddrinfo(res);
    if (fd < 0) {
        // A stop's shutdown resets a connect under way.
        if (end && refused && !breaker.stopped()) *end = ConnectEnd::Refused;
        return FALSE;
    }
    // Whatever the ingest sends from here on, the link is set up by the deadline or cut.
    if (deadlineSeconds > 0)
        breaker.arm(std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds));

    timeval tv{r->Link.timeout, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    r->m_sb.sb_socket = fd;
    if (RTMP_Connect1(r, nullptr)) {
        if (end) *end = ConnectEnd::Linked;
        return TRUE;
    }
    // Closed or turned away by the ingest, unless it only went silent or the link was cut from here.
    if (end && !r->m_sb.sb_timedout && !breaker.expired() && !breaker.stopped()) *end = ConnectEnd::Refused;
    return FALSE;
}

RtmpConnection::RtmpConnection(const std::string& url) {
    urlFits_ = url.size() < sizeof url_;
    if (urlFits_) std::memcpy(url_, url.data(), url.size());
}

RtmpConnection::~RtmpConnection() { close(); }

int RtmpConnection::connect() {
    connected_.store(false);
    drop();
    if (!urlFits_) return -2;
    // librtmp would take text after the address for its own options.
    std::string why;
    const auto address = base::readRtmpAddress(url_, &why);
    if (!address) {
        base::log(formatLine("RTMP connect: the push address is not an address (%s); not connecting", why.c_str()));
        return -2;
    }
    rtmp_ = RTMP_Alloc();
    if (!rtmp_) return -1;
    RTMP_Init(rtmp_);
    // RTMP_SetupURL parses in place and keeps pointers into the text: it gets a copy that lives with the handle. The
    // address is no longer than the text it was read from.
    std::memcpy(linkUrl_, address->text.c_str(), address->text.size() + 1);
    if (!RTMP_SetupURL(rtmp_, linkUrl_)) {
        RTMP_Free(rtmp_);
        rtmp_ = nullptr;
        return -2;
    }
    // librtmp frees the play path when a write fails while it answers the ingest, then sends its next command
    // with it: the path is freed with the handle instead.
    playPath_ = std::exchange(rtmp_->Link.playpath0.av_val, nullptr);
    RTMP_EnableWrite(rtmp_);
    rtmp_->Link.timeout = kLinkTimeoutSeconds;
    const bool linked = rtmpConnectWithTimeout(rtmp_, kConnectTimeoutMs, kPublishDeadlineSeconds, breaker_);
    if (!linked || !readUntilPublished(rtmp_)) {
        if (breaker_.expired())
            base::log(formatLine("RTMP connect: not published within %d s of the TCP connect; the link is cut",
                                 kPublishDeadlineSeconds));
        drop();
        return linked ? -4 : -3;
    }
    breaker_.disarm();
    connected_.store(true);
    return 0;
}

bool RtmpConnection::linkUp() const { return rtmp_ && RTMP_IsConnected(rtmp_); }

bool RtmpConnection::send(int type, const uint8_t* body, size_t size, int timestamp) {
    if (!rtmp_ || !RTMP_IsConnected(rtmp_)) return false;
    RTMPPacket packet;
    RTMPPacket_Reset(&packet);
    // Allocation leaves room in front of the body for the chunk header librtmp writes there.
    if (!RTMPPacket_Alloc(&packet, uint32_t(size))) return false;
    std::memcpy(packet.m_body, body, size);
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = uint8_t(type);
    packet.m_hasAbsTimestamp = 0;
    packet.m_nChannel = kChunkStream;
    packet.m_nTimeStamp = uint32_t(timestamp);
    packet.m_nInfoField2 = rtmp_->m_stream_id;
    packet.m_nBodySize = uint32_t(size);
    int ok = RTMP_SendPacket(rtmp_, &packet, 0);
    RTMPPacket_Free(&packet);
    return ok != 0;
}

bool RtmpConnection::sendAudio(const uint8_t* body, size_t size, int timestamp) {
    return send(RTMP_PACKET_TYPE_AUDIO, body, size, timestamp);
}

bool RtmpConnection::sendVideo(const uint8_t* body, size_t size, int timestamp) {
    return send(RTMP_PACKET_TYPE_VIDEO, body, size, timestamp);
}

void RtmpConnection::close() {
    drop();
    connected_.store(false);
}

void RtmpConnection::interrupt() {
    breaker_.stop(std::chrono::milliseconds(connected_.load() ? kStopGraceMs : 0));
}

void RtmpConnection::drop() {
    if (rtmp_) {
        RTMP_Close(rtmp_);
        RTMP_Free(rtmp_);
        rtmp_ = nullptr;
    }
    std::free(playPath_);
    playPath_ = nullptr;
    breaker_.release();
}

} // namespace livecore
