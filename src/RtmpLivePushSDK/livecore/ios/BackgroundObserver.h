#pragma once
// Follows the application's background and foreground notifications into an atomic flag that any thread may
// read. The notification centre belongs to the main thread, so registration and removal happen there; the flag
// outlives its owner until the removal has run.
#include <atomic>
#include <memory>

namespace livecore {

class BackgroundObserver {
public:
    BackgroundObserver();
    ~BackgroundObserver();
    BackgroundObserver(const BackgroundObserver&) = delete;
    BackgroundObserver& operator=(const BackgroundObserver&) = delete;

    bool paused() const { return state_->paused.load(); }
    void setPaused(bool paused) { state_->paused.store(paused); }

private:
    struct State {
        std::atomic<bool> paused{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace livecore
