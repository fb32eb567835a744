/*
 * Lets the sandbox's chat endpoints reach a separate chat peer over HTTP. A process-wide
 * ChatConfig holds the peer's address and two test overrides under its own mutex. setChatPeer and
 * the override setters write that config, and the route handlers read it first, answering from an
 * override when one is set. Otherwise the handlers post JSON control requests to the peer through
 * callPeer, which resolves the address again on each call.
 */
#include "ChatRoutes.h"
#include "SandboxApi.h"

#include <cstdlib>
#include <mutex>

namespace sandbox {

namespace {

// Shared by every handler and setter; mu guards all four fields, and a port of 0 or less means no
// peer is set here.
struct ChatConfig {
    std::mutex mu;
    std::string host = "127.0.0.1";
    int port = 0;
    std::optional<std::string> tokenOverride;
    std::optional<base::Value> sendOverride;
};

// A function-local static built on first use, so every caller in the process sees the same config.
ChatConfig& chat() {
    static ChatConfig c;
    return c;
}

// The peer's control address: the setting made by setChatPeer, else the environment.
bool peerAddress(std::string& host, int& port) {
    {
        std::lock_guard<std::mutex> lock(chat().mu);
        host = chat().host;
        port = chat().port;
    }
    // A configured port wins; the environment is read only when the port is unset, and it is read
    // again on every call.
    if (port > 0) return true;
    const char* env = std::getenv("QUIBRA_CHAT_CONTROL");
    if (!env || !*env) return false;
    std::string s = env;
    size_t colon = s.rfind(':');
    if (colon != std::string::npos) {
        host = s.substr(0, colon);
        s = s.substr(colon + 1);
    }
    // Text that is not a number yields 0 from atoi, which reports no peer.
    port = std::atoi(s.c_str());
    return port > 0;
}

} // namespace

std::optional<base::Value> callPeer(const std::string& path, const base::Value& body) {
    std::string host;
    int port = 0;
    if (!peerAddress(host, port)) return std::nullopt;
    httplib::Client client(host, port);
    // Both timeouts are in seconds and bound how long a silent peer can hold up the calling
    // handler.
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    auto res = client.Post(path, body.dump(), "application/json");
    // Transport failures and any status other than 200 come back as nullopt, the same as an unset
    // peer.
    if (!res || res->status != 200) return std::nullopt;
    return base::parseJson(res->body);
}

void setChatPeer(const std::string& host, int controlPort) {
    std::lock_guard<std::mutex> lock(chat().mu);
    chat().host = host;
    chat().port = controlPort;
}

void setTokenReplyOverride(std::optional<std::string> body) {
    std::lock_guard<std::mutex> lock(chat().mu);
    chat().tokenOverride = std::move(body);
}

void setSendReplyOverride(std::optional<base::Value> reply) {
    std::lock_guard<std::mutex> lock(chat().mu);
    chat().sendOverride = std::move(reply);
}

void registerChatRoutes(httplib::Server& server, SandboxState& state) {
    server.Get("/user/getToken", [](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(chat().mu);
            // An override stays in force until it is cleared with nullopt, and it answers before
            // any parameter check or peer call.
            if (chat().tokenOverride) {
                res.set_content(*chat().tokenOverride, "text/html; charset=utf-8");
                return;
            }
        }
        if (!hasParam(req, "cid") || !hasParam(req, "uid") || param(req, "cid").empty()) {
            sendJson(res, base::Value{{"error", 2}, {"msg", "缺少参数"}, {"data", base::Value::object()}});
            return;
        }
        auto token = callPeer("/token", base::Value{{"uid", param(req, "uid")}, {"cid", param(req, "cid")}});
        if (!token || !token->is_object()) {
            sendJson(res, base::Value{{"error", 1}, {"msg", "token获取失败"}, {"data", base::Value::object()}});
            return;
        }
        sendJson(res, base::Value{{"error", 0}, {"msg", ""}, {"data", *token}});
    });

    server.Post("/user/sendmsg", [&state](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(chat().mu);
            if (chat().sendOverride) {
                sendJson(res, *chat().sendOverride);
                return;
            }
        }
        auto uid = verifiedUser(req, state.signingKey);
        if (!uid) return fail(res, "请先登录");
        std::string text = param(req, "data");
        std::string cid = param(req, "cid");
        if (text.empty()) return fail(res, "缺少消息内容");
        if (cid.empty()) return fail(res, "缺少参数");
        // The line is filled under state.mu, and the peer is called only after that lock is
        // released, so state.mu is not held during the network call.
        base::Value line = base::Value::object();
        {
            std::lock_guard<std::mutex> lock(state.mu);
            const base::Value& user = base::member(state.users, *uid);
            line["content"] = text;
            line["uid"] = *uid;
            line["username"] = base::stringValue(base::member(user, "username"));
            line["level"] = 1;
            line["head_img"] = base::stringValue(base::member(user, "avatar"));
            line["fan_lv"] = "0";
            line["is_zb"] = base::stringValue(base::member(user, "cid")) == cid ? 1 : 0;
            line["is_fg"] = 0;
            line["medal"] = 0;
            line["is_vip"] = 0;
        }
        // The room hears the line through the chat server, the sender through this reply.
        callPeer("/send", base::Value{{"cid", cid}, {"msg_content", line}});
        ok(res, line, "发送成功");
    });
}

} // namespace sandbox
