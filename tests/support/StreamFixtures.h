#pragma once
// Media streams for player tests and benchmarks, all made at run time:
//  - StreamFixtures::flv(...)  an FLV file (H.264 testsrc + AAC sine) made by the ffmpeg CLI, cached per process;
//  - StreamProcess             a child process (ffmpeg publishing to RTMP, ffmpeg as a reference player),
//                              ended by its pid;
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
        std::string path = folder() + "/" + name;
        static std::mutex m;
        std::lock_guard<std::mutex> lock(m);
        if (std::filesystem::exists(path)) return path;
        char cmd[1024];
        std::snprintf(cmd, sizeof cmd,
                      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=%dx%d:rate=%d %s -t %g "
                      "-c:v libx264 -preset ultrafast -tune zerolatency -g %d -pix_fmt yuv420p %s -f flv '%s'",
                      width, height, fps, audio ? "-f lavfi -i sine=frequency=440:sample_rate=44100" : "", seconds,
                      fps, audio ? "-c:a aac -b:a 64k" : "", path.c_str());
        if (std::system(cmd) != 0) return {};
        return path;
    }

private:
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

// A child process with its output discarded; stop() ends it by its pid.
class StreamProcess {
public:
    StreamProcess() = default;
    explicit StreamProcess(std::vector<std::string> argv) { start(std::move(argv)); }
    ~StreamProcess() { stop(); }
    StreamProcess(const StreamProcess&) = delete;
    StreamProcess& operator=(const StreamProcess&) = delete;

    bool start(std::vector<std::string> argv) {
        stop();
        pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::setpgid(0, 0);
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        pid_ = pid;
        return true;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitStatus_ = status;
            return false;
        }
        return true;
    }
    // Waits for the process to end by itself; false on timeout.
    bool wait(double timeoutSeconds, rusage* usage = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (pid_ > 0) {
            int status = 0;
            rusage ru{};
            if (::wait4(pid_, &status, WNOHANG, &ru) == pid_) {
                pid_ = -1;
                exitStatus_ = status;
                if (usage) *usage = ru;
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // TERM, then KILL after 2 s; reaps the child.
    void stop(rusage* usage = nullptr) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!wait(2.0, usage)) {
            ::kill(pid_, SIGKILL);
            wait(5.0, usage);
        }
    }
    pid_t pid() const { return pid_; }
    int exitStatus() const { return exitStatus_; }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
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
