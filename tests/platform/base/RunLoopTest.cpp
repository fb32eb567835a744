/*
 * Drives the process's main RunLoop through its timers, delayed performs keyed by target and name,
 * posts from any thread, descriptor sources and I/O deadlines. The fixture resets the shared loop
 * before and after each test and switches it to a virtual clock, so advance() moves time and fires
 * what comes due without sleeping, while runUntil() and drain() poll for real events. Tests check
 * firing order, cancellation, that reset drops queued callbacks and what they own, and that posted
 * work runs in bounded batches that let sources and timers in.
 */
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

using base::RunLoop;
using base::Timer;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first so that timers or posts left on the shared loop by an earlier test
        // cannot fire here.
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock(true);
    }
    void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(RunLoopTest, TimersFireInTimeOrderOnAdvance) {
    std::vector<std::string> order;
    // Scheduled out of order, the timers fire sorted by due time: advance(0.25) reaches 0.1 and
    // 0.2 but not 0.3.
    Timer::scheduled(0.3, false, [&](Timer&) { order.push_back("c"); });
    Timer::scheduled(0.1, false, [&](Timer&) { order.push_back("a"); });
    Timer::scheduled(0.2, false, [&](Timer&) { order.push_back("b"); });
    RunLoop::main().advance(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    RunLoop::main().advance(1);
    EXPECT_EQ(order.size(), 3u);
    // One-shot timers leave the active count once they have fired.
    EXPECT_EQ(RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerPauseAndResume) {
    int ticks = 0;
    auto t = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    // Over 3.5 s a 1 s repeating timer fires at 1, 2 and 3.
    RunLoop::main().advance(3.5);
    EXPECT_EQ(ticks, 3);
    // A distant fire date pauses the timer without invalidating it. Setting the date to now and
    // advancing by zero fires it at once, and the next tick comes one interval after that.
    t->setFireDate(Timer::distantFuture());
    RunLoop::main().advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(t->isValid());
    t->setFireDate(RunLoop::main().now());
    RunLoop::main().advance(0);
    EXPECT_EQ(ticks, 4);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(ticks, 5);
    t->invalidate();
    RunLoop::main().advance(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(RunLoopTest, TimerInvalidatingItselfInCallback) {
    int ticks = 0;
    // Invalidating from inside its own callback stops a repeating timer: ticks at 0.5 and 1.0,
    // then none in the remaining 9 s.
    Timer::scheduled(0.5, true, [&](Timer& t) {
        if (++ticks == 2) t.invalidate();
    });
    RunLoop::main().advance(10);
    EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, DelayedPerformCancelByTargetAndName) {
    int a = 0, b = 0;
    int target = 0;
    RunLoop::main().performAfterDelay(&target, "hide", 5, [&] { ++a; });
    RunLoop::main().performAfterDelay(&target, "other", 5, [&] { ++b; });
    RunLoop::main().advance(2);
    // Cancelling by target and name removes only "hide", and "other" still fires at 5 s, inside
    // the 7 s reached.
    RunLoop::main().cancelPerform(&target, "hide");
    RunLoop::main().advance(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    RunLoop::main().performAfterDelay(&target, "hide", 1, [&] { ++a; });
    // cancelAllPerforms drops every pending perform of the target, whatever its name.
    RunLoop::main().cancelAllPerforms(&target);
    RunLoop::main().advance(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(RunLoop::main().pendingPerforms(&target), 0u);
}

TEST_F(RunLoopTest, PostFromOtherThreadsRunsInOrder) {
    std::vector<int> got;
    // The 100 posts from another thread queue ahead of the five below. runUntil runs them all,
    // returns true once the predicate holds within 5 s, and the five run in posting order.
    std::thread th([] {
        for (int i = 0; i < 100; ++i) RunLoop::main().post([i] {});
    });
    th.join();
    for (int i = 0; i < 5; ++i) RunLoop::main().post([&got, i] { got.push_back(i); });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return got.size() == 5; }, 5));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RunLoopTest, VirtualUnixTimeFollowsAdvance) {
    double t0 = RunLoop::main().unixTime();
    RunLoop::main().advance(3600);
    // unixTime moves with the virtual clock as well as with wall time.
    EXPECT_NEAR(RunLoop::main().unixTime() - t0, 3600, 0.01);
}

// Descriptor sources and I/O deadlines: what libcurl's sockets and timer become on the loop.
TEST_F(RunLoopTest, DescriptorSourcesAndIoDeadlinesRunOnTheLoopsPoll) {
    auto& loop = RunLoop::main();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<std::string> seen;
    // The callback gets the ready mask and reads one byte per call.
    auto reader = loop.addFdSource(fds[0], RunLoop::Readable, [&](unsigned ready) {
        char c;
        if (ready & RunLoop::Readable && ::read(fds[0], &c, 1) == 1) seen.push_back(std::string("read ") + c);
    });
    // A write from another thread wakes the poll; the virtual clock stands still meanwhile.
    std::thread writer([&] { EXPECT_EQ(::write(fds[1], "a", 1), 1); });
    // runUntil blocks in poll until the writer thread's byte wakes it.
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 1; }, 5));
    writer.join();
    // Nothing asked, nothing reported.
    loop.setFdEvents(reader, 0);
    EXPECT_EQ(::write(fds[1], "b", 1), 1);
    loop.drain();
    EXPECT_EQ(seen.size(), 1u);
    loop.setFdEvents(reader, RunLoop::Readable);
    loop.drain();
    EXPECT_EQ(seen.back(), "read b");

    // A deadline keeps real time under the virtual clock, fires once, and may remove itself.
    RunLoop::SourceId deadline = 0;
    // The callback reads deadline by reference, so it sees the id assigned after addIoDeadline
    // returns.
    deadline = loop.addIoDeadline([&] {
        seen.push_back("deadline");
        loop.removeSource(deadline);
    });
    // Armed for 0.5 s of real time: advancing the virtual clock an hour does not fire it, but
    // runUntil waiting in real time does, and it fires once.
    loop.armIoDeadline(deadline, 0.5);
    loop.advance(3600);
    EXPECT_EQ(seen.size(), 2u) << "virtual time does not move it";
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 3; }, 5));
    EXPECT_EQ(seen.back(), "deadline");
    loop.drain();
    EXPECT_EQ(seen.size(), 3u);

    // reset() keeps sources (their owners remove them); a removed source reports nothing more.
    loop.reset();
    EXPECT_EQ(::write(fds[1], "c", 1), 1);
    loop.drain();
    EXPECT_EQ(seen.back(), "read c");
    loop.removeSource(reader);
    EXPECT_EQ(::write(fds[1], "d", 1), 1);
    loop.drain();
    EXPECT_EQ(seen.back(), "read c");
    ::close(fds[0]);
    ::close(fds[1]);
}

