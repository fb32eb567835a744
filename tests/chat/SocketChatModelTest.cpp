// The chat connection against the sandbox API (token, send) and the Node chat peer (gate, connector).
#include "support/ChatPeer.h"
#include "support/NoFreeDescriptors.h"
#include "support/RawPeer.h"
#include "chat/SocketChatModel.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

using quibra::testing::ChatPeer;
using Json = nlohmann::json;

namespace {

// Records each delegate callback in order. `connected` counts socketOnConnected calls, so a second
// login shows up as 2.
struct Owner : SocketChatDelegate {
    std::vector<std::pair<long long, std::string>> errors;
    std::vector<std::shared_ptr<ChatMsgVO>> chats;
    std::vector<std::shared_ptr<GiftMsgVO>> gifts;
    std::vector<std::shared_ptr<NewGifMsgVO>> newGifts;
    std::vector<std::pair<int32_t, std::string>> disconnects;
    std::vector<std::shared_ptr<ChatMsgVO>> sent;
    int connected = 0;
    void socketOnError(long long code, const std::string& e) override { errors.emplace_back(code, e); }
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) override { chats.push_back(m); }
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> m) override { gifts.push_back(m); }
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> m) override { newGifts.push_back(m); }
    void socketOnConnected() override { ++connected; }
    void socketOnDisconnected(int32_t code, const std::string& r) override { disconnects.emplace_back(code, r); }
    void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> m) override { sent.push_back(m); }
};

// Sets an environment variable for its lifetime, then restores the earlier value or unsets it.
// name_ keeps the caller's pointer, so the name must outlive the object; the callers pass
// literals.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Reads the login flag: "1" while logged in, empty otherwise.
std::string dmIsConnected() { return base::UserDefaults::standard().stringForKey(kDmIsConnectedKey); }

// Timers left on the main loop besides the settings' own pending write.
size_t chatTimers() {
    // The settings' own queued write is subtracted, so 0 means no chat timer is left on the loop.
    auto& loop = base::RunLoop::main();
    return loop.activeTimerCount() - loop.pendingPerforms(&base::UserDefaults::standard());
}

// The peer and the sandbox API are started once for the suite. Each test gets a fresh home
// directory, an API base, a reset peer, cleared sandbox overrides and recorded requests, and a new
// model reporting to a new Owner.
class SocketChatModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Raw pointers created once and deleted in TearDownTestSuite, the sandbox before the peer.
        peer_ = new ChatPeer();
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
    }
    static void TearDownTestSuite() {
        delete sandbox_;
        delete peer_;
    }
    void SetUp() override {
        base::RunLoop::main().reset();
        home = std::make_unique<base::testing::ScopedHome>();
        api = std::make_unique<ScopedEnv>("QUIBRA_API_BASE", sandbox_->baseUrl());
        // Clears connections, recorded requests and configuration left by the previous test.
        peer().call("/reset");
        // The sandbox's token replies will name this peer.
        sandbox::setChatPeer("127.0.0.1", peer().controlPort());
        sandbox::setTokenReplyOverride(std::nullopt);
        sandbox::setSendReplyOverride(std::nullopt);
        sandbox_->clearRequests();
        owner = std::make_shared<Owner>();
        model = SocketChatModel::initWithDelegate(owner);
    }
    void TearDown() override {
        // The model is disposed before it is released. The loop then runs until every WebSocket
        // has closed, and the test fails if one stays open.
        if (model) model->dispose();
        model.reset();
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u) << "a socket was left open";
        base::RunLoop::main().reset();
        // The API variable and home directory are restored only after the loop is emptied.
        api.reset();
        home.reset();
    }
    ChatPeer& peer() { return *peer_; }
    bool waitFor(const std::function<bool()>& pred, double seconds = 8) {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // The predicate is never true, so this runs the loop for the whole time. It gives late
    // callbacks a chance to arrive before checking that none did.
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }
    // Without it the model asks as user "0".
    void signIn(const std::string& uid = "10001") { UserManager::setUid(uid); }
    // Waits for either a login or an error, then requires the login and shows the first error text
    // otherwise.
    void connectAndLogIn(const std::string& cid = "3001") {
        model->connect(cid);
        ASSERT_TRUE(waitFor([&] { return owner->connected == 1 || !owner->errors.empty(); }));
        ASSERT_EQ(owner->connected, 1) << (owner->errors.empty() ? "" : owner->errors[0].second);
    }
    // The outer shape the model dispatches on: msg_type picks the kind, msg_content is its data.
    Json pushMsg(const std::string& type, const Json& content) { return {{"msg_type", type}, {"msg_content", content}}; }

    std::unique_ptr<base::testing::ScopedHome> home;
    std::unique_ptr<ScopedEnv> api;
    std::shared_ptr<Owner> owner;
    std::shared_ptr<SocketChatModel> model;
    static ChatPeer* peer_;
    static sandbox::SandboxServer* sandbox_;
};
ChatPeer* SocketChatModelTest::peer_ = nullptr;
sandbox::SandboxServer* SocketChatModelTest::sandbox_ = nullptr;

} // namespace

