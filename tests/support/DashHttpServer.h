#pragma once
// A DASH presentation (StreamFixtures::dash) served on 127.0.0.1: its manifest answers any address ending in
// ".flv", as a room's line names its stream, and its segments sit beside it in /live.
#include "support/TestHttpServer.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

class DashHttpServer {
public:
    explicit DashHttpServer(const std::string& manifestPath) {
        std::ifstream in(manifestPath, std::ios::binary);
        manifest_.assign(std::istreambuf_iterator<char>(in), {});
        auto& s = server_.server();
        s.set_mount_point("/live", std::filesystem::path(manifestPath).parent_path().string());
        s.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            if (!req.path.ends_with(".flv")) ++segmentRequests_;
        });
        s.Get(R"(/.*\.flv)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(manifest_, "video/x-flv");
        });
    }
    bool loaded() const { return !manifest_.empty(); }
    int start() { return server_.start(); }
    std::string url(const std::string& path = "/live/room.flv") const { return server_.url(path); }
    // Requests for anything but the manifest so far: a reader of the presentation, not only of its manifest.
    int segmentRequests() const { return segmentRequests_; }

private:
    quibra::testing::TestHttpServer server_;
    std::string manifest_;
    std::atomic<int> segmentRequests_{0};
};

} // namespace testsupport
