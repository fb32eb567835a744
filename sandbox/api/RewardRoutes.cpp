// Free rewards: the room's treasure boxes (six, then "7"), the task list with its sign-in entry, signing in
// and claiming a task's free beans.
#include "SandboxApi.h"

namespace sandbox {

using V = base::Value;

namespace {

// The caller's verified uid (under the state lock), or a refusal.
std::optional<std::string> user(const httplib::Request& req, httplib::Response& res, SandboxState& state) {
    auto uid = verifiedUser(req, state.signingKey);
    // A uid whose signature checks out but has no user record is refused too. The failure reply is
    // already written when nullopt returns, so callers only return.
    if (!uid || !state.users.contains(*uid)) {
        fail(res, "请先登录");
        return std::nullopt;
    }
    return uid;
}

// Seconds to wait for box n (the first wait is seeded by the room detail).
int boxWait(int key) { return 5 * key; }

// The tid, written as a decimal string, keys the user's "tasks" object, and credits is the number
// of beans a claim adds.
struct Task {
    long long tid;
    const char* name;
    const char* icon;
    long long credits;
};
// Task 100 is the sign-in: only /user/userSignIn grants it, and getTaskFreeBean skips it.
const Task kTasks[] = {
    {1, "观看直播10分钟", "/uploads/task/1.png", 10},
    {2, "赠送一次礼物", "/uploads/task/2.png", 20},
    {3, "分享直播间", "/uploads/task/3.png", 20},
    {100, "每日签到", "/uploads/task/100.png", 10},
};

// Makes sure the user has a "tasks" object, so that the value() and index calls on it below have
// an object to work on.
V& userState(SandboxState& state, const std::string& uid) {
    V& u = state.users[uid];
    if (!u.contains("tasks")) u["tasks"] = V::object();
    return u;
}

} // namespace

void registerRewardRoutes(httplib::Server& server, SandboxState& state) {
    server.Get("/task/minTaskGet", [&state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(state.mu);
        auto uid = user(req, res, state);
        if (!uid) return;
        V& u = state.users[*uid];
        // boxes_taken counts the boxes claimed so far, from 0 to 6. With taken = 2 and no key, key
        // 3 pays 15 beans and answers next_key "4" with next_times "20".
        int taken = static_cast<int>(u.value("boxes_taken", 0LL));
        // Without a key the caller claims the next box.
        int key = hasParam(req, "key") ? std::atoi(param(req, "key").c_str()) : taken + 1;
        V body = V::object();
        // Once six boxes are taken, every request gets the completed reply with next_key "7",
        // whatever key it sends.
        if (taken >= 6) {
            body["status"] = 0;
            body["message"] = "宝箱领取完成";
            body["data"] = V{{"next_key", "7"}, {"next_times", "0"}, {"ye", std::to_string(u["ye"].get<long long>())}};
            return sendJson(res, body);
        }
        // Boxes open strictly in order: repeating or skipping one is refused and changes nothing.
        if (key != taken + 1) {
            body["status"] = 0;
            body["message"] = "未到领取时间";
            return sendJson(res, body);
        }
        // Box n pays 5 × n beans, so the six boxes together pay 105.
        long long money = 5 * key;
        u["ye"] = u["ye"].get<long long>() + money;
        u["boxes_taken"] = key;
        body["status"] = 1;
        body["message"] = "获得" + std::to_string(money) + "仙豆";
        // After box 6 the reply points at "7" with no wait, which matches the completed reply
        // above.
        body["data"] = V{{"next_key", std::to_string(key + 1 > 6 ? 7 : key + 1)},
                         {"next_times", std::to_string(key + 1 > 6 ? 0 : boxWait(key + 1))},
                         {"ye", std::to_string(u["ye"].get<long long>())},
                         {"money", std::to_string(money)}};
        sendJson(res, body);
    });

    server.Get("/task/getAllTaskStat", [&state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(state.mu);
        auto uid = user(req, res, state);
        if (!uid) return;
        V& u = userState(state, *uid);
        // Icon paths become absolute URLs on the Host the request came to.
        std::string base = "http://" + req.get_header_value("Host");
        V list = V::array();
        for (const auto& t : kTasks) {
            std::string id = std::to_string(t.tid);
            // A task with no entry in "tasks" counts as not claimed.
            bool got = u["tasks"].value(id, false);
            // The first two tasks are done from the start; sharing never is here.
            bool done = t.tid != 3;
            list.push_back(V{{"name", t.name}, {"icon", base + t.icon}, {"buttonTxt", got ? "已领取" : "领取"},
                             {"tid", t.tid}, {"is_get", got ? 1 : 0}, {"complete_stat", done ? "yes" : "no"}});
        }
        ok(res, list);
    });

    server.Get("/user/userSignIn", [&state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(state.mu);
        auto uid = user(req, res, state);
        if (!uid) return;
        V& u = userState(state, *uid);
        // A second sign-in is refused and leaves the beans unchanged.
        if (u["tasks"].value("100", false)) return fail(res, "今天已经签到过了");
        u["tasks"]["100"] = true;
        u["ye"] = u["ye"].get<long long>() + 10;
        ok(res, V{{"info", V{{"userLeftFreeBean", u["ye"]}}}}, "签到成功");
    });

    server.Get("/task/getTaskFreeBean", [&state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(state.mu);
        auto uid = user(req, res, state);
        if (!uid) return;
        V& u = userState(state, *uid);
        std::string id = param(req, "task_id");
        const Task* task = nullptr;
        for (const auto& t : kTasks)
            if (std::to_string(t.tid) == id && t.tid != 100) task = &t;
        if (!task) return fail(res, "任务不存在");
        // The already-claimed check comes before the completion check, so a claimed task always
        // reports 已经领取过了.
        if (u["tasks"].value(id, false)) return fail(res, "已经领取过了");
        bool done = task->tid != 3;
        // Task 3 is never complete here, so it can never be claimed.
        if (!done) return fail(res, "任务未完成");
        u["tasks"][id] = true;
        u["ye"] = u["ye"].get<long long>() + task->credits;
        V body = V::object();
        body["status"] = 1;
        body["message"] = "";
        // Unlike ok(), credits and the new balance sit at the top of the body, with no data
        // member.
        body["credits"] = task->credits;
        body["ye"] = u["ye"];
        sendJson(res, body);
    });
}

} // namespace sandbox