// The full road: token from the sandbox, gate lookup, connector login. resetStandard reloads
// settings from disk, so the flag must have been written to the file, not only held in memory.
TEST_F(SocketChatModelTest, MainRoadTokenGateConnectorLogin) {
    signIn();
    connectAndLogIn("3001");
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_EQ(dmIsConnected(), "1");
    base::UserDefaults::resetStandard();  // it was written to the file
    EXPECT_EQ(dmIsConnected(), "1");
    EXPECT_TRUE(model->loginOK());
    EXPECT_EQ(model->uid(), "10001");

    // The token request: a signed GET with the room and the user.
    bool sawToken = false;
    // Every getToken request must be a GET with a valid signature that names the room and the
    // user.
    for (const auto& r : sandbox_->requests()) {
        if (r.path != "/user/getToken") continue;
        sawToken = true;
        EXPECT_TRUE(r.signatureValid);
        EXPECT_EQ(r.method, "GET");
        std::map<std::string, std::string> q(r.query.begin(), r.query.end());
        EXPECT_EQ(q["cid"], "3001");
        EXPECT_EQ(q["uid"], "10001");
    }
    EXPECT_TRUE(sawToken);

    // Gate lookup is id 1 and the login id 2; the gate socket is closed before the connector opens.
    auto gate = peer().connections("gate");
    // The one gate socket is already closed by the time the login is reported.
    ASSERT_EQ(gate.size(), 1u);
    EXPECT_FALSE(gate[0]["open"].get<bool>());
    // The lookup body names the room and the signed-in user.
    EXPECT_EQ(gate[0]["requests"][0]["id"], 1);
    EXPECT_EQ(gate[0]["requests"][0]["route"], "gate.gateHandler.lookupConnector");
    EXPECT_EQ(gate[0]["requests"][0]["body"], (Json{{"channelId", "3001"}, {"userId", "10001"}}));
    auto conn = peer().connections("connector");
    ASSERT_EQ(conn.size(), 1u);
    EXPECT_EQ(conn[0]["requests"][0]["id"], 2);
    // The connector receives the token the peer issued for this user, passed on through the
    // sandbox's reply.
    EXPECT_EQ(conn[0]["requests"][0]["body"]["token"], peer().token("10001"));
    EXPECT_TRUE(owner->disconnects.empty());

    // A second connect of the same model goes on with ids 3 and 4, and drops the flag at once.
    model->connect("3001");
    EXPECT_EQ(dmIsConnected(), "");
    EXPECT_FALSE(model->loginOK());
    ASSERT_TRUE(waitFor([&] { return owner->connected == 2; }));
    EXPECT_EQ(dmIsConnected(), "1");
    EXPECT_EQ(peer().connections("gate").back()["requests"][0]["id"], 3);
    EXPECT_EQ(peer().connections("connector").back()["requests"][0]["id"], 4);
    // The close made by connect() is heard as a connection that never reached the connector.
    ASSERT_EQ(owner->disconnects.size(), 1u);
    // The first connector's close comes back as code 50000, the same code used when the connector
    // is never reached. Only the new connection stays open.
    EXPECT_EQ(owner->disconnects[0], (std::pair<int32_t, std::string>{50000, "从聊天服务器断开"}));
    EXPECT_EQ(peer().openConnections(), 1);
}

// No signIn, so the model and its login both use "0".
TEST_F(SocketChatModelTest, SignedOutUserAsksAsUserZero) {
    connectAndLogIn("3001");
    EXPECT_EQ(model->uid(), "0");
    EXPECT_EQ(peer().connections("connector")[0]["requests"][0]["body"]["userId"], "0");
}

