#pragma once
// Media streams for player tests and benchmarks, all made at run time:
//  - StreamFixtures::flv(...)  an FLV file (H.264 testsrc + AAC sine) made by the ffmpeg CLI, cached per process,
//    soundOnlyFlv(...) one with the sound alone, and dash(...) the same streams as a DASH presentation;
//  - rtmpPublishCommand        ffmpeg publishing a file to RTMP (run it with StreamProcess, ChildProcess.h);
//  - SilentServer              a 127.0.0.1 port that accepts connections and never answers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace testsupport {

class StreamFixtures {
public:
    // A temp folder for this process's media, removed at exit.
    static const std::string& folder() {
        static Folder f;
        return f.path;
    }

    // FLV with H.264 video (keyframe every second) and, when asked, AAC audio. Empty on failure.
    static std::string flv(double seconds, int width = 320, int height = 240, int fps = 30, bool audio = true) {
        char name[128];
        std::snprintf(name, sizeof name, "src_%gs_%dx%d_%d%s.flv", seconds, width, height, fps, audio ? "_a" : "");
        char args[512];
        std::snprintf(args, sizeof args,
                      "-f lavfi -i testsrc=size=%dx%d:rate=%d %s -t %g "
                      "-c:v libx264 -preset ultrafast -tune zerolatency -g %d -pix_fmt yuv420p %s",
                      width, height, fps, audio ? "-f lavfi -i sine=frequency=440:sample_rate=44100" : "", seconds,
                      fps, audio ? "-c:a aac -b:a 64k" : "");
        return make(name, args);
    }

    // FLV with AAC sound and no picture at all (a live whose camera never sent one). Empty on failure.
    static std::string soundOnlyFlv(double seconds) {
        char name[64];
        std::snprintf(name, sizeof name, "sound_%gs.flv", seconds);
        char args[256];
        std::snprintf(args, sizeof args, "-f lavfi -i sine=frequency=440:sample_rate=44100 -t %g -c:a aac -b:a 64k",
                      seconds);
        return make(name, args);
    }

    // The streams of flv() as a DASH presentation (a manifest and fragmented MP4 segments of a second each) in a
    // folder of its own: the manifest's path, empty on failure.
    static std::string dash(double seconds) {
        char name[64];
        std::snprintf(name, sizeof name, "dash_%gs", seconds);
        std::error_code ec;
        std::filesystem::create_directories(folder() + "/" + name, ec);
        char args[512];
        std::snprintf(args, sizeof args,
                      "-f lavfi -i testsrc=size=320x240:rate=30 -f lavfi -i sine=frequency=440:sample_rate=44100 "
                      "-t %g -c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -b:a 64k "
                      "-seg_duration 1",
                      seconds);
        return make(std::string(name) + "/manifest.mpd", args, "dash");
    }

private:
    // The file `name` in this process's folder, made once by the ffmpeg CLI with these input and codec arguments.
    static std::string make(const std::string& name, const std::string& args, const std::string& muxer = "flv") {
        std::string path = folder() + "/" + name;
        static std::mutex m;
        std::lock_guard<std::mutex> lock(m);
        if (std::filesystem::exists(path)) return path;
        std::string cmd = "ffmpeg -nostdin -loglevel error -y " + args + " -f " + muxer + " '" + path + "'";
        if (std::system(cmd.c_str()) != 0) return {};
        return path;
    }

    struct Folder {
        std::string path;
        Folder() {
            char tmpl[] = "/tmp/quibra-streams-XXXXXX";
            const char* made = ::mkdtemp(tmpl);
            path = made ? made : "/tmp";
        }
        ~Folder() {
            std::error_code ec;
            if (path != "/tmp") std::filesystem::remove_all(path, ec);
        }
    };
};

// ffmpeg publishing a file to an RTMP URL in real time, looping it.
inline std::vector<std::string> rtmpPublishCommand(const std::string& file, const std::string& url) {
    return {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", file, "-c", "copy",
            "-f",     "flv",      url};
}

// A port that completes TCP handshakes (the kernel does) but never reads or answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, (sockaddr*)&a, sizeof a) == 0 && ::listen(fd_, 16) == 0) {
            socklen_t len = sizeof a;
            ::getsockname(fd_, (sockaddr*)&a, &len);
            port_ = ntohs(a.sin_port);
        }
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& scheme = "http", const std::string& path = "/live.flv") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
