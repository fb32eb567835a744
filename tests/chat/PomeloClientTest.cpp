// The Pomelo client against the Node chat peer: bytes on the wire, handshake, heartbeats, requests,
// pushes, kicks, closes and malformed input.
#include "support/ChatPeer.h"
#include "support/RawPeer.h"
#include "chat/PomeloClient.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using quibra::testing::ChatPeer;
using quibra::testing::RawPeer;
using Json = nlohmann::json;

namespace {

// Collects what the client reports to its delegate. Every disconnect report is checked for the
// Pomelo error domain, and its code is kept in order so tests can compare the whole sequence.
struct Recorder : PomeloDelegate {
    std::vector<uint32_t> disconnects;
    std::vector<PomeloMessage> pushes;
    int connects = 0;
    void pomeloDidReceivePush(PomeloClient&, const PomeloMessage& m) override { pushes.push_back(m); }
    void pomeloDidConnect(PomeloClient&) override { ++connects; }
    void pomeloDidDisconnect(PomeloClient&, const PomeloError& e) override {
        EXPECT_EQ(e.domain, kPomeloErrorDomain);
        disconnects.push_back(e.code);
    }
};

// Lower-case hex with two digits per byte, the form in which the peer's frame records are
// compared.
std::string hexOf(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// One peer serves the whole suite. Each test resets the peer's state with /reset and gets a new
// recorder and client, so request ids and counters start again.
class PomeloClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = new ChatPeer(); }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        base::RunLoop::main().reset();
        peer().call("/reset");
        recorder = std::make_shared<Recorder>();
        client = PomeloClient::create(recorder);
    }
    void TearDown() override {
        client.reset();
        // Releasing the client must close its socket. Waiting until no live connection remains
        // keeps a socket from one test out of the next, and the check fails the test if one stays
        // open.
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u);
        base::RunLoop::main().reset();
    }
    ChatPeer& peer() { return *peer_; }
    bool waitFor(const std::function<bool()>& pred, double seconds = 5) {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // Waits on the connect callback rather than the delegate, for up to 5 s, and also requires the
    // Connected state.
    void connectGate() {
        bool connected = false;
        client->connect("127.0.0.1", peer().gatePort(), [&](const base::Value&) { connected = true; });
        ASSERT_TRUE(waitFor([&] { return connected; }));
        ASSERT_EQ(client->state(), PomeloClient::State::Connected);
    }
    // The same as connectGate but on the connector port, without the state check.
    void connectConnector() {
        bool connected = false;
        client->connect("127.0.0.1", peer().connectorPort(), [&](const base::Value&) { connected = true; });
        ASSERT_TRUE(waitFor([&] { return connected; }));
    }
    // Frames the peer received on its newest connection of a role.
    Json lastConnection(const std::string& role) {
        auto conns = peer().connections(role);
        // A null Json when the peer has no connection for the role yet.
        return conns.empty() ? Json() : conns.back();
    }

    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<PomeloClient> client;
    static ChatPeer* peer_;
};
ChatPeer* PomeloClientTest::peer_ = nullptr;

} // namespace

TEST_F(PomeloClientTest, HandshakeAndAcknowledgementBytes) {
    connectGate();
    EXPECT_EQ(recorder->connects, 1);
    ASSERT_TRUE(waitFor([&] { return lastConnection("gate")["acked"].get<bool>(); }));
    auto conn = lastConnection("gate");
    const std::string body = R"({"sys":{"type":"pomelo-client.ios.websocket","version":"0.7.x"},"user":{}})";
    // Frame 0 is the handshake: type 01, then a three-byte big-endian length whose only non-zero
    // byte is the body size, then the JSON body. Frame 1 is the acknowledgement: type 02 with zero
    // length.
    EXPECT_EQ(conn["frames"][0], "01" + hexOf(std::string{0, 0, static_cast<char>(body.size())}) + hexOf(body));
    EXPECT_EQ(conn["frames"][1], "02000000");
    EXPECT_TRUE(recorder->disconnects.empty());
}