// Kinds: "msg" becomes chats, "beans" gifts, and "gift" new gifts. Four notices become chats: gag,
// gift_push, room and add. A push that is not an object, an unknown notice, bad JSON and an
// unknown kind are dropped. That gives 6 chats, 2 gifts and 1 new gift.
TEST_F(SocketChatModelTest, PushesOfEveryKindReachTheOwner) {
    signIn();
    connectAndLogIn();
    // A notice carries its own object as JSON text under "content", which the model parses a
    // second time.
    auto notice = [](const Json& inner) { return Json{{"content", inner.dump()}}; };
    Json pushes = Json::array({
        pushMsg("msg", {{"content", "hi [f:3]"}, {"uid", 42}, {"username", "amy"}, {"level", "7"}, {"messageType", 3},
                        {"is_vip", 2}, {"unknown", "x"}}),
        pushMsg("msg", {{"uid", "43"}}),  // no content
        pushMsg("beans", {{"amount", 5}, {"username", "bob"}}),
        pushMsg("beans", {{"content", "own line"}, {"amount", "2"}}),
        pushMsg("gift", {{"gift", 9}, {"gift_name", "rocket"}, {"send_gift_bef_num", "1"}, {"send_gift_now_num", 3}}),
        pushMsg("push", notice({{"msg_type", "gag"}, {"content", {{"nickname", "A"}, {"title", "禁言"}}}})),
        pushMsg("push", notice({{"msg_type", "gift_push"},
                                {"content", {{"username", "U"}, {"fan_name", "铁粉"}, {"fan_add", 5}}}})),
        pushMsg("push", notice({{"msg_type", "room"}, {"content", {{"nickname", "B"}, {"title", "踢出房间"}}}})),
        pushMsg("push", {{"nickname", "C"}, {"content", Json{{"msg_type", "add"}, {"level", 12}}.dump()}}),
        pushMsg("push", "a text, not an object"),               // dropped
        pushMsg("push", notice({{"msg_type", "unknown"}})),     // nothing to say
        pushMsg("push", {{"content", "{not json"}}),            // dropped with a log line
        pushMsg("other", {{"content", "x"}}),                   // no such kind
    });
    base::LogCapture log;
    // Each push must reach exactly one connection.
    for (const auto& p : pushes) ASSERT_EQ(peer().push(p, "3001"), 1);
    // The wait is for the expected counts. The pause and recount afterward show nothing extra
    // arrived late.
    ASSERT_TRUE(waitFor([&] { return owner->chats.size() == 6 && owner->gifts.size() == 2 && owner->newGifts.size() == 1; }));
    settle();
    ASSERT_EQ(owner->chats.size(), 6u);

    auto& c0 = *owner->chats[0];
    EXPECT_EQ(c0.messageType, 1);
    EXPECT_EQ(c0.content, "hi [f:3]");
    EXPECT_EQ(c0.uid, "42");
    // The level "7" becomes 7. The pushed messageType 3 does not replace the chat kind 1.
    EXPECT_EQ(c0.level, 7);
    EXPECT_EQ(c0.is_vip, 2);
    EXPECT_EQ(owner->chats[1]->content, "");
    EXPECT_EQ(owner->chats[1]->messageType, 1);

    // Amount 5 × 10 = 50.
    EXPECT_EQ(owner->gifts[0]->content, "送给主播仙豆[f:104]x50");
    EXPECT_EQ(owner->gifts[0]->messageType, 2);
    EXPECT_EQ(owner->gifts[1]->content, "own line");
    EXPECT_EQ(owner->newGifts[0]->content, " ");
    EXPECT_EQ(owner->newGifts[0]->messageType, 3);
    EXPECT_EQ(owner->newGifts[0]->send_gift_now_num, "3");
    // Numbers sent as numbers are kept as text.
    EXPECT_EQ(owner->newGifts[0]->gift, "9");

    // The notices in push order, each shown as a chat from "系统广播". The add notice takes its
    // nickname from the outer push and its level from the inner text.
    const std::vector<std::string> lines = {"A 已被 禁言", "恭喜 U 铁粉等级升级到5级", "B 已被 踢出房间", "恭喜 C 升级到12"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(owner->chats[2 + i]->content, lines[i]);
        EXPECT_EQ(owner->chats[2 + i]->username, "系统广播");
        EXPECT_EQ(owner->chats[2 + i]->messageType, 1);
    }
    // Only the bad-JSON notice writes this line.
    EXPECT_TRUE(log.contains("json解析失败："));
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_TRUE(owner->disconnects.empty());
}

