// The executable's `type` command with a long text: a 1 MiB paste into the search field is answered, the
// field holds it whole, and the `quit` after it ends the process.
#include "platform/base/testing/ScopedHome.h"
#include "support/QuibraBinary.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace {

struct QuibraRun {
    bool ended = false;  // the process ended by itself before the deadline
    int status = -1;
    std::string out;
};

// Runs quibra with `input` on its standard input, reading its output meanwhile (it echoes what was typed, so
// neither side can wait for the other to finish first), until it ends or the deadline passes.
QuibraRun runQuibra(const std::string& binary, const std::string& home, const std::string& input,
                    double deadlineSeconds)
{
    QuibraRun run;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return run;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return run;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Nothing answers at that address: the lists fail quietly.
    std::vector<std::string> env = testsupport::quibraEnvironment(home, "http://127.0.0.1:9");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = binary;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return run;
    }
    int toChild = in[1], fromChild = out[0];
    ::fcntl(toChild, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    for (;;) {
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p[2] = {{fromChild, POLLIN, 0}, {toChild, POLLOUT, 0}};
        if (::poll(p, toChild >= 0 ? 2 : 1, int(left * 1000) + 1) < 0 && errno != EINTR) break;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[65536];
            ssize_t n = ::read(fromChild, buf, sizeof buf);
            if (n == 0) break;  // the process closed its output: it has ended
            if (n > 0) run.out.append(buf, size_t(n));
        }
        if (toChild >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(toChild, input.data() + written, input.size() - written);
            if (n > 0) written += size_t(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                ::close(toChild);
                toChild = -1;
            }
        }
    }
    if (toChild >= 0) ::close(toChild);
    ::close(fromChild);
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(PasteCommandTest, AMebibytePasteIntoTheSearchFieldIsAnsweredAndQuitEnds)
{
    std::string binary = testsupport::quibraPath();
    if (binary.empty()) GTEST_SKIP() << "the quibra executable is not built";
    base::testing::ScopedHome home;
    std::string paste;
    while (paste.size() < (1u << 20)) paste += "主播a";
    const std::string input = "tap find_samll\ntap 搜索主播/赛事\ntype " + paste + "\ntree\nquit\n";

    // Generous for a checked build on a busy machine; the paste used to take hours.
    QuibraRun run = runQuibra(binary, home.path(), input, 240);

    ASSERT_TRUE(run.ended) << "quibra did not end; it printed " << run.out.size() << " bytes";
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("tapped 搜索主播/赛事\n"), std::string::npos) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("typed " + paste + "\n"), std::string::npos) << "no answer to the paste";
    EXPECT_NE(run.out.find("text=\"" + paste + "\""), std::string::npos) << "the field does not hold the paste";
}

} // namespace
