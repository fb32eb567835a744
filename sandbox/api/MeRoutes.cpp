// The personal centre: messages (23 seeded for the demo user) and the fan medals of "me and streamers",
// of which a user wears one at a time.
#include "SandboxApi.h"

#include <functional>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Builds the 23 seeded messages newest first, counting i from 23 down to 1: the day is (i % 28) +
// 1 and the minute is i, so i = 23 gives day 24 at 10:23. Only i = 1 gets the welcome text.
// Messages 21 to 23 stay unread, and the timestamp grows by 3600 for each step of i.
V seededMessages() {
    V list = V::array();
    for (int i = 23; i >= 1; --i) {
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-%02d 10:%02d", (i % 28) + 1, i);
        std::string body = i == 1 ? "欢迎来到ZeririRO！在这里可以观看游戏直播、赠送礼物、领取仙豆。"
                                  : "第" + std::to_string(i) + "条系统消息：本周直播活动火热进行中。";
        list.push_back(V{{"title", i == 1 ? "欢迎" : "系统通知" + std::to_string(i)},
                         {"message", body},
                         {"time", time},
                         {"sendBy", "系统"},
                         {"token", "m" + std::to_string(i)},
                         {"timeStamp", std::to_string(1796000000 + i * 3600)},
                         {"readStatus", i > 20 ? "0" : "1"}});
    }
    return list;
}

// The streamers a user gave gifts to, with the user's fan level and title for each.
V anchorsOf(const std::string& uid) {
    // Only user 10001 has streamers; every other uid gets an empty array, so setFanMedal always
    // refuses them.
    if (uid == "10001")
        return V::array({V{{"cid", "3002"}, {"lv", "3"}, {"nick", "viewer"}, {"note", "铁粉"}, {"score", "320"},
                           {"surplus", "180"}, {"anchorNickName", "主播2"}},
                         V{{"cid", "3004"}, {"lv", "0"}, {"nick", "viewer"}, {"note", "路人"}, {"score", "5"},
                           {"surplus", "95"}, {"anchorNickName", "主播4"}},
                         V{{"cid", "3005"}, {"lv", "6"}, {"nick", "viewer"}, {"note", "死忠"}, {"score", "5200"},
                           {"surplus", "800"}, {"anchorNickName", "主播5"}}});
    return V::array();
}

} // namespace

// Seeding replaces any messages and medal user 10001 already had. The worn medal 3002 is one of
// that user's anchor rows.
void registerMeRoutes(httplib::Server& s, SandboxState& state) {
    {
        std::lock_guard<std::mutex> lock(state.mu);
        state.messages["10001"] = seededMessages();
        state.medals["10001"] = "3002";
    }
    // Every route registered here is a GET run under state.mu through onLocked. It answers 请先登录
    // before the handler runs unless the caller is verified and a known user, and it then passes
    // the handler that uid.
    auto on = [&s, &state](const char* path, std::function<void(const Req&, Res&, const std::string& uid)> h) {
        onLocked(s, state, "GET", path, [&state, h](const Req& req, Res& res) {
            auto uid = verifiedUser(req, state.signingKey);
            if (!uid || !state.users.contains(*uid)) return fail(res, "请先登录");
            h(req, res, *uid);
        });
    };

    on("/user/getMessageList", [&](const Req& req, Res& res, const std::string& uid) {
        V all = state.messages.value(uid, V::array());
        // A missing, zero or negative page_size means 10 and a page below 1 means page 1. With 23
        // messages and page 3, indices 20 to 22 are sent and the total is (23 + 9) / 10 = 3 pages.
        // A page past the end sends no items, and an empty list still reports 1 page.
        int pageSize = std::atoi(param(req, "page_size").c_str());
        if (pageSize < 1) pageSize = 10;
        int page = std::max(1, std::atoi(param(req, "page").c_str()));
        int total = static_cast<int>(all.size());
        int pages = std::max(1, (total + pageSize - 1) / pageSize);
        V items = V::array();
        for (int i = (page - 1) * pageSize; i < total && i < page * pageSize; ++i) items.push_back(all[i]);
        // Both page-count keys carry the same number.
        ok(res, V{{"messageList", items}, {"total_page", pages}, {"totle_page", pages}});
    });
    on("/user/anchor", [&](const Req&, Res& res, const std::string& uid) {
        V rows = anchorsOf(uid);
        std::string worn = base::stringValue(state.medals.value(uid, V()));
        // A row is selected only when its cid equals the worn medal; each anchor row has a
        // different cid, so at most one row is marked.
        for (auto& row : rows) row["is_sel"] = row["cid"] == worn ? "1" : "0";
        ok(res, rows);
    });
    on("/user/setFanMedal", [&](const Req& req, Res& res, const std::string& uid) {
        std::string cid = param(req, "cid");
        // Only a cid among the user's anchors can be worn, and wearing it replaces the previous
        // medal.
        for (const auto& row : anchorsOf(uid))
            if (row["cid"] == cid) {
                state.medals[uid] = cid;
                return ok(res, V(), "佩戴成功");
            }
        fail(res, "您还不是该主播的粉丝");
    });
    on("/user/delFanMedal", [&](const Req& req, Res& res, const std::string& uid) {
        std::string cid = param(req, "cid");
        // Removal only works on the medal actually worn; any other cid is refused and nothing
        // changes.
        if (base::stringValue(state.medals.value(uid, V())) != cid) return fail(res, "未佩戴该勋章");
        state.medals.erase(uid);
        ok(res, V(), "取消佩戴成功");
    });
}

} // namespace sandbox
