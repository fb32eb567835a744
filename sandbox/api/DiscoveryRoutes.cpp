// What the discovery screens read: banners, hot lives and recommended game sections for the home page, the
// room pages of every game and of all rooms, the game list, the user's channel tabs, subscriptions, watched
// rooms' state, search and the per-streamer live reminders. Thirty rooms over the home tabs' games (DOTA2
// "23", 英雄联盟 "17", CS:GO "20") join rooms 3001-3008, two of them phone lives; every picture is an absolute
// address on the sandbox, served as a small PNG.
#include "SandboxApi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// A 4 x 4 PNG for every discovery picture.
const unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xdf, 0xe0, 0x00, 0x47, 0x0c, 0xc4, 0x71, 0x00, 0xe2, 0xa2, 0x1b, 0xf1,
    0x80, 0x1e, 0xfe, 0xc2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Rooms per page of /channels/channelpage (the client sends no page size).
constexpr int kRoomPage = 12;
// Rows per page of the subscription and reminder lists.
constexpr int kUserPage = 10;

struct Game {
    const char* gid;
    const char* name;
    const char* title;  // room titles of the game
    int rooms;
};

// The home tabs' three games first; 守望先锋 carries the two phone lives.
const Game kGames[] = {
    {"23", "DOTA2", "刀塔天梯局", 14}, {"17", "英雄联盟", "峡谷排位", 8}, {"20", "CS:GO", "竞技匹配", 6},
    {"30", "守望先锋", "手机直播", 2},
};
// The other games of the service (rooms 3001-3008 play them).
const std::pair<const char*, const char*> kOtherGames[] = {{"1", "王者荣耀"}, {"2", "英雄联盟手游"}, {"3", "我的世界"}, {"4", "炉石传说"}};

// A field of a room as text, whatever other areas stored there.
std::string text(const V& r, const char* key)
{
    const V& v = base::member(r, key);
    return v.is_null() ? std::string() : base::describe(v);
}

std::string origin(const Req& req) { return "http://" + req.get_header_value("Host"); }
std::string picture(const Req& req, const std::string& kind, const std::string& id)
{
    return origin(req) + "/uploads/discovery/" + kind + "/" + id + ".png";
}

V allGames()
{
    V list = V::array();
    for (const auto& g : kGames) list.push_back(V{{"gid", g.gid}, {"cname", g.name}});
    for (const auto& [gid, name] : kOtherGames) list.push_back(V{{"gid", gid}, {"cname", name}});
    return list;
}

std::string gameName(const std::string& gid)
{
    for (const auto& g : allGames())
        if (g["gid"] == gid) return g["cname"].get<std::string>();
    return "";
}

// Every room in room-id order, optionally of one game.
std::vector<V> rooms(SandboxState& state, const std::string& gid = "")
{
    std::vector<V> list;
    for (auto& [cid, r] : state.rooms.items())
        if (gid.empty() || text(r, "gid") == gid) list.push_back(r);
    std::sort(list.begin(), list.end(), [](const V& a, const V& b) {
        return base::intValue(base::member(a, "cid")) < base::intValue(base::member(b, "cid"));
    });
    return list;
}

// A room as the lists give it: its room id under both `id` and `cid`, pictures absolute.
V listed(const Req& req, const V& r)
{
    std::string cid = text(r, "cid");
    V e = V::object();
    for (const char* k : {"cid", "id", "uid", "channel", "gid", "gname", "username", "views", "is_live"})
        if (r.contains(k)) e[k] = r[k];
    e["nickname"] = text(r, "username");
    // A crowd's rooms share one cover, so a thousand of them cost one picture.
    e["img"] = picture(req, "cover", r.contains("cover") ? text(r, "cover") : cid);
    e["image"] = e["img"];
    e["head_img"] = picture(req, "avatar", text(r, "uid"));
    e["screenType"] = base::intValue(base::member(r, "screenType"));
    return e;
}

int pageOf(const Req& req, const char* key)
{
    int p = std::atoi(param(req, key).c_str());
    return p < 1 ? 1 : p;
}

int pages(size_t count, int size) { return count == 0 ? 1 : static_cast<int>((count + size - 1) / size); }

