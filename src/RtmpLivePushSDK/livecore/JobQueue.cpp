#include "RtmpLivePushSDK/livecore/JobQueue.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace livecore {

namespace {
thread_local const std::string* tCurrentLabel = nullptr;
}

JobQueue::JobQueue(const std::string& name, int priority)
    : name_(name), priority_(priority == 1 || priority == 2 ? priority : 0) {
    thread_ = std::thread([this] { loop(); });
}

JobQueue::~JobQueue() {
    exiting_.store(true, std::memory_order_release);
    // The job running now finishes; those queued behind it are skipped.
    enqueueSync([] {});
    {
        std::lock_guard<std::mutex> lk(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void JobQueue::enqueue(std::function<void()> job) {
    auto j = std::make_shared<Job>(std::move(job));
    {
        std::lock_guard<std::mutex> lk(mu_);
        jobs_.push_back({std::move(j), false});
    }
    cv_.notify_one();
}

void JobQueue::enqueueSync(std::function<void()> job) {
    auto j = std::make_shared<Job>(std::move(job));
    if (isCurrent()) {  // already on the queue: waiting for ourselves would never end
        (*j)();
        return;
    }
    std::mutex doneMu;
    std::condition_variable doneCv;
    bool finished = false;
    auto wrapped = std::make_shared<Job>([&] {
        (*j)();
        std::lock_guard<std::mutex> lk(doneMu);
        finished = true;
        doneCv.notify_all();
    });
    {
        std::lock_guard<std::mutex> lk(mu_);
        jobs_.push_back({std::move(wrapped), true});
    }
    cv_.notify_one();
    std::unique_lock<std::mutex> lk(doneMu);
    doneCv.wait(lk, [&] { return finished; });
}

void JobQueue::markExiting() { exiting_.store(true); }

std::string JobQueue::currentLabel() { return tCurrentLabel ? *tCurrentLabel : std::string(); }

void JobQueue::loop() {
    // The OS keeps at most 15 bytes of a thread name; the full label stays in name_.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    if (priority_ != 0) {
        // high -> a little ahead of default, low -> behind; failures (no privilege) leave the default.
        ::setpriority(PRIO_PROCESS, (id_t)::syscall(SYS_gettid), priority_ == 1 ? -2 : 5);
    }
    tCurrentLabel = &name_;
    for (;;) {
        Entry e;
        {
            std::unique_lock<std::mutex> lk(mu_);
            cv_.wait(lk, [&] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) break;
            e = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!e.sync && exiting_.load(std::memory_order_seq_cst)) continue;
        (*e.job)();
    }
    tCurrentLabel = nullptr;
}

} // namespace livecore