TEST_F(PomeloClientTest, RequestsCarryRisingIdsAndRouteText) {
    connectGate();
    Json replies = Json::array();
    client->request("gate.gateHandler.lookupConnector", {{"channelId", "12"}, {"userId", "7"}},
                    [&](const base::Value& r) { replies.push_back(Json::parse(r.dump())); });
    ASSERT_TRUE(waitFor([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0]["code"], 0);
    EXPECT_EQ(replies[0]["port"], peer().connectorPort());

    const std::string route = "gate.gateHandler.lookupConnector";
    const std::string json = R"({"channelId":"12","userId":"7"})";
    // The message is flag 0x00 (route sent as text), id 1, then route length 0x20, since the route
    // has 32 characters. The route follows, then the parameters as JSON.
    std::string message = std::string{0x00, 0x01, 0x20} + route + json;
    auto conn = lastConnection("gate");
    // The message travels in a type 04 package behind its three-byte length.
    EXPECT_EQ(conn["frames"][2], "04" + hexOf(std::string{0, 0, static_cast<char>(message.size())}) + hexOf(message));

    // Ids run on across connects; absent parameters travel as {}.
    connectConnector();
    client->request("connector.connectorHandler.login", base::Value(), [&](const base::Value& r) {
        replies.push_back(Json::parse(r.dump()));
    });
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    // Connecting again does not reset the counter: the gate request was id 1 and this one is id 2.
    EXPECT_EQ(client->requestCounter(), 2u);
    auto req = lastConnection("connector")["requests"][0];
    EXPECT_EQ(req["id"], 2);
    EXPECT_EQ(req["body"], Json::object());
    EXPECT_EQ(replies[1]["code"], 1001);  // no token issued for this user

    // A request without a callback is reported, and sent all the same.
    client->request("connector.connectorHandler.login", base::Value(), {});
    // The missing callback reaches the delegate through the disconnect hook, with its own code.
    EXPECT_EQ(recorder->disconnects, std::vector<uint32_t>{kPomeloRequestWithoutCallback});
    ASSERT_TRUE(waitFor([&] { return lastConnection("connector")["requests"].size() == 2; }));
    EXPECT_EQ(lastConnection("connector")["requests"][1]["id"], 3);
}

TEST_F(PomeloClientTest, DictionaryRoutesAreCompressed) {
    // The handshake dictionary maps route names to numeric codes; the client keeps it and sends
    // the code instead of the name.
    peer().config({{"handshake", {{"dict", {{"gate.gateHandler.lookupConnector", 5}, {"onChat", 9}}}}}});
    connectGate();
    EXPECT_EQ(client->routeDictionary().at("gate.gateHandler.lookupConnector"), 5);
    bool replied = false;
    client->request("gate.gateHandler.lookupConnector", {{"channelId", "1"}}, [&](const base::Value&) { replied = true; });
    ASSERT_TRUE(waitFor([&] { return replied; }));
    auto frame = lastConnection("gate")["frames"][2].get<std::string>();
    EXPECT_EQ(frame.substr(8, 8), "01010005");  // flag 0x01, id 1, route code 0x0005
    auto req = lastConnection("gate")["requests"][0];
    EXPECT_TRUE(req["compressRoute"].get<bool>());
    EXPECT_EQ(req["route"], "gate.gateHandler.lookupConnector");
}

TEST_F(PomeloClientTest, PushesReachTheHookRawAndListenersDecoded) {
    peer().config({{"role", "connector"}, {"handshake", {{"dict", {{"onChat", 9}}}}}});
    connectConnector();
    // Only logged-in connections get pushes: log in with a real token.
    std::string token = peer().token("7");
    bool in = false;
    client->request("connector.connectorHandler.login", {{"channelId", "12"}, {"userId", "7"}, {"token", token}},
                    [&](const base::Value& r) { in = base::intValue(base::member(r, "code")) == 0; });
    ASSERT_TRUE(waitFor([&] { return in; }));
    std::vector<base::Value> heard;
    client->on("onChat", [&](const base::Value& body) { heard.push_back(body); });
    // Pushes to channel 12; the peer's call must return 1.
    ASSERT_EQ(peer().push({{"msg_type", "msg"}, {"msg_content", {{"content", "hi"}}}}, "12"), 1);
    ASSERT_TRUE(waitFor([&] { return recorder->pushes.size() == 1 && heard.size() == 1; }));
    const auto& p = recorder->pushes[0];
    // A push carries no message id. The hook gets the route as it arrived, the code 9 as text,
    // while the listener is found under the name onChat.
    EXPECT_EQ(p.msgId, 0u);
    EXPECT_EQ(p.type, pomelo::kMessagePush);
    EXPECT_TRUE(p.compressRoute);
    EXPECT_EQ(p.route, "9");
    // The hook's body is the raw JSON text, parsed here only for the comparison.
    EXPECT_EQ(Json::parse(p.body), (Json{{"msg_type", "msg"}, {"msg_content", {{"content", "hi"}}}}));
    EXPECT_EQ(base::stringValue(base::member(heard[0], "msg_type")), "msg");
}

TEST_F(PomeloClientTest, HeartbeatsFollowTheServerPeriod) {
    peer().config({{"handshake", {{"heartbeat", 10}}}});
    base::RunLoop::main().useVirtualClock(true);
    connectGate();
    // The timeout is twice the server's period: 10 gives 20.
    EXPECT_EQ(client->heartbeatInterval(), 10);
    EXPECT_EQ(client->heartbeatTimeout(), 20);
    // The server's first heartbeat arms the send.
    ASSERT_TRUE(waitFor([&] { return client->heartbeatSendPending(); }));
    base::RunLoop::main().advance(9.9);
    EXPECT_EQ(lastConnection("gate")["heartbeats"], 0);
    // The 0.2 s step crosses the 10 s mark, so exactly one send follows.
    base::RunLoop::main().advance(0.2);
    ASSERT_TRUE(waitFor([&] { return lastConnection("gate")["heartbeats"] == 1; }));
    // The answer cancels the timeout and arms the next send.
    ASSERT_TRUE(waitFor([&] { return client->heartbeatSendPending() && !client->heartbeatTimeoutPending(); }));
    // A server heartbeat while a send is pending changes nothing.
    int kicks = 0;
    client->on("onKick", [&](const base::Value&) { ++kicks; });
    peer().call("/heartbeat", {{"role", "gate"}});
    peer().call("/kick", {{"role", "gate"}});  // frames arrive in order: the kick marks the heartbeat as handled
    ASSERT_TRUE(waitFor([&] { return kicks == 1; }));
    EXPECT_TRUE(client->heartbeatSendPending());
    EXPECT_FALSE(client->heartbeatTimeoutPending());

    // A silent server: one send, then the timeout 20 s later closes the socket.
    peer().config({{"silent", true}});
    // Steps of 0.5 s, for at most 15 s, until the next send arms the timeout.
    for (int i = 0; i < 30 && !client->heartbeatTimeoutPending(); ++i) base::RunLoop::main().advance(0.5);
    ASSERT_TRUE(client->heartbeatTimeoutPending());
    ASSERT_TRUE(waitFor([&] { return lastConnection("gate")["heartbeats"] == 2; }));
    // 19.4 s after that send is still short of the 20 s timeout.
    base::RunLoop::main().advance(19.4);
    EXPECT_TRUE(recorder->disconnects.empty()) << recorder->disconnects.size() << " reports, first "
                                               << (recorder->disconnects.empty() ? 0 : recorder->disconnects[0]);
    base::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitFor([&] { return recorder->disconnects.size() == 2; }));
    // The timeout is reported first, then the socket's close with the normal code 1000.
    EXPECT_EQ(recorder->disconnects, (std::vector<uint32_t>{kPomeloHeartbeatTimeout, 1000}));
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; }));
    // No timer survives the close.
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
    EXPECT_EQ(client->state(), PomeloClient::State::Closed);
}

