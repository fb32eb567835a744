// The service API's endpoints with in-memory data.
#include "SandboxApi.h"

#include "platform/base/Crypto.h"

#include <functional>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

V room(const std::string& cid, const std::string& uid, const std::string& title, const std::string& gid,
       const std::string& gname, const std::string& username, int views, bool live) {
    V r = V::object();
    r["cid"] = cid;
    r["id"] = cid;
    r["uid"] = uid;
    r["channel"] = title;
    r["content"] = "欢迎来到" + username + "的直播间";
    r["gid"] = gid;
    r["gname"] = gname;
    r["username"] = username;
    r["headimg"] = "/uploads/avatar/" + uid + ".png";
    r["img"] = "/uploads/cover/" + cid + ".jpg";
    // The other counters are derived from views; views 1280 gives desrc_count "128" and experience
    // "3840".
    r["views"] = std::to_string(views);
    r["is_live"] = live ? "1" : "0";
    r["screenType"] = 0;
    r["desrc_count"] = std::to_string(views / 10);
    r["experience"] = std::to_string(views * 3);
    r["defaultBitRate"] = "SD";
    r["cdn_key"] = 0;
    r["cdn_count"] = "2";
    V lines = V::array();
    for (const char* host : {"cdn1", "cdn2"}) {
        V line = V::object();
        for (const char* q : {"BD", "SD", "HD"})
            line[q] = std::string("http://127.0.0.1:18081/") + host + "/" + cid + "_" + q + ".flv";
        lines.push_back(line);
    }
    r["streamList"] = lines;
    r["is_activity"] = "0";
    r["activity_url"] = "";
    r["activity_img"] = "";
    return r;
}

// The caller's verified uid, or a failure reply.
std::optional<std::string> requireUser(const Req& req, Res& res, SandboxState& state) {
    // Both checks are needed: a correctly signed uid that seed() never created is refused too. The
    // failure reply is already written, so a caller only has to return on nullopt.
    auto uid = verifiedUser(req, state.signingKey);
    if (!uid || !state.users.contains(*uid)) {
        fail(res, "请先登录");
        return std::nullopt;
    }
    return uid;
}

// Cuts one page out of list and reports the page count, rounded up. Seven items with pageSize 3
// give total_page 3, and page 3 holds only the seventh item. An empty list still reports one page.
// A page past the end gives an empty list.
V paged(V list, int page, int pageSize) {
    int total = static_cast<int>(list.size());
    int pages = total == 0 ? 1 : (total + pageSize - 1) / pageSize;
    V slice = V::array();
    // The i >= 0 test stops the loop before it starts when page is below 1.
    for (int i = (page - 1) * pageSize; i >= 0 && i < total && i < page * pageSize; ++i) slice.push_back(list[i]);
    V d = V::object();
    d["list"] = slice;
    d["total_page"] = pages;
    return d;
}

int pageOf(const Req& req, const char* key = "page") {
    // atoi gives 0 for a missing or non-numeric value, so such a request lands on page 1.
    int p = std::atoi(param(req, key).c_str());
    return p < 1 ? 1 : p;
}

} // namespace

