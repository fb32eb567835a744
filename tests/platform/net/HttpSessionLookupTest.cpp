// A request whose host name the resolver does not answer: its cancel, and its own time running out, come at once on
// the main loop, without waiting for the resolver. libcurl looks names up with getaddrinfo on a thread of its own;
// this executable's getaddrinfo holds every name under .held.invalid until released and passes the others on.
#include "platform/net/HttpSession.h"

#include "platform/base/RunLoop.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

struct Resolver {
    std::mutex mu;
    std::condition_variable cv;
    int entered = 0, held = 0, returned = 0;
    bool released = false;
};

Resolver& resolver() {
    static Resolver* r = new Resolver();  // lookups abandoned by the client may still be in it at exit
    return *r;
}

} // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** found) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    const char* const kHeld = ".held.invalid";
    const size_t n = name ? std::strlen(name) : 0;
    if (n < std::strlen(kHeld) || std::strcmp(name + n - std::strlen(kHeld), kHeld) != 0)
        return real(name, service, hints, found);
    Resolver& r = resolver();
    std::unique_lock<std::mutex> lk(r.mu);
    ++r.entered;
    ++r.held;
    r.cv.notify_all();
    // Its own limit only guards against a hang: a lookup held that long gives up as a resolver would.
    r.cv.wait_for(lk, std::chrono::seconds(20), [&] { return r.released; });
    --r.held;
    ++r.returned;
    r.cv.notify_all();
    return EAI_AGAIN;
}

namespace {

class HttpSessionLookup : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        std::lock_guard<std::mutex> lk(resolver().mu);
        resolver().entered = 0;
        resolver().released = false;
    }
    void TearDown() override {
        Resolver& r = resolver();
        std::unique_lock<std::mutex> lk(r.mu);
        r.released = true;
        r.cv.notify_all();
        r.cv.wait_for(lk, std::chrono::seconds(30), [&] { return r.held == 0; });
        lk.unlock();
        base::RunLoop::main().reset();
    }
    static int entered() {
        std::lock_guard<std::mutex> lk(resolver().mu);
        return resolver().entered;
    }
    static int returned() {
        std::lock_guard<std::mutex> lk(resolver().mu);
        return resolver().returned;
    }
};

} // namespace

TEST_F(HttpSessionLookup, NeitherACancelNorATimeOutWaitsForTheResolver) {
    struct Case {
        const char* what;
        bool cancelled;  // or its time runs out
    };
    const Case cases[] = {{"a cancel", true}, {"a request's time running out", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::HttpSession session;
        session.setRequestTimeout(c.cancelled ? 60 : 0.2);
        std::optional<int> code;
        const int before = entered(), returnedBefore = returned();
        const auto id = session.get("http://api.held.invalid:1/x", [&](const net::HttpResponse& r) {
            code = r.error ? r.error->code : 0;
        });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return entered() > before; }, 20));
        testsupport::secondsTaken(c.what, 60, [&] {
            if (c.cancelled) session.cancel(id);
            ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return code.has_value(); }, 40));
        });
        EXPECT_EQ(returned(), returnedBefore) << c.what << " waited for the resolver";
        EXPECT_EQ(*code, c.cancelled ? net::ErrorCode::Cancelled : net::ErrorCode::TimedOut);
    }
}