TEST_F(PomeloClientTest, NoHeartbeatPeriodMeansSilence) {
    // A null heartbeat in the handshake means no period, so the client sends nothing and arms no
    // timer. That holds even after a server heartbeat and 1000 virtual seconds.
    peer().config({{"handshake", {{"heartbeat", nullptr}}}});
    base::RunLoop::main().useVirtualClock(true);
    connectGate();
    peer().call("/heartbeat", {{"role", "gate"}});
    // Gives the server heartbeat 0.2 s to arrive before time is advanced.
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    base::RunLoop::main().advance(1000);
    EXPECT_EQ(lastConnection("gate")["heartbeats"], 0);
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
    EXPECT_TRUE(recorder->disconnects.empty());
}

TEST_F(PomeloClientTest, RefusedHandshakeIsReportedAndClosed) {
    // A 501 refusal has its own code; a 500 refusal gets the generic one.
    struct Case { int code; uint32_t report; } cases[] = {{501, kPomeloHandshakeRefused501}, {500, kPomeloHandshakeRefused}};
    for (const auto& c : cases) {
        // The client is reused across cases, so the peer and the recorded reports are reset each
        // time.
        peer().call("/reset");
        recorder->disconnects.clear();
        peer().config({{"handshake", {{"code", c.code}}}});
        bool connected = false;
        client->connect("127.0.0.1", peer().gatePort(), [&](const base::Value&) { connected = true; });
        ASSERT_TRUE(waitFor([&] { return !recorder->disconnects.empty(); })) << c.code;
        EXPECT_EQ(recorder->disconnects, std::vector<uint32_t>{c.report});
        EXPECT_FALSE(connected);
        ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; })) << "the refused socket stays open";
        // Runs a little longer to show the refusal is not reported a second time.
        base::RunLoop::main().runUntil([] { return false; }, 0.1);
        EXPECT_EQ(recorder->disconnects.size(), 1u);
    }
}