// A screen whose countdown callback owns it, and which stops the countdown and posts a last word as it goes.
TEST_F(RunLoopTest, ResetDropsCallbacksThatOwnWhatStopsTheirTimer) {
    // Its destructor invalidates its timer and posts new work, both while the loop is in the
    // middle of reset.
    struct Screen {
        std::shared_ptr<Timer> countdown;
        bool* gone;
        ~Screen() {
            if (countdown) countdown->invalidate();
            RunLoop::main().post([] {});
            *gone = true;
        }
    };
    bool gone = false;
    auto screen = std::make_shared<Screen>();
    screen->gone = &gone;
    screen->countdown = Timer::scheduled(1.0, true, [screen](Timer&) {});
    RunLoop::main().performAfterDelay(screen.get(), "later", 5, [screen] {});
    RunLoop::main().post([screen] {});
    // From here the timer callback, the delayed perform and the post hold the only references, so
    // the Screen dies when reset releases them.
    screen.reset();
    RunLoop::main().reset();
    // gone shows that reset released every copy, and the timer count shows that the invalidate
    // inside the destructor took effect.
    EXPECT_TRUE(gone);
    EXPECT_EQ(RunLoop::main().activeTimerCount(), 0u);
}

// A flood of posted work (a chat burst) runs in bounded batches: input that arrives during it and a timer that
// comes due get a turn within a batch, and the posted work keeps its order and loses nothing, whichever way the
// loop is run.
TEST_F(RunLoopTest, PostedFloodsGiveSourcesAndTimersATurnEachBatch) {
    auto& loop = RunLoop::main();
    // Ten batches of posted work, so a source or timer that waited for the whole flood would show
    // up past the first batch.
    constexpr int kFlood = 10 * static_cast<int>(RunLoop::kPostedBatch);
    constexpr int kBatch = static_cast<int>(RunLoop::kPostedBatch);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct Case {
        const char* name;
        std::function<void(const std::function<bool()>& done)> run;
        bool timersBetweenBatches; // advance() fires the virtual clock's timers after the work posted before them
    } cases[] = {
        {"runUntil", [&](auto& done) { EXPECT_TRUE(loop.runUntil(done, 30)); }, true},
        {"drain", [&](auto& done) { loop.drain(); }, true},
        {"advance", [&](auto& done) { loop.advance(0); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ran;
        int ranAtRead = -1, ranAtTimer = -1;
        auto source = loop.addFdSource(fds[0], RunLoop::Readable, [&](unsigned) {
            char ch;
            if (::read(fds[0], &ch, 1) == 1) ranAtRead = static_cast<int>(ran.size());
        });
        // Posted before the flood, this makes the pipe readable and a zero-delay timer due as the
        // flood starts.
        loop.post([&] {
            EXPECT_EQ(::write(fds[1], "x", 1), 1);
            Timer::scheduled(0, false, [&](Timer&) { ranAtTimer = static_cast<int>(ran.size()); });
        });
        for (int i = 0; i < kFlood; ++i) loop.post([&ran, i] { ran.push_back(i); });
        c.run([&] { return ran.size() == size_t(kFlood) && ranAtRead >= 0 && ranAtTimer >= 0; });
        // The source is removed in each case because the next case adds its own on the same pipe.
        loop.removeSource(source);
        ASSERT_EQ(ran.size(), size_t(kFlood));
        for (int i = 0; i < kFlood; ++i) ASSERT_EQ(ran[size_t(i)], i);
        EXPECT_GE(ranAtRead, 0);
        // A read recorded before kBatch items ran means the source got its turn within the first
        // batch.
        EXPECT_LT(ranAtRead, kBatch);
        if (c.timersBetweenBatches) {
            EXPECT_GE(ranAtTimer, 0);
            EXPECT_LT(ranAtTimer, kBatch);
        }
        // Lets any timer still due fire before the locals it writes go out of scope at the end of
        // this iteration.
        loop.advance(0);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}
