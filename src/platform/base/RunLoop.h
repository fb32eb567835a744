#pragma once
// The main run loop: everything of the application runs on it, as on the phone.
// Other threads hand work back with post(). Timers and delayed calls fire on it.
// Tests install a virtual clock and drive time with advance(); tests with real I/O
// wait with runUntil(). Descriptor sources let event-driven I/O (libcurl's sockets) run on the loop's
// own poll, with no thread in between.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace base {

class Timer;

class RunLoop {
public:
    static RunLoop& main();

    // Thread-safe: queue fn to run on the loop's thread, in posting order.
    void post(std::function<void()> fn);
    // Posted work runs in batches of at most this many tasks and about this much real time; descriptor
    // sources and due timers get a turn between batches, so a flood of posts (a chat burst) cannot keep
    // input or timers waiting for longer than a batch.
    static constexpr size_t kPostedBatch = 256;
    static constexpr double kPostedBatchSeconds = 0.004;

    // Seconds on the loop's clock (real monotonic time, or the virtual clock).
    double now() const;
    // Wall-clock Unix time in seconds; follows the virtual clock's offset while it is installed.
    double unixTime() const;

    // Tests: switch to a virtual clock starting at the current time (or back to real time).
    void useVirtualClock(bool on);
    bool usingVirtualClock() const;
    // Virtual clock: moves time forward, firing due timers in time order and running posted work.
    void advance(double seconds);

    // Runs posted work and due timers until pred() holds or timeoutSeconds of real time pass.
    // Returns pred()'s last value.
    bool runUntil(const std::function<bool()>& pred, double timeoutSeconds);
    // Runs what is posted and due now, without waiting.
    void drain();
    // Runs until stop() is called.
    void run();
    void stop();

    bool isLoopThread() const;
    // Tests: drop every timer, delayed call and posted task, back to the real clock.
    void reset();

    // Delayed calls, cancellable by target and name (performSelector:afterDelay: and its cancel).
    void performAfterDelay(const void* target, const std::string& name, double delay, std::function<void()> fn);
    void cancelPerform(const void* target, const std::string& name);
    void cancelAllPerforms(const void* target);
    size_t pendingPerforms(const void* target) const;

    // Number of scheduled, valid timers (leak checks in tests).
    size_t activeTimerCount() const;

    // Descriptor sources, loop thread only. The callback runs on the loop when the descriptor is ready for
    // what was asked (Readable, Writable; Failed is reported whatever was asked). reset() keeps them: they
    // belong to long-lived owners, which remove them.
    using SourceId = std::uint64_t;
    enum IoEvent : unsigned { Readable = 1, Writable = 2, Failed = 4 };
    SourceId addFdSource(int fd, unsigned events, std::function<void(unsigned ready)> fn);
    void setFdEvents(SourceId id, unsigned events);
    // An I/O deadline: one-shot, on the real monotonic clock whatever clock the timers use, because the
    // I/O it serves keeps real time. Created disarmed.
    SourceId addIoDeadline(std::function<void()> fn);
    // Arms the deadline `seconds` from now (0: on the next turn); a negative value disarms it.
    void armIoDeadline(SourceId id, double seconds);
    // Removes a descriptor source or an I/O deadline; safe from inside its own callback.
    void removeSource(SourceId id);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    RunLoop();
    ~RunLoop();
    std::unique_ptr<Impl> impl_;
    friend class Timer;
};

// A run-loop timer. The loop keeps a valid timer alive; invalidate() releases it.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Schedules on the main loop; first firing after `interval` seconds.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback fn);
    // The far-future fire date used to pause a timer without invalidating it.
    static double distantFuture();

    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }
    // Moves the next firing (loop clock seconds); distantFuture() pauses.
    void setFireDate(double when);
    // Fires now without changing the schedule (a one-shot timer is invalidated).
    void fire();

    Timer(double interval, bool repeats, Callback fn);

private:
    friend class RunLoop;
    double interval_;
    bool repeats_;
    Callback fn_;
    double fireDate_ = 0;
    bool valid_ = true;
    unsigned long long seq_ = 0;
};

} // namespace base