TEST_F(SocketChatModelTest, MalformedFramesOnTheConnectorAreDropped) {
    signIn();
    connectAndLogIn();
    // Truncated headers, lengths past the frame, a route past its end, an unknown message type and
    // a push whose body is not JSON. None of them may close the session.
    const char* frames[] = {"04", "04000009", "0400000306ff00", "0400000206", "06000000", "040000010e",
                            "0400000406007b7b"};  // the last one: a push whose body is not JSON
    for (const char* f : frames) peer().call("/raw", {{"hex", f}});
    // A normal push afterward proves the connection still works, and the flag stays set.
    peer().push(pushMsg("msg", {{"content", "still here"}}), "3001");
    ASSERT_TRUE(waitFor([&] { return owner->chats.size() == 1; }));
    EXPECT_EQ(owner->chats[0]->content, "still here");
    EXPECT_TRUE(owner->disconnects.empty());
    EXPECT_EQ(dmIsConnected(), "1");
}

// Token replies that fail. Errors 1 and 2 map to 30001 and 30002. Other errors, non-JSON, a
// non-object, missing or non-numeric fields, and non-object data all become 31000. Every case
// reports an error and opens no socket.
TEST_F(SocketChatModelTest, TokenFailuresAreReportedAndOpenNoSocket) {
    struct Case { std::string body; long long code; std::string text; } cases[] = {
        {R"({"error":1,"msg":"x"})", 30001, "token获取失败"},
        {R"({"error":2})", 30002, "缺少参数"},
        {R"({"error":7})", 31000, "未知的服务器错误#1"},
        {"<html>busy</html>", 31000, "未知的服务器错误#1"},
        {R"([1,2])", 31000, "未知的服务器错误#1"},
        {R"({"error":0,"data":{}})", 31000, "未知的服务器错误#1"},
        {R"({"error":0,"data":{"host":"127.0.0.1","port":"none","token":"t","uid":"1"}})", 31000, "未知的服务器错误#1"},
        {R"({"error":0,"data":"x"})", 31000, "未知的服务器错误#1"},
    };
    for (const auto& c : cases) {
        owner->errors.clear();
        sandbox::setTokenReplyOverride(c.body);
        model->connect("3001");
        ASSERT_TRUE(waitFor([&] { return !owner->errors.empty(); })) << c.body;
        EXPECT_EQ(owner->errors[0], (std::pair<long long, std::string>{c.code, c.text})) << c.body;
        // The client must be back in Closed after each refused token.
        EXPECT_EQ(model->client()->state(), PomeloClient::State::Closed) << c.body;
    }
    // After a pause, confirms the peer was never contacted.
    settle();
    EXPECT_EQ(peer().connections().size(), 0u);
    EXPECT_EQ(owner->connected, 0);
}

TEST_F(SocketChatModelTest, TokenTransportFailureIsReported) {
    api.reset();
    api = std::make_unique<ScopedEnv>("QUIBRA_API_BASE", "http://127.0.0.1:9");  // nothing listens there
    model = SocketChatModel::initWithDelegate(owner);  // the token URL is taken at creation
    model->connect("3001");
    // An unreachable token server is reported with the same 31000 as a malformed reply.
    ASSERT_TRUE(waitFor([&] { return !owner->errors.empty(); }));
    EXPECT_EQ(owner->errors[0], (std::pair<long long, std::string>{31000, "未知的服务器错误#1"}));
    EXPECT_EQ(peer().connections().size(), 0u);
}

