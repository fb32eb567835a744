#pragma once
// A file server on 127.0.0.1 that answers every path with the same small file and counts the requests: a test shows
// with it that nothing was fetched from an address a peer named.
#include "support/TestHttpServer.h"

#include <atomic>
#include <string>

namespace testsupport {

class CountingFileServer {
public:
    CountingFileServer() {
        http_.server().Get(".*", [this](const httplib::Request&, httplib::Response& r) {
            ++requests_;
            r.set_content(std::string(4096, 'x'), "application/x-shockwave-flash");
        });
        http_.start();
    }
    std::string url(const std::string& path) const { return http_.url(path); }
    int port() const { return http_.port(); }
    int requests() const { return requests_.load(); }

private:
    std::atomic<int> requests_{0};
    quibra::testing::TestHttpServer http_;
};

} // namespace testsupport
