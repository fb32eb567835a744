#include "phonelive/RtmpPlayAnswer.h"

#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"
#include "platform/base/Log.h"
#include "platform/base/RtmpAddress.h"
#include "platform/base/RunLoop.h"

#include <librtmp/rtmp.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The check bounds the wait on the main loop's clock; the link's own limit only frees the thread of a link that
// went silent once the check has gone.
constexpr int kLinkTimeoutSeconds = 60;

} // namespace

bool RtmpPlayAnswer::handles(const std::string& url) {
    return url.rfind("rtmp://", 0) == 0 || url.rfind("rtmps://", 0) == 0;
}

RtmpPlayAnswer::RtmpPlayAnswer(const std::string& url, std::function<void(bool)> told)
    : told_(std::make_shared<std::function<void(bool)>>(std::move(told))) {
    // librtmp writes with plain send(): an ingest that went away must not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this, url] { run(url); });
}

RtmpPlayAnswer::~RtmpPlayAnswer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
    }
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

int RtmpPlayAnswer::connectTo(const std::string& host, int port) {
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = -1;
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (s < 0) continue;
        bool ok = ::connect(s, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            // Waited for with the wake-up beside it: the check may go first.
            pollfd p[2] = {{s, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
            int ready;
            do {
                ready = ::poll(p, 2, -1);
            } while (ready < 0 && errno == EINTR);
            int error = 0;
            socklen_t len = sizeof error;
            ok = ready > 0 && !(p[1].revents & POLLIN) && (p[0].revents & POLLOUT) &&
                 ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        if (ok) ok = ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) & ~O_NONBLOCK) == 0;
        if (ok) fd = s;
        else ::close(s);
    }
    ::freeaddrinfo(found);
    return fd;
}

void RtmpPlayAnswer::run(std::string url) {
    // librtmp would take text after the address for its own options. A line written wrong tells nothing.
    std::string why;
    if (!base::readRtmpAddress(url, &why)) return base::log("RTMP play: the line is not an address (" + why + ")");
    RTMP* r = RTMP_Alloc();
    if (!r) return;
    RTMP_Init(r);
    // librtmp parses in place and keeps pointers into the text while the handle lives.
    std::vector<char> link(url.begin(), url.end());
    link.push_back('\0');
    bool accepted = false, silent = false;
    char* playPath = nullptr;
    if (RTMP_SetupURL(r, link.data())) {
        // librtmp frees the play path when a write fails while it answers the ingest (the check going away shuts
        // the link down at any moment), then builds its next command with it: it is freed with the handle instead.
        playPath = std::exchange(r->Link.playpath0.av_val, nullptr);
        r->Link.timeout = kLinkTimeoutSeconds;
        int fd = connectTo(std::string(r->Link.hostname.av_val, size_t(r->Link.hostname.av_len)), r->Link.port);
        if (fd >= 0) {
            timeval tv{kLinkTimeoutSeconds, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            r->m_sb.sb_socket = fd;
            bool go;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                go = !stopping_;
                if (go) socket_ = fd;
            }
            // The handshake and the connect, then what the ingest says until it accepts the play.
            accepted = go && RTMP_Connect1(r, nullptr) && livecore::readUntilPublished(r);
            silent = r->m_sb.sb_timedout;
            std::lock_guard<std::mutex> lock(mutex_);
            socket_ = -1;
        }
    }
    RTMP_Close(r);
    RTMP_Free(r);
    std::free(playPath);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || silent) return;
    }
    std::weak_ptr<std::function<void(bool)>> weak = told_;
    base::RunLoop::main().post([weak, accepted] {
        if (auto told = weak.lock()) (*told)(accepted);
    });
}
