// What the stream room reads: the room detail with lines that point back at this sandbox, the rooms'
// live-paced looping HTTP-FLV, subscribing with its codes and free beans with the counts after the gift
// (neither in one's own room; the room hears a bean gift through the chat peer).
#include "SandboxApi.h"
#include "ChatRoutes.h"

#include "../../tests/support/FlvHttpServer.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace sandbox {

using V = base::Value;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// The stream file, loaded once per sandbox state (rooms of every line and quality share it).
struct StreamSource {
    std::string path;
    testsupport::FlvFile flv;
    bool loaded = false;
    std::atomic<bool> stopping{false};
    // Counted even when requests are not recorded, for a script to read through /sandbox/stream.
    std::atomic<long long> detailRequests{0};
    std::atomic<long long> streamRequests{0};
};

// The lines of a room, each quality a path of this sandbox, so the client plays from where it asked.
V streamLines(const std::string& host, const std::string& cid) {
    V lines = V::array();
    for (const char* line : {"cdn1", "cdn2"}) {
        V map = V::object();
        for (const char* q : {"BD", "SD", "HD"})
            map[q] = "http://" + host + "/stream/" + line + "/" + cid + "_" + q + ".flv";
        lines.push_back(map);
    }
    return lines;
}

} // namespace

void registerLiveRoomRoutes(httplib::Server& s, SandboxState& state) {
    auto source = std::make_shared<StreamSource>();
    auto locked = [&state](std::function<void(const Req&, Res&)> h) {
        return [&state, h](const Req& req, Res& res) {
            std::lock_guard<std::mutex> lock(state.mu);
            h(req, res);
        };
    };

    s.Get("/channels/channelDetail", locked([&state, source](const Req& req, Res& res) {
        ++source->detailRequests;
        std::string cid = param(req, "cid");
        if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
        V r = state.rooms[cid];
        std::string host = req.get_header_value("Host");
        // A room whose record says so keeps its own lines (tests point them at a stream of their own).
        bool keep = base::boolValue(base::member(r, "keepStreams"));
        r.erase("keepStreams");
        if (!host.empty() && !keep) r["streamList"] = streamLines(host, cid);
        auto uid = verifiedUser(req, state.signingKey);
        V subs = uid ? state.subscriptions.value(*uid, V::array()) : V::array();
        r["is_desrc"] = std::find(subs.begin(), subs.end(), V(cid)) != subs.end() ? "1" : "0";
        if (uid) {
            r["next_key"] = 1;
            r["next_times"] = 5;  // the first box opens a few seconds into a visit
        }
        ok(res, r);
    }));

    s.Get(R"(/stream/([^/]+)/([^/]+)\.flv)", [&state, source](const Req& req, Res& res) {
        ++source->streamRequests;
        {
            std::lock_guard<std::mutex> lock(state.mu);
            if (source->path != state.streamFile) {
                source->path = state.streamFile;
                source->loaded = !source->path.empty() && source->flv.load(source->path);
            }
        }
        if (!source->loaded) {
            res.status = 404;
            return;
        }
        // A live room never ends by itself: the file plays over and over, paced like a live source.
        Req looping = req;
        looping.params.erase("loops");
        looping.params.emplace("loops", "100000");
        serveLiveFlv(source->flv, looping, res, source->stopping);
    });

    // Control route (unsigned, never called by the client): with `file`, the rooms' streams are that FLV file from
    // the next request on (empty: every stream answers 404); answers the file and the detail and stream requests
    // counted so far.
    s.Get("/sandbox/stream", [&state, source](const Req& req, Res& res) {
        std::string file;
        {
            std::lock_guard<std::mutex> lock(state.mu);
            if (req.has_param("file")) state.streamFile = req.get_param_value("file");
            file = state.streamFile;
        }
        sendJson(res, V{{"file", file},
                        {"detailRequests", source->detailRequests.load()},
                        {"streamRequests", source->streamRequests.load()}});
    });

    s.Get("/user/doSubscribe", locked([&state](const Req& req, Res& res) {
        auto uid = verifiedUser(req, state.signingKey);
        if (!uid || !state.users.contains(*uid)) return fail(res, "请先登录");
        std::string cid = param(req, "channel_id");
        if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
        if (base::describe(base::member(state.rooms[cid], "uid")) == *uid) return fail(res, "不能订阅自己");
        V& subs = state.subscriptions[*uid];
        if (!subs.is_array()) subs = V::array();
        auto it = std::find(subs.begin(), subs.end(), V(cid));
        bool subscribed = it == subs.end();
        if (subscribed) subs.push_back(cid);
        else subs.erase(it);
        V body = V::object();
        body["status"] = 1;
        body["message"] = subscribed ? "订阅成功" : "取消订阅成功";
        // 130: now subscribed; 1300: no longer.
        body["code"] = subscribed ? "130" : "1300";
        body["data"] = V{{"is_desrc", subscribed ? "1" : "0"}};
        sendJson(res, body);
    }));

    s.Post("/user/sendFreeBean", locked([&state](const Req& req, Res& res) {
        auto uid = verifiedUser(req, state.signingKey);
        if (!uid || !state.users.contains(*uid)) return fail(res, "请先登录");
        std::string cid = param(req, "cid");
        if (!state.rooms.contains(cid)) return fail(res, "房间不存在");
        if (base::describe(base::member(state.rooms[cid], "uid")) == *uid) return fail(res, "不能给自己送礼物");
        V& u = state.users[*uid];
        long long ye = u["ye"].get<long long>();
        if (ye < 10) return fail(res, "仙豆不足");
        u["ye"] = ye - 10;
        u["poor"] = std::max<long long>(0, u["poor"].get<long long>() - 10);
        std::string left = std::to_string(u["ye"].get<long long>());
        std::string next = std::to_string(u["poor"].get<long long>());
        // The room hears the gift: ten beans are one unit of a bean line.
        callPeer("/push", V{{"cid", cid},
                            {"body", V{{"msg_type", "beans"},
                                       {"msg_content", V{{"uid", *uid},
                                                         {"username", base::stringValue(base::member(u, "username"))},
                                                         {"amount", "1"},
                                                         {"level", 1}}}}}});
        ok(res, V{{"ye", left}, {"poor", next}, {"userLeftFreeBean", left}, {"nextLVExp", next}}, "赠送成功");
    }));
}

} // namespace sandbox
