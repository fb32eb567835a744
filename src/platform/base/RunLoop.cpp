#include "platform/base/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

namespace {
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

struct RunLoop::Impl {
    mutable std::mutex mu;
    std::deque<std::function<void()>> posted;
    // Posted work taken from `posted` but not run yet (loop thread only): a batch cut short leaves its
    // rest here, ahead of anything posted since.
    std::deque<std::function<void()>> running;
    bool stopFlag = false;
    // The loop sleeps in poll(); post() and stop() wake it through this eventfd, only when it sleeps.
    int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool sleeping = false;  // guarded by mu
    bool wakeSent = false;  // guarded by mu

    struct FdSource {
        int fd;
        unsigned events;
        std::function<void(unsigned)> fn;
    };
    struct IoDeadline {
        double at = std::numeric_limits<double>::infinity(); // real monotonic seconds
        std::function<void()> fn;
    };
    SourceId nextSource = 1;
    std::map<SourceId, std::shared_ptr<FdSource>> fdSources;
    std::map<SourceId, std::shared_ptr<IoDeadline>> ioDeadlines;
    std::vector<pollfd> pollSet;     // reused between waits
    std::vector<SourceId> pollIds;
    std::thread::id loopThread = std::this_thread::get_id();

    bool virtualClock = false;
    double virtualNow = 0;
    double virtualWallOffset = 0; // unix time minus virtual now

    unsigned long long nextSeq = 1;
    std::vector<std::shared_ptr<Timer>> timers;

    struct Perform {
        const void* target;
        std::string name;
        std::shared_ptr<Timer> timer;
    };
    std::vector<Perform> performs;

    double now() const { return virtualClock ? virtualNow : monotonicSeconds(); }

    void add(const std::shared_ptr<Timer>& t) {
        t->seq_ = nextSeq++;
        timers.push_back(t);
    }