// Each case changes either the lookup or the login reply. Lookup code 500 uses its table text, and
// 1234 reports itself with the fallback text. A null host or port "abc" gives 31000. A null code
// counts as success, and a numeric-text port is accepted. Login 1002 and 1001 report their codes.
// A failure leaves connected at 0 and the flag empty.
TEST_F(SocketChatModelTest, GateAndLoginReplies) {
    struct Case { Json lookup; Json login; long long error; std::string text; bool logsIn; } cases[] = {
        {{{"code", 1234}}, {}, 1234, "未知的服务器错误#3", false},
        {{{"code", 500}}, {}, 500, "服务器内部错误", false},
        {{{"code", 0}, {"host", nullptr}}, {}, 31000, "未知的服务器错误#1", false},
        {{{"code", 0}, {"port", "abc"}}, {}, 31000, "未知的服务器错误#1", false},
        {{{"code", nullptr}}, {}, 0, "", true},                                  // no code: success
        {{{"port", std::to_string(peer().connectorPort())}}, {}, 0, "", true},  // port as numeric text
        {{}, {{"code", 1002}}, 1002, "重复登录", false},
        {{}, {{"code", 1001}}, 1001, "Token验证失败", false},
    };
    signIn();
    for (const auto& c : cases) {
        peer().call("/reset");
        owner->errors.clear();
        owner->connected = 0;
        // Configured only when the case gives a reply; the reset above restores the peer's
        // defaults otherwise.
        if (!c.lookup.is_null()) peer().config({{"lookup", c.lookup}});
        if (!c.login.is_null()) peer().config({{"login", c.login}});
        model->connect("3001");
        ASSERT_TRUE(waitFor([&] { return owner->connected == 1 || !owner->errors.empty(); })) << c.lookup << c.login;
        if (c.logsIn) {
            EXPECT_TRUE(owner->errors.empty()) << c.lookup;
            EXPECT_EQ(dmIsConnected(), "1");
        } else {
            EXPECT_EQ(owner->errors[0], (std::pair<long long, std::string>{c.error, c.text})) << c.lookup << c.login;
            EXPECT_EQ(owner->connected, 0);
            EXPECT_EQ(dmIsConnected(), "");
        }
    }
}

// A handshake refused with code 501, at the gate or at the connector, is a disconnect (50000), not
// an error. The refused socket must also close.
TEST_F(SocketChatModelTest, RefusedHandshakeReportsNeverReachedConnector) {
    for (const char* role : {"gate", "connector"}) {
        peer().call("/reset");
        owner->disconnects.clear();
        peer().config({{"role", role}, {"handshake", {{"code", 501}}}});
        model->connect("3001");
        ASSERT_TRUE(waitFor([&] { return !owner->disconnects.empty(); })) << role;
        EXPECT_EQ(owner->disconnects[0], (std::pair<int32_t, std::string>{50000, "从聊天服务器断开"})) << role;
        ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; })) << role << ": refused socket left open";
        EXPECT_TRUE(owner->errors.empty());
        EXPECT_EQ(owner->connected, 0);
    }
}

// A kick alone leaves the session and flag as they were. The close that follows is reported with
// its own code, 4000, and clears the flag.
TEST_F(SocketChatModelTest, ServerCloseAfterLoginReportsTheCodeAndDropsTheFlag) {
    signIn();
    connectAndLogIn();
    // A kick alone changes nothing; the close that follows it does.
    peer().call("/kick", {{"cid", "3001"}});
    settle();
    EXPECT_TRUE(owner->disconnects.empty());
    EXPECT_EQ(dmIsConnected(), "1");
    peer().call("/close", {{"role", "connector"}, {"code", 4000}});
    ASSERT_TRUE(waitFor([&] { return !owner->disconnects.empty(); }));
    EXPECT_EQ(owner->disconnects, (std::vector<std::pair<int32_t, std::string>>{{4000, "从聊天服务器断开"}}));
    EXPECT_EQ(dmIsConnected(), "");
}

TEST_F(SocketChatModelTest, PeerKilledMidSession) {
    // A separate peer, so killing it leaves the suite's shared peer running; the sandbox is
    // pointed at it.
    ChatPeer doomed;
    sandbox::setChatPeer("127.0.0.1", doomed.controlPort());
    signIn();
    connectAndLogIn();
    doomed.kill();
    ASSERT_TRUE(waitFor([&] { return !owner->disconnects.empty(); }));
    settle();
    // Exactly one disconnect with 1006. No timer may be left behind that would act later.
    EXPECT_EQ(owner->disconnects, (std::vector<std::pair<int32_t, std::string>>{{1006, "从聊天服务器断开"}}));
    EXPECT_EQ(dmIsConnected(), "");
    EXPECT_EQ(chatTimers(), 0u);
}

