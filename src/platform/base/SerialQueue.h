#pragma once
// A named serial executor with its own thread: tasks run one at a time, in submission order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace base {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Runs what is already queued, then joins the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(std::function<void()> task);
    // Waits for the task; runs it inline when called from this queue's own thread (no self-deadlock).
    void sync(const std::function<void()>& task);
    bool isCurrent() const;

private:
    void loop();

    std::string label_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace base