// Rebuilds games, rooms and the per-user lists from scratch. Users are only overwritten by uid,
// and the wallet, SMS, captcha and fault data are left as they are.
void SandboxState::seed() {
    auto user = [&](const std::string& uid, const std::string& name, const std::string& pwd, const std::string& cid,
                    const std::string& mobile, const std::string& one, const std::string& two, long long ye,
                    long long poor) {
        V u = V::object();
        u["uid"] = uid;
        u["username"] = name;
        // The login compares this digest with the digest it sends, so the plain password is never
        // stored.
        u["password"] = md5Hex(pwd);  // kept as the digest the login sends
        u["avatar"] = "/uploads/avatar/" + uid + ".png";
        u["channel"] = name + "的直播间";
        u["email"] = name + "@zeririro.test";
        // An empty mobile or cid leaves the key out entirely; the second user has neither.
        if (!mobile.empty()) u["mobile"] = mobile;
        if (!cid.empty()) u["cid"] = cid;
        u["money_one_get"] = one;
        u["money_two_get"] = two;
        u["ye"] = ye;
        u["poor"] = poor;
        // Room-type display names; the publish addresses are made per request (PhoneLiveRoutes.cpp).
        u["live_type"] = V::array({V{{"screentype1", "横屏直播"}}, V{{"screentype2", "竖屏直播"}}});
        users[uid] = u;
    };
    // Only user 10001 owns a room (3001), so only that user has a cid.
    user("10001", "zeririro", "123456", "3001", "13800000001", "128.50", "3000", 150, 50);
    user("10002", "viewer", "654321", "", "", "0", "20", 40, 60);

    games = V::array();
    const char* names[] = {"王者荣耀", "英雄联盟", "我的世界", "炉石传说"};
    for (int i = 0; i < 4; ++i) {
        V g = V::object();
        g["gid"] = std::to_string(i + 1);
        g["gname"] = names[i];
        g["img"] = "/uploads/game/" + std::to_string(i + 1) + ".png";
        games.push_back(g);
    }
    rooms = V::object();
    rooms["3001"] = room("3001", "10001", "今晚上分", "1", names[0], "zeririro", 1280, true);
    // Rooms 3002 to 3008 belong to uids 20002 to 20008, which are not seeded users. gid and gname
    // both come from i % 4, so they match; for example i = 5 gives gid "2" and the second name.
    // Views are 100 * i. Rooms 3003 and 3006 (i divisible by 3) are offline.
    for (int i = 2; i <= 8; ++i) {
        std::string cid = std::to_string(3000 + i);
        rooms[cid] = room(cid, std::to_string(20000 + i), "房间" + std::to_string(i), std::to_string((i % 4) + 1),
                          names[i % 4], "主播" + std::to_string(i), 100 * i, i % 3 != 0);
    }
    subscriptions = V::object();
    reminders = V::object();
    messages = V::object();
    orders = V::object();
}

void registerServiceRoutes(httplib::Server& s, SandboxState& st) {
    auto& state = st;
    // Each handler takes the state lock.
    auto on = [&s, &state](const char* method, const char* path, std::function<void(const Req&, Res&)> h) {
        // h is copied into the wrapper, while state is held by reference, so the state must
        // outlive the server.
        auto wrapped = [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
        if (std::string(method) == "GET")
            s.Get(path, wrapped);
        else
            s.Post(path, wrapped);
    };

    // Unsigned and fixed: any caller gets the same update payload.
    on("GET", "/channels/getUpdate", [&](const Req&, Res& res) {
        ok(res, V{{"version", "1.0.0"}, {"url", "http://127.0.0.1:18080/download"}, {"desc", "修复已知问题"}, {"Compuls", 0}});
    });
    on("POST", "/user/uploadMobileImg", [&](const Req& req, Res& res) {
        auto uid = requireUser(req, res, state);
        if (!uid) return;
        // Only the base64 decoding is checked; the image bytes are thrown away and the avatar
        // points at a fixed "_new" address.
        if (!base::base64Decode(param(req, "head_img"))) return fail(res, "图片格式错误");
        std::string url = "/uploads/avatar/" + *uid + "_new.png";
        state.users[*uid]["avatar"] = url;
        ok(res, V{{"avatar", url}}, "上传成功");
    });
    on("GET", "/userlogin/findPwd", [&](const Req& req, Res& res) {
        // The only email check is the presence of '@'; no mail data is kept.
        if (param(req, "email").find('@') == std::string::npos) return fail(res, "邮箱格式错误");
        ok(res, V(), "邮件已发送");
    });
    on("POST", "/user/userSetting", [&](const Req& req, Res& res) {
        auto uid = requireUser(req, res, state);
        if (!uid) return;
        // An empty or missing nick_name keeps the current name, but the reply still reports
        // success.
        if (!param(req, "nick_name").empty()) state.users[*uid]["username"] = param(req, "nick_name");
        ok(res, V(), "设置成功");
    });
    on("POST", "/user/submitFeedback", [&](const Req& req, Res& res) {
        if (!requireUser(req, res, state)) return;
        if (param(req, "content").empty()) return fail(res, "内容不能为空");
        ok(res, V(), "感谢您的反馈");
    });
    // Placeholder for the chat area's own route, which is registered first and wins when present.
    on("POST", "/user/sendmsg", [&](const Req& req, Res& res) {
        // Needs a signed-in user even though nothing is stored.
        if (!requireUser(req, res, state)) return;
        if (param(req, "data").empty()) return fail(res, "消息不能为空");
        ok(res, V(), "发送成功");
    });
}

} // namespace sandbox
