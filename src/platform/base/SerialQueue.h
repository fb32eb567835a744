#pragma once
// A named serial executor with its own thread: tasks run one at a time, in submission order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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
    // Shared with the thread, so a queue destroyed by one of its own tasks stays sound.
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
    };
    static void loop(std::shared_ptr<State> state, std::string label);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace base
