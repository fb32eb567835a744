#pragma once
// A TCP proxy on 127.0.0.1 in front of a server on another local port, through which every answer of the server
// reaches the client `delay` seconds late, as over a far or slow network: what the server sends is held that long,
// in order; what the client sends goes on at once. Each connection runs on two threads of its own, all ended when
// the proxy goes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class DelayingProxy {
public:
    DelayingProxy(int targetPort, double delaySeconds) : target_(targetPort), delay_(delaySeconds) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 16);
        if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        accepter_ = std::thread([this] { accept(); });
    }
    ~DelayingProxy() {
        (void)!::write(stop_[1], "x", 1);
        accepter_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : threads_) t.join();
        for (int fd : sockets_) ::close(fd);
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    int port() const { return port_; }
    // Connections taken so far.
    int connections() const { return connections_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        return a;
    }
    // Waits for `fd` to be readable for at most `ms` (-1: no limit); false once the proxy is stopping.
    bool wait(int fd, int ms, bool& readable) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (::poll(p, 2, ms) < 0) {
        }
        readable = p[0].revents != 0;
        return !(p[1].revents & POLLIN);
    }
    static bool writeAll(int fd, const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            ssize_t put = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (put <= 0) return false;
            at += size_t(put);
        }
        return true;
    }
    void accept() {
        bool readable = false;
        while (wait(listener_, -1, readable)) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(target_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            connections_.fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex_);
            sockets_.insert(sockets_.end(), {client, server});
            threads_.emplace_back([this, client, server] { forward(client, server); });
            threads_.emplace_back([this, client, server] { holdBack(server, client); });
        }
    }
    // The client's bytes, at once.
    void forward(int from, int to) {
        char buf[16384];
        bool readable = false;
        while (wait(from, -1, readable)) {
            ssize_t got = ::recv(from, buf, sizeof buf, 0);
            if (got <= 0 || !writeAll(to, std::string(buf, size_t(got)))) break;
        }
        ::shutdown(to, SHUT_WR);
    }
    // The server's bytes, each read passed on `delay_` after it came.
    void holdBack(int from, int to) {
        std::deque<std::pair<Clock::time_point, std::string>> held;
        bool open = true;
        char buf[16384];
        for (;;) {
            int ms = -1;
            if (!held.empty())
                ms = int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    held.front().first - Clock::now())
                                                    .count()));
            if (!open && held.empty()) break;
            bool readable = false;
            if (!wait(open ? from : stop_[0], ms, readable)) return;
            if (open && readable) {
                ssize_t got = ::recv(from, buf, sizeof buf, 0);
                if (got <= 0) open = false;
                else held.emplace_back(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(delay_)),
                                       std::string(buf, size_t(got)));
            }
            while (!held.empty() && held.front().first <= Clock::now()) {
                if (!writeAll(to, held.front().second)) return;
                held.pop_front();
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    int target_;
    double delay_;
    int listener_ = -1, port_ = 0;
    int stop_[2] = {-1, -1};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::vector<int> sockets_;
    std::thread accepter_;
};

} // namespace testsupport