TEST_F(SocketChatModelTest, SilentPeerTimesOutAfterLogin) {
    // The handshake sets a 5-second heartbeat on the connector.
    peer().config({{"role", "connector"}, {"handshake", {{"heartbeat", 5}}}});
    signIn();
    // Switched on before connecting, so the heartbeat timers run on the virtual clock.
    base::RunLoop::main().useVirtualClock(true);
    connectAndLogIn();
    // The peer is silenced only after the first heartbeat has been scheduled.
    ASSERT_TRUE(waitFor([&] { return model->client()->heartbeatSendPending(); }));
    peer().config({{"silent", true}});
    base::RunLoop::main().advance(5.1);   // heartbeat sent
    // With no answer the model reports kPomeloHeartbeatTimeout. The close that follows is reported
    // too, as 1000, so two disconnects arrive in that order.
    base::RunLoop::main().advance(10.1);  // no answer: timeout
    ASSERT_TRUE(waitFor([&] { return owner->disconnects.size() == 2; }));
    EXPECT_EQ(owner->disconnects[0].first, static_cast<int32_t>(kPomeloHeartbeatTimeout));
    EXPECT_EQ(owner->disconnects[1].first, 1000);
    EXPECT_EQ(dmIsConnected(), "");
    EXPECT_EQ(chatTimers(), 0u);
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; }));
}

// Disposing during the token request means no socket is ever opened. Disposing while a muted gate
// holds the handshake closes that socket. Neither case calls the owner or sets the flag.
TEST_F(SocketChatModelTest, DisposeCancelsStepsUnderWay) {
    signIn();
    // During the token request.
    model->connect("3001");
    model->dispose();
    settle(0.5);
    EXPECT_EQ(peer().connections().size(), 0u);

    // During the gate handshake: the gate never answers.
    peer().config({{"role", "gate"}, {"mute", true}});
    // A fresh model, since the disposed one is not reused.
    model = SocketChatModel::initWithDelegate(owner);
    model->connect("3001");
    ASSERT_TRUE(waitFor([&] { return peer().connections("gate").size() == 1; }));
    model->dispose();
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; }));
    settle();
    EXPECT_TRUE(owner->disconnects.empty());
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_EQ(owner->connected, 0);
    EXPECT_EQ(dmIsConnected(), "");
}

// Dispose clears the flag at once. A later push is not delivered, and the close is not reported.
TEST_F(SocketChatModelTest, DisposeAfterLoginSilencesTheOwner) {
    signIn();
    connectAndLogIn();
    model->dispose();
    EXPECT_EQ(dmIsConnected(), "");
    peer().push(pushMsg("msg", {{"content", "late"}}), "3001");
    settle();
    EXPECT_TRUE(owner->chats.empty());
    EXPECT_TRUE(owner->disconnects.empty());
    ASSERT_TRUE(waitFor([&] { return peer().openConnections() == 0; }));
}

// With the owner released, pushes and the close have no one to reach. The flag is still cleared
// when the connection closes.
TEST_F(SocketChatModelTest, AGoneOwnerHearsNothing) {
    signIn();
    connectAndLogIn();
    owner.reset();
    peer().push(pushMsg("msg", {{"content", "to nobody"}}), "3001");
    peer().call("/close", {{"role", "connector"}, {"code", 4000}});
    // The flag follows the connection, owner or not.
    EXPECT_TRUE(waitFor([&] { return dmIsConnected().empty(); })) << dmIsConnected();
}

// A send calls socketOnSendMessageSuccess with a chat of kind 1 carrying the line and the
// signed-in uid. The peer then echoes the line back as a push, under the username the sandbox's
// echo carries.
TEST_F(SocketChatModelTest, SentLinesComeBackAsPushes) {
    signIn();
    connectAndLogIn("3001");
    model->sendMessage("hello [f:3]");
    ASSERT_TRUE(waitFor([&] { return owner->sent.size() == 1 && owner->chats.size() == 1; }));
    EXPECT_EQ(owner->sent[0]->content, "hello [f:3]");
    EXPECT_EQ(owner->sent[0]->uid, "10001");
    EXPECT_EQ(owner->sent[0]->messageType, 1);
    EXPECT_EQ(owner->chats[0]->content, "hello [f:3]");
    EXPECT_EQ(owner->chats[0]->username, "zeririro");

    bool sawSend = false;
    // The line travels as form fields in the request, with cur_group 1 added.
    for (const auto& r : sandbox_->requests()) {
        if (r.path != "/user/sendmsg") continue;
        sawSend = true;
        std::map<std::string, std::string> f(r.form.begin(), r.form.end());
        EXPECT_EQ(f["msg_type"], "msg");
        EXPECT_EQ(f["msg_level"], "channel");
        EXPECT_EQ(f["data"], "hello [f:3]");
        EXPECT_EQ(f["cid"], "3001");
        EXPECT_EQ(f["cur_group"], "1");
    }
    EXPECT_TRUE(sawSend);
}

