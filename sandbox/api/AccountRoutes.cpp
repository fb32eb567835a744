// Accounts: login, QQ sign-in, registration, password changes and recovery, binding a mobile, and the
// captcha and SMS steps in front of them. Passwords are kept as MD5 digests: the login sends one,
// every other form sends the plain text, which is digested on arrival. SMS codes are random, one per
// number and purpose, and leave the service only through the unsigned control route (never a log).
#include "SandboxApi.h"

#include "platform/kits/CaptchaResult.h"
#include "service/ServiceSettings.h"

#include <cstdlib>
#include <map>
#include <random>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Builds the reply the account forms read: status, message and a verity_token that is the MD5 of
// the status digits followed by the signing key, so the token differs between success (1) and
// failure (0).
V verityReply(SandboxState& state, int status, const std::string& message) {
    V body = V::object();
    body["status"] = status;
    body["message"] = message;
    body["verity_token"] = md5Hex(std::to_string(status) + state.signingKey);
    return body;
}

// Returns the caller's uid only when the request verifies against the signing key and names an
// existing account; otherwise the failure reply is already written, so callers just return.
std::optional<std::string> signedIn(const Req& req, Res& res, SandboxState& state) {
    auto uid = verifiedUser(req, state.signingKey);
    if (uid && state.users.contains(*uid)) return uid;
    fail(res, "请先登录");
    return std::nullopt;
}

// A new account with empty balances; `passwordDigest` empty: no password set.
V newUser(const std::string& uid, const std::string& name, const std::string& passwordDigest) {
    return V{{"uid", uid}, {"username", name}, {"password", passwordDigest}, {"money_one_get", "0"},
             {"money_two_get", "0"}, {"ye", 0}, {"poor", 100}};
}

// Each digit is drawn separately from the shared random_device, so a count of 6 gives six
// characters and leading zeros are possible, e.g. "034917".
std::string randomDigits(int count) {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + digit(device));
    return out;
}

// Codes are keyed by number and purpose; registration uses an empty purpose, giving keys like
// "123456|".
std::string codeKey(const std::string& mobile, const std::string& type) { return mobile + "|" + type; }

// True when `code` is the latest one sent to the number for that purpose; a code is good once.
bool takeCode(SandboxState& state, const std::string& mobile, const std::string& type, const std::string& code) {
    const std::string key = codeKey(mobile, type);
    // An empty code never matches, and a matching code is erased, so a second use of it fails.
    if (code.empty() || !state.smsCodes.contains(key) || state.smsCodes[key] != code) return false;
    state.smsCodes.erase(key);
    return true;
}

// The name an account signs in with: its own login name when it has that field, else its user name.
std::string loginName(const V& user) {
    // QQ accounts carry an empty login_name, so this returns an empty string for them rather than
    // falling back to their nickname; a non-string field also gives an empty string.
    const V& name = user.contains("login_name") ? user["login_name"] : user["username"];
    return name.is_string() ? name.get<std::string>() : std::string();
}

// Consumes one of the retries set by /sandbox/qq110; with qqRetries at 0 or below nothing changes.
bool takeScriptedRetry(SandboxState& state) {
    if (state.qqRetries <= 0) return false;
    --state.qqRetries;
    return true;
}

// The first field must be non-empty and equal to the second, so two empty fields do not match.
bool passwordsMatch(const Req& req, const char* first, const char* second) {
    return !param(req, first).empty() && param(req, first) == param(req, second);
}

} // namespace

