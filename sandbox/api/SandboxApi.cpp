#include "SandboxApi.h"

#include "HttpServerStop.h"

#include "platform/base/Crypto.h"
#include "platform/base/Utf16.h"
#include "service/ServiceSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "SandboxRouteList.inc"

namespace sandbox {

std::string md5Hex(const std::string& text) { return base::md5Hex(text); }

SandboxState::SandboxState() {
    // The client's rule: a key that is not 16 printable ASCII characters falls back to the default.
    const char* env = std::getenv("QUIBRA_SIGNING_KEY");
    std::string key = env ? env : "";
    bool valid = key.size() == 16 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7e; });
    signingKey = valid ? key : service::kDefaultSigningKey;
    seed();
}

bool verifySignature(const httplib::Request& req, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> items;
    std::string token;
    int tokens = 0;
    for (const auto& [k, v] : req.params) {
        if (k == "token") {
            token = v;
            ++tokens;
        } else {
            items.emplace_back(k, v);
        }
    }
    if (tokens != 1 || !req.has_param("time")) return false;
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return base::utf16Compare(a.first, b.first) > 0; });
    std::string text;
    for (const auto& item : items) text += item.second;
    text += key;
    return md5Hex(text) == token;
}

std::optional<std::string> verifiedUser(const httplib::Request& req, const std::string& key) {
    std::string uid = param(req, "uid");
    std::string openid = param(req, "mp_openid");
    if (uid.empty() || openid.empty() || !req.has_param("time")) return std::nullopt;
    long long t = std::atoll(req.get_param_value("time").c_str());
    // The credential reads the clock a moment before the signature does.
    for (long long d : {0LL, -1LL, 1LL, -2LL})
        if (md5Hex(uid + key + std::to_string(t + d)) == openid) return uid;
    return std::nullopt;
}

std::string param(const httplib::Request& req, const std::string& key) {
    if (req.has_param(key.c_str())) return req.get_param_value(key.c_str());
    if (req.has_file(key.c_str())) return req.get_file_value(key.c_str()).content;
    return "";
}

bool hasParam(const httplib::Request& req, const std::string& key) {
    return req.has_param(key.c_str()) || req.has_file(key.c_str());
}

void sendJson(httplib::Response& res, const base::Value& body) {
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void ok(httplib::Response& res, const base::Value& data, const std::string& message) {
    base::Value body = base::Value::object();
    body["status"] = 1;
    body["message"] = message;
    if (!data.is_null()) body["data"] = data;
    sendJson(res, body);
}

void fail(httplib::Response& res, const std::string& message, int status) {
    base::Value body = base::Value::object();
    body["status"] = status;
    body["message"] = message;
    sendJson(res, body);
}

namespace {

RecordedRequest record(const httplib::Request& req, bool valid) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.rawTarget = req.target;
    r.contentType = req.get_header_value("Content-Type");
    r.signatureValid = valid;
    // The query in wire order (req.params is sorted).
    std::string target = req.target;
    size_t q = target.find('?');
    if (q != std::string::npos) {
        std::string query = target.substr(q + 1);
        size_t pos = 0;
        while (pos <= query.size()) {
            size_t amp = query.find('&', pos);
            if (amp == std::string::npos) amp = query.size();
            std::string item = query.substr(pos, amp - pos);
            size_t eq = item.find('=');
            std::string k = item.substr(0, eq);
            std::string v = eq == std::string::npos ? "" : item.substr(eq + 1);
            r.query.emplace_back(httplib::detail::decode_url(k, false), httplib::detail::decode_url(v, false));
            if (amp == query.size()) break;
            pos = amp + 1;
        }
    }
    return r;
}

} // namespace

void onLocked(httplib::Server& server, SandboxState& state, const std::string& method, const std::string& path,
              std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    auto locked = [&state, handler](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(state.mu);
        handler(req, res);
    };
    if (method == "GET")
        server.Get(path, locked);
    else
        server.Post(path, locked);
}

void scriptFault(SandboxState& state, const std::string& path, const std::string& mode, int count) {
    std::lock_guard<std::mutex> lock(state.mu);
    auto& queue = state.faults[path];
    if (count <= 0) queue.clear();
    for (int i = 0; i < count; ++i) queue.push_back(mode);
}

void releaseHeld(SandboxState& state, int count) {
    std::lock_guard<std::mutex> lock(state.mu);
    state.releasedBelow = count < 0 ? state.nextHeld : std::min(state.nextHeld, state.releasedBelow + count);
    state.heldChanged.notify_all();
}

int heldReplies(SandboxState& state) {
    std::lock_guard<std::mutex> lock(state.mu);
    return state.held;
}

namespace {
// Set by the routing of a request whose reply is to be held; the same server thread writes that reply.
thread_local bool holdThisReply = false;

std::optional<std::string> takeFault(SandboxState& state, const std::string& path) {
    std::lock_guard<std::mutex> lock(state.mu);
    auto it = state.faults.find(path);
    if (it == state.faults.end() || it->second.empty()) return std::nullopt;
    std::string mode = it->second.front();
    it->second.pop_front();
    return mode;
}

bool accepted(const httplib::Request& req, const SandboxState& state) {
    if (!verifySignature(req, state.signingKey)) return false;
    if (state.maxClockSkewSeconds <= 0) return true;
    long long t = std::atoll(req.get_param_value("time").c_str());
    long long now = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
    return std::llabs(now - t) <= state.maxClockSkewSeconds;
}
} // namespace

