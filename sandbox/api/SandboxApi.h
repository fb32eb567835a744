#pragma once
// The service double: a cpp-httplib server with in-memory data that checks every request's
// signature with the shared signing key and answers the endpoints in the service's reply envelope.
//
// Adding routes: put a file named <Area>Routes.cpp in this folder defining
//     void register<Area>Routes(httplib::Server& server, sandbox::SandboxState& state);
// The build picks it up and registerAllRoutes() calls it (the service routes come last, so an
// area's route wins over a placeholder of the same path). Handlers run on server threads: take
// state.mu around any access to the data.
#include <httplib.h>

#include "platform/base/Value.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

// One request as it arrived (tests check what the client sent).
struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;  // in wire order, decoded
    std::vector<std::pair<std::string, std::string>> form;   // multipart fields
    std::string contentType;
    bool signatureValid = false;
    std::string rawTarget;  // path and query as sent
};

struct SandboxState {
    std::mutex mu;
    std::string signingKey;
    // 0: do not compare `time` with the server clock (tests drive a virtual clock).
    int maxClockSkewSeconds = 0;

    // In-memory data, seeded by seed(): users by uid, rooms by cid, games, and per-user lists.
    base::Value users = base::Value::object();
    base::Value rooms = base::Value::object();
    base::Value games = base::Value::array();
    base::Value subscriptions = base::Value::object();  // uid -> [cid]
    base::Value reminders = base::Value::object();      // uid -> {cid: is_send}
    base::Value messages = base::Value::object();       // uid -> [message]
    base::Value orders = base::Value::object();         // order id -> {uid, number}
    long long nextOrder = 1;
    base::Value smsCodes = base::Value::object();           // "mobile|type" -> latest SMS code
    base::Value captchaChallenges = base::Value::object();  // qbCookieId -> challenge

    // Media the rooms point at (set by quibra-sandbox's options; empty in tests that do not need them):
    // an FLV file served as live-paced looping HTTP-FLV for every room line, and the RTMP ingest's base
    // address (rtmp://host:port/app) for phone lives.
    std::string streamFile;
    std::string rtmpBase;

    bool recordRequests = true;
    std::vector<RecordedRequest> requests;

    // Wallet: store transactions already credited (transaction id -> uid), the fan medal worn per user.
    base::Value credited = base::Value::object();
    base::Value medals = base::Value::object();

    // Gift combos by "cid|uid|gift": the running count and when it last grew. Each server keeps its own,
    // so a combo never outlives the server it was sent to.
    struct GiftCombo {
        long long count = 0;
        std::chrono::steady_clock::time_point last;
    };
    std::map<std::string, GiftCombo> giftCombos;
    // QQ sign-ins still to answer with code 110 (kept here for the same reason).
    int qqRetries = 0;

    // Scripted faults: per path, what the next replies do ("refuse": status 0, "fail": HTTP 500,
    // "hold": handled, but the reply waits until releaseHeld() or the server stops; "late": handled only then, as
    // a request a slow network delivers). Under mu.
    std::map<std::string, std::deque<std::string>> faults;
    std::condition_variable heldChanged;
    long long nextHeld = 0;      // held replies are numbered in the order they are held
    long long releasedBelow = 0; // those numbered below this go
    int held = 0;
    bool stopping = false;

    SandboxState();
    void seed();
};

// Signature check of a request's query: MD5 of the values in descending key order (UTF-16 code
// units), then the key; compared with `token`.
bool verifySignature(const httplib::Request& req, const std::string& key);
// The signed-in caller: `uid` (query or form) whose `mp_openid` matches the key and the request's time.
std::optional<std::string> verifiedUser(const httplib::Request& req, const std::string& key);
std::string md5Hex(const std::string& text);

// A parameter from the query or, failing that, the multipart form.
std::string param(const httplib::Request& req, const std::string& key);
bool hasParam(const httplib::Request& req, const std::string& key);

// Envelope replies (application/json; the service also answers text/html).
void ok(httplib::Response& res, const base::Value& data = base::Value(), const std::string& message = "成功");
void fail(httplib::Response& res, const std::string& message, int status = 0);
void sendJson(httplib::Response& res, const base::Value& body);

// Registers a route whose handler runs under state.mu (method "GET" or "POST").
void onLocked(httplib::Server& server, SandboxState& state, const std::string& method, const std::string& path,
              std::function<void(const httplib::Request&, httplib::Response&)> handler);

// Faults for the next `count` replies of a path (mode "refuse", "fail", "hold" or "late"); count 0 clears them.
void scriptFault(SandboxState& state, const std::string& path, const std::string& mode, int count = 1);
// Lets the held replies (and late requests) go, oldest first: `count` of them, or every one; how many are held
// right now.
void releaseHeld(SandboxState& state, int count = -1);
int heldReplies(SandboxState& state);

// Every route: signature check and recording first, then each <Area>Routes file.
void registerAllRoutes(httplib::Server& server, SandboxState& state);

// A running sandbox on 127.0.0.1 (port 0: a random one), served on its own thread.
class SandboxServer {
public:
    explicit SandboxServer(std::string signingKey = "");
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // Returns once every thread of the server has run and waits for work: a test may take every descriptor
    // right after, and a thread first running then dies in the sanitizers' first check of it (which takes a pipe).
    int start(int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    void wait();  // blocks while serving

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    SandboxState& state() { return state_; }
    httplib::Server& server() { return server_; }

    // Recorded requests (copy, under the lock).
    std::vector<RecordedRequest> requests();
    void clearRequests();

private:
    SandboxState state_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Each kept-alive connection holds a worker; pages that fetch dozens of pictures at once would otherwise
    // leave API requests waiting for an idle connection to time out.
    static constexpr int kWorkers = 64;
    // Workers of the pool that have run, and those back from it; whether the server's thread stopped serving.
    std::mutex startMutex_;
    std::condition_variable startChanged_;
    int workersIn_ = 0;
    int workersOut_ = 0;
    bool listenEnded_ = false;
};

} // namespace sandbox
