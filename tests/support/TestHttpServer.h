#pragma once
// An in-process cpp-httplib server on 127.0.0.1 and a random port, listening on its own thread.
// Register routes on server() before start(), or at any time for routes added later.
//   quibra::testing::TestHttpServer s;
//   s.server().Get("/ping", [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
//   s.start();  // s.url("/ping") -> "http://127.0.0.1:<port>/ping"
#include "../../sandbox/api/HttpServerStop.h"

#include <httplib.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace quibra::testing {

class TestHttpServer {
public:
    // Without TCP_NODELAY, headers and body go out as two small writes and every keep-alive request
    // waits on a delayed ACK.
    // httplib closes a keep-alive connection after 5 requests by default; real servers allow far more.
    TestHttpServer() {
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(1000);
    }
    ~TestHttpServer() { stop(); }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    httplib::Server& server() { return server_; }

    // Binds a random port (the socket is listening when this returns) and serves on a thread.
    int start() {
        if (port_ > 0) return port_;
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("TestHttpServer: cannot bind 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        return port_;
    }
    void stop() {
        sandbox::stopHttpServer(server_, thread_, port_);
    }

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return baseUrl() + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace quibra::testing
