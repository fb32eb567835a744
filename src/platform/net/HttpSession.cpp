/*
 * An HTTP client over libcurl's multi interface, driven by the main RunLoop. libcurl's socket and
 * timer callbacks turn into fd sources and one deadline on the loop. Each wake-up runs act: a step
 * of libcurl, then collectFinished turns finished transfers into HttpResponse values, then flush
 * runs the queued deliveries in order. Public calls build a shared Task and hand it to start,
 * which moves to the loop thread when needed, because the task table and libcurl belong to the
 * loop alone. Callbacks inside libcurl only record and queue. An optional URLCache serves fresh
 * GET replies without a transfer and revalidates stale ones with conditional headers. Easy handles
 * are recycled.
 */
#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/base/RunLoop.h"
#include "platform/net/URLCache.h"

namespace net {

namespace {

// Only Running tasks deliver anything. Done is set when the one delivery runs, and Cancelled by
// cancel or by the destructor.
enum State : int { Running = 0, Done = 1, Cancelled = 2 };

// 32 MiB, which is 33554432 bytes. It is used unless the environment or setMaxReplyBytes gives a
// positive limit.
constexpr std::uint64_t kDefaultMaxReply = 32ull * 1024 * 1024;

std::string reasonPhrase(int status) {
    switch (status) {
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timeout";
    case 413: return "payload too large";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "not implemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timeout";
    // Codes not listed fall back by class: 418 gives "client error", 599 "server error", and a 304
    // that reached the caller gives "unacceptable status".
    default: return status >= 500 ? "server error" : (status >= 400 ? "client error" : "unacceptable status");
    }
}

Error transportError(CURLcode rc, const char* detail) {
    Error e;
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        e.code = ErrorCode::TimedOut;
        e.message = "The request timed out.";
        break;
    case CURLE_COULDNT_CONNECT:
        e.code = ErrorCode::CannotConnectToHost;
        e.message = "Could not connect to the server.";
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        e.code = ErrorCode::CannotFindHost;
        e.message = "A server with the specified hostname could not be found.";
        break;
    case CURLE_URL_MALFORMAT:
        e.code = ErrorCode::BadURL;
        e.message = "bad URL";
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        e.code = ErrorCode::UnsupportedURL;
        e.message = "unsupported URL";
        break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        e.code = ErrorCode::NetworkConnectionLost;
        e.message = "The network connection was lost.";
        break;
    default:
        e.code = ErrorCode::Unknown;
        e.message = curl_easy_strerror(rc);
        break;
    }
    // errbuf detail from libcurl, when present, is added in parentheses after the standard
    // message.
    if (detail && *detail) e.message += std::string(" (") + detail + ")";
    return e;
}

Error cancelledError() { return Error{ErrorCode::Cancelled, "cancelled", {}}; }

Error tooLargeError(std::uint64_t limit) {
    return Error{ErrorCode::DataLengthExceedsMaximum,
                 "The reply is larger than the limit of " + std::to_string(limit) + " bytes.", {}};
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// scheme://host:port of a URL (resolved against `base` when relative), or empty when it cannot be read.
std::string originOf(const std::string& url, const std::string& base = {}) {
    CURLU* u = curl_url();
    if (!u) return {};
    bool ok = true;
    // The base is parsed first and the URL is set over it, so a relative Location like "/next"
    // resolves against the request URL.
    if (!base.empty()) ok = curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
    ok = ok && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    std::string out;
    if (ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        out = lower(scheme) + "://" + lower(host) + ":" + port;
    // curl_free ignores null, so all three are freed even when a get failed part-way.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return out;
}

// Names arrive already lowercased. These are the only headers kept in replyHeaders for the URL
// cache.
bool isCachingHeader(const std::string& name) {
    return name == "cache-control" || name == "pragma" || name == "expires" || name == "date" || name == "age" ||
           name == "etag" || name == "last-modified" || name == "vary";
}

} // namespace

struct HttpSession::Impl {
    // Held by shared_ptr in the task table and in queued events. libcurl gets raw pointers to it
    // (PRIVATE, WRITEDATA, HEADERDATA) for as long as its easy handle is attached.
    struct Task {
        HttpSession::TaskId id = 0;
        int state = Running;
        Completion completion;
        StreamHandlers stream;
        bool streaming = false;

        CURL* easy = nullptr;
        curl_mime* mime = nullptr;
        curl_slist* headers = nullptr;
        std::string url;
        std::string body;
        std::uint64_t received = 0;
        // Copied from the session when the task starts, so a later setMaxReplyBytes does not
        // change a transfer already running.
        std::uint64_t maxReply = kDefaultMaxReply;
        // Makes the stream's response handler queued at most once per task.
        bool responseQueued = false;
        char errbuf[CURL_ERROR_SIZE] = {0};
        // The latest reply's status line and caching headers (a redirect or 100 starts them again).
        int replyStatus = 0;
        std::vector<std::pair<std::string, std::string>> replyHeaders;
        // Set by a callback that stops the transfer on purpose.
        std::optional<Error> abortError;
        // Lets the static libcurl callbacks reach the session's task table and event queue.
        Impl* owner = nullptr;

        // URL cache: whether the reply may be kept, and the stored reply being revalidated.
        bool cacheable = false;
        std::optional<CachedReply> stale;
        // Unix time at start, used by the cache for freshness and for refreshing stored replies.
        double requestTime = 0;
    };

    CURLM* multi = nullptr;
    base::RunLoop& loop = base::RunLoop::main();
    base::RunLoop::SourceId timerSource = 0;
    // One loop source per socket libcurl watches, kept in step by onSocketChange.
    std::unordered_map<curl_socket_t, base::RunLoop::SourceId> sockets;
    std::map<TaskId, std::shared_ptr<Task>> tasks; // loop thread only
    std::atomic<size_t> pending{0};                // tasks.size(), readable from any thread
    // Deliveries in arrival order; run by flush() after each turn of I/O, or by a posted flush.
    std::deque<std::function<void()>> events;
    // Set to false by the destructor. Posted closures hold it weakly, and flush holds a copy, so a
    // delivery that destroys the session stops the queue loop without touching freed state.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::atomic<TaskId> nextId{1};
    std::atomic<double> requestTimeout{15.0};
    std::atomic<double> connectTimeout{10.0};
    std::atomic<std::uint64_t> maxReply{HttpSession::defaultMaxReplyBytes()};
    // The sum of CURLINFO_NUM_CONNECTS over finished transfers, so a request on a reused
    // keep-alive connection adds 0.
    std::atomic<long> connections{0};
    std::shared_ptr<URLCache> cache;
    std::vector<CURL*> spare; // reset easy handles, ready for the next request

    Impl() {
        static std::once_flag once;
        // libcurl's global setup runs once per process, however many sessions are created.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 16L);
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocketChange);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimerChange);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        // One deadline for the whole multi handle, armed by onTimerChange. When it fires, libcurl
        // handles its timeouts.
        timerSource = loop.addIoDeadline([this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~Impl() {
        *alive = false;
        // Tasks are torn down without deliveries: the events are cleared afterwards, and no
        // callback runs.
        for (auto& [id, t] : tasks) {
            t->state = Cancelled;
            finishHandle(*t);
        }
        tasks.clear();
        events.clear();
        for (CURL* e : spare) curl_easy_cleanup(e);
        // Every easy handle is detached by finishHandle above and the spare handles are cleaned up
        // before the multi handle is.
        curl_multi_cleanup(multi);
        for (auto& [fd, source] : sockets) loop.removeSource(source);
        loop.removeSource(timerSource);
    }

    // --- libcurl's view of the loop ---

    static int onSocketChange(CURL*, curl_socket_t s, int what, void* user, void*) {
        auto* self = static_cast<Impl*>(user);
        auto it = self->sockets.find(s);
        // libcurl no longer watches this socket, so its loop source is removed.
        if (what == CURL_POLL_REMOVE) {
            if (it != self->sockets.end()) {
                self->loop.removeSource(it->second);
                self->sockets.erase(it);
            }
            return 0;
        }
        // CURL_POLL_INOUT, for example, becomes Readable|Writable. An existing source only has its
        // events changed.
        unsigned events = ((what & CURL_POLL_IN) ? base::RunLoop::Readable : 0u) |
                          ((what & CURL_POLL_OUT) ? base::RunLoop::Writable : 0u);
        if (it != self->sockets.end()) {
            self->loop.setFdEvents(it->second, events);
        } else {
            self->sockets[s] = self->loop.addFdSource(s, events, [self, s](unsigned ready) {
                // Loop readiness is mapped back into CURL_CSELECT bits; a failed fd is reported as
                // CURL_CSELECT_ERR.
                int mask = ((ready & base::RunLoop::Readable) ? CURL_CSELECT_IN : 0) |
                           ((ready & base::RunLoop::Writable) ? CURL_CSELECT_OUT : 0) |
                           ((ready & base::RunLoop::Failed) ? CURL_CSELECT_ERR : 0);
                self->act(s, mask);
            });
        }
        return 0;
    }

    static int onTimerChange(CURLM*, long timeoutMs, void* user) {
        auto* self = static_cast<Impl*>(user);
        // libcurl asks in milliseconds (250 gives 0.25 s). Its -1, which means no timer is wanted,
        // is passed on as -1.0.
        self->loop.armIoDeadline(self->timerSource, timeoutMs < 0 ? -1.0 : timeoutMs / 1000.0);
        return 0;
    }

    // One step of libcurl for a ready socket or its timer, then the deliveries it produced.
    void act(curl_socket_t s, int mask) {
        int running = 0;
        curl_multi_socket_action(multi, s, mask, &running);
        // Finished transfers are collected after every step, so a completion never waits for
        // another socket event.
        collectFinished();
        flush();
    }

    void flush() {
        // The copy keeps the flag readable even if a delivery destroys the session.
        auto guard = alive;
        while (*guard && !events.empty()) {
            auto fn = std::move(events.front());
            events.pop_front();
            fn();
        }
    }

    // Deliveries that no I/O produced (cancel, a cached reply, a failed start) still run on a later turn.
    void postFlush() {
        std::weak_ptr<bool> guard = alive;
        loop.post([this, guard] {
            if (auto a = guard.lock(); a && *a) flush();
        });
    }

    // --- transfer callbacks (inside libcurl: they only record and queue) ---

    static size_t onWrite(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Task*>(user);
        size_t len = size * n;
        // Returning a count other than len makes libcurl end the transfer with a write error.
        if (t->state == Cancelled) return 0; // aborts the transfer
        // The check runs before anything is kept: with a limit of 100, 90 received and a 20-byte
        // chunk, the transfer aborts. complete reports abortError in place of curl's write error.
        if (t->received + len > t->maxReply) {
            t->abortError = tooLargeError(t->maxReply);
            return 0;
        }
        t->received += len;
        if (t->streaming) {
            // The response is queued before the first chunk, so a stream's handlers run in the
            // order response, data..., finished.
            t->owner->queueResponseOnce(*t);
            auto self = t->owner->tasks.at(t->id);
            t->owner->events.push_back([self, chunk = std::string(data, len)] {
                // The state is checked when the event runs, so chunks queued before a cancel are
                // dropped.
                if (self->state == Running && self->stream.data) self->stream.data(chunk);
            });
        } else {
            t->body.append(data, len);
        }
        return len;
    }

    static size_t onHeader(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Task*>(user);
        size_t len = size * n;
        std::string_view line(data, len);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") {
            size_t sp = line.find(' ');
            // The status is the three characters after the first space: "HTTP/1.1 304 Not
            // Modified" gives 304, and a line with no space gives 0. The header list starts again
            // for each status line.
            t->replyStatus = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
            t->replyHeaders.clear();
            return len;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return len;
        // Most lines matter to nobody here: look at the name before copying anything.
        std::string name = lower(std::string(line.substr(0, colon)));
        bool location = name == "location";
        // Only Location and the caching headers go on to be copied.
        if (!location && !isCachingHeader(name)) return len;
        size_t v = line.find_first_not_of(" \t", colon + 1);
        std::string value = v == std::string_view::npos ? std::string() : std::string(line.substr(v));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (location && t->replyStatus >= 300 && t->replyStatus < 400 && t->replyStatus != 304) {
            // Credentials travel in the query and the body: they never follow a redirect to another origin.
            std::string target = originOf(value, t->url);
            if (target.empty() || target != originOf(t->url)) {
                t->abortError = Error{ErrorCode::BadServerResponse,
                                      "Redirect to another origin refused (" + std::to_string(t->replyStatus) +
                                          " to " + (target.empty() ? std::string("an unreadable address") : target) +
                                          ")",
                                      {}};
                // Returning 0 aborts the transfer. complete then drops the body and delivers only
                // this error.
                return 0;
            }
        }
        // Location is used only for the origin check above; it is not stored with the caching
        // headers.
        if (!location) t->replyHeaders.emplace_back(std::move(name), std::move(value));
        return len;
    }

    void queueResponseOnce(Task& t) {
        if (t.responseQueued) return;
        t.responseQueued = true;
        long status = 0;
        char* ct = nullptr;
        // Read at the first body chunk or at completion, so after redirects this is the final
        // reply's status and type.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &ct);
        auto self = tasks.at(t.id);
        events.push_back([self, status, contentType = std::string(ct ? ct : "")] {
            if (self->state == Running && self->stream.response)
                self->stream.response(static_cast<int>(status), contentType);
        });
    }

    // --- tasks ---

    CURL* makeEasy(Task& t) {
        CURL* e = nullptr;
        // Spare handles were reset, so every option is set again below.
        if (!spare.empty()) {
            e = spare.back();
            spare.pop_back();
        } else {
            e = curl_easy_init();
        }
        if (!e) return nullptr;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // Lets collectFinished map a finished handle back to its Task.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        // Keeps libcurl from using signals for timeouts in a process with many threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A transfer ended while its host is looked up (cancelled, timed out) leaves the lookup's thread behind
        // instead of waiting for the resolver on the main loop.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        // Only http and https, for the first request and for redirects. A sixth redirect fails
        // and, being an unlisted code, is reported as Unknown with curl's text.
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // An empty value accepts every encoding libcurl supports and decodes the body, so onWrite
        // counts decoded bytes.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        // Timeouts are read when the handle is made, so the setters only affect later requests;
        // 15.0 s becomes 15000 ms.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.load() * 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(requestTimeout.load() * 1000));
        // Lets libcurl refuse early from the announced size. That ends with
        // CURLE_FILESIZE_EXCEEDED, which complete turns into the too-large error.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxReply));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "ZeririRO (Linux)");
        return e;
    }

    // Each pointer is nulled once released, so calling this again for the same task does nothing.
    void finishHandle(Task& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            // Handles are reused: making one costs more than the rest of a keep-alive request.
            if (spare.size() < 8) {
                curl_easy_reset(t.easy);
                spare.push_back(t.easy);
            } else {
                curl_easy_cleanup(t.easy);
            }
            t.easy = nullptr;
        }
        if (t.mime) {
            curl_mime_free(t.mime);
            t.mime = nullptr;
        }
        if (t.headers) {
            curl_slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }

    void forget(TaskId id) {
        tasks.erase(id);
        // pending mirrors the table's size for readers on other threads.
        pending = tasks.size();
    }

    // Queues the task's one delivery: the completion, or the stream's end.
    void queueDelivery(const std::shared_ptr<Task>& t, HttpResponse r) {
        events.push_back([this, t, r = std::move(r)] {
            // At most one delivery: a cancel after this event was queued drops it, because the
            // state is no longer Running.
            if (t->state != Running) return;
            t->state = Done;
            forget(t->id);
            if (t->streaming) {
                // A stream's end carries only the error, which is empty on success.
                if (t->stream.finished) t->stream.finished(r.error);
            } else if (t->completion) {
                t->completion(r);
            }
        });
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Task* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode rc = msg->data.result;
            auto it = raw ? tasks.find(raw->id) : tasks.end();
            // A task cancelled before libcurl reported it done is no longer in the table and is
            // skipped.
            if (it == tasks.end()) continue;
            complete(it->second, rc);
        }
    }

    void complete(const std::shared_ptr<Task>& t, CURLcode rc) {
        long status = 0, connects = 0, redirects = 0;
        char* ct = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &ct);
        curl_easy_getinfo(t->easy, CURLINFO_NUM_CONNECTS, &connects);
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_COUNT, &redirects);
        connections += connects;
        HttpResponse r;
        r.status = static_cast<int>(status);
        r.contentType = ct ? ct : "";
        r.body = std::move(t->body);
        if (rc == CURLE_FILESIZE_EXCEEDED) t->abortError = tooLargeError(t->maxReply);
        if (t->abortError) {
            // Nothing of a refused reply reaches the caller.
            r = HttpResponse{};
            r.error = t->abortError;
        } else if (rc != CURLE_OK) {
            r.error = transportError(rc, t->errbuf);
            r.error->body = r.body;
        } else {
            // Only replies with no redirects are cached, since they are stored under the request
            // URL.
            if (t->cacheable && cache && redirects == 0) useCache(*t, r);
            // A stream gets non-2xx statuses through its response handler, not as errors. A GET
            // answered 404 gives "Request failed: not found (404)" with the body attached.
            if (!t->streaming && (r.status < 200 || r.status > 299))
                r.error = Error{ErrorCode::BadServerResponse,
                                "Request failed: " + reasonPhrase(r.status) + " (" + std::to_string(r.status) + ")",
                                r.body};
        }
        // A stream with an empty body never reached onWrite, so its response is queued here, ahead
        // of the end.
        if (t->streaming && rc == CURLE_OK && !t->abortError) queueResponseOnce(*t);
        // Everything needed from the handle was read above, so it can be detached before the
        // delivery is queued.
        finishHandle(*t);
        queueDelivery(t, std::move(r));
    }

