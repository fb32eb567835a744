// The sample chat client against the Node chat peer: gate lookup, login, and the pushes it shows.
#include "support/ChatPeer.h"
#include "chat/Pomelo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using quibra::testing::ChatPeer;
using Json = nlohmann::json;

// Runs the sample against a ChatPeer. The settings point at the peer's gate port, channel 77, and
// a token the peer issued for the same user.
TEST(PomeloSample, LogsInThroughTheGateAndShowsPushes) {
    // Clears timers and queued work left by earlier tests.
    base::RunLoop::main().reset();
    ChatPeer peer;
    PomeloSampleSettings settings;
    settings.host = "127.0.0.1";
    settings.port = peer.gatePort();
    settings.channelId = "77";
    settings.userId = "sample-user";
    settings.token = peer.token("sample-user");

    // The capture starts before connect() so it records the login line.
    base::LogCapture log;
    auto sample = Pomelo::create(settings);
    auto said = std::make_shared<ui::Label>();
    auto content = std::make_shared<ui::Label>();
    auto user = std::make_shared<ui::Label>();
    sample->chatLabel = said;
    sample->contentLabel = content;
    sample->userLabel = user;
    sample->connect();
    // Waits up to 8 seconds for the login line. The next check then requires that the logged reply
    // carried code 0.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return log.contains("sample chat login"); }, 8));
    EXPECT_TRUE(log.contains("\"code\":0")) << log.joined();
    auto gate = peer.connections("gate");
    ASSERT_FALSE(gate.empty());
    // The peer records each gate request, and the sample's lookup body carries log as the string
    // "true".
    EXPECT_EQ(gate[0]["requests"][0]["body"]["log"], "true");

    auto push = [&](const std::string& route, const Json& body) {
        // The peer's control endpoint pushes to channel 77. "sent" of 1 means exactly one
        // connection received it.
        ASSERT_EQ(peer.call("/push", {{"body", body}, {"cid", "77"}, {"route", route}})["sent"], 1);
    };
    // Each push names the label it should change and the text shown there. A target of "*" is
    // shown as AllPeople.
    struct Case { const char* route; Json body; std::shared_ptr<ui::Label> label; const char* shown; };
    const Case cases[] = {
        {"onChat", {{"from", "ann"}, {"target", "*"}, {"msg", "hi all"}}, said, "ann said to AllPeople"},
        {"onChat", {{"from", "ann"}, {"target", "bob"}, {"msg", "hi bob"}}, said, "ann said to bob"},
        {"onAdd", {{"user", "carl"}}, user, "user enter : carl"},
        {"onLeave", {{"user", "carl"}}, user, "user leave : carl"},
    };
    for (const auto& c : cases) {
        push(c.route, c.body);
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return c.label->text() == c.shown; }, 5))
            << c.route << ": " << c.label->text();
    }
    // The content label holds the message text of the last chat push.
    EXPECT_EQ(content->text(), "hi bob");

    // A label that is gone misses the text; nothing else happens.
    said.reset();
    // With the chat label released, the content label still follows the next chat push.
    push("onChat", {{"from", "ann"}, {"target", "*"}, {"msg", "after"}});
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return content->text() == "after"; }, 5));

    // The client is disconnected before the sample is released. The loop then runs until no
    // WebSocket is left open.
    sample->client()->disconnect();
    sample.reset();
    base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
    EXPECT_EQ(net::WebSocket::liveConnections(), 0u);
    // Leaves the loop empty for later tests.
    base::RunLoop::main().reset();
}
