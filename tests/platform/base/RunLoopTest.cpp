#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using base::RunLoop;
using base::Timer;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock(true);
    }
    void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(RunLoopTest, TimersFireInTimeOrderOnAdvance) {
    std::vector<std::string> order;
    Timer::scheduled(0.3, false, [&](Timer&) { order.push_back("c"); });
    Timer::scheduled(0.1, false, [&](Timer&) { order.push_back("a"); });
    Timer::scheduled(0.2, false, [&](Timer&) { order.push_back("b"); });
    RunLoop::main().advance(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    RunLoop::main().advance(1);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerPauseAndResume) {
    int ticks = 0;
    auto t = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    RunLoop::main().advance(3.5);
    EXPECT_EQ(ticks, 3);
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
    RunLoop::main().cancelPerform(&target, "hide");
    RunLoop::main().advance(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    RunLoop::main().performAfterDelay(&target, "hide", 1, [&] { ++a; });
    RunLoop::main().cancelAllPerforms(&target);
    RunLoop::main().advance(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(RunLoop::main().pendingPerforms(&target), 0u);
}

TEST_F(RunLoopTest, PostFromOtherThreadsRunsInOrder) {
    std::vector<int> got;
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
    EXPECT_NEAR(RunLoop::main().unixTime() - t0, 3600, 0.01);
}