TEST_F(PomeloClientTest, ClosesReportTheirCode) {
    connectGate();
    // The code from the peer's close frame is passed to the hook unchanged.
    peer().call("/close", {{"code", 4001}});
    ASSERT_TRUE(waitFor([&] { return recorder->disconnects.size() == 1; }));
    EXPECT_EQ(recorder->disconnects[0], 4001u);
    EXPECT_EQ(client->state(), PomeloClient::State::Closed);

    // A connection dropped without a close frame is an abnormal close.
    connectGate();
    peer().call("/close", {{"terminate", true}});
    ASSERT_TRUE(waitFor([&] { return recorder->disconnects.size() == 2; }));
    EXPECT_EQ(recorder->disconnects[1], 1006u);

    // Our own disconnect is heard once, with the normal code.
    connectGate();
    client->disconnect();
    ASSERT_TRUE(waitFor([&] { return recorder->disconnects.size() == 3; }));
    EXPECT_EQ(recorder->disconnects[2], 1000u);
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; }));
    // Runs on after our own close to show that it is heard only once.
    base::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(recorder->disconnects.size(), 3u);
}

TEST_F(PomeloClientTest, ANewConnectClosesTheOldSocketSilently) {
    connectGate();
    connectConnector();
    // Connecting to the connector closes the gate socket at the peer.
    ASSERT_TRUE(waitFor([&] { return peer().openConnections("gate") == 0; }));
    EXPECT_EQ(peer().openConnections("connector"), 1);
    // The old socket's close is not heard; the new one's is.
    base::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(recorder->disconnects.empty());
    peer().call("/close", {{"role", "connector"}, {"code", 4002}});
    ASSERT_TRUE(waitFor([&] { return recorder->disconnects.size() == 1; }));
    EXPECT_EQ(recorder->disconnects[0], 4002u);
}

TEST_F(PomeloClientTest, KickCallsOnKickListenersOnly) {
    connectGate();
    std::vector<base::Value> kicks;
    client->on("onKick", [&](const base::Value& body) { kicks.push_back(body); });
    peer().call("/kick", {{"role", "gate"}, {"body", {{"reason", "dup"}}}});
    ASSERT_TRUE(waitFor([&] { return kicks.size() == 1; }));
    EXPECT_EQ(base::stringValue(base::member(kicks[0], "reason")), "dup");
    // A kick runs the onKick listener only: it reports no disconnect and leaves the client
    // connected.
    EXPECT_TRUE(recorder->disconnects.empty());
    EXPECT_EQ(client->state(), PomeloClient::State::Connected);
}

