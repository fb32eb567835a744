// Terminating signals reach the main loop as a request to end, once; the handler does nothing else.
#include "main/QuitSignals.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// True only if every signal in kQuitSignals currently has the default disposition; passing nullptr
// as the new action only reads it, and a failed query counts as not default.
bool allDefault() {
    for (int s : kQuitSignals) {
        struct sigaction action {};
        if (::sigaction(s, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return false;
    }
    return true;
}

TEST(QuitSignals, EachReachesTheLoopOnceAndAnotherWouldEndTheProcessAtOnce) {
    for (int signal : kQuitSignals) {
        SCOPED_TRACE(signal);
        base::RunLoop::main().reset();
        int requests = 0;
        {
            QuitSignals signals([&] { ++requests; });
            EXPECT_FALSE(allDefault());
            // The callback has not run yet, so the handler itself only records the signal, and
            // runUntil (limit 30) must pump the loop to deliver it.
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_EQ(requests, 0) << "handled inside the handler";
            EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return requests == 1; }, 30));
            // After one delivery the dispositions are back to default, so a second signal would
            // end the process.
            EXPECT_TRUE(allDefault());
            base::RunLoop::main().drain();
            EXPECT_EQ(requests, 1);
        }
        EXPECT_TRUE(allDefault());
    }
    base::RunLoop::main().reset();
}

} // namespace