    void prune() {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return !t->isValid(); }), timers.end());
        performs.erase(std::remove_if(performs.begin(), performs.end(),
                                      [](auto& p) { return !p.timer->isValid(); }),
                       performs.end());
    }

    // Earliest valid timer due at or before `limit`.
    std::shared_ptr<Timer> nextDue(double limit) {
        std::shared_ptr<Timer> best;
        for (auto& t : timers) {
            if (!t->isValid() || t->fireDate_ > limit) continue;
            if (!best || t->fireDate_ < best->fireDate_ ||
                (t->fireDate_ == best->fireDate_ && t->seq_ < best->seq_))
                best = t;
        }
        return best;
    }

    double earliestFireDate() {
        double e = std::numeric_limits<double>::infinity();
        for (auto& t : timers)
            if (t->isValid()) e = std::min(e, t->fireDate_);
        return e;
    }

    void fire(const std::shared_ptr<Timer>& t, double at) {
        if (t->repeats_) {
            double next = t->fireDate_ + t->interval_;
            if (next <= at) next = at + t->interval_;
            t->fireDate_ = next;
            t->seq_ = nextSeq++;
        } else {
            t->valid_ = false;
        }
        auto fn = t->fn_; // keep the callback alive while it runs, even if it invalidates the timer
        if (fn) fn(*t);
        if (!t->valid_) t->fn_ = nullptr;
    }

    // Runs posted tasks in posting order, at most `limit` of them and none started after `until` (real
    // monotonic seconds). Returns how many ran.
    size_t runPosted(size_t limit, double until) {
        if (running.empty()) {
            std::lock_guard<std::mutex> lk(mu);
            running.swap(posted);
        }
        size_t ran = 0;
        while (ran < limit && !running.empty()) {
            // Taken off before it runs: a task that runs the loop itself goes on with the ones after it.
            auto fn = std::move(running.front());
            running.pop_front();
            fn();
            ++ran;
            if (monotonicSeconds() >= until) break;
        }
        return ran;
    }
    size_t runPostedBatch() { return runPosted(kPostedBatch, monotonicSeconds() + kPostedBatchSeconds); }

    void wakeLocked() {
        if (sleeping && !wakeSent && wakeFd >= 0) {
            wakeSent = true;
            std::uint64_t one = 1;
            [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
        }
    }

    double earliestIoDeadline() const {
        double e = std::numeric_limits<double>::infinity();
        for (auto& [id, d] : ioDeadlines) e = std::min(e, d->at);
        return e;
    }

    // Waits up to `seconds` (real time) for posted work, a ready descriptor or an I/O deadline, then runs
    // the ready descriptor sources and the due deadlines. Returns true when any ran.
    bool pollIo(double seconds) {
        double io = earliestIoDeadline();
        if (io < std::numeric_limits<double>::infinity()) seconds = std::min(seconds, io - monotonicSeconds());
        seconds = std::max(0.0, seconds);
        pollSet.clear();
        pollIds.clear();
        pollSet.push_back({wakeFd, POLLIN, 0});
        pollIds.push_back(0);
        for (auto& [id, src] : fdSources) {
            short ev = 0;
            if (src->events & Readable) ev |= POLLIN;
            if (src->events & Writable) ev |= POLLOUT;
            if (!ev) continue;
            pollSet.push_back({src->fd, ev, 0});
            pollIds.push_back(id);
        }
        if (seconds > 0) {
            std::lock_guard<std::mutex> lk(mu);
            if (!posted.empty() || !running.empty() || stopFlag) seconds = 0;
            else sleeping = true;
        }
        // Round up so a deadline a few microseconds away does not spin.
        int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
        int n = ::poll(pollSet.data(), pollSet.size(), ms);
        if (ms > 0) {
            std::lock_guard<std::mutex> lk(mu);
            sleeping = false;
            if (wakeSent) {
                std::uint64_t v;
                [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
                wakeSent = false;
            }
        }
        bool any = false;
        if (n > 0) {
            // Copy: callbacks may add or remove sources.
            std::vector<std::pair<SourceId, unsigned>> ready;
            for (size_t i = 1; i < pollSet.size(); ++i) {
                short re = pollSet[i].revents;
                if (!re) continue;
                unsigned bits = 0;
                if (re & (POLLIN | POLLHUP)) bits |= Readable;
                if (re & POLLOUT) bits |= Writable;
                if (re & (POLLERR | POLLNVAL)) bits |= Failed;
                ready.emplace_back(pollIds[i], bits);
            }
            for (auto [id, bits] : ready) {
                auto it = fdSources.find(id);
                if (it == fdSources.end()) continue; // removed by an earlier callback
                auto src = it->second;
                bits &= src->events | Failed;
                if (!bits) continue;
                auto fn = src->fn;
                fn(bits);
                any = true;
            }
        }
        double now = monotonicSeconds();
        std::vector<SourceId> due;
        for (auto& [id, d] : ioDeadlines)
            if (d->at <= now) due.push_back(id);
        for (SourceId id : due) {
            auto it = ioDeadlines.find(id);
            if (it == ioDeadlines.end()) continue; // removed by an earlier callback
            auto d = it->second;
            if (d->at > now) continue;             // re-armed by an earlier callback
            d->at = std::numeric_limits<double>::infinity();
            auto fn = d->fn;
            if (fn) fn();
            any = true;
        }
        return any;
    }

    // Fires timers due at the current clock; returns true when any fired.
    bool runDueTimers() {
        bool any = false;
        double at = now();
        // Bound the work so a timer rescheduling itself at "now" cannot spin forever.
        for (int guard = 0; guard < 10000; ++guard) {
            auto t = nextDue(at);
            if (!t) break;
            fire(t, at);
            any = true;
        }
        prune();
        return any;
    }
};

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(); // never destroyed: threads may still post at exit
    return *loop;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

void RunLoop::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->posted.push_back(std::move(fn));
    impl_->wakeLocked();
}

double RunLoop::now() const { return impl_->now(); }

double RunLoop::unixTime() const {
    return impl_->virtualClock ? impl_->virtualNow + impl_->virtualWallOffset : wallSeconds();
}