TEST_F(PomeloClientTest, MalformedFramesAreDroppedWithoutHarm) {
    connectGate();
    // Captures log output for this test, so the drop can be checked at the end.
    base::LogCapture log;
    bool replied = false;
    client->request("gate.gateHandler.lookupConnector", {{"channelId", "1"}}, [&](const base::Value&) { replied = true; });
    ASSERT_TRUE(waitFor([&] { return replied; }));
    replied = false;
    // Id 2 is asked but the peer stays mute, so its answer comes from the raw frames below.
    peer().config({{"mute", true}});
    client->request("gate.gateHandler.lookupConnector", {}, [&](const base::Value&) { replied = true; });
    const char* frames[] = {
        "",                  // empty frame
        "0400",              // short package
        "04000010abcd",      // length past the frame
        "07000000",          // unknown package type
        "020000020401",      // acknowledgement from the server
        "0400000108",        // message type 4
        "040000020480",      // id runs off the end
        "04000007048080808080ff", // id too long
        "040000030610ab",    // route past the end
        "0400000207aa",      // route code cut short
        "0400000304c801",    // response to id 200: unknown
        "0400000404026e6f",  // response to id 2 that is not JSON: dropped, callback forgotten
        "04000003060000",    // push with an empty route and a body that is not JSON
    };
    for (const char* f : frames) peer().call("/raw", {{"role", "gate"}, {"hex", f}});
    // Only the last frame reaches the hook. Since frames arrive in order, waiting for it means
    // every earlier frame has been handled.
    ASSERT_TRUE(waitFor([&] { return recorder->pushes.size() == 1; }));
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(replied);
    // The non-JSON reply to id 2 removed its callback without calling it, so no request is left
    // pending.
    EXPECT_EQ(client->pendingRequests(), 0u);
    EXPECT_TRUE(recorder->disconnects.empty());
    EXPECT_EQ(client->state(), PomeloClient::State::Connected);
    EXPECT_TRUE(log.contains("dropped"));
}

TEST_F(PomeloClientTest, GatesThatCannotBeOpenedReachTheHookOnce) {
    // Each peer takes (or refuses) the connection and never completes the WebSocket handshake.
    struct Case {
        const char* name;
        RawPeer::Mode mode;
    } cases[] = {
        {"refused", RawPeer::Mode::Refuse},
        {"accepts TCP, never answers", RawPeer::Mode::Silent},
        {"answers plain HTTP and stays open", RawPeer::Mode::PlainHttp},
        {"answers plain HTTP and closes", RawPeer::Mode::PlainHttpClose},
        {"answers garbage", RawPeer::Mode::Garbage},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->disconnects.clear();
        // A new raw peer for each case, serving the mode under test.
        RawPeer raw(c.mode);
        // The whole open is bounded by the connect time-out, even with a longer handshake time-out: the handshake's
        // hour is far past the wait's guard, so only the connect's second can end an open nothing answers.
        client->setOpenTimeouts(1.0, 3600);
        client->connect("127.0.0.1", raw.port());
        // The 60 s limit only guards the test itself.
        ASSERT_TRUE(waitFor([&] { return !recorder->disconnects.empty(); }, 60));
        base::RunLoop::main().runUntil([] { return false; }, 0.3);
        // Each failure reaches the hook once, as an abnormal close, and no connect is ever
        // reported.
        EXPECT_EQ(recorder->disconnects, std::vector<uint32_t>{net::WebSocket::kCloseAbnormal});
        EXPECT_EQ(client->state(), PomeloClient::State::Closed);
        EXPECT_EQ(recorder->connects, 0);
    }
}