    // A "not modified" reply brings back the stored one; a new cacheable one is kept.
    void useCache(Task& t, HttpResponse& r) {
        double now = loop.unixTime();
        // A 304 with a stored reply refreshes and stores it again, and the caller sees the stored
        // status and body. A 304 without one stays 304 and complete reports it as "unacceptable
        // status (304)".
        if (r.status == 304 && t.stale) {
            URLCache::refresh(*t.stale, t.replyHeaders, t.requestTime, now);
            cache->store(*t.stale);
            r.status = t.stale->status;
            r.contentType = t.stale->contentType;
            r.body = t.stale->body;
            return;
        }
        if (r.status != 200) return;
        CachedReply reply;
        reply.url = t.url;
        reply.status = r.status;
        reply.contentType = r.contentType;
        reply.headers = t.replyHeaders;
        reply.requestTime = t.requestTime;
        reply.responseTime = now;
        // A reply that may not be stored also removes any older copy, so that copy is not served
        // again.
        if (!URLCache::storable(reply)) {
            cache->remove(t.url);
            return;
        }
        reply.body = r.body;
        cache->store(reply);
    }

    TaskId start(const std::shared_ptr<Task>& t, std::function<void(Task&)> prepare = {}) {
        // The id is given out at once, so the caller can cancel even before the task reaches the
        // loop.
        t->id = nextId++;
        if (!loop.isLoopThread()) {
            // Handed to the loop; libcurl and the task table are the loop's alone.
            std::weak_ptr<bool> guard = alive;
            loop.post([this, guard, t, prepare = std::move(prepare)] {
                if (auto a = guard.lock(); a && *a) startOnLoop(t, prepare);
            });
            return t->id;
        }
        startOnLoop(t, prepare);
        return t->id;
    }

