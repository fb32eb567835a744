// The executable's command input, read as a source of the main loop: lines as they arrive, however the writes
// cut them, and the loop keeps running (posted work, timers) while it waits for the next one.
#include "main/CommandInput.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class CommandInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        ASSERT_EQ(::pipe(fds_), 0);
    }
    void TearDown() override {
        if (fds_[0] >= 0) ::close(fds_[0]);
        if (fds_[1] >= 0) ::close(fds_[1]);
        base::RunLoop::main().reset();
    }
    void write(const std::string& text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
    void endInput() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    std::vector<std::string> readAll(CommandInput& input) {
        std::vector<std::string> lines;
        for (std::string line; input.nextLine(line);) lines.push_back(line);
        return lines;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(CommandInputTest, LinesAsTheyArriveWhateverTheWritesCut) {
    CommandInput input(fds_[0]);
    write("tre");
    base::RunLoop::main().drain();  // half a line read: nothing to give yet
    write("e\ntap 直播\n\nwait 1\r\nlast without newline");
    endInput();
    EXPECT_EQ(readAll(input), (std::vector<std::string>{"tree", "tap 直播", "", "wait 1\r", "last without newline"}));
    std::string line = "kept";
    EXPECT_FALSE(input.nextLine(line)) << "the end stays the end";
    EXPECT_EQ(line, "kept");
}

TEST_F(CommandInputTest, AnInputThatEndsAtOnceHasNoLines) {
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(devnull, 0);
    {
        CommandInput input(devnull);
        EXPECT_TRUE(readAll(input).empty());
    }
    ::close(devnull);
}

// Waiting for the next line is the main loop running: posted work and due timers go on, and what they do
// (here: the next command arriving) is seen.
TEST_F(CommandInputTest, TheLoopRunsWhileALineIsAwaited) {
    auto& loop = base::RunLoop::main();
    CommandInput input(fds_[0]);
    std::vector<std::string> events;
    loop.post([&] {
        events.push_back("posted");
        base::Timer::scheduled(0, false, [&](base::Timer&) {
            events.push_back("timer");
            write("tree\n");
        });
    });
    std::string line;
    ASSERT_TRUE(input.nextLine(line));
    EXPECT_EQ(line, "tree");
    EXPECT_EQ(events, (std::vector<std::string>{"posted", "timer"}));
}

// `yes tree | quibra`: a writer far faster than the commands run. While a whole line waits to be taken the
// input reads nothing, so what it holds stays within one read and the rest waits in the pipe.
TEST_F(CommandInputTest, AWriterFasterThanTheCommandsIsHeldBackByItsPipe) {
    auto& loop = base::RunLoop::main();
    ASSERT_EQ(::fcntl(fds_[1], F_SETFL, O_NONBLOCK), 0);
    CommandInput input(fds_[0]);
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "tree\n";
    size_t written = 0, taken = 0;
    std::string line;
    for (int command = 0; command < 50; ++command) {
        for (ssize_t n; (n = ::write(fds_[1], lines.data(), lines.size())) > 0;) written += static_cast<size_t>(n);
        ASSERT_TRUE(input.nextLine(line));
        ASSERT_EQ(line, "tree");
        taken += line.size() + 1;
        loop.drain();  // the command settles: the loop turns
        int inPipe = 0;
        ASSERT_EQ(::ioctl(fds_[0], FIONREAD, &inPipe), 0);
        const size_t held = written - static_cast<size_t>(inPipe) - taken;
        ASSERT_LE(held, 4096u) << "after command " << command;
    }
}

} // namespace
