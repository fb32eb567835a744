// What going live from the phone reads and writes: the user record with publish addresses on the RTMP
// ingest given to the sandbox, the room title, and the phone live's orientation, which makes the streamer's
// room live with the ingest's playback as its lines while it lasts.
#include "SandboxApi.h"

#include <functional>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// The ingest a phone live publishes to (the sandbox's --rtmp option; a local default without one).
std::string ingestBase(const SandboxState& state) {
    return state.rtmpBase.empty() ? std::string("rtmp://127.0.0.1:1935/live") : state.rtmpBase;
}
// The two lines' stream names are the user's publishing keys.
std::string domesticUrl(const SandboxState& state, const std::string& uid) { return ingestBase(state) + "/" + uid + "_cn"; }
std::string internationalUrl(const SandboxState& state, const std::string& uid) {
    return ingestBase(state) + "/" + uid + "_intl";
}

V userRecord(const SandboxState& state, const V& u) {
    V d = V::object();
    for (const char* k : {"uid", "username", "avatar", "channel", "email", "mobile", "money_one_get", "money_two_get",
                          "ye", "poor", "live_type"})
        if (u.contains(k)) d[k] = u[k];
    if (u.contains("cid")) {
        d["id"] = u["cid"];
        std::string uid = u.value("uid", "");
        d["stream_address"] = ingestBase(state);
        d["stream_url"] = internationalUrl(state, uid);
        d["stream_url_cn"] = domesticUrl(state, uid);
    }
    return d;
}

// The caller's verified uid, or a failure reply.
std::optional<std::string> caller(const Req& req, Res& res, SandboxState& state) {
    auto uid = verifiedUser(req, state.signingKey);
    if (!uid || !state.users.contains(*uid)) {
        fail(res, "请先登录");
        return std::nullopt;
    }
    return uid;
}

// One line of a phone live: every quality plays what the ingest receives.
V playbackLine(const std::string& url) { return V{{"BD", url}, {"SD", url}, {"HD", url}}; }

} // namespace

void registerPhoneLiveRoutes(httplib::Server& s, SandboxState& state) {
    auto on = [&s, &state](const char* method, const char* path, std::function<void(const Req&, Res&)> h) {
        auto wrapped = [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
        if (std::string(method) == "GET") s.Get(path, wrapped);
        else s.Post(path, wrapped);
    };
    on("GET", "/user/getUserinfo", [&](const Req& req, Res& res) {
        std::string uid = param(req, "uid");
        if (!state.users.contains(uid)) return fail(res, "用户不存在");
        V record = userRecord(state, state.users[uid]);
        // Another user's record, or an unproven caller: only the public part.
        if (verifiedUser(req, state.signingKey) != uid) {
            V pub = V::object();
            for (const char* k : {"uid", "username", "avatar", "channel", "id"})
                if (record.contains(k)) pub[k] = record[k];
            record = pub;
        }
        ok(res, record);
    });
    on("POST", "/user/editRoomInfo", [&](const Req& req, Res& res) {
        auto uid = caller(req, res, state);
        if (!uid) return;
        V& u = state.users[*uid];
        if (!u.contains("cid")) return fail(res, "您还没有直播间");
        u["channel"] = param(req, "channel");
        state.rooms[u["cid"].get<std::string>()]["channel"] = param(req, "channel");
        ok(res, V(), "修改成功");
    });
    on("GET", "/user/updateOutdoorLive", [&](const Req& req, Res& res) {
        auto uid = caller(req, res, state);
        if (!uid) return;
        std::string cid = param(req, "cid");
        if (!state.rooms.contains(cid) || state.rooms[cid]["uid"] != *uid) return fail(res, "您还没有直播间");
        // 0: the phone live is over; 1: landscape; 2: portrait.
        std::string type = param(req, "screenType");
        if (type != "0" && type != "1" && type != "2") return fail(res, "参数错误");
        V& room = state.rooms[cid];
        room["screenType"] = std::stoi(type);
        room["is_live"] = type == "0" ? "0" : "1";
        // While it lasts the room keeps the phone live's lines instead of the sandbox's looping file.
        room["keepStreams"] = type != "0";
        if (type != "0") {
            // Line 0 the domestic stream, line 1 the international one, as the ingest plays them back.
            room["streamList"] = V::array({playbackLine(domesticUrl(state, *uid)),
                                           playbackLine(internationalUrl(state, *uid))});
        }
        ok(res, V(), "成功");
    });
}

} // namespace sandbox