void RunLoop::useVirtualClock(bool on) {
    if (on == impl_->virtualClock) return;
    double realNow = monotonicSeconds();
    if (on) {
        impl_->virtualNow = realNow;
        impl_->virtualWallOffset = wallSeconds() - realNow;
    } else {
        // Keep the schedule's relative shape when returning to real time.
        double shift = realNow - impl_->virtualNow;
        for (auto& t : impl_->timers)
            if (t->fireDate_ < Timer::distantFuture()) t->fireDate_ += shift;
    }
    impl_->virtualClock = on;
}

bool RunLoop::usingVirtualClock() const { return impl_->virtualClock; }

namespace {
// What is posted at the call (not what that posts in turn), in batches with the I/O polled between them.
void runPostedNow(RunLoop::Impl& I) {
    size_t left;
    {
        std::lock_guard<std::mutex> lk(I.mu);
        left = I.running.size() + I.posted.size();
    }
    while (left > 0) {
        size_t ran = I.runPosted(std::min(left, RunLoop::kPostedBatch),
                                 monotonicSeconds() + RunLoop::kPostedBatchSeconds);
        if (ran == 0) break; // run by a loop nested in one of them
        left -= std::min(left, ran);
        if (left > 0) I.pollIo(0);
    }
}

// One turn of posted work and due timers: it ends once a batch of posted work has run, so the caller polls
// the I/O (without waiting when work is left) before the next. The waits below poll the I/O themselves.
void drainQueued(RunLoop::Impl& I) {
    double until = monotonicSeconds() + RunLoop::kPostedBatchSeconds;
    size_t budget = RunLoop::kPostedBatch;
    for (int i = 0; i < 1000; ++i) {
        size_t ran = I.runPosted(budget, until);
        bool fired = I.runDueTimers();
        budget -= ran;
        if ((!ran && !fired) || budget == 0 || monotonicSeconds() >= until) break;
    }
}
} // namespace

void RunLoop::advance(double seconds) {
    auto& I = *impl_;
    if (!I.virtualClock) useVirtualClock(true);
    double target = I.virtualNow + std::max(0.0, seconds);
    I.pollIo(0);
    runPostedNow(I);
    for (;;) {
        auto t = I.nextDue(target);
        if (!t) break;
        I.virtualNow = std::max(I.virtualNow, t->fireDate_);
        I.fire(t, I.virtualNow);
        runPostedNow(I);
    }
    I.virtualNow = target;
    I.prune();
    runPostedNow(I);
}

void RunLoop::drain() {
    for (int i = 0; i < 1000; ++i) {
        bool a = impl_->runPostedBatch() > 0;
        bool b = impl_->runDueTimers();
        bool c = impl_->pollIo(0);
        if (!a && !b && !c) break;
    }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    auto& I = *impl_;
    double deadline = monotonicSeconds() + timeoutSeconds;
    for (;;) {
        drainQueued(I);
        if (pred()) return true;
        double realNow = monotonicSeconds();
        if (realNow >= deadline) {
            I.pollIo(0);
            drainQueued(I);
            return pred();
        }
        double wait = deadline - realNow;
        if (!I.virtualClock) wait = std::min(wait, std::max(0.0, I.earliestFireDate() - realNow));
        wait = std::min(wait, 0.05);
        I.pollIo(wait);
    }
}

void RunLoop::run() {
    auto& I = *impl_;
    {
        std::lock_guard<std::mutex> lk(I.mu);
        I.stopFlag = false;
    }
    for (;;) {
        drainQueued(I);
        {
            std::lock_guard<std::mutex> lk(I.mu);
            if (I.stopFlag) break;
        }
        double wait = 0.5;
        if (!I.virtualClock) wait = std::min(wait, std::max(0.0, I.earliestFireDate() - monotonicSeconds()));
        I.pollIo(wait);
    }
}

void RunLoop::stop() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->stopFlag = true;
    impl_->wakeLocked();
}

bool RunLoop::isLoopThread() const { return std::this_thread::get_id() == impl_->loopThread; }

