// Gifts: the room's gift list, paid sends that charge the gift's currency, and the paid-gift push that
// the room hears through the chat peer, one combo per room, sender and gift.
#include "ChatRoutes.h"
#include "SandboxApi.h"

#include <chrono>
#include <cstdio>
#include <map>

namespace sandbox {

using V = base::Value;

namespace {

// Prices stay as text so the gift list hands them to the client unchanged; sendGift parses them
// with atof when charging.
struct Gift {
    const char* id;
    const char* name;
    const char* price1;
    const char* price2;
    const char* price3;
};

// Every price rule of the panel: coins only, beans only, free beans only, coins and beans, and two
// combinations that show no price.
const Gift kGifts[] = {
    {"1", "鲜花", "1", "0", "0"},   {"2", "跑车", "100", "0", "0"},  {"3", "火箭", "500", "0", "0"},
    {"4", "香蕉", "0", "500", "0"}, {"5", "仙桃", "0", "0", "3"},    {"6", "飞机", "1", "1000", "0"},
    {"7", "蛋糕", "1", "0", "5"},   {"8", "掌声", "0", "0", "0"},
};

// Linear search over kGifts; an unknown id gives nullptr, which sendGift turns into a failure.
const Gift* findGift(const std::string& id) {
    for (const auto& g : kGifts)
        if (id == g.id) return &g;
    return nullptr;
}

std::string giftPath(const Gift& g) { return std::string("/uploads/gift/") + g.id + ".png"; }

// A combo ends after this many idle seconds.
constexpr double kComboIdle = 3.0;

// Formats to two decimals, then drops trailing zeros and a bare point: 99.5 gives "99.50" and then
// "99.5", and 100 gives "100".
std::string money2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// A 1 x 1 PNG for every gift picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                              0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

} // namespace

void registerGiftRoutes(httplib::Server& server, SandboxState& state) {
    // Every numeric id gets the same picture bytes, including ids that no gift has.
    server.Get(R"(/uploads/gift/(\d+)\.png)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
    });

    server.Get("/channels/getGiftInfo", [&state](const httplib::Request& req, httplib::Response& res) {
        std::string base = "http://" + req.get_header_value("Host");
        V list = V::array();
        for (const auto& g : kGifts)
            list.push_back(V{{"id", g.id}, {"name", g.name}, {"img", base + giftPath(g)}, {"price1", g.price1},
                             {"price2", g.price2}, {"price3", g.price3}, {"pos", g.id}});
        V body = V::object();
        body["status"] = 1;
        body["message"] = "成功";
        body["data"] = list;
        // The gift list is built without the lock, which covers only the read of the user's
        // balances; visitors who are not signed in see both balances as "0".
        auto uid = verifiedUser(req, state.signingKey);
        std::lock_guard<std::mutex> lock(state.mu);
        if (uid && state.users.contains(*uid)) {
            const V& u = state.users[*uid];
            body["money"] = V{{"money_one_get", u["money_one_get"]}, {"money_two_get", u["money_two_get"]}};
        } else {
            body["money"] = V{{"money_one_get", "0"}, {"money_two_get", "0"}};
        }
        body["is_mobile"] = 0;
        sendJson(res, body);
    });

    server.Get("/user/sendGift", [&state](const httplib::Request& req, httplib::Response& res) {
        auto uid = verifiedUser(req, state.signingKey);
        std::string cid = param(req, "cid");
        const Gift* gift = findGift(param(req, "gift"));
        // A missing or non-numeric count parses as 0 and is refused below.
        long long count = std::atoll(param(req, "t_count").c_str());
        V push;
        V body = V::object();
        {
            std::lock_guard<std::mutex> lock(state.mu);
            // The checks run in this order, so a visitor who is not signed in is told to sign in
            // even when the room or gift is also unknown.
            if (!uid || !state.users.contains(*uid)) return fail(res, "请先登录");
            if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
            if (!gift) return fail(res, "礼物不存在");
            if (count <= 0) return fail(res, "礼物个数不能为0");
            V& u = state.users[*uid];
            double p1 = std::atof(gift->price1), p2 = std::atof(gift->price2), p3 = std::atof(gift->price3);
            // Only the first positive price, in coins, beans, free beans order, is charged: gift 6
            // (1, 1000, 0) takes 1 coin per gift and no beans, and gift 8, with no price, charges
            // nothing and still succeeds.
            if (p1 > 0) {
                double have = std::atof(base::stringValue(u["money_one_get"]).c_str());
                if (have < p1 * count) return fail(res, "晶币不足，请充值");
                u["money_one_get"] = money2(have - p1 * count);
            } else if (p2 > 0) {
                double have = std::atof(base::stringValue(u["money_two_get"]).c_str());
                if (have < p2 * count) return fail(res, "晶豆不足");
                u["money_two_get"] = money2(have - p2 * count);
            } else if (p3 > 0) {
                // Free beans are kept as a whole number, so p3 * count is cut to an integer before
                // it is subtracted.
                long long have = u["ye"].get<long long>();
                if (have < p3 * count) return fail(res, "仙豆不足");
                u["ye"] = have - static_cast<long long>(p3 * count);
            }
            body["status"] = 1;
            body["message"] = "赠送成功";
            body["money"] = V{{"ye", u["ye"]}, {"money_one_get", u["money_one_get"]}, {"money_two_get", u["money_two_get"]}};
            body["poor"] = u["poor"];

            auto now = std::chrono::steady_clock::now();
            // One combo per room, sender and gift, keyed as cid|uid|gift id and kept across
            // requests in state.giftCombos.
            auto& combo = state.giftCombos[cid + "|" + *uid + "|" + gift->id];
            // An idle gap longer than kComboIdle seconds restarts the run. Sending 5 and then 3
            // within three seconds pushes before 5 and now 8, while the same 3 sent after four
            // seconds pushes before 0 and now 3.
            if (combo.count > 0 && std::chrono::duration<double>(now - combo.last).count() > kComboIdle) combo.count = 0;
            long long before = combo.count;
            combo.count += count;
            combo.last = now;
            // The push is built inside the lock because it reads the user's name and avatar from
            // state.
            push = V{{"msg_type", "gift"},
                     {"msg_content", V{{"uid", *uid}, {"username", u["username"]}, {"head_img", u.value("avatar", "")},
                                       {"gift", gift->id}, {"gift_name", gift->name}, {"gift_url", giftPath(*gift)},
                                       {"send_gift_bef_num", std::to_string(before)},
                                       {"send_gift_now_num", std::to_string(combo.count)}}}};
        }
        // The peer is called after state.mu is released, and its result is ignored, so the
        // sender's reply does not depend on whether the peer took the push.
        sendJson(res, body);
        // Everybody in the room hears the gift, the sender included.
        callPeer("/push", V{{"cid", cid}, {"body", push}});
    });
}

} // namespace sandbox
