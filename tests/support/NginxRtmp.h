#pragma once
// An RTMP ingest server for tests: nginx with the RTMP module, run from a private temp folder on a random
// 127.0.0.1 port, recording every publish. Header-only so any test folder can include it.
//
//   testsupport::NginxRtmp server;
//   ASSERT_TRUE(server.start()) << server.errorLog();
//   publish to server.url("live", "cam") ... then read server.recordingPath("cam")
//
// Each start() records into a new folder (rec1, rec2, ...), so a restart never overwrites what the previous run
// recorded. stop() ends the process by its pid and waits for it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace testsupport {

class NginxRtmp {
public:
    static constexpr const char* kModulePath = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

    NginxRtmp() {
        char tmpl[] = "/tmp/quibra-nginx-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        dir_ = made ? made : "";
    }
    ~NginxRtmp() {
        stop();
        std::error_code ec;
        if (!dir_.empty() && std::getenv("QUIBRA_KEEP_NGINX") == nullptr) std::filesystem::remove_all(dir_, ec);
    }
    NginxRtmp(const NginxRtmp&) = delete;
    NginxRtmp& operator=(const NginxRtmp&) = delete;

    // Starts nginx (on the same port as before when restarting) and waits until it accepts connections.
    bool start(double timeoutSeconds = 5.0) {
        if (proc_.pid() > 0) return true;
        if (dir_.empty()) return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (port_ == 0 || attempt > 0) {
                if (attempt > 0 && fixedPort_) return false;
                port_ = freePort();
            }
            ++run_;
            std::filesystem::create_directories(recordDir());
            for (const char* sub : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi", "logs"})
                std::filesystem::create_directories(dir_ + "/" + sub);
            writeConfig();
            if (!proc_.start({"nginx", "-p", dir_ + "/", "-c", dir_ + "/nginx.conf", "-e", dir_ + "/error.log"}))
                return false;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
            while (std::chrono::steady_clock::now() < deadline) {
                if (accepts()) {
                    fixedPort_ = true;
                    return true;
                }
                if (!proc_.running()) break;  // port taken or bad config: try another port
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stop();
        }
        return false;
    }

    // Ends nginx by its pid (TERM, then KILL) and reaps it.
    void stop() { proc_.stop(); }

    bool running() const { return proc_.pid() > 0; }
    pid_t pid() const { return proc_.pid(); }
    int port() const { return port_; }
    const std::string& folder() const { return dir_; }
    // Number of times the server was started (1 for the first run).
    int run() const { return run_; }

    std::string url(const std::string& app = "live", const std::string& stream = "test") const {
        return "rtmp://127.0.0.1:" + std::to_string(port_) + "/" + app + "/" + stream;
    }
    // Recording folder of a run (default: the current one).
    std::string recordDir(int run = 0) const { return dir_ + "/rec" + std::to_string(run ? run : run_); }
    std::string recordingPath(const std::string& stream = "test", int run = 0) const {
        return recordDir(run) + "/" + stream + ".flv";
    }
    // Video frames (not their configuration) in a recording as far as nginx has written it; it writes each tag
    // as it arrives, so this grows while a publish runs.
    int recordedVideoFrames(const std::string& stream = "test", int run = 0) const {
        std::ifstream in(recordingPath(stream, run), std::ios::binary);
        const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto byte = [&](size_t i) { return uint32_t(uint8_t(d[i])); };
        if (d.size() < 13 || d.compare(0, 3, "FLV") != 0) return 0;
        size_t pos = ((byte(5) << 24) | (byte(6) << 16) | (byte(7) << 8) | byte(8)) + 4;
        int frames = 0;
        while (pos + 11 <= d.size()) {
            const size_t size = (byte(pos + 1) << 16) | (byte(pos + 2) << 8) | byte(pos + 3);
            if (pos + 11 + size + 4 > d.size()) break;  // still being written
            if ((byte(pos) & 0x1f) == 9 && size >= 2 && byte(pos + 12) != 0) ++frames;
            pos += 11 + size + 4;
        }
        return frames;
    }
    // How often nginx has closed a stream's recording in a run (its own notice, given once the file is complete).
    // A publisher's disconnect reaches nginx behind its last frames, so until the count goes up the file may still
    // grow; a new publish of the same name starts the file afresh.
    int recordingsClosed(const std::string& stream = "test", int run = 0) const {
        std::ifstream in(doneList(run));
        int closed = 0;
        for (std::string line; std::getline(in, line);)
            if (line == recordingPath(stream, run)) ++closed;
        return closed;
    }
    std::string errorLog() const {
        std::ifstream in(dir_ + "/error.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        int port = 0;
        if (::bind(fd, (sockaddr*)&a, sizeof a) == 0) {
            socklen_t len = sizeof a;
            ::getsockname(fd, (sockaddr*)&a, &len);
            port = ntohs(a.sin_port);
        }
        ::close(fd);
        return port;
    }

    bool accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        bool ok = ::connect(fd, (sockaddr*)&a, sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    // nginx appends the path of each recording it closes to this file of the run.
    std::string doneList(int run = 0) const { return recordDir(run) + ".done"; }

    void writeConfig() const {
        std::ofstream c(dir_ + "/nginx.conf");
        c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
          << "load_module " << kModulePath << ";\n"
          << "error_log " << dir_ << "/error.log info;\n"
          << "pid " << dir_ << "/nginx.pid;\n"
          << "events { worker_connections 64; }\n"
          << "http {\n  access_log off;\n"
          << "  client_body_temp_path " << dir_ << "/client_body;\n"
          << "  proxy_temp_path " << dir_ << "/proxy;\n"
          << "  fastcgi_temp_path " << dir_ << "/fastcgi;\n"
          << "  uwsgi_temp_path " << dir_ << "/uwsgi;\n"
          << "  scgi_temp_path " << dir_ << "/scgi;\n}\n"
          << "rtmp {\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    chunk_size 4096;\n"
          << "    application live {\n      live on;\n      record all;\n"
          << "      record_path " << recordDir() << ";\n"
          << "      exec_record_done /bin/sh -c \"echo $path >> " << doneList() << "\";\n    }\n  }\n}\n";
    }

    std::string dir_;
    int port_ = 0;
    bool fixedPort_ = false;
    int run_ = 0;
    StreamProcess proc_;
};

} // namespace testsupport
