#pragma once
// A listener on 127.0.0.1 that never accepts, its queue already full: a TCP connect to it is never completed and
// waits until its bound, as on a network that drops the port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

class FullListener {
public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, (sockaddr*)&a, sizeof a) != 0 || ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, (sockaddr*)&a, &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(s, (sockaddr*)&a, sizeof a);
            fillers_.push_back(s);
        }
    }
    ~FullListener() {
        for (int s : fillers_) ::close(s);
        ::close(listener_);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme = "rtmp", const std::string& path = "/live/none") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

} // namespace testsupport