void registerAccountRoutes(httplib::Server& s, SandboxState& state) {
    // Wraps each handler so it runs under state.mu, one route at a time on the shared state; any
    // method other than "GET" is registered as POST.
    auto on = [&s, &state](const char* method, const char* path, std::function<void(const Req&, Res&)> h) {
        auto locked = [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
        if (std::string(method) == "GET")
            s.Get(path, locked);
        else
            s.Post(path, locked);
    };

    on("POST", "/userlogin/user_login", [&](const Req& req, Res& res) {
        std::string name = param(req, "username");
        for (auto& [uid, u] : state.users.items()) {
            // Matches the login name or the bound mobile; the first account that matches decides
            // the result, and a password mismatch there ends the search.
            if (loginName(u) == name || (u.contains("mobile") && u["mobile"] == name)) {
                // The stored digest is compared with passwd as sent; an account with no password
                // (empty digest) never signs in here.
                if (u["password"] == "" || u["password"] != param(req, "passwd")) break;
                V body = verityReply(state, 1, "登录成功");
                body["uid"] = uid;
                return sendJson(res, body);
            }
        }
        sendJson(res, verityReply(state, 0, "用户名或密码错误"));
    });
    on("POST", "/userlogin/qqconnectCallback", [&](const Req& req, Res& res) {
        std::string openid = param(req, "qq_openid");
        if (openid.empty()) return sendJson(res, verityReply(state, 0, "QQ登录失败"));
        if (takeScriptedRetry(state)) {
            V body = verityReply(state, 0, "请稍后重试");
            body["code"] = 110;
            return sendJson(res, body);
        }
        // The uid is derived from the openid, so the same QQ identity always maps to the same
        // account: "5" plus the first five hex digits of the openid's MD5.
        std::string uid = "5" + md5Hex(openid).substr(0, 5);
        // Hex letters become digits by their character code mod 10: 'a' (97) becomes '7' and 'f'
        // (102) becomes '2', so the uid is all digits.
        for (char& c : uid) if (c > '9') c = '0' + (c % 10);
        if (!state.users.contains(uid)) {
            // A new QQ identity: the QQ nickname, no login name and no password until the user completes it.
            V u = newUser(uid, param(req, "nickName"), "");
            u["login_name"] = "";
            u["nickname_ok"] = false;
            state.users[uid] = u;
        }
        const V& u = state.users[uid];
        V body = verityReply(state, 1, "登录成功");
        body["code"] = 200;
        body["uid"] = uid;
        body["is_password"] = u["password"] == "" ? "0" : "1";
        // Accounts without nickname_ok, such as those made by registration, count as having a
        // confirmed nickname.
        body["is_nickname"] = u.value("nickname_ok", true) ? "1" : "0";
        body["nickname"] = u["username"];
        if (!loginName(u).empty()) body["username"] = loginName(u);
        sendJson(res, body);
    });
    // Control route: the next `times` QQ sign-ins answer code 110.
    on("GET", "/sandbox/qq110", [&](const Req& req, Res& res) {
        // A missing or non-numeric times reads as 0 through atoi, which turns the retries off.
        state.qqRetries = std::atoi(req.get_param_value("times").c_str());
        sendJson(res, V{{"times", state.qqRetries}});
    });
    on("POST", "/user/checknickname", [&](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        std::string nick = param(req, "nick_name");
        if (nick.empty()) return fail(res, "昵称不能为空");
        // Nicknames must differ from every other account's user name; the caller's own current
        // name is allowed.
        for (auto& [id, u] : state.users.items())
            if (id != *uid && u["username"] == nick) return fail(res, "昵称已存在");
        state.users[*uid]["username"] = nick;
        state.users[*uid]["nickname_ok"] = true;
        ok(res, V(), "修改成功");
    });
    on("POST", "/userlogin/user_reg", [&](const Req& req, Res& res) {
        // The checks run in order, so a password mismatch is reported before the SMS code is
        // looked at and the code is not spent.
        if (!passwordsMatch(req, "user_pwd", "confirm_pwd")) return sendJson(res, verityReply(state, 0, "两次密码不一致"));
        const std::string mobile = param(req, "mobile");
        if (!takeCode(state, mobile, "", param(req, "mobile_code")))
            return sendJson(res, verityReply(state, 0, "短信验证码错误"));
        // The new uid follows the account count: with three accounts it is "10004".
        std::string uid = std::to_string(10000 + state.users.size() + 1);
        V u = newUser(uid, param(req, "nick_name"), md5Hex(param(req, "user_pwd")));
        u["mobile"] = mobile;
        state.users[uid] = u;
        V body = verityReply(state, 1, "注册成功");
        body["uid"] = uid;
        sendJson(res, body);
    });
    on("POST", "/user/edit_passwd", [&](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        V& u = state.users[*uid];
        // old_pwd is compared with the stored value as sent, without digesting it; an account with
        // no password cannot change it here.
        if (u["password"] == "" || u["password"] != param(req, "old_pwd")) return fail(res, "原密码错误");
        if (!passwordsMatch(req, "new_pwd", "confirm_pwd")) return fail(res, "两次密码不一致");
        u["password"] = md5Hex(param(req, "new_pwd"));
        ok(res, V(), "修改成功");
    });
    on("GET", "/channels/geet_response_str", [&](const Req& req, Res& res) {
        // The challenge is the MD5 of the cookie id and 12 random digits; asking again replaces
        // the stored challenge for that cookie.
        const std::string challenge = md5Hex(param(req, "qbCookieId") + randomDigits(12));
        state.captchaChallenges[param(req, "qbCookieId")] = challenge;
        ok(res, V{{"success", 1}, {"gt", service::kCaptchaServiceId}, {"challenge", challenge}});
    });
    on("POST", "/channels/geet_success_validate", [&](const Req& req, Res& res) {
        const std::string cookie = param(req, "qbCookieId");
        if (!state.captchaChallenges.contains(cookie)) return fail(res, "验证失败");
        const std::string challenge = state.captchaChallenges[cookie];
        // All three fields must equal what the captcha kit derives from the stored challenge.
        if (param(req, "geetest_challenge") != challenge ||
            param(req, "geetest_validate") != kits::captchaValidateFor(challenge) ||
            param(req, "geetest_seccode") != kits::captchaSeccodeFor(challenge))
            return fail(res, "验证失败");
        // Erased after success, so each challenge validates once.
        state.captchaChallenges.erase(cookie);
        ok(res, V(), "验证成功");
    });
    on("GET", "/userlogin/checkSingleField", [&](const Req& req, Res& res) {
        // The check carries no caller: a number on any account is taken.
        const std::string mobile = param(req, "mobile");
        for (auto& [id, u] : state.users.items())
            if (u.contains("mobile") && u["mobile"] == mobile)
                return fail(res, param(req, "functype") == "bind_mobile" ? "该手机号已绑定其他账号" : "该手机号已被使用");
        ok(res, V(), "可以使用");
    });
    on("GET", "/userlogin/mobilePostApi", [&](const Req& req, Res& res) {
        const std::string mobile = param(req, "mobile");
        // Only numbers of at least six characters get a code; a new request replaces any earlier
        // code for the same number and purpose.
        if (mobile.size() < 6) return fail(res, "手机号格式错误");
        state.smsCodes[codeKey(mobile, param(req, "type"))] = randomDigits(6);
        ok(res, V(), "验证码已发送");
    });
    on("POST", "/userlogin/findPwd", [&](const Req& req, Res& res) {
        const std::string mobile = param(req, "mobile");
        // Here the code is checked before the passwords, so a mismatched repeat still spends the
        // code.
        if (!takeCode(state, mobile, "pwd", param(req, "mobile_yzm"))) return fail(res, "短信验证码错误");
        if (!passwordsMatch(req, "tel_pwd", "tel_pwd2")) return fail(res, "两次密码不一致");
        // Resets the password of the first account bound to that number.
        for (auto& [id, u] : state.users.items())
            if (u.contains("mobile") && u["mobile"] == mobile) {
                u["password"] = md5Hex(param(req, "tel_pwd"));
                return ok(res, V(), "密码已重置");
            }
        fail(res, "该手机号未注册");
    });
    on("GET", "/user/updateMobile", [&](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        // The code must have been sent for purpose "bindmobile" to the new number; the number is
        // not compared with other accounts here.
        if (!takeCode(state, param(req, "mobile"), "bindmobile", param(req, "mobile_code")))
            return fail(res, "短信验证码错误");
        state.users[*uid]["mobile"] = param(req, "mobile");
        ok(res, V(), "绑定成功");
    });
    on("POST", "/userlogin/bindUserNameAndPwd", [&](const Req& req, Res& res) {
        auto uid = signedIn(req, res, state);
        if (!uid) return;
        if (!passwordsMatch(req, "user_pwd", "confirm_pwd")) return fail(res, "两次密码不一致");
        // Because loginName falls back to the user name, the new login name also may not equal the
        // user name of another account that has no login_name field.
        for (auto& [id, u] : state.users.items())
            if (id != *uid && loginName(u) == param(req, "username")) return fail(res, "登录账号已存在");
        state.users[*uid]["login_name"] = param(req, "username");
        state.users[*uid]["password"] = md5Hex(param(req, "user_pwd"));
        ok(res, V(), "绑定成功");
    });
    on("POST", "/userlogin/updateUserpwd", [&](const Req& req, Res& res) {
        // Fails unless uid names an existing account; the new password is digested before it is
        // stored.
        std::string uid = param(req, "uid");
        if (!state.users.contains(uid)) return fail(res, "用户不存在");
        if (!passwordsMatch(req, "new_pwd", "confirm_pwd")) return fail(res, "两次密码不一致");
        state.users[uid]["password"] = md5Hex(param(req, "new_pwd"));
        ok(res, V(), "设置成功");
    });
    // Control route for tests and scripts (unsigned, never called by the client).
    on("GET", "/sandbox/sms", [&](const Req& req, Res& res) {
        // Registration asks for its code without a type; scripts name that purpose "none".
        std::string type = req.get_param_value("type");
        // Maps "none" to the empty purpose that registration codes are stored under.
        if (type == "none") type.clear();
        const std::string key = codeKey(req.get_param_value("mobile"), type);
        // A number and purpose with no pending code, e.g. after the code was used, answers 404
        // with an empty code.
        if (!state.smsCodes.contains(key)) {
            res.status = 404;
            return sendJson(res, V{{"code", ""}});
        }
        sendJson(res, V{{"code", state.smsCodes[key]}});
    });
}

} // namespace sandbox
