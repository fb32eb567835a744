// The connect the publisher and the room check's play link share, as far as the RTMP connect command: how it ends
// without a link, and a stop that ends each of its steps at once. Only a refusal by the ingest or its host is an
// answer; a name not found, a connect never answered, a link gone silent and a stop tell nothing of the ingest. Each
// address of the ingest's name gets its own time, and a refusal by any of them is the host's answer.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "support/FullListener.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/IngestDouble.h"
#include "support/LateListener.h"
#include "support/ListedAddresses.h"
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
    // Its connects complete on the SYN's retransmission, a second late.
    testsupport::LateListener far(ingest.port());
    ASSERT_GT(far.port(), 0);
    using Addresses = std::vector<testsupport::ListedAddresses::Address>;
    // An address the phone has no route to, as an IPv6 one is on an IPv4-only network.
    const testsupport::ListedAddresses::Address unroutable{"224.0.0.1"};
    struct Case {
        const char* what;
        std::string url;
        ConnectEnd end;
        bool nameNotFound = false;
        Addresses addresses = {};  // the name's, in place of the resolver's
        int timeoutMs = 300;
    };
    const std::string byName = "rtmp://ingest.invalid:" + std::to_string(refusing.port()) + "/live/x";
    const Case cases[] = {
        {"an ingest that answers", ingest.url(), ConnectEnd::Linked},
        {"a connect refused", urlAt(refusing.port()), ConnectEnd::Refused},
        {"a link closed in the handshake", urlAt(closing.port()), ConnectEnd::Refused},
        {"a connect not answered in its time", urlAt(full.port()), ConnectEnd::NoAnswer},
        {"a link silent in the handshake", urlAt(silent.port()), ConnectEnd::NoAnswer},
        {"a name not found", "rtmp://nowhere.invalid/live/x", ConnectEnd::NoAnswer, true},
        {"a name whose first address refuses and whose last has no route", byName, ConnectEnd::Refused, false,
         {{"127.0.0.1"}, unroutable}},
        {"a name whose addresses neither refuse nor answer", byName, ConnectEnd::NoAnswer, false,
         {{"127.0.0.1", full.port()}, unroutable}},
        // The publisher's time for each: the first address takes all of it.
        {"a name whose first address never answers and whose second answers late", byName, ConnectEnd::Linked, false,
         {{"127.0.0.1", full.port()}, {"127.0.0.1", far.port()}}, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.nameNotFound)
            setLookupForTesting([](const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; });
        std::optional<testsupport::ListedAddresses> resolver;
        if (!c.addresses.empty()) resolver.emplace(c.addresses);
        base::LogCapture logs;
        LinkBreaker breaker;
        const ConnectEnd end = connectTo(c.url, c.timeoutMs, breaker);
        resolver.reset();
        setLookupForTesting(nullptr);
        EXPECT_EQ(named(end), std::string(named(c.end))) << logs.joined();
        if (c.nameNotFound) EXPECT_TRUE(logs.contains("cannot resolve nowhere.invalid")) << logs.joined();
    }
    EXPECT_EQ(far.connections(), 1);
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
        bool secondAddress = false;
    };
    const Case cases[] = {
        {"a lookup never answered", ingest.url(), true},
        {"a connect never answered", urlAt(full.port()), false},
        // The next address is not tried once stopped.
        {"a connect never answered, another address after it", "rtmp://ingest.invalid/live/x", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testsupport::HeldLookup> resolver;
        if (c.held) resolver.emplace();
        std::optional<testsupport::ListedAddresses> addresses;
        if (c.secondAddress) addresses.emplace(std::vector<testsupport::ListedAddresses::Address>{
            {"127.0.0.1", full.port()}, {"127.0.0.1", ingest.port()}});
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
        }
        EXPECT_EQ(ingest.handshakes(), 0);
    }
}
