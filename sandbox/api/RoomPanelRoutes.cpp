// What the room's lower half and side panels read: the fan rankings of a room (weekly and of all time),
// the recommended rooms of the same game, and the live subscribed streamers, with a control route that
// puts a room on or off the air for tests. The signed-in sandbox user follows live rooms from the start.
#include "SandboxApi.h"

#include <algorithm>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Room 3002 has more fans than the ten places, 3003 a few, every other room none; the weekly list is
// another order of other fans, so the two lists never look alike.
V fans(const std::string& cid, bool weekly) {
    int count = cid == "3002" ? 12 : cid == "3003" ? 3 : 0;
    V list = V::array();
    for (int i = 0; i < count; ++i) {
        int n = weekly ? count - i : i + 1;
        std::string name = (weekly ? "周粉" : "铁粉") + std::to_string(n) + "_" + cid;
        list.push_back(V{{"fanname", weekly ? "周榜" : "总榜"}, {"nickname", name}, {"status", (i % 3) + 1},
                         {"fan_lv", (i % 5) + 1}, {"paiming", i + 1}});
    }
    return list;
}

} // namespace

void registerRoomPanelRoutes(httplib::Server& s, SandboxState& state) {
    auto locked = [&state](std::function<void(const Req&, Res&)> h) {
        return [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
    };
    {
        std::lock_guard<std::mutex> lock(state.mu);
        // One room carries an activity ad; its picture path has no leading "/" on purpose.
        if (state.rooms.contains("3005")) {
            V& r = state.rooms["3005"];
            r["is_activity"] = "1";
            r["activity_img"] = "uploads/activity/3005.png";
            r["activity_url"] = "http://127.0.0.1/activity/3005";
        }
        V& subs = state.subscriptions["10001"];
        if (!subs.is_array()) subs = V::array();
        for (const char* cid : {"3004", "3005"})
            if (std::find(subs.begin(), subs.end(), V(cid)) == subs.end()) subs.push_back(cid);
    }

    s.Get("/channels/getRankListAll", locked([](const Req& req, Res& res) { ok(res, fans(param(req, "cid"), false)); }));
    s.Get("/channels/getRankListWeek", locked([](const Req& req, Res& res) { ok(res, fans(param(req, "cid"), true)); }));

    s.Get("/channels/getRec", locked([&state](const Req& req, Res& res) {
        std::string cid = param(req, "cid"), gid = param(req, "gid");
        std::string host = req.get_header_value("Host");
        V list = V::array();
        for (auto& [id, r] : state.rooms.items()) {
            if (id == cid || (!gid.empty() && r["gid"] != gid)) continue;
            std::string image = r.value("img", "");
            list.push_back(V{{"cid", id}, {"gid", r["gid"]}, {"username", r["username"]}, {"channel", r["channel"]},
                             {"image", "http://" + (host.empty() ? std::string("127.0.0.1") : host) + image},
                             {"views", r["views"]}});
        }
        ok(res, list);
    }));

    s.Get("/user/liveRemind", locked([&state](const Req& req, Res& res) {
        auto uid = verifiedUser(req, state.signingKey);
        if (!uid || !state.users.contains(*uid)) return fail(res, "请先登录");
        V list = V::array();
        for (const auto& cid : state.subscriptions.value(*uid, V::array())) {
            const std::string id = cid.get<std::string>();
            if (!state.rooms.contains(id) || state.rooms[id]["is_live"] != "1") continue;
            const V& r = state.rooms[id];
            list.push_back(V{{"roomID", id}, {"gid", r["gid"]}, {"anchorName", r["username"]},
                             {"subscribeCount", r["desrc_count"]}, {"icon", r["headimg"]}});
        }
        ok(res, list);
    }));

    // Tests: /sandbox/setLive?cid=3004&live=0 takes a room off the air (live=1 puts it back).
    s.Get("/sandbox/setLive", locked([&state](const Req& req, Res& res) {
        std::string cid = param(req, "cid");
        if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
        state.rooms[cid]["is_live"] = param(req, "live") == "1" ? "1" : "0";
        ok(res, V{{"cid", cid}, {"is_live", state.rooms[cid]["is_live"]}});
    }));
}

} // namespace sandbox