template <class T> std::vector<T> slice(const std::vector<T>& all, int page, int size)
{
    std::vector<T> out;
    for (size_t i = static_cast<size_t>((page - 1) * size); i < all.size() && i < static_cast<size_t>(page * size); ++i)
        out.push_back(all[i]);
    return out;
}

V array(const std::vector<V>& items)
{
    V a = V::array();
    for (const auto& i : items) a.push_back(i);
    return a;
}

std::optional<std::string> signedIn(const Req& req, Res& res, SandboxState& state)
{
    auto uid = verifiedUser(req, state.signingKey);
    if (!uid || !state.users.contains(*uid)) {
        fail(res, "请先登录");
        return std::nullopt;
    }
    return uid;
}

std::vector<std::string> subscribed(SandboxState& state, const std::string& uid)
{
    std::vector<std::string> out;
    for (const auto& cid : state.subscriptions.value(uid, V::array()))
        if (cid.is_string() && state.rooms.contains(cid.get<std::string>())) out.push_back(cid.get<std::string>());
    return out;
}

void sendWithPages(Res& res, const V& data, int totalPages)
{
    V body = V::object();
    body["status"] = 1;
    body["message"] = "成功";
    body["total_page"] = totalPages;
    body["data"] = data;
    sendJson(res, body);
}

// First room id of a crowd (far above every seeded room).
constexpr int kCrowdBase = 60001;

// Replaces the crowd with `count` live rooms of game `gid` (count 0: no crowd). Paging tests list a thousand rooms.
void setCrowd(SandboxState& state, const std::string& gid, int count)
{
    // Rooms are an ordered object, where each insert or erase by key walks the whole list: the table is rebuilt
    // in one pass instead, which halves the cost of a thousand rooms.
    const V base = state.rooms.value("3002", V::object());
    V::object_t kept;
    for (auto& [cid, r] : state.rooms.get_ref<V::object_t&>())
        if (!r.contains("crowd")) kept.emplace_back(cid, std::move(r));
    for (int i = 0; i < count; ++i) {
        V r = base;
        std::string id = std::to_string(kCrowdBase + i);
        r["cid"] = id;
        r["id"] = id;
        r["uid"] = std::to_string(kCrowdBase + 100000 + i);
        r["channel"] = "人山人海" + std::to_string(i + 1);
        r["gid"] = gid;
        r["gname"] = gameName(gid);
        r["username"] = "路人" + std::to_string(i + 1);
        r["views"] = "1";
        r["is_live"] = "1";
        r["screenType"] = "0";
        r["cover"] = std::to_string(kCrowdBase);
        r["crowd"] = true;
        kept.emplace_back(id, std::move(r));  // crowd ids are above every other room's
    }
    state.rooms.get_ref<V::object_t&>() = std::move(kept);
}

} // namespace

