#include "platform/base/SerialQueue.h"

#include <future>
#include <pthread.h>

namespace base {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    thread_ = std::thread(&SerialQueue::loop, state_, label_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard<std::mutex> lk(state_->mu);
        state_->stopping = true;
    }
    state_->cv.notify_all();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach(); // destroyed by its own task: the thread finishes the queue on its own
        else
            thread_.join();
    }
}

void SerialQueue::async(std::function<void()> task) {
    if (!task) return;
    // The task may destroy this queue as soon as the lock is released: touch only our own reference then.
    std::shared_ptr<State> state = state_;
    {
        std::lock_guard<std::mutex> lk(state->mu);
        state->tasks.push_back(std::move(task));
    }
    state->cv.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (!task) return;
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto fut = done.get_future();
    async([&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    fut.get();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::loop(std::shared_ptr<State> state, std::string label) {
    // Thread names are limited to 15 bytes; they help when reading a debugger or sanitizer report.
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lk(state->mu);
            state->cv.wait(lk, [&] { return state->stopping || !state->tasks.empty(); });
            if (state->tasks.empty()) return; // stopping, and everything queued has run
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
    }
}

} // namespace base
