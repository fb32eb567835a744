// The wallet: orders, receipt verification (each store transaction credited once, whatever is resent),
// the coin-to-bean exchange, the monthly records, and the fault control route.
#include "SandboxApi.h"

#include "platform/base/Crypto.h"
#include "platform/kits/StoreKit.h"
#include "platform/kits/StoreReceipt.h"

#include <cstdio>
#include <ctime>
#include <functional>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Money is kept as text with two decimals; 128.5 becomes "128.50".
std::string twoDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The coin balance is stored as a string, so it is read back through describe and atof; text that
// is not a number counts as 0.
double coinsOf(const V& user) { return std::atof(base::describe(base::member(user, "money_one_get")).c_str()); }

// Coins a store product buys: the number its catalogue title starts with ("6晶币" -> 6); 0 when unknown.
double coinsForProduct(const std::string& productId) {
    // Loaded once on first use and then reused by every later call.
    static const std::vector<kits::SKProduct> catalogue = kits::StoreScript::catalogue();
    for (const auto& p : catalogue)
        if (p.productIdentifier == productId) return std::atof(p.localizedTitle.c_str());
    return 0;
}

// The store's purchases in a verification body {"receipt-data":"<base64 receipt>"}; nullopt when it is not one.
std::optional<std::vector<kits::StorePurchase>> purchasesOf(const std::string& body) {
    // Each step that does not fit the expected body (not JSON, no string receipt-data, bad base64)
    // returns nullopt, which the caller treats as an invalid receipt.
    auto json = base::parseJson(body);
    if (!json) return std::nullopt;
    const V& data = base::member(*json, "receipt-data");
    if (!data.is_string()) return std::nullopt;
    auto bytes = base::base64Decode(data.get<std::string>());
    if (!bytes) return std::nullopt;
    return kits::StoreReceipt::verify(*bytes);
}

// Midnight plus twelve hours, in UTC through timegm, so record times do not depend on the host's
// time zone.
long long noonOf(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return static_cast<long long>(timegm(&t));
}

bool isFutureMonth(int year, int month) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    // Compares against the current UTC year and month; the current month itself is not in the
    // future.
    return year > t.tm_year + 1900 || (year == t.tm_year + 1900 && month > t.tm_mon + 1);
}

// The caller's verified uid, or a refusal.
std::optional<std::string> signedIn(SandboxState& state, const Req& req, Res& res) {
    // Refuses both a failed signature check and a verified uid that is not among the seeded users.
    auto uid = verifiedUser(req, state.signingKey);
    if (!uid || !state.users.contains(*uid)) {
        fail(res, "请先登录");
        return std::nullopt;
    }
    return uid;
}

} // namespace