    void startOnLoop(const std::shared_ptr<Task>& t, const std::function<void(Task&)>& prepare) {
        t->owner = this;
        t->maxReply = maxReply.load();
        t->requestTime = loop.unixTime();
        tasks[t->id] = t;
        pending = tasks.size();
        // Only cacheable tasks (those from get) for http or https URLs look at the cache.
        if (t->cacheable && cache && (t->url.rfind("http://", 0) == 0 || t->url.rfind("https://", 0) == 0)) {
            if (auto stored = cache->cachedReply(t->url)) {
                // A fresh stored reply is delivered without a transfer, on a later turn of the
                // loop, so the completion never runs inside get().
                if (URLCache::isFresh(*stored, t->requestTime)) {
                    HttpResponse r;
                    r.status = stored->status;
                    r.contentType = stored->contentType;
                    r.body = std::move(stored->body);
                    queueDelivery(t, std::move(r));
                    postFlush();
                    return;
                }
                // A stale reply is kept only if it can be revalidated; one without validators
                // leads to a plain request.
                if (!URLCache::validationHeaders(*stored).empty()) t->stale = std::move(stored);
            }
        }
        t->easy = makeEasy(*t);
        // prepare runs only with a valid handle, after the common options, so its method and body
        // settings build on them.
        if (t->easy && prepare) prepare(*t);
        if (t->easy && t->stale) {
            for (const auto& [name, value] : URLCache::validationHeaders(*t->stale))
                t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
            curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
        }
        // A handle that cannot be made or attached still yields one delivery, an error, on a later
        // turn.
        if (!t->easy || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            finishHandle(*t);
            HttpResponse r;
            r.error = Error{ErrorCode::Unknown, "cannot create a transfer", {}};
            queueDelivery(t, std::move(r));
            postFlush();
        }
    }

