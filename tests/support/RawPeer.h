#pragma once
// A TCP peer on 127.0.0.1 that is not a WebSocket server: it refuses, stays silent, answers
// something other than an upgrade, or ends its side of the connection at once and reads on.
// Serves one connection on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace quibra::testing {

class RawPeer {
public:
    enum class Mode { Refuse, Silent, PlainHttp, PlainHttpClose, Garbage, EndsItsSide };
    explicit RawPeer(Mode mode) : mode_(mode) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (mode == Mode::Refuse) return;  // bound, never listening: connections are refused
        listen(fd_, 4);
        if (mode == Mode::Silent) return;  // the kernel completes the connect; nobody reads
        thread_ = std::thread([this] { serve(); });
    }
    ~RawPeer() {
        shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (conn_ >= 0) close(conn_);
        close(fd_);
    }
    int port() const { return port_; }

private:
    void serve() {
        conn_ = accept(fd_, nullptr, nullptr);
        if (conn_ < 0) return;
        if (mode_ == Mode::EndsItsSide) {
            shutdown(conn_, SHUT_WR);
            return;
        }
        char buf[2048];
        (void)!read(conn_, buf, sizeof buf);  // the upgrade request
        std::string reply = mode_ == Mode::Garbage ? std::string("\x05not http at all\r\n\r\n")
                                                   : "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
        (void)!write(conn_, reply.data(), reply.size());
        if (mode_ == Mode::PlainHttpClose) {
            close(conn_);
            conn_ = -1;
        }
    }
    Mode mode_;
    int fd_ = -1, conn_ = -1, port_ = 0;
    std::thread thread_;
};

} // namespace quibra::testing
