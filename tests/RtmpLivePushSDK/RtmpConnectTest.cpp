// The connect the publisher and the room check's play link share, as far as the RTMP connect command: how it ends
// without a link, and a stop that ends each of its steps at once. Only a refusal by the ingest or its host is an
// answer; a name not found, a connect never answered, a link gone silent and a stop tell nothing of the ingest.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "support/FullListener.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/IngestDouble.h"
#include "support/RawPeer.h"

#include <gtest/gtest.h>
#include <librtmp/rtmp.h>

#include <netdb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace livecore;

namespace {

std::string urlAt(int port) { return "rtmp://127.0.0.1:" + std::to_string(port) + "/live/x"; }

// One connect with a librtmp handle of its own; the link's reads time out after a second.
ConnectEnd connectTo(const std::string& url, int timeoutMs, LinkBreaker& breaker) {
    RTMP* r = RTMP_Alloc();
    RTMP_Init(r);
    std::vector<char> link(url.begin(), url.end());
    link.push_back('\0');
    ConnectEnd end = ConnectEnd::Linked;
    EXPECT_TRUE(RTMP_SetupURL(r, link.data()));
    r->Link.timeout = 1;
    const int linked = rtmpConnectWithTimeout(r, timeoutMs, 0, breaker, &end);
    EXPECT_EQ(linked == TRUE, end == ConnectEnd::Linked);
    RTMP_Close(r);
    RTMP_Free(r);
    breaker.release();
    return end;
}

const char* named(ConnectEnd end) {
    return end == ConnectEnd::Linked ? "linked" : end == ConnectEnd::Refused ? "refused" : "no answer";
}

} // namespace

TEST(RtmpConnect, OnlyARefusalIsAnAnswerOfTheIngest) {
    testsupport::IngestDouble ingest(testsupport::answerWith(testsupport::rtmpwire::publishAnswer()));
    quibra::testing::RawPeer refusing(quibra::testing::RawPeer::Mode::Refuse);
    quibra::testing::RawPeer closing(quibra::testing::RawPeer::Mode::PlainHttpClose);
    quibra::testing::RawPeer silent(quibra::testing::RawPeer::Mode::Silent);
    testsupport::FullListener full;
    struct Case {
        const char* what;
        std::string url;
        ConnectEnd end;
        bool nameNotFound = false;
    };
    const Case cases[] = {
        {"an ingest that answers", ingest.url(), ConnectEnd::Linked},
        {"a connect refused", urlAt(refusing.port()), ConnectEnd::Refused},
        {"a link closed in the handshake", urlAt(closing.port()), ConnectEnd::Refused},
        {"a connect not answered in its time", urlAt(full.port()), ConnectEnd::NoAnswer},
        {"a link silent in the handshake", urlAt(silent.port()), ConnectEnd::NoAnswer},
        {"a name not found", "rtmp://nowhere.invalid/live/x", ConnectEnd::NoAnswer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.nameNotFound)
            setLookupForTesting([](const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; });
        base::LogCapture logs;
        LinkBreaker breaker;
        const ConnectEnd end = connectTo(c.url, 300, breaker);
        setLookupForTesting(nullptr);
        EXPECT_EQ(named(end), std::string(named(c.end))) << logs.joined();
        if (c.nameNotFound) EXPECT_TRUE(logs.contains("cannot resolve nowhere.invalid")) << logs.joined();
    }
}

// A stop from another thread while the connect waits: for a resolver that never answers, or a connect nobody
// answers. The connect returns at once, telling nothing, and the lookup's late answer is dropped.
TEST(RtmpConnect, AStopEndsTheLookupOrTheConnectAtOnce) {
    testsupport::IngestDouble ingest(testsupport::answerWith(testsupport::rtmpwire::publishAnswer()));
    testsupport::FullListener full;
    struct Case {
        const char* what;
        std::string url;
        bool held;
    };
    const Case cases[] = {
        {"a lookup never answered", ingest.url(), true},
        {"a connect never answered", urlAt(full.port()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testsupport::HeldLookup> resolver;
        if (c.held) resolver.emplace();
        base::LogCapture logs;
        LinkBreaker breaker;
        std::optional<ConnectEnd> end;
        std::thread connecting([&] { end = connectTo(c.url, 60000, breaker); });
        const bool waiting = base::RunLoop::main().runUntil([&] {
            return c.held ? resolver->entered() >= 1 : logs.contains("RTMP connect socket=");
        }, 20);
        breaker.stop(std::chrono::milliseconds(0));
        testsupport::secondsTaken("the stopped connect", 60, [&] { connecting.join(); });
        ASSERT_TRUE(waiting);
        ASSERT_TRUE(end);
        EXPECT_EQ(named(*end), std::string("no answer")) << logs.joined();
        EXPECT_FALSE(logs.contains("timed out")) << logs.joined();
        if (resolver) {
            EXPECT_EQ(resolver->returned(), 0) << "the stop waited for the lookup";
            resolver.reset();
            EXPECT_EQ(ingest.handshakes(), 0);
        }
    }
}