void RunLoop::reset() {
    auto& I = *impl_;
    // Callbacks may own objects whose destructors invalidate timers or post work: they are destroyed only
    // after the loop's own state is cleared, never while it is being walked or its lock is held.
    std::vector<Timer::Callback> droppedTimers;
    std::deque<std::function<void()>> droppedPosts;
    auto timers = std::move(I.timers);
    I.timers.clear();
    I.performs.clear();
    for (auto& t : timers) {
        t->valid_ = false;
        droppedTimers.push_back(std::move(t->fn_));
        t->fn_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> lk(I.mu);
        droppedPosts.swap(I.running);
        for (auto& fn : I.posted) droppedPosts.push_back(std::move(fn));
        I.posted.clear();
        I.stopFlag = false;
    }
    I.virtualClock = false;
    I.loopThread = std::this_thread::get_id();
    droppedTimers.clear();
    droppedPosts.clear();
    timers.clear();
}

void RunLoop::performAfterDelay(const void* target, const std::string& name, double delay,
                                std::function<void()> fn) {
    auto t = std::make_shared<Timer>(std::max(0.0, delay), false, [fn = std::move(fn)](Timer&) { fn(); });
    t->fireDate_ = now() + std::max(0.0, delay);
    impl_->add(t);
    impl_->performs.push_back({target, name, t});
}

void RunLoop::cancelPerform(const void* target, const std::string& name) {
    for (auto& p : impl_->performs)
        if (p.target == target && p.name == name) p.timer->invalidate();
    impl_->prune();
}

void RunLoop::cancelAllPerforms(const void* target) {
    for (auto& p : impl_->performs)
        if (p.target == target) p.timer->invalidate();
    impl_->prune();
}

size_t RunLoop::pendingPerforms(const void* target) const {
    return std::count_if(impl_->performs.begin(), impl_->performs.end(),
                         [&](auto& p) { return p.target == target && p.timer->isValid(); });
}

RunLoop::SourceId RunLoop::addFdSource(int fd, unsigned events, std::function<void(unsigned)> fn) {
    SourceId id = impl_->nextSource++;
    impl_->fdSources[id] = std::make_shared<Impl::FdSource>(Impl::FdSource{fd, events, std::move(fn)});
    return id;
}

void RunLoop::setFdEvents(SourceId id, unsigned events) {
    auto it = impl_->fdSources.find(id);
    if (it != impl_->fdSources.end()) it->second->events = events;
}

RunLoop::SourceId RunLoop::addIoDeadline(std::function<void()> fn) {
    SourceId id = impl_->nextSource++;
    auto d = std::make_shared<Impl::IoDeadline>();
    d->fn = std::move(fn);
    impl_->ioDeadlines[id] = std::move(d);
    return id;
}

void RunLoop::armIoDeadline(SourceId id, double seconds) {
    auto it = impl_->ioDeadlines.find(id);
    if (it == impl_->ioDeadlines.end()) return;
    it->second->at = seconds < 0 ? std::numeric_limits<double>::infinity() : monotonicSeconds() + seconds;
}

void RunLoop::removeSource(SourceId id) {
    impl_->fdSources.erase(id);
    impl_->ioDeadlines.erase(id);
}

size_t RunLoop::activeTimerCount() const {
    return std::count_if(impl_->timers.begin(), impl_->timers.end(), [](auto& t) { return t->isValid(); });
}

// --- Timer ---

Timer::Timer(double interval, bool repeats, Callback fn)
    : interval_(repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0)), repeats_(repeats), fn_(std::move(fn)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback fn) {
    auto t = std::make_shared<Timer>(interval, repeats, std::move(fn));
    auto& loop = RunLoop::main();
    t->fireDate_ = loop.now() + t->interval_;
    loop.impl().add(t);
    return t;
}

double Timer::distantFuture() { return 1e18; }

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    fn_ = nullptr; // drop captured targets at once, as the loop releases an invalidated timer
}

void Timer::setFireDate(double when) {
    fireDate_ = when;
    seq_ = RunLoop::main().impl().nextSeq++;
}

void Timer::fire() {
    if (!valid_) return;
    auto fn = fn_;
    if (!repeats_) valid_ = false;
    if (fn) fn(*this);
    if (!valid_) fn_ = nullptr;
}

} // namespace base