    void cancel(TaskId id) {
        if (!loop.isLoopThread()) {
            std::weak_ptr<bool> guard = alive;
            loop.post([this, guard, id] {
                if (auto a = guard.lock(); a && *a) cancel(id);
            });
            return;
        }
        auto it = tasks.find(id);
        if (it == tasks.end()) return;
        auto t = it->second;
        // The task leaves the table before the state check, so a Done or Cancelled entry is
        // dropped as well.
        forget(id);
        if (t->state != Running) return;
        t->state = Cancelled;
        finishHandle(*t);
        // The queued delivery is dropped, because the state is Cancelled, and a plain request gets
        // a "cancelled" error in its place. A stream gets no callback on cancel.
        if (!t->streaming && t->completion) {
            events.push_back([completion = t->completion] {
                HttpResponse r;
                r.error = cancelledError();
                completion(r);
            });
            postFlush();
        }
    }

    // A request that changes the resource makes its stored reply stale.
    void invalidate(const std::string& url) {
        if (cache) cache->remove(url);
    }

    void cancelAll() {
        if (!loop.isLoopThread()) {
            std::weak_ptr<bool> guard = alive;
            loop.post([this, guard] {
                if (auto a = guard.lock(); a && *a) cancelAll();
            });
            return;
        }
        // The ids are copied first, because cancel erases entries from the table being walked.
        std::vector<TaskId> ids;
        for (auto& [id, t] : tasks) ids.push_back(id);
        for (TaskId id : ids) cancel(id);
    }
};