// A model with no delegate or connection can still send to a named room. The window gives toasts
// somewhere to appear. Status 0 toasts the server's message. Status 2 shows nothing, and neither
// reply reports success or an error.
TEST_F(SocketChatModelTest, SendWorksWithoutConnectionAndToastsRefusals) {
    signIn();
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto plain = SocketChatModel::create();  // no delegate, no room
    plain->sendMessage("to a room", std::string("3002"));
    // Waits until the sandbox has seen the send for room 3002.
    base::RunLoop::main().runUntil([&] {
        for (const auto& r : sandbox_->requests())
            if (r.path == "/user/sendmsg") return true;
        return false;
    }, 5);

    sandbox::setSendReplyOverride(base::Value{{"status", 0}, {"message", "你发言太快!"}});
    model->sendMessage("again");
    ASSERT_TRUE(waitFor([&] { return ui::testing::findText("你发言太快!") != nullptr; }));
    EXPECT_TRUE(owner->sent.empty());

    sandbox::setSendReplyOverride(base::Value{{"status", 2}, {"message", "ignored"}});
    model->sendMessage("third");
    settle();
    EXPECT_EQ(ui::testing::findText("ignored"), nullptr);
    EXPECT_TRUE(owner->sent.empty());
    EXPECT_TRUE(owner->errors.empty());
}

// Known codes map to their texts. Any other code, 0 included, falls back to "未知的服务器错误#3".
TEST(SocketChatModelTexts, ErrorTable) {
    std::pair<long long, const char*> rows[] = {
        {400, "参数错误"}, {500, "服务器内部错误"}, {900, "用户ctx没有找到，服务器内部错误"}, {1001, "Token验证失败"},
        {1002, "重复登录"}, {1003, "用户达到最多可登录频道数"}, {1004, "频道人数达到最大限制"},
        {1005, "频道连接数达到最大限制"}, {1006, "用户单频道连接数达到最大限制"}, {30001, "token获取失败"},
        {30002, "缺少参数"}, {31000, "未知的服务器错误#1"}, {40001, "消息发送失败"}, {40002, "消息类型不存在"},
        {40003, "缺少消息内容"}, {40004, "正处于被禁言状态"}, {40005, "您的情绪太多，表情不够用了~"},
        {40006, "你发言太快!"}, {41000, "未知的服务器错误#2"}, {1234, "未知的服务器错误#3"}, {0, "未知的服务器错误#3"},
    };
    for (const auto& [code, text] : rows) EXPECT_EQ(SocketChatModel::errorText(code), text) << code;
}

TEST(SocketChatModelHostile, NoticeTextsNestingTooDeeplyAreRefusedLikeMalformedJson) {
    base::LogCapture log;
    // 20000 levels of nesting are refused and logged like malformed JSON, while a flat object
    // still parses.
    EXPECT_FALSE(SocketChatModel::dictionaryWithJsonString(std::string(20000, '[') + std::string(20000, ']')));
    EXPECT_TRUE(log.contains("json解析失败："));
    EXPECT_TRUE(SocketChatModel::dictionaryWithJsonString(R"({"msg_type":"add"})"));
}