void registerDiscoveryRoutes(httplib::Server& s, SandboxState& state) {
    {
        std::lock_guard<std::mutex> lock(state.mu);
        int cid = 3101;
        for (const auto& g : kGames) {
            for (int i = 1; i <= g.rooms; ++i, ++cid) {
                V r = state.rooms.value("3002", V::object());
                std::string id = std::to_string(cid);
                char streamer[32];
                std::snprintf(streamer, sizeof streamer, "主播%s%02d", g.gid, i);
                r["cid"] = id;
                r["id"] = id;
                r["uid"] = std::to_string(20000 + cid);
                r["channel"] = std::string(g.title) + std::to_string(i);
                r["gid"] = g.gid;
                r["gname"] = g.name;
                r["username"] = streamer;
                r["content"] = std::string("欢迎来到") + streamer + "的直播间";
                r["headimg"] = "/uploads/discovery/avatar/" + r["uid"].get<std::string>() + ".png";
                r["img"] = "/uploads/discovery/cover/" + id + ".png";
                r["views"] = std::to_string(2000 - (cid - 3101) * 50);
                r["is_live"] = i % 5 == 0 ? "0" : "1";
                r["screenType"] = std::string(g.gid) == "30" ? std::to_string(i) : "0";
                state.rooms[id] = r;
            }
        }
        // The signed-in sandbox user follows a few of the new rooms too.
        V& subs = state.subscriptions["10001"];
        if (!subs.is_array()) subs = V::array();
        for (const char* c : {"3101", "3102", "3115"})
            if (std::find(subs.begin(), subs.end(), V(c)) == subs.end()) subs.push_back(c);
    }
    auto locked = [&state](std::function<void(const Req&, Res&)> h) {
        return [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
    };

    // Control route (unsigned, never called by the client): `count` more live rooms of game `gid` (default
    // "23"), replacing an earlier crowd; count 0 removes it.
    s.Get("/sandbox/discovery/crowd", locked([&state](const Req& req, Res& res) {
        std::string gid = req.has_param("gid") ? req.get_param_value("gid") : "23";
        int count = std::atoi(req.get_param_value("count").c_str());
        if (count < 0 || count > 100000) {
            res.status = 400;
            return sendJson(res, V{{"error", "count is 0 to 100000"}});
        }
        setCrowd(state, gid, count);
        sendJson(res, V{{"gid", gid}, {"count", count}});
    }));

    s.Get(R"(/uploads/discovery/[a-z]+/[0-9]+\.png)", [](const Req&, Res& res) {
        res.set_content(std::string(reinterpret_cast<const char*>(kPicture), sizeof kPicture), "image/png");
    });

    s.Get("/channels/getBanner", locked([&state](const Req& req, Res& res) {
        V list = V::array();
        list.push_back(V{{"image", picture(req, "banner", "1")}, {"img_title", text(base::member(state.rooms, "3101"), "channel")},
                         {"img_url", "3101"}, {"screenType", 0}, {"is_channel", 1}});
        list.push_back(V{{"image", picture(req, "banner", "2")}, {"img_title", "ZeririRO赛事专题"},
                         {"img_url", origin(req) + "/sandbox/pages/event"}, {"screenType", 0}, {"is_channel", 0}});
        list.push_back(V{{"image", picture(req, "banner", "3")}, {"img_title", text(base::member(state.rooms, "3130"), "channel")},
                         {"img_url", "3130"}, {"screenType", 2}, {"is_channel", 0}});
        ok(res, list);
    }));

    s.Get("/channels/getRecmmend", locked([&state](const Req& req, Res& res) {
        V list = V::array();
        for (const auto& r : rooms(state))
            if (text(r, "is_live") == "1" && list.size() < 6) {
                V e = listed(req, r);
                list.push_back(V{{"cid", e["cid"]}, {"gid", e["gid"]}, {"image", e["image"]}, {"channel", e["channel"]},
                                 {"screenType", e["screenType"]}});
            }
        V body = V::object();
        body["status"] = 1;
        body["message"] = "成功";
        body["icon"] = picture(req, "icon", "0");
        body["data"] = list;
        sendJson(res, body);
    }));

    s.Get("/channels/get_rec_games", locked([&state](const Req& req, Res& res) {
        V sections = V::array();
        for (const auto& g : kGames) {
            V cards = V::array();
            for (const auto& r : rooms(state, g.gid)) {
                if (cards.size() == 4) break;
                V e = listed(req, r);
                e.erase("cid");
                cards.push_back(e);
            }
            sections.push_back(V{{"icon", picture(req, "icon", g.gid)}, {"gid", g.gid}, {"cname", g.name}, {"data", cards}});
        }
        ok(res, sections);
    }));

    s.Get("/channels/channelpage", locked([&state](const Req& req, Res& res) {
        std::string gid = param(req, "gid");
        auto all = rooms(state, gid);
        int page = pageOf(req, "page");
        V items = V::array();
        for (const auto& r : slice(all, page, kRoomPage)) items.push_back(listed(req, r));
        V data{{"list", items}};
        if (!gid.empty()) data["allPage"] = pages(all.size(), kRoomPage);
        ok(res, data);
    }));

    s.Get("/channels/getGameList", locked([](const Req& req, Res& res) {
        V list = V::array();
        for (const auto& g : allGames())
            list.push_back(V{{"gid", g["gid"]}, {"cname", g["cname"]}, {"images", picture(req, "game", g["gid"].get<std::string>())}});
        ok(res, list);
    }));

    s.Get("/User/get_games", locked([&state](const Req& req, Res& res) {
        // "1" stands for the signed-out user.
        std::string uid = param(req, "uid");
        std::string gids = "23,17,20";
        if (uid != "1") {
            auto user = signedIn(req, res, state);
            if (!user) return;
            if (state.users[*user].contains("sub_games")) gids = text(state.users[*user], "sub_games");
        }
        V isSub = V::array();
        std::string rest = gids + ",";
        for (size_t at = 0, comma; (comma = rest.find(',', at)) != std::string::npos; at = comma + 1) {
            std::string gid = rest.substr(at, comma - at);
            if (gid.empty() || gid == "0" || gameName(gid).empty()) continue;
            isSub.push_back(V{{"cname", gameName(gid)}, {"gid", gid}});
        }
        // The editor seeds its first four channels from here: "推荐" and the home tabs' games come first.
        V disSub = V::array({V{{"cname", "推荐"}, {"gid", "0"}}});
        for (const auto& g : allGames()) disSub.push_back(g);
        ok(res, V{{"isSub", isSub}, {"disSub", disSub}});
    }));

    s.Get("/User/setSubGame", locked([&state](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        state.users[*uid]["sub_games"] = param(req, "gids");
        ok(res, V(), "设置成功");
    }));

    s.Get("/user/getUsersSubscribe", locked([&state](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        auto subs = subscribed(state, *uid);
        int page = pageOf(req, "page");
        V list = V::array();
        for (const auto& cid : slice(subs, page, kUserPage)) {
            V e = listed(req, state.rooms[cid]);
            list.push_back(V{{"channel", e["channel"]}, {"nickname", e["nickname"]}, {"image", e["image"]},
                             {"views", e["views"]}, {"is_live", e["is_live"]}, {"gid", e["gid"]}, {"uid", e["uid"]},
                             {"cid", e["cid"]}, {"screenType", e["screenType"]}});
        }
        sendWithPages(res, list, pages(subs.size(), kUserPage));
    }));

    s.Get("/channels/getChannelIsLive", locked([&state](const Req& req, Res& res) {
        // In the order asked; rooms the service does not know are left out.
        V list = V::array();
        std::string rest = param(req, "cids") + ",";
        for (size_t at = 0, comma; (comma = rest.find(',', at)) != std::string::npos; at = comma + 1) {
            std::string cid = rest.substr(at, comma - at);
            if (state.rooms.contains(cid)) list.push_back(listed(req, state.rooms[cid]));
        }
        ok(res, list);
    }));

    s.Post("/channels/getSearchList", locked([&state](const Req& req, Res& res) {
        std::string kw = param(req, "kw");
        std::vector<V> found;
        for (const auto& r : rooms(state)) {
            if (kw.empty() || text(r, "channel").find(kw) != std::string::npos ||
                text(r, "username").find(kw) != std::string::npos) {
                V e = listed(req, r);
                e.erase("cid");
                found.push_back(e);
            }
        }
        int page = pageOf(req, "total_page");
        ok(res, V{{"list", array(slice(found, page, 20))}, {"total_page", pages(found.size(), 20)}},
           found.empty() ? "没有找到相关直播" : "搜索成功");
    }));

    s.Get("/user/getGuanzhu", locked([&state](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        auto subs = subscribed(state, *uid);
        V remind = state.reminders.value(*uid, V::object());
        V list = V::array();
        for (const auto& cid : slice(subs, pageOf(req, "page"), kUserPage)) {
            const V& r = state.rooms[cid];
            const V& send = base::member(remind, cid);
            list.push_back(V{{"roomID", cid}, {"anchorName", text(r, "username")},
                             {"icon", picture(req, "avatar", text(r, "uid"))}, {"is_send", send.is_null() ? "1" : text(remind, cid.c_str())},
                             {"uid", text(r, "uid")}, {"game", gameName(text(r, "gid"))}});
        }
        sendWithPages(res, list, pages(subs.size(), kUserPage));
    }));

    s.Get("/user/setGuanzhu", locked([&state](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        std::string cid = param(req, "cid"), isSend = param(req, "is_send");
        if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
        if (isSend != "0" && isSend != "1") return fail(res, "参数错误");
        state.reminders[*uid][cid] = isSend;
        ok(res, V(), isSend == "1" ? "已开启开播提醒" : "已关闭开播提醒");
    }));
}

} // namespace sandbox
