#pragma once
// The service double and the chat peer on 127.0.0.1, in a home of their own, started once for the whole process:
// the chat benchmarks flood through it.
#include "support/ChatPeer.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "platform/base/testing/ScopedHome.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace testsupport {

struct ChatStack {
    quibra::testing::ChatPeer peer;
    sandbox::SandboxServer api;
    base::testing::ScopedHome home;
    ChatStack() {
        api.start();
        api.state().recordRequests = false;
        setenv("QUIBRA_API_BASE", api.baseUrl().c_str(), 1);
        sandbox::setChatPeer("127.0.0.1", peer.controlPort());
    }
};

// Never destroyed: the benchmarks' static state may still talk to it at exit.
inline ChatStack& chatStack() {
    static ChatStack* stack = new ChatStack();
    return *stack;
}

// One chat line with a badge, a fan medal and an emoji code: what a busy room sends most.
inline const nlohmann::json& chatFloodLine() {
    static const nlohmann::json line = {
        {"msg_type", "msg"},
        {"msg_content", {{"content", "flood line [f:3]"}, {"uid", "42"}, {"username", "amy"}, {"level", 7},
                         {"fan_lv", "3"}, {"fan_name", "铁粉"}, {"is_vip", 1}, {"is_zb", 0}, {"is_fg", 0},
                         {"medal", 0}, {"head_img", "http://127.0.0.1/a.png"}}}};
    return line;
}

} // namespace testsupport
