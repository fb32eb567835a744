#pragma once
// A resolver that does not answer, in place of the name lookup of the client's RTMP links: every lookup waits in it
// until released, then finds its name at 127.0.0.1. Its own limit is only a hang guard: a lookup held that long
// gives up as a resolver would (EAI_AGAIN).
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

class HeldLookup {
public:
    explicit HeldLookup(double limitSeconds = 45) : state_(std::make_shared<State>()) {
        // Shared with the lookups: one abandoned by the client may still be here when this goes.
        livecore::setLookupForTesting([state = state_, limitSeconds](const char*, const char* service,
                                                                     const addrinfo* hints, addrinfo** found) {
            std::unique_lock<std::mutex> lk(state->mu);
            ++state->entered;
            ++state->held;
            state->cv.notify_all();
            const bool released = state->cv.wait_for(lk, std::chrono::duration<double>(limitSeconds),
                                                      [&] { return state->released; });
            lk.unlock();
            const int result = released ? ::getaddrinfo("127.0.0.1", service, hints, found) : EAI_AGAIN;
            lk.lock();
            --state->held;
            state->cv.notify_all();
            return result;
        });
    }
    // Puts the resolver back, and lets every lookup still held return.
    ~HeldLookup() {
        livecore::setLookupForTesting(nullptr);
        release();
        std::unique_lock<std::mutex> lk(state_->mu);
        state_->cv.wait_for(lk, std::chrono::seconds(30), [&] { return state_->held == 0; });
    }
    HeldLookup(const HeldLookup&) = delete;
    HeldLookup& operator=(const HeldLookup&) = delete;

    void release() {
        {
            std::lock_guard<std::mutex> lk(state_->mu);
            state_->released = true;
        }
        state_->cv.notify_all();
    }
    // Lookups begun so far, and those of them that have returned.
    int entered() const {
        std::lock_guard<std::mutex> lk(state_->mu);
        return state_->entered;
    }
    int returned() const {
        std::lock_guard<std::mutex> lk(state_->mu);
        return state_->entered - state_->held;
    }

private:
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        int entered = 0, held = 0;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace testsupport
