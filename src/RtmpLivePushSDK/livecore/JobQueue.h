#pragma once
// A named serial queue: jobs run one at a time on its own thread, in submission order. Once marked exiting,
// queued asynchronous jobs are skipped; synchronous ones still run (they are how callers wait).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace livecore {

class Job {
public:
    explicit Job(std::function<void()> fn) : fn_(std::move(fn)), created_(std::chrono::steady_clock::now()) {}
    void operator()() {
        fn_();
        done_.store(true);
    }
    bool done() const { return done_.load(); }
    std::chrono::steady_clock::time_point createdAt() const { return created_; }

private:
    std::function<void()> fn_;
    std::chrono::steady_clock::time_point created_;
    std::atomic<bool> done_{false};
};

class JobQueue {
public:
    // priority: 0 default, 1 high, 2 low; anything else is default.
    explicit JobQueue(const std::string& name = "", int priority = 0);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void enqueue(std::function<void()> job);
    void enqueueSync(std::function<void()> job);
    void markExiting();
    bool exiting() const { return exiting_.load(); }

    // The full label; the thread's OS name is cut to what the OS allows.
    const std::string& name() const { return name_; }
    int priority() const { return priority_; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    // The label of the JobQueue whose thread is running the caller, or empty.
    static std::string currentLabel();

private:
    struct Entry {
        std::shared_ptr<Job> job;
        bool sync = false;
    };
    void loop();

    std::string name_;
    int priority_;
    std::atomic<bool> exiting_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Entry> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace livecore
