#pragma once
// An in-process HTTP-FLV server on 127.0.0.1 (cpp-httplib, random port) serving one FLV file:
//   /live.flv   chunked, paced like a live source (each tag sent when its timestamp is due).
//               Query: loops=N (play the file N times, timestamps continuing), stopAfter=S (seconds of
//               media, then end as `end` says), end=hang (stop sending, keep the connection; a dead
//               upstream) or end=close (drop the connection in the middle of a chunk; a server that
//               dies). Without stopAfter the stream ends cleanly after the last loop.
//               pauseAt=S&pauseFor=D: at S seconds of media the source falls silent for D seconds.
//               While the test holds the end (holdEnd()), a stream that reaches its end waits there, sending
//               nothing, until releaseEnd().
//   /file.flv   the whole file at once, with its length (a static file).
//   /missing.flv 404.
#include "../../sandbox/api/HttpServerStop.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// FLV tags of a file, each with its 11-byte header, body and 4-byte trailing size.
struct FlvFile {
    std::string header;  // signature + PreviousTagSize0
    struct Tag {
        uint8_t type = 0;
        uint32_t timestamp = 0;
        bool sequenceHeader = false;  // AVC/AAC configuration, sent once
        std::string bytes;
    };
    std::vector<Tag> tags;
    uint32_t lastTimestamp = 0;

    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string data = ss.str();
        if (data.size() < 13 || data.compare(0, 3, "FLV") != 0) return false;
        uint32_t offset = (uint8_t(data[5]) << 24) | (uint8_t(data[6]) << 16) | (uint8_t(data[7]) << 8) | uint8_t(data[8]);
        header = data.substr(0, offset + 4);
        size_t pos = offset + 4;
        while (pos + 11 <= data.size()) {
            Tag t;
            t.type = uint8_t(data[pos]) & 0x1f;
            uint32_t size = (uint8_t(data[pos + 1]) << 16) | (uint8_t(data[pos + 2]) << 8) | uint8_t(data[pos + 3]);
            t.timestamp = (uint8_t(data[pos + 4]) << 16) | (uint8_t(data[pos + 5]) << 8) | uint8_t(data[pos + 6]) |
                          (uint8_t(data[pos + 7]) << 24);
            if (pos + 11 + size + 4 > data.size()) break;
            if ((t.type == 9 || t.type == 8) && size >= 2) t.sequenceHeader = data[pos + 12] == 0;
            t.bytes = data.substr(pos, 11 + size + 4);
            lastTimestamp = std::max(lastTimestamp, t.timestamp);
            tags.push_back(std::move(t));
            pos += 11 + size + 4;
        }
        return !tags.empty();
    }

    static void setTimestamp(std::string& tag, uint32_t ts) {
        tag[4] = char((ts >> 16) & 0xff);
        tag[5] = char((ts >> 8) & 0xff);
        tag[6] = char(ts & 0xff);
        tag[7] = char((ts >> 24) & 0xff);
    }
};

