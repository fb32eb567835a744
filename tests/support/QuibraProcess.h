#pragma once
// quibra processes driven as the walks drive them: on standard input, their answers read from standard output.
#include <gtest/gtest.h>

#include "support/QuibraBinary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// One quibra process fed on standard input; each command is followed by `echo` so its answer is known
// to be complete when the echo comes back. Its standard error goes to `errorFile` when one is named.
class QuibraProcess {
public:
    QuibraProcess(const std::string& binary, const std::string& home, const std::string& apiBase,
                  std::vector<std::string> args = {}, const std::string& errorFile = {}) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&fa, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> env = testsupport::quibraEnvironment(home, apiBase);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), binary);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, binary.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (rc != 0) pid_ = -1;
    }
    ~QuibraProcess() { quit(); }

    bool running() const { return pid_ > 0; }
    // Waits for a process that ends by itself (`quibra fetch`); its exit status, or -1 on timeout.
    int waitExit(double seconds) {
        int status = 0;
        for (int i = 0; i < int(seconds * 20); ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ::close(stdin_);
                ::close(stdout_);
                return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(50000);
        }
        return -1;
    }

    // Sends lines without waiting for their answers.
    bool send(const std::string& lines) {
        return ::write(stdin_, lines.data(), lines.size()) == ssize_t(lines.size());
    }
    // Sends a signal; waitExit tells how the process took it.
    bool signal(int number) { return pid_ > 0 && ::kill(pid_, number) == 0; }

    // Sends one command and returns what it printed (empty and a failure when it does not answer).
    std::string run(const std::string& command, double timeoutSeconds = 60) {
        std::string mark = "@@done" + std::to_string(++count_);
        if (!send(command + "\necho " + mark + "\n")) return {};
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (got.find(mark + "\n") == std::string::npos) {
            double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            pollfd p{stdout_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left * 1000)) <= 0) {
                ADD_FAILURE() << "quibra gave no answer to: " << command;
                return got;
            }
            char buf[4096];
            ssize_t n = ::read(stdout_, buf, sizeof buf);
            if (n <= 0) {
                ADD_FAILURE() << "quibra ended during: " << command;
                return got;
            }
            got.append(buf, size_t(n));
        }
        return got.substr(0, got.find(mark + "\n"));
    }
    // Shows the tree every half second until it holds the text; the last tree.
    std::string awaitTree(const std::string& text, double seconds = 30) {
        return awaitTreeWhere([&](const std::string& tree) { return tree.find(text) != std::string::npos; }, seconds);
    }
    // The same until a view that holds the text is not hidden.
    std::string awaitShown(const std::string& text, double seconds = 30) {
        return awaitTreeWhere([&](const std::string& tree) { return shows(tree, text); }, seconds);
    }
    static bool shows(const std::string& tree, const std::string& text) {
        for (size_t at = tree.find(text); at != std::string::npos; at = tree.find(text, at + 1)) {
            size_t start = tree.rfind('\n', at);
            std::string line = tree.substr(start == std::string::npos ? 0 : start + 1, at - start);
            if (line.find(" hidden") == std::string::npos) return true;
        }
        return false;
    }
    // Ends the process; its exit status (0 when it ended well).
    int quit() {
        if (pid_ <= 0) return status_;
        static const char q[] = "quit\n";
        (void)!::write(stdin_, q, sizeof q - 1);
        ::close(stdin_);
        int status = 0;
        // A starved address-checked build can take many seconds to tear down and check its leaks.
        for (int i = 0; i < 1200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(50000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        ::close(stdout_);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    std::string awaitTreeWhere(const std::function<bool(const std::string&)>& done, double seconds) {
        std::string tree;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            tree = run("tree");
            if (done(tree)) return tree;
            run("wait 0.5");
        } while (std::chrono::steady_clock::now() < deadline);
        return tree;
    }

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    int count_ = 0;
    int status_ = 0;
};


} // namespace testsupport
