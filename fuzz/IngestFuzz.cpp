// libFuzzer target that plays the RTMP ingest: after a valid handshake, the input is what the ingest sends, read by
// the client's own loop and handled by librtmp as it is while publishing, and again as it is while the room's check
// plays a line, then the link is closed as the client closes it. Nothing may end the process, leak, grow past the bounds or hang; the link must end published or not.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"
#include "platform/base/Log.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// librtmp's lines are formatted as the client formats them (its strings are read then), and dropped.
void formatAndDrop(int level, const char* fmt, va_list args) {
    if (level > int(RTMP_LogGetLevel())) return;
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, args);
}

// Sends S0, S1, S2 and the input, then ends its side; reads whatever the client writes until the client closes.
void ingest(int fd, const std::string& bytes) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t at = 0;
    bool sending = true;
    char sink[4096];
    for (;;) {
        pollfd p{fd, short(POLLIN | (sending ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p.revents & POLLIN) {
            const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        if (sending && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (put > 0) at += size_t(put);
            if (at == bytes.size() || (put < 0 && errno != EAGAIN && errno != EINTR)) {
                ::shutdown(fd, SHUT_WR);
                sending = false;
            }
        }
    }
    ::close(fd);
}

// One ingest thread for every run: a thread started under AddressSanitizer reads the process's whole memory map,
// which costs more than the run.
class Ingest {
public:
    Ingest() : thread_([this] { serve(); }) { thread_.detach(); }
    void start(int fd, std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        fd_ = fd;
        bytes_ = std::move(bytes);
        changed_.notify_all();
    }
    void waitUntilDone() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return fd_ < 0; });
    }

private:
    void serve() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return fd_ >= 0; });
            const int fd = fd_;
            std::string bytes = std::move(bytes_);
            lock.unlock();
            ingest(fd, bytes);
            lock.lock();
            fd_ = -1;
            changed_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int fd_ = -1;
    std::string bytes_;
    std::thread thread_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::signal(SIGPIPE, SIG_IGN);
    RTMP_LogSetCallback(formatAndDrop);
    base::setLogSink([](const std::string&) {});
    return 0;
}

namespace {

// One link: the input as the ingest's answer to a publisher, or to the room check's player.
void runLink(const uint8_t* data, size_t size, bool publishing) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    // The handshake librtmp accepts: S0 (plain), S1 and S2 of zeros (it does not check S2 against its C1).
    std::string bytes = std::string(1, '\x03') + std::string(2 * 1536, '\0');
    bytes.append(reinterpret_cast<const char*>(data), size);
    static Ingest* const peer = new Ingest;
    peer->start(fds[1], std::move(bytes));

    // One handle for every run, set afresh by RTMP_Init as a new one is.
    static RTMP* const r = RTMP_Alloc();
    RTMP_Init(r);
    char url[] = "rtmp://127.0.0.1/live/cam";
    if (!RTMP_SetupURL(r, url)) std::abort();
    // Kept and freed with the handle, as the client's links do.
    char* playPath = r->Link.playpath0.av_val;
    r->Link.playpath0.av_val = nullptr;
    if (publishing) RTMP_EnableWrite(r);
    r->Link.timeout = 10;
    r->m_sb.sb_socket = fds[0];
    if (!RTMP_Connect1(r, nullptr)) std::abort();
    const bool started = livecore::readUntilPublished(r);
    if (started != bool(r->m_bPlaying)) std::abort();
    RTMP_Close(r);
    std::free(playPath);
    peer->waitUntilDone();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runLink(data, size, true);
    runLink(data, size, false);
    return 0;
}