void registerWalletRoutes(httplib::Server& s, SandboxState& state) {
    auto on = [&s, &state](const char* method, const char* path, std::function<void(const Req&, Res&)> h) {
        // Sends every wallet route through onLocked, so each handler runs under state.mu.
        onLocked(s, state, method, path, std::move(h));
    };

    on("GET", "/memberpayIOS/generateAppleOrder", [&](const Req& req, Res& res) {
        auto uid = signedIn(state, req, res);
        if (!uid) return;
        // Order ids are QB1, QB2 and so on. nextOrder only grows under the lock, so two orders
        // never share an id.
        std::string id = "QB" + std::to_string(state.nextOrder++);
        state.orders[id] = V{{"uid", *uid}, {"number", param(req, "number")}, {"content", param(req, "content")}};
        ok(res, V{{"apple_orderid", id}}, "下单成功");
    });
    on("POST", "/Notifypay/notifyApplePay", [&](const Req& req, Res& res) {
        auto uid = signedIn(state, req, res);
        if (!uid) return;
        std::string id = param(req, "apple_orderid");
        // The order must exist and belong to the caller, so one user's order cannot be paid with
        // another's receipt.
        if (!state.orders.contains(id) || state.orders[id]["uid"] != *uid) return fail(res, "订单不存在");
        auto purchases = purchasesOf(param(req, "receipt_data"));
        if (!purchases) return fail(res, "凭证无效");
        V& user = state.users[*uid];
        double balance = coinsOf(user);
        // Each new transaction adds its product's coins and is recorded in credited. Resending the
        // same receipt then adds nothing: 128.50 plus a 6-coin purchase gives 134.50, and a resend
        // keeps 134.50. Unknown products are skipped and not recorded. The balance is written back
        // and success is replied even when nothing was credited.
        for (const auto& p : *purchases) {
            if (state.credited.contains(p.transactionId)) continue;
            double coins = coinsForProduct(p.productId);
            if (coins <= 0) continue;
            balance += coins;
            state.credited[p.transactionId] = *uid;
        }
        user["money_one_get"] = twoDecimals(balance);
        ok(res, V{{"coin", user["money_one_get"]}, {"money_one_get", user["money_one_get"]}}, "充值成功");
    });
    on("GET", "/user/exchangePay", [&](const Req& req, Res& res) {
        auto uid = signedIn(state, req, res);
        if (!uid) return;
        // atoll gives 0 for bad input, which the check below refuses.
        long long money = std::atoll(param(req, "money").c_str());
        V& u = state.users[*uid];
        double one = coinsOf(u);
        if (money <= 0 || one < money) return fail(res, "晶币不足");
        u["money_one_get"] = twoDecimals(one - money);
        // One coin buys 1000 beans: exchanging 100 coins takes 128.50 down to 28.50 and 3000 beans
        // up to 103000.
        long long beans = std::atoll(base::describe(u["money_two_get"]).c_str()) + money * 1000;
        u["money_two_get"] = std::to_string(beans);
        ok(res, V{{"coin", u["money_one_get"]}, {"beans", u["money_two_get"]}}, "兑换成功");
    });
    on("GET", "/user/showMemberrechargeRecord", [&](const Req& req, Res& res) {
        if (!signedIn(state, req, res)) return;
        int year = std::atoi(param(req, "year").c_str()), month = std::atoi(param(req, "month").c_str());
        // A bad or future month is not an error; it gets a successful empty list.
        if (year < 2000 || month < 1 || month > 12 || isFutureMonth(year, month)) return ok(res, V::array());
        V groups = V::array();
        // Account numbers join year*100+month, the day and the entry index, so they stay distinct
        // across months.
        int serial = year * 100 + month;
        // Groups are listed newest day first. Day 12 has two records, the second an hour later,
        // and only the first record of each day has status "2". createts is always 60 seconds
        // before updatets.
        for (int day : {25, 12, 3}) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
            V group = V::array();
            for (int i = 0; i < (day == 12 ? 2 : 1); ++i) {
                long long t = noonOf(year, month, day) + i * 3600;
                group.push_back(V{{"acount", "QB" + std::to_string(serial) + std::to_string(day) + std::to_string(i)},
                                  {"pay_money", day == 3 ? "6" : "18"}, {"status", i == 0 ? "2" : "1"},
                                  {"createts", std::to_string(t - 60)}, {"updatets", std::to_string(t)},
                                  {"date", date}});
            }
            groups.push_back(group);
        }
        ok(res, groups);
    });
    on("GET", "/user/showMemberpayRecord", [&](const Req& req, Res& res) {
        if (!signedIn(state, req, res)) return;
        int year = std::atoi(param(req, "year").c_str()), month = std::atoi(param(req, "month").c_str());
        if (year < 2000 || month < 1 || month > 12 || isFutureMonth(year, month)) return ok(res, V::array());
        // bizhong "2" lists beans; any other value lists the other currency.
        bool beans = param(req, "bizhong") == "2";
        V groups = V::array();
        // Two days with two entries each, for rooms 3001 and 3002; the second entry is two hours
        // earlier than the first.
        for (int day : {20, 8}) {
            V group = V::array();
            for (int i = 0; i < 2; ++i)
                group.push_back(V{{"channelid", std::to_string(3001 + i)}, {"other_uid", "20002"},
                                  {"memberpay_type_act", beans ? "晶豆" : "火箭"}, {"amount", beans ? "100" : "1"},
                                  {"addtime", std::to_string(noonOf(year, month, day) - i * 7200)}});
            groups.push_back(group);
        }
        ok(res, groups);
    });

    // Control routes (unsigned, never called by the client): the next `count` replies of `path` are refused,
    // fail or are held; release lets held replies go.
    s.Get("/sandbox/fault", [&state](const Req& req, Res& res) {
        std::string path = req.get_param_value("path");
        std::string mode = req.get_param_value("mode");
        // Without count the fault applies to one reply. atoi turns a non-numeric count into 0,
        // which clears the path's faults.
        int count = req.has_param("count") ? std::atoi(req.get_param_value("count").c_str()) : 1;
        // Only refuse, fail and hold are accepted here.
        if (path.empty() || (mode != "refuse" && mode != "fail" && mode != "hold")) {
            res.status = 400;
            return sendJson(res, V{{"error", "path and mode (refuse, fail, hold) are needed"}});
        }
        scriptFault(state, path, mode, count);
        sendJson(res, V{{"path", path}, {"mode", mode}, {"count", count}});
    });
    s.Get("/sandbox/release", [&state](const Req&, Res& res) {
        // The count is read before releasing, so the reply reports how many replies were let go.
        int held = heldReplies(state);
        releaseHeld(state);
        sendJson(res, V{{"released", held}});
    });
}

} // namespace sandbox
