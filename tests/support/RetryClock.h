#pragma once
// Lives through a stretch of time in a room whose stream will not play. The pauses between the room's tries pass
// on the run loop's virtual clock, half a second a step; each try (a detail request and its reply, a player
// opening its stream) runs in real time while that clock stands. Every try is stamped with the virtual time it
// was made at, so a test reads the room's pacing off the stamps.
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

class RetryClock {
public:
    // The tries of a minute in which none shows a picture: a first pause of 1 s, each next one twice as long.
    static std::vector<double> minuteWithoutAPicture() { return {0, 1, 3, 7, 15, 31}; }

    // `tries`: how many tries the room has made so far. `settled`: the try under way is over (the room waits on
    // its pause, or has left the screen, and nothing it sent is still unanswered).
    RetryClock(std::function<size_t()> tries, std::function<bool()> settled)
        : tries_(std::move(tries)), settled_(std::move(settled))
    {
        base::RunLoop::main().useVirtualClock(true);
        start_ = base::RunLoop::main().now();
    }

    // Seconds on the virtual clock since the clock was made, to the millisecond (the clock counts from the
    // machine's uptime, whose sums are not exact to the last bit).
    double now() const { return std::round((base::RunLoop::main().now() - start_) * 1000) / 1000; }
    const std::vector<double>& tries() const { return at_; }

    // Lives on until `until` seconds, or until `done` holds. False when a try did not settle within 20 s of real
    // time, or when the room tried far more often than a paced room can (a room retrying without a pause).
    bool liveUntil(double until, const std::function<bool()>& done = {})
    {
        for (;;) {
            bool over = base::RunLoop::main().runUntil(
                [&] { return (done && done()) || settled_() || runaway(); }, 20);
            bool ranAway = runaway();
            stamp();
            if (!over || ranAway) return false;
            if ((done && done()) || now() >= until) return true;
            base::RunLoop::main().advance(std::min(kStep, until - now()));
        }
    }

    // Lives until the room, having tried at 0 and 1 s, waits on its second pause; there `leave` takes it off the
    // screen (or to another room), and the clock lives on for a minute. Returns the tries made after that.
    std::vector<double> leaveDuringTheSecondPause(const std::function<void()>& leave)
    {
        EXPECT_TRUE(liveUntil(2));
        EXPECT_EQ(at_, (std::vector<double>{0, 1}));
        size_t before = at_.size();
        leave();
        EXPECT_TRUE(liveUntil(62)) << at_.size() << " tries";
        return {at_.begin() + static_cast<std::ptrdiff_t>(std::min(before, at_.size())), at_.end()};
    }

private:
    static constexpr double kStep = 0.5;
    static constexpr size_t kRunaway = 50;

    bool runaway() const { return tries_() > at_.size() + kRunaway; }
    void stamp()
    {
        for (size_t n = tries_(); at_.size() < n;) at_.push_back(now());
    }

    std::function<size_t()> tries_;
    std::function<bool()> settled_;
    double start_ = 0;
    std::vector<double> at_;
};

} // namespace testsupport