// Hostile frames are sent raw to the connector: pushes whose bodies nest 20000 deep, a package of
// type 5 carrying the same deep text, and a large push. Only the large push and the later normal
// push reach the owner. The session and flag survive.
TEST_F(SocketChatModelTest, HostilePushesAreDroppedAndNeverCopiedIntoTheLog) {
    signIn();
    connectAndLogIn();
    base::LogCapture log;
    const std::string marker(5000, 'Q');
    // Two lowercase hex digits per byte, high nibble first, the form the peer's /raw call takes.
    auto hexOf = [](const std::string& s) {
        static const char* d = "0123456789abcdef";
        std::string out;
        for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
        return out;
    };
    auto pushFrame = [&](const std::string& body) {
        // 0x06 is an uncompressed push, and 0x06 is the route length of "onChat"; the explicit
        // length 8 covers those bytes.
        std::string message = std::string("\x06\x06onChat", 8) + body;
        // A data package header: type 0x04, then the message length in three big-endian bytes.
        std::string head = {'\x04', static_cast<char>(message.size() >> 16),
                            static_cast<char>((message.size() >> 8) & 0xff), static_cast<char>(message.size() & 0xff)};
        return hexOf(head + message);
    };
    // 20000 '[' plus 20000 ']' is 40000 bytes, the size the log line reports. The kick frame's
    // header is passed with an explicit length because it holds a zero byte.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    struct Case {
        const char* name;
        std::string hex;
    } cases[] = {
        {"deep push", pushFrame(deep)},
        {"deep object push", pushFrame(R"({"msg_type":"msg","msg_content":)" + deep + "}")},
        {"deep notice text", pushFrame(Json{{"msg_type", "push"}, {"msg_content", {{"content", deep}}}}.dump())},
        {"deep kick", hexOf(std::string("\x05\x00\x9c\x40", 4)) + hexOf(deep)},
        {"large push", pushFrame(pushMsg("msg", {{"content", marker}}).dump())},
    };
    for (auto& c : cases) peer().call("/raw", {{"hex", c.hex}});
    peer().push(pushMsg("msg", {{"content", "still here"}}), "3001");
    ASSERT_TRUE(waitFor([&] { return owner->chats.size() == 2; }));
    // The 5000-character marker arrives intact even though it must not be logged.
    EXPECT_EQ(owner->chats[0]->content, marker);
    EXPECT_EQ(owner->chats[1]->content, "still here");
    EXPECT_TRUE(owner->disconnects.empty());
    EXPECT_EQ(dmIsConnected(), "1");
    // Pushes are logged by route and size, never by their content.
    EXPECT_FALSE(log.contains(marker.substr(0, 100)));
    EXPECT_FALSE(log.contains("[[[["));
    EXPECT_TRUE(log.contains("chat push: route onChat, 40000 bytes")) << log.joined();
}

TEST_F(SocketChatModelTest, GatesAndConnectorsThatCannotBeOpenedReportOnce) {
    signIn();
    // A gate address where nothing listens, then a connector address where nothing listens.
    quibra::testing::RawPeer refusing(quibra::testing::RawPeer::Mode::Refuse);
    // A port the RawPeer refuses connections on.
    const int freePort = refusing.port();
    for (const char* step : {"gate", "connector"}) {
        SCOPED_TRACE(step);
        owner->disconnects.clear();
        peer().call("/reset");
        // The gate round puts the refusing port in the token reply. The connector round puts it in
        // the gate's lookup reply.
        if (std::string(step) == "gate")
            sandbox::setTokenReplyOverride(Json{{"error", 0}, {"data", {{"host", "127.0.0.1"}, {"port", freePort},
                                                                          {"token", "t"}, {"uid", "10001"}}}}.dump());
        else
            peer().config({{"lookup", {{"host", "127.0.0.1"}, {"port", freePort}}}});
        model->connect("3001");
        ASSERT_TRUE(waitFor([&] { return !owner->disconnects.empty(); }));
        // The pause shows the failure is reported only once: one 50000 disconnect, no login, no
        // flag.
        settle(0.5);
        EXPECT_EQ(owner->disconnects, (std::vector<std::pair<int32_t, std::string>>{{50000, "从聊天服务器断开"}}));
        EXPECT_EQ(owner->connected, 0);
        EXPECT_EQ(dmIsConnected(), "");
        // Cleared each round, so the connector round gets the normal token reply.
        sandbox::setTokenReplyOverride(std::nullopt);
    }
}

namespace {

// The login flag goes from the file even when the settings could not be read to say whether it was there: a
// flag left behind would tell the next room its chat is logged in.
TEST(SocketChatModelFlagTest, TheLoginFlagIsRemovedWhileTheSettingsCannotBeOpened) {
    // The flag and an unrelated key are written to the file and then reloaded from it.
    base::RunLoop::main().reset();
    base::testing::ScopedHome home;
    base::UserDefaults::standard().setObject(Json("1"), kDmIsConnectedKey);
    base::UserDefaults::standard().setObject(Json("kept"), "other");
    ASSERT_TRUE(base::UserDefaults::standard().writePendingChanges());
    base::UserDefaults::resetStandard();
    {
        // All file descriptors are used up while the flag is removed, so the settings file cannot
        // be opened at that moment.
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        SocketChatModel::removeKeyDMIsConnected();
    }
    // Written and reloaded once descriptors are free again: the flag is gone and the other key
    // survives.
    ASSERT_TRUE(base::UserDefaults::standard().writePendingChanges());
    base::UserDefaults::resetStandard();
    EXPECT_EQ(dmIsConnected(), "");
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("other"), "kept");
    base::RunLoop::main().reset();
}

} // namespace
