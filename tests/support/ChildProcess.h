#pragma once
// A child process for tests and benchmarks (nginx, ffmpeg), its output discarded or kept in a file, ended by its
// pid.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A child process with its output discarded, or written to outputPath (standard output and error together);
// stop() ends it by its pid.
class StreamProcess {
public:
    StreamProcess() = default;
    explicit StreamProcess(std::vector<std::string> argv, const std::string& outputPath = {}) {
        start(std::move(argv), outputPath);
    }
    ~StreamProcess() { stop(); }
    StreamProcess(const StreamProcess&) = delete;
    StreamProcess& operator=(const StreamProcess&) = delete;

    bool start(std::vector<std::string> argv, const std::string& outputPath = {}) {
        stop();
        pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::setpgid(0, 0);
            int devnull = ::open("/dev/null", O_RDWR);
            int out = outputPath.empty() ? devnull : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (devnull >= 0) ::dup2(devnull, 0);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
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

} // namespace testsupport
