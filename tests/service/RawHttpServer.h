/*
 * Accepts a single connection on a free loopback port, reads the request until its headers and
 * Content-Length bytes of body have arrived, keeps both, answers with a fixed JSON reply and
 * closes. The constructor binds, listens and starts the serving thread. The destructor shuts down
 * the listening socket so a pending accept returns, then joins that thread.
 */
#pragma once
// A one-request HTTP server on a raw socket: keeps the request bytes as sent (cpp-httplib refuses a
// multipart body without parts, which is what an empty form is on the wire).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace servicetest {

class RawHttpServer {
public:
    explicit RawHttpServer(std::string replyBody) : reply_(std::move(replyBody)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The zeroed address asks bind for any free port; getsockname reads back the one chosen.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this] { serveOne(); });
    }
    ~RawHttpServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Valid once the reply was sent (the client's completion has run).
    const std::string& headers() const { return headers_; }
    const std::string& body() const { return body_; }

private:
    void serveOne() {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t need = 0;
        for (;;) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, n);
            // The header end is searched for only until found; Content-Length is read from just
            // after its 16-character "Content-Length: " prefix, and without it no body is
            // expected.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                headers_ = data.substr(0, headerEnd);
                size_t cl = headers_.find("Content-Length: ");
                need = cl == std::string::npos ? 0 : std::strtoul(headers_.c_str() + cl + 16, nullptr, 10);
            }
            // Stops once the whole body is in, since the client keeps its side open while it waits
            // for the reply.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) break;
        }
        if (headerEnd != std::string::npos) body_ = data.substr(headerEnd + 4);
        // Connection: close and an exact Content-Length let the client finish reading without
        // waiting for more.
        std::string out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(reply_.size()) + "\r\n\r\n" + reply_;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        ::close(c);
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Written on the serving thread and read by the test only after the client's completion has
    // run.
    std::string headers_, body_;
};

} // namespace servicetest
