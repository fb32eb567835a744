#pragma once
// A resolver in place of the name lookup of the client's RTMP links and line checks that finds every name at the
// addresses listed, in their order, as a host with an IPv6 and an IPv4 address is found. Each address has the port
// asked for, or a port of its own. Its lookups may be held until released, to have what they lead to come after
// something else. Only loopback addresses may take a connect; a multicast one (224.0.0.1) stands for an address the
// phone has no route to: the kernel refuses a TCP connect to it at once, with ENETUNREACH, and sends nothing.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"

#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class ListedAddresses {
public:
    struct Address {
        std::string ip;  // numeric
        int port = 0;    // 0: the one asked for
    };

    // `addresses` as getaddrinfo finds them, one list freed by freeaddrinfo; EAI_NONAME when one is not numeric.
    static int found(const std::vector<Address>& addresses, const char* service, const addrinfo* hints,
                     addrinfo** list) {
        addrinfo* first = nullptr;
        addrinfo** tail = &first;
        for (const Address& a : addresses) {
            addrinfo want{};
            want.ai_family = hints ? hints->ai_family : AF_UNSPEC;
            want.ai_socktype = SOCK_STREAM;
            want.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
            const std::string port = a.port ? std::to_string(a.port) : std::string(service ? service : "0");
            // glibc allocates each entry with its address, and frees a list entry by entry: lists join as they are.
            addrinfo* one = nullptr;
            if (::getaddrinfo(a.ip.c_str(), port.c_str(), &want, &one) != 0) {
                if (first) ::freeaddrinfo(first);
                return EAI_NONAME;
            }
            *tail = one;
            while (*tail) tail = &(*tail)->ai_next;
        }
        *list = first;
        return first ? 0 : EAI_NONAME;
    }

    explicit ListedAddresses(std::vector<Address> addresses, bool held = false, double limitSeconds = 45)
        : state_(std::make_shared<State>()) {
        state_->released = !held;
        // Shared with the lookups: one abandoned by the client may still be here when this goes.
        livecore::setLookupForTesting([state = state_, addresses = std::move(addresses), limitSeconds](
                                          const char*, const char* service, const addrinfo* hints, addrinfo** list) {
            std::unique_lock<std::mutex> lk(state->mu);
            ++state->entered;
            ++state->held;
            state->cv.notify_all();
            // Its own limit is only a hang guard: a lookup held that long gives up as a resolver would.
            const bool released = state->cv.wait_for(lk, std::chrono::duration<double>(limitSeconds),
                                                      [&] { return state->released; });
            lk.unlock();
            const int result = released ? found(addresses, service, hints, list) : EAI_AGAIN;
            lk.lock();
            --state->held;
            state->cv.notify_all();
            return result;
        });
    }
    // Puts the resolver back, and lets every lookup still held return.
    ~ListedAddresses() {
        livecore::setLookupForTesting(nullptr);
        release();
        std::unique_lock<std::mutex> lk(state_->mu);
        state_->cv.wait_for(lk, std::chrono::seconds(30), [&] { return state_->held == 0; });
    }
    ListedAddresses(const ListedAddresses&) = delete;
    ListedAddresses& operator=(const ListedAddresses&) = delete;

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
