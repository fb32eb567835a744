/*
 * Checks a label that counts time in hours, minutes and seconds. As a stopwatch it counts up from
 * zero on a label it drives, holds its text while paused and goes on from there when started
 * again. As a countdown it tells its delegate once when it reaches zero, then stops.
 */
#include "KitsFixture.h"

#include "platform/kits/TimerLabel.h"

namespace {
struct Done : kits::TimerLabelDelegate {
    int finished = 0;
    void timerLabelDidFinish(kits::TimerLabel&, double) override { ++finished; }
};
} // namespace

TEST_F(KitsTest, StopwatchCountsUpPausesAndKeepsItsText) {
    auto shown = ui::View::make<ui::Label>();
    auto t = std::make_shared<kits::TimerLabel>(shown);
    EXPECT_EQ(shown->text(), "00:00:00");
    t->start();
    // 59.5 seconds shows as 00:00:59, so part-seconds are dropped when counting up.
    advance(59.5);
    EXPECT_EQ(shown->text(), "00:00:59");
    // 59.5 + 3600.5 = 3660 seconds, which is 01:01:00.
    advance(3600.5);
    EXPECT_EQ(shown->text(), "01:01:00");
    t->pause();
    advance(100);
    EXPECT_EQ(shown->text(), "01:01:00");
    t->start();
    advance(1);
    EXPECT_EQ(shown->text(), "01:01:01");
    // Starting after a pause leaves at most one timer on the main loop.
    EXPECT_LE(base::RunLoop::main().activeTimerCount(), 1u);
}

TEST_F(KitsTest, CountdownFinishesOnceAtZeroAndRestartsFromAChoice) {
    auto t = std::make_shared<kits::TimerLabel>(kits::TimerLabelType::Timer);
    Done d;
    t->setDelegate(ui::Weak<kits::TimerLabelDelegate>(&d));
    t->setCountDownTime(1800);
    EXPECT_EQ(t->text(), "00:30:00");
    t->start();
    advance(0.5);
    // 1799.5 seconds left still shows 00:30:00, so the countdown rounds up to the next second.
    EXPECT_EQ(t->text(), "00:30:00");
    advance(600);
    EXPECT_EQ(t->text(), "00:20:00");
    advance(1200);
    EXPECT_EQ(t->text(), "00:00:00");
    EXPECT_EQ(d.finished, 1);
    EXPECT_FALSE(t->isCounting());
    // More time after zero calls the delegate no further.
    advance(10);
    EXPECT_EQ(d.finished, 1);
    // A new choice: reset, new time, start.
    t->reset();
    t->setCountDownTime(900);
    t->start();
    advance(60);
    EXPECT_EQ(t->text(), "00:14:00");
}
