#pragma once
// Transitions in flight: an animated push, pop, present or dismiss finishes (did-callbacks and
// completion) when its animation has run on the run loop. Starting another transition first
// finishes the ones in flight, so the controller graph is always consistent.
#include <functional>

namespace ui {

struct Presentation {
    // Runs `finish` after kTransitionDuration when animated, at once otherwise.
    static void schedule(bool animated, std::function<void()> finish);
    // Finishes every transition in flight now.
    static void finishPending();
    static size_t pendingCount();
    // Tests: drop transitions in flight without running them.
    static void reset();
};

} // namespace ui