HttpSession& HttpSession::shared() {
    // Built once on first use, with a URL cache. The pointer is not deleted.
    static HttpSession* session = [] {
        auto* s = new HttpSession();
        s->setURLCache(std::make_shared<URLCache>());
        return s;
    }();
    return *session;
}

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {}
HttpSession::~HttpSession() = default;

HttpSession::TaskId HttpSession::get(const std::string& url, Completion completion) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->completion = std::move(completion);
    // Only GET requests are served from the cache or stored in it.
    t->cacheable = true;
    return impl_->start(t);
}

HttpSession::TaskId HttpSession::postMultipart(const std::string& url,
                                               const std::vector<std::pair<std::string, std::string>>& fields,
                                               const std::vector<MultipartFile>& files, Completion completion) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->completion = std::move(completion);
    // Copies: a call from another thread prepares the transfer later, on the loop.
    return impl_->start(t, [fields, files](Impl::Task& task) {
        // An upload changes the resource, so its cached reply is removed before the request is
        // sent.
        task.owner->invalidate(task.url);
        task.mime = curl_mime_init(task.easy);
        for (const auto& [name, value] : fields) {
            curl_mimepart* part = curl_mime_addpart(task.mime);
            curl_mime_name(part, name.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& f : files) {
            curl_mimepart* part = curl_mime_addpart(task.mime);
            curl_mime_name(part, f.name.c_str());
            curl_mime_data(part, f.bytes.data(), f.bytes.size());
            curl_mime_filename(part, f.filename.c_str());
            // A file with no type is sent as application/octet-stream.
            curl_mime_type(part, f.mime.empty() ? "application/octet-stream" : f.mime.c_str());
        }
        curl_easy_setopt(task.easy, CURLOPT_MIMEPOST, task.mime);
        // No "Expect: 100-continue" round trip before uploads.
        task.headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(task.easy, CURLOPT_HTTPHEADER, task.headers);
    });
}

