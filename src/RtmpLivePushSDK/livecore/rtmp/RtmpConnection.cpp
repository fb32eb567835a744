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

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// SOCKS4 CONNECT to the stream's host through the proxy the socket is connected to.
bool socksNegotiate(int fd, RTMP* r) {
    std::string host(r->Link.hostname.av_val ? r->Link.hostname.av_val : "", r->Link.hostname.av_len);
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    uint32_t addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(res);
    unsigned short port = r->Link.port;
    uint8_t packet[9] = {4, 1, uint8_t(port >> 8), uint8_t(port & 0xFF)};
    std::memcpy(packet + 4, &addr, 4);
    packet[8] = 0;
    if (::send(fd, packet, sizeof packet, MSG_NOSIGNAL) != (ssize_t)sizeof packet) return false;
    size_t got = 0;
    while (got < 8) {
        ssize_t n = ::recv(fd, packet + got, 8 - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return packet[0] == 0 && packet[1] == 90;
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
    expired_ = false;
    if (stopped_) return false;
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A link that could not be broken off is not made.
    if (fd_ < 0) base::log(formatLine("RTMP connect: cannot hold the socket: %s", std::strerror(errno)));
    return fd_ >= 0;
}

void LinkBreaker::release() {
    std::lock_guard<std::mutex> lk(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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

int rtmpConnectWithTimeout(RTMP* r, int timeoutMs, LinkBreaker* breaker) {
    ignoreBrokenPipe();
    const bool viaSocks = r->Link.socksport != 0;
    const AVal& hostVal = viaSocks ? r->Link.sockshost : r->Link.hostname;
    std::string host(hostVal.av_val ? hostVal.av_val : "", hostVal.av_len);
    unsigned short port = viaSocks ? r->Link.socksport : r->Link.port;
    if (port == 0) port = 1935;
    if (host.empty()) return FALSE;

    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
        base::log(formatLine("RTMP connect: cannot resolve %s", host.c_str()));
        return FALSE;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) continue;
        if (breaker && !breaker->watch(s)) {
            ::close(s);
            break;
        }
        int remaining = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                deadline - std::chrono::steady_clock::now())
                                .count());
        if (remaining < 0) remaining = 0;
        base::log(formatLine("RTMP connect socket=%d, timeout=%d\n", s, remaining));
        bool ok = setBlocking(s, false);
        if (ok && ::connect(s, ai->ai_addr, ai->ai_addrlen) != 0) {
            // A shutdown before the connect began left nothing to break: the stop is looked at once it has.
            if (errno != EINPROGRESS || (breaker && breaker->stopped())) {
                ok = false;
            } else {
                pollfd p{s, POLLOUT, 0};
                int pr;
                do {
                    pr = ::poll(&p, 1, remaining);
                } while (pr < 0 && errno == EINTR);
                base::log(formatLine("RTMP connection poll timeout=%d return %d, %s\n", remaining, pr,
                                     pr == 0 ? "timed out" : pr < 0 ? std::strerror(errno) : "ready"));
                int soError = 0;
                socklen_t len = sizeof soError;
                if (pr <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ||
                    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
                    ok = false;
            }
        }
        if (ok) ok = setBlocking(s, true);
        if (ok) {
            fd = s;
        } else {
            if (breaker) breaker->release();
            ::close(s);
        }
    }
    ::freeaddrinfo(res);
    if (fd < 0) return FALSE;
    // Whatever the ingest sends from here on, the stream is published by the deadline or the link is cut.
    if (breaker)
        breaker->arm(std::chrono::steady_clock::now() +
                     std::chrono::seconds(RtmpConnection::kPublishDeadlineSeconds));

    if (viaSocks && !socksNegotiate(fd, r)) {
        ::close(fd);
        return FALSE;
    }
    timeval tv{r->Link.timeout, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    r->m_sb.sb_socket = fd;
    return RTMP_Connect1(r, nullptr);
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
    if (!base::readRtmpAddress(url_, &why)) {
        base::log(formatLine("RTMP connect: the push address is not an address (%s); not connecting", why.c_str()));
        return -2;
    }
    rtmp_ = RTMP_Alloc();
    if (!rtmp_) return -1;
    RTMP_Init(rtmp_);
    // RTMP_SetupURL parses in place and keeps pointers into the text: it gets a copy that lives with the handle.
    std::memcpy(linkUrl_, url_, sizeof linkUrl_);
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
    const bool linked = rtmpConnectWithTimeout(rtmp_, kConnectTimeoutMs, &breaker_);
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