void registerAllRoutes(httplib::Server& server, SandboxState& state) {
    server.set_pre_routing_handler([&state](const httplib::Request& req, httplib::Response& res) {
        // The rooms' media is fetched by the player, not through the signed API.
        if (req.path.rfind("/stream/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        // Pictures are plain files the image downloader fetches unsigned.
        if (req.path.rfind("/uploads/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        // Control routes for tests and scripts; the client never calls them.
        if (req.path.rfind("/sandbox/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        if (!accepted(req, state)) {
            res.status = 403;
            fail(res, "签名验证失败");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (auto mode = takeFault(state, req.path)) {
            // The request's body is left unread: the client must not send its next request on this connection.
            if (*mode != "hold" && *mode != "late") res.set_header("Connection", "close");
            if (*mode == "refuse") {
                fail(res, "服务器繁忙，请稍后再试");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (*mode == "fail") {
                res.status = 500;
                res.set_content("Internal Server Error", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (*mode == "hold") holdThisReply = true;
            // As a slow network delivers it: the request reaches the service only once released.
            if (*mode == "late") {
                std::unique_lock<std::mutex> lock(state.mu);
                ++state.held;
                long long number = state.nextHeld++;
                state.heldChanged.wait(lock, [&] { return number < state.releasedBelow || state.stopping; });
                --state.held;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs as each reply is written, when the multipart fields have been read too.
    server.set_post_routing_handler([&state](const httplib::Request& req, httplib::Response&) {
        if (req.path.rfind("/sandbox/", 0) == 0) return;
        std::optional<RecordedRequest> r;
        if (state.recordRequests) {
            r = record(req, accepted(req, state));
            for (const auto& [name, file] : req.files) r->form.emplace_back(name, file.content);
        }
        std::unique_lock<std::mutex> lock(state.mu);
        if (r) state.requests.push_back(std::move(*r));
        if (!holdThisReply) return;
        holdThisReply = false;
        ++state.held;
        long long number = state.nextHeld++;
        state.heldChanged.wait(lock, [&] { return number < state.releasedBelow || state.stopping; });
        --state.held;
    });
    registerRouteFiles(server, state);
}

SandboxServer::SandboxServer(std::string signingKey) {
    if (!signingKey.empty()) state_.signingKey = std::move(signingKey);
    // Headers and body go out in separate writes: without this, Nagle and delayed ACKs stall each reply.
    server_.set_tcp_nodelay(true);
    // The HTTP library closes a connection after five requests by default; a real service keeps it far longer.
    server_.set_keep_alive_max_count(1000);
    // The library's five-second idle limit stays, as a real service keeps an idle connection a while; stopping
    // does not wait for it (HttpServerStop.h).
    server_.new_task_queue = [this] {
        auto* pool = new httplib::ThreadPool(kWorkers);
        // Each worker takes one of these and stays in it until all have come: every one has run once they go.
        for (int i = 0; i < kWorkers; ++i) {
            pool->enqueue([this] {
                std::unique_lock<std::mutex> lock(startMutex_);
                ++workersIn_;
                startChanged_.notify_all();
                startChanged_.wait(lock, [this] { return workersIn_ == kWorkers; });
                ++workersOut_;
                startChanged_.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(startMutex_);
        startChanged_.wait(lock, [this] { return workersOut_ == kWorkers; });
        return pool;
    };
    registerAllRoutes(server_, state_);
}

SandboxServer::~SandboxServer() { stop(); }

int SandboxServer::start(int port, const std::string& host) {
    if (port_ > 0) return port_;
    if (port == 0) {
        port_ = server_.bind_to_any_port(host.c_str());
    } else {
        port_ = server_.bind_to_port(host.c_str(), port) ? port : -1;
    }
    if (port_ <= 0) {
        port_ = 0;
        return 0;
    }
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        std::lock_guard<std::mutex> lock(startMutex_);
        listenEnded_ = true;
        startChanged_.notify_all();
    });
    // The server's thread makes the pool when it starts listening, and is past the pool's warm-up once every
    // worker is back from it.
    std::unique_lock<std::mutex> lock(startMutex_);
    startChanged_.wait(lock, [this] { return workersOut_ == kWorkers || listenEnded_; });
    return port_;
}

void SandboxServer::wait() {
    if (thread_.joinable()) thread_.join();
}

void SandboxServer::stop() {
    {
        std::lock_guard<std::mutex> lock(state_.mu);
        state_.stopping = true;
        state_.heldChanged.notify_all();
    }
    stopHttpServer(server_, thread_, port_);
}

std::vector<RecordedRequest> SandboxServer::requests() {
    std::lock_guard<std::mutex> lock(state_.mu);
    return state_.requests;
}

void SandboxServer::clearRequests() {
    std::lock_guard<std::mutex> lock(state_.mu);
    state_.requests.clear();
}

} // namespace sandbox