HttpSession::TaskId HttpSession::stream(const std::string& url, StreamHandlers handlers) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->streaming = true;
    t->stream = std::move(handlers);
    return impl_->start(t);
}

HttpSession::TaskId HttpSession::stream(const std::string& url, const Request& request, StreamHandlers handlers) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->streaming = true;
    t->stream = std::move(handlers);
    return impl_->start(t, [request](Impl::Task& task) {
        // Every method except GET and HEAD removes the cached reply for the URL.
        if (request.method != "GET" && request.method != "HEAD") task.owner->invalidate(task.url);
        if (request.method == "POST") {
            curl_easy_setopt(task.easy, CURLOPT_POST, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(task.easy, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET") {
            curl_easy_setopt(task.easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        if (request.method != "GET" && request.method != "HEAD") {
            // The size is set before the copy so that bodies with zero bytes in them are copied
            // whole. libcurl keeps its own copy, so the request may go away.
            curl_easy_setopt(task.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(task.easy, CURLOPT_COPYPOSTFIELDS, request.body.data());
        }
        // No "Expect: 100-continue" round trip before bodies; the caller's lines replace curl's own.
        task.headers = curl_slist_append(nullptr, "Expect:");
        for (const auto& [name, value] : request.headers) {
            // A line break in a header would start a header of its own.
            if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
                continue;
            // An empty value is written "Name;", which libcurl sends as an empty header; "Name:"
            // would remove the header instead.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            task.headers = curl_slist_append(task.headers, line.c_str());
        }
        curl_easy_setopt(task.easy, CURLOPT_HTTPHEADER, task.headers);
    });
}

void HttpSession::cancel(TaskId id) { impl_->cancel(id); }

void HttpSession::cancelAll() { impl_->cancelAll(); }

// A zero or negative value restores the default of 15 s.
void HttpSession::setRequestTimeout(double seconds) { impl_->requestTimeout = seconds > 0 ? seconds : 15.0; }
double HttpSession::requestTimeout() const { return impl_->requestTimeout.load(); }
void HttpSession::setConnectTimeout(double seconds) { impl_->connectTimeout = seconds > 0 ? seconds : 10.0; }
double HttpSession::connectTimeout() const { return impl_->connectTimeout.load(); }

size_t HttpSession::pendingCount() const { return impl_->pending.load(); }

// 0 restores the default limit.
void HttpSession::setMaxReplyBytes(std::uint64_t bytes) { impl_->maxReply = bytes > 0 ? bytes : defaultMaxReplyBytes(); }
std::uint64_t HttpSession::maxReplyBytes() const { return impl_->maxReply.load(); }

std::uint64_t HttpSession::defaultMaxReplyBytes() {
    const char* v = std::getenv("QUIBRA_HTTP_MAX_REPLY_BYTES");
    if (!v || !*v) return kDefaultMaxReply;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    // The variable must be a whole positive decimal number: "64k" or "0" falls back to 32 MiB.
    return (end && *end == '\0' && n > 0) ? n : kDefaultMaxReply;
}

void HttpSession::setURLCache(std::shared_ptr<URLCache> cache) { impl_->cache = std::move(cache); }
std::shared_ptr<URLCache> HttpSession::urlCache() const { return impl_->cache; }

long HttpSession::connectionsOpened() const { return impl_->connections.load(); }

} // namespace net