// Serves one FLV file as a live source on a chunked response, each tag sent when its timestamp is due
// (the query options are those of /live.flv below). Shared by the test server and the sandbox's rooms.
inline void serveLiveFlv(const FlvFile& flv_, const httplib::Request& req, httplib::Response& res,
                         const std::atomic<bool>& stopping_, const std::atomic<bool>* endHeld = nullptr) {
    int loops = req.has_param("loops") ? std::max(1, std::stoi(req.get_param_value("loops"))) : 1;
    double stopAfter = req.has_param("stopAfter") ? std::stod(req.get_param_value("stopAfter")) : -1;
    bool hang = req.has_param("end") && req.get_param_value("end") == "hang";
    bool dropAtEnd = req.has_param("end") && req.get_param_value("end") == "close";
    double pauseAt = req.has_param("pauseAt") ? std::stod(req.get_param_value("pauseAt")) : -1;
    double pauseFor = req.has_param("pauseFor") ? std::stod(req.get_param_value("pauseFor")) : 0;
    struct State {
        size_t index = 0;
        int loop = 0;
        bool headerSent = false;
        bool paused = false;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };
    auto st = std::make_shared<State>();
    uint32_t loopLength = flv_.lastTimestamp + 33;
    res.set_chunked_content_provider("video/x-flv", [&flv_, &stopping_, endHeld, st, loops, stopAfter, hang, dropAtEnd,
                                                      loopLength, pauseAt, pauseFor](size_t, httplib::DataSink& sink) {
        if (stopping_) return false;
        if (!st->headerSent) {
            st->headerSent = true;
            return sink.write(flv_.header.data(), flv_.header.size());
        }
        while (st->loop < loops && st->index < flv_.tags.size()) {
            const FlvFile::Tag& tag = flv_.tags[st->index];
            if (st->loop > 0 && (tag.type == 18 || tag.sequenceHeader)) {
                ++st->index;
                continue;
            }
            break;
        }
        if (st->index >= flv_.tags.size()) {
            st->index = 0;
            ++st->loop;
            return true;
        }
        uint32_t ts = flv_.tags[st->index].timestamp + uint32_t(st->loop) * loopLength;
        bool over = st->loop >= loops || (stopAfter >= 0 && ts / 1000.0 >= stopAfter);
        if (over) {
            while (endHeld && *endHeld && !stopping_ && sink.is_writable())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (hang) {
                while (!stopping_ && sink.is_writable()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            }
            if (dropAtEnd) {
                // A server dying in the middle of a write: half a tag, then the connection drops.
                const std::string& tag = flv_.tags[st->index].bytes;
                sink.write(tag.data(), tag.size() / 2);
                return false;
            }
            sink.done();
            return true;
        }
        if (pauseAt >= 0 && !st->paused && ts / 1000.0 >= pauseAt) {
            // The upstream falls silent for a while, then carries on where it was.
            st->paused = true;
            st->start += std::chrono::milliseconds(static_cast<long>(pauseFor * 1000));
        }
        auto due = st->start + std::chrono::milliseconds(ts);
        while (std::chrono::steady_clock::now() < due) {
            if (stopping_) return false;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
        }
        std::string tag = flv_.tags[st->index].bytes;
        FlvFile::setTimestamp(tag, ts);
        ++st->index;
        return sink.write(tag.data(), tag.size());
    });
}

class FlvHttpServer {
public:
    explicit FlvHttpServer(const std::string& flvPath) {
        loaded_ = flv_.load(flvPath);
        std::ifstream in(flvPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        whole_ = ss.str();
        server_.Get("/file.flv", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(whole_, "video/x-flv");
        });
        server_.Get("/live.flv", [this](const httplib::Request& req, httplib::Response& res) { live(req, res); });
    }
    ~FlvHttpServer() { stop(); }
    FlvHttpServer(const FlvHttpServer&) = delete;
    FlvHttpServer& operator=(const FlvHttpServer&) = delete;

    bool loaded() const { return loaded_; }
    int start() {
        if (port_ > 0) return port_;
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
        return port_;
    }
    void stop() {
        stopping_ = true;
        sandbox::stopHttpServer(server_, thread_, port_);
    }
    std::string url(const std::string& pathAndQuery = "/live.flv") const {
        return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    }
    // Connections served on /live.flv so far.
    int liveRequests() const { return liveRequests_; }
    // Streams that reach their end wait there until released: a test orders the end after what it must see first.
    void holdEnd() { endHeld_ = true; }
    void releaseEnd() { endHeld_ = false; }

private:
    void live(const httplib::Request& req, httplib::Response& res) {
        ++liveRequests_;
        serveLiveFlv(flv_, req, res, stopping_, &endHeld_);
    }

    FlvFile flv_;
    std::string whole_;
    bool loaded_ = false;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> endHeld_{false};
    std::atomic<int> liveRequests_{0};
};

} // namespace testsupport