TEST_F(PomeloClientTest, AHandshakeNeverAnsweredEndsAtTheOpenDeadline) {
    // The peer opens the WebSocket and takes the handshake request, but never answers it: the same deadline
    // that bounds the connect bounds the whole open, and its end reaches the owner as a lost connection.
    peer().config({{"mute", true}});
    base::RunLoop::main().useVirtualClock(true);
    // Connect and handshake deadlines of 5 s each.
    client->setOpenTimeouts(5, 5);
    client->connect("127.0.0.1", peer().gatePort());
    // Waits until the peer holds the handshake and the client is still waiting for the answer, so
    // only the deadline can end this open.
    ASSERT_TRUE(waitFor([&] {
        return client->state() == PomeloClient::State::Handshaking && !lastConnection("gate")["handshake"].is_null();
    }));
    base::RunLoop::main().advance(4.9);
    EXPECT_TRUE(recorder->disconnects.empty());
    EXPECT_EQ(client->state(), PomeloClient::State::Handshaking);
    // This step crosses the 5 s deadline; 4.9 s was short of it.
    base::RunLoop::main().advance(0.2);
    EXPECT_EQ(recorder->disconnects, std::vector<uint32_t>{net::WebSocket::kCloseAbnormal});
    EXPECT_EQ(client->state(), PomeloClient::State::Closed);
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; })) << "the silent socket stays open";

    // An answer within the deadline ends the open: a connection that lives past it is not cut.
    peer().config({{"mute", false}});
    recorder->disconnects.clear();
    connectGate();
    // Sixty seconds is well past the 5 s deadline.
    base::RunLoop::main().advance(60);
    EXPECT_TRUE(recorder->disconnects.empty());
    EXPECT_EQ(client->state(), PomeloClient::State::Connected);
    EXPECT_EQ(recorder->connects, 1);
}

TEST_F(PomeloClientTest, HostileBodiesAreRefusedLikeMalformedJson) {
    // 20000 nested brackets on each side, 40000 bytes in all.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::string deepHex = hexOf(deep);
    // A package header as hex: the type byte, then the length in three big-endian bytes.
    auto head = [](uint8_t type, size_t length) {
        return hexOf(std::string{static_cast<char>(type), static_cast<char>(length >> 16),
                                 static_cast<char>((length >> 8) & 0xff), static_cast<char>(length & 0xff)});
    };
    connectGate();
    std::vector<base::Value> kicks, pushes;
    client->on("onKick", [&](const base::Value& b) { kicks.push_back(b); });
    client->on("deep", [&](const base::Value& b) { pushes.push_back(b); });
    bool replied = false;
    peer().config({{"mute", true}});
    client->request("gate.gateHandler.lookupConnector", {}, [&](const base::Value&) { replied = true; });
    const std::string route = "deep";
    // A push message: flag 06, one byte of route length, the route, then the deep body.
    const std::string pushMessage = "06" + hexOf(std::string(1, char(route.size())) + route) + deepHex;
    const std::string replyMessage = "0401" + deepHex;  // response to id 1
    struct Case {
        const char* name;
        std::string hex;
    } cases[] = {
        {"kick with a deep body", head(5, deep.size()) + deepHex},
        {"push with a deep body", head(4, pushMessage.size() / 2) + pushMessage},
        {"reply with a deep body", head(4, replyMessage.size() / 2) + replyMessage},
    };
    for (auto& c : cases) peer().call("/raw", {{"role", "gate"}, {"hex", c.hex}});
    // A well-formed push after them still arrives.
    const std::string fine = "\x06\x04" + route + "[1]";
    peer().call("/raw", {{"role", "gate"}, {"hex", head(4, fine.size()) + hexOf(fine)}});
    ASSERT_TRUE(waitFor([&] { return pushes.size() == 1; }));
    EXPECT_EQ(pushes[0], base::Value::array({1}));
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_TRUE(kicks[0].is_null());  // heard, without its unusable body
    EXPECT_FALSE(replied);
    EXPECT_EQ(recorder->pushes.size(), 2u);  // the hook hears raw bytes, never parsed
    EXPECT_TRUE(recorder->disconnects.empty());
    EXPECT_EQ(client->state(), PomeloClient::State::Connected);
}

TEST_F(PomeloClientTest, ADeepHandshakeReplyIsARefusedHandshake) {
    // The handshake reply is the same deep nesting, sent as raw text in place of JSON.
    peer().config({{"role", "gate"}, {"handshake", {{"rawText", std::string(20000, '[') + std::string(20000, ']')}}}});
    client->connect("127.0.0.1", peer().gatePort());
    ASSERT_TRUE(waitFor([&] { return !recorder->disconnects.empty(); }));
    // A handshake reply that cannot be used is reported as a refused handshake, and no connect is
    // reported.
    EXPECT_EQ(recorder->disconnects[0], kPomeloHandshakeRefused);
    EXPECT_EQ(recorder->connects, 0);
}
