#pragma once
// Runs a call that must return soon, and gives the seconds it took. One that has not returned within its limit
// ends the test process with a line naming it: a hang fails its test with a reason, and soon, instead of running
// into the test's time limit.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

inline double secondsTaken(const std::string& what, double limitSeconds, const std::function<void()>& call) {
    std::mutex mu;
    std::condition_variable cv;
    bool returned = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lk(mu);
        if (cv.wait_for(lk, std::chrono::duration<double>(limitSeconds), [&] { return returned; })) return;
        std::fprintf(stderr, "%s has not returned within %.0f s: the process is ended\n", what.c_str(), limitSeconds);
        std::fflush(stderr);
        std::_Exit(1);
    });
    const auto start = std::chrono::steady_clock::now();
    call();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    {
        std::lock_guard<std::mutex> lk(mu);
        returned = true;
    }
    cv.notify_all();
    guard.join();
    return taken;
}

} // namespace testsupport
