#pragma once
// A listener on 127.0.0.1 whose connects complete about a second late, as a distant host's do, and that passes each
// connection on to a server on another local port. On the loopback a connect to a listening port completes at once,
// even one given no time at all. Here the accept queue is kept full, so a connect's first SYN is dropped; once the
// connect is seen under way the queue is emptied, the SYN's retransmission a second after the first is taken, and
// the queue is filled again for the next connect.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LateListener {
public:
    explicit LateListener(int targetPort) : target_(targetPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        // A backlog of 0 holds one connection.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
            return;
        port_ = ntohs(a.sin_port);
        if (!fill()) {
            port_ = 0;
            return;
        }
        watcher_ = std::thread([this] { watch(); });
    }
    ~LateListener() {
        if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
        if (watcher_.joinable()) watcher_.join();
        // A relay may be in a send the other side takes nothing of.
        for (int fd : relayed_) ::shutdown(fd, SHUT_RDWR);
        for (auto& t : relays_) t.join();
        for (int fd : relayed_) ::close(fd);
        if (filler_ >= 0) ::close(filler_);
        ::close(listener_);
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
    }
    LateListener(const LateListener&) = delete;
    LateListener& operator=(const LateListener&) = delete;

    // 0 when it could not be set up.
    int port() const { return port_; }
    // Connections taken and passed on so far.
    int connections() const { return connections_.load(); }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        return a;
    }
    // Waits up to `ms` for `fd` to be readable; false once the listener is going.
    bool wait(int fd, int ms, bool* readable = nullptr) {
        // poll passes over a negative descriptor.
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (::poll(p, 2, ms) < 0) {
        }
        if (readable) *readable = p[0].revents != 0;
        return !(p[1].revents & POLLIN);
    }
    // One connection of its own in the accept queue: a SYN that comes now is dropped.
    bool fill() {
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(port_);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p{filler_, POLLOUT, 0};
        int error = -1;
        socklen_t len = sizeof error;
        return ::poll(&p, 1, 5000) == 1 && ::getsockopt(filler_, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
               error == 0;
    }
    void empty() {
        ::close(filler_);
        filler_ = -1;
        bool readable = false;
        if (wait(listener_, 1000, &readable) && readable) {
            int queued = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (queued >= 0) ::close(queued);
        }
    }
    // A connect to this port whose SYN is still unanswered (SYN_SENT in the kernel's table).
    bool connectUnderWay() const {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        char remote[16];
        std::snprintf(remote, sizeof remote, ":%04X", unsigned(port_));
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            fields >> slot >> local >> peer >> state;
            if (state == "02" && peer.size() > 5 && peer.compare(peer.size() - 5, 5, remote) == 0) return true;
        }
        return false;
    }
    void watch() {
        while (wait(-1, 10)) {
            if (!connectUnderWay()) continue;
            // Long after the first SYN came and was dropped, well before its retransmission.
            if (!wait(-1, 200)) return;
            if (!connectUnderWay()) continue;
            empty();
            bool readable = false;
            // Until the connect is taken, or given up (a short grace for its last ACK on the way).
            int graceLeft = 10;
            while (wait(listener_, 10, &readable) && !readable && (connectUnderWay() || --graceLeft > 0)) {
            }
            if (readable) pass(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
            if (!fill()) return;
        }
    }
    void pass(int client) {
        if (client < 0) return;
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(target_);
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        connections_.fetch_add(1);
        relayed_.insert(relayed_.end(), {client, server});
        relays_.emplace_back([this, client, server] { relay(client, server); });
    }
    // Both ways at once, until either side ends or the listener goes.
    void relay(int client, int server) {
        char buf[16384];
        bool open = true;
        while (open) {
            pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            while (::poll(p, 3, -1) < 0) {
            }
            if (p[2].revents) break;
            for (int i = 0; i < 2 && open; ++i) {
                if (!p[i].revents) continue;
                const int from = i == 0 ? client : server, to = i == 0 ? server : client;
                ssize_t got = ::recv(from, buf, sizeof buf, 0);
                for (ssize_t at = 0; got > 0 && at < got;) {
                    ssize_t put = ::send(to, buf + at, size_t(got - at), MSG_NOSIGNAL);
                    if (put <= 0) got = 0;
                    else at += put;
                }
                open = got > 0;
            }
        }
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }

    int target_;
    int listener_ = -1, port_ = 0, filler_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<int> connections_{0};
    // The watcher's, joined once it has ended; their sockets are closed after them.
    std::vector<std::thread> relays_;
    std::vector<int> relayed_;
    std::thread watcher_;
};

} // namespace testsupport
