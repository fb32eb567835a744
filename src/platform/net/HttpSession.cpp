#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/RunLoop.h"

namespace net {

namespace {

enum State : int { Running = 0, Done = 1, Cancelled = 2 };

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
    if (detail && *detail) e.message += std::string(" (") + detail + ")";
    return e;
}

Error cancelledError() { return Error{ErrorCode::Cancelled, "cancelled", {}}; }

} // namespace

struct HttpSession::Impl {
    // State reachable from tasks posted to the main loop; outlives the session if needed.
    struct Task {
        HttpSession::TaskId id = 0;
        std::atomic<int> state{Running};
        Completion completion;
        StreamHandlers stream;
        bool streaming = false;

        // Worker-thread side.
        CURL* easy = nullptr;
        curl_mime* mime = nullptr;
        curl_slist* headers = nullptr;
        std::string url;
        std::string body;
        bool responsePosted = false;
        char errbuf[CURL_ERROR_SIZE] = {0};
    };

    struct Registry {
        std::mutex mu;
        std::map<TaskId, std::shared_ptr<Task>> tasks;
        void erase(TaskId id) {
            std::lock_guard<std::mutex> lk(mu);
            tasks.erase(id);
        }
    };

    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    CURLM* multi = nullptr;
    std::thread worker;
    std::mutex mu; // guards the hand-over queues below
    std::deque<std::shared_ptr<Task>> toAdd;
    std::deque<TaskId> toCancel;
    bool stopping = false;
    std::atomic<TaskId> nextId{1};
    std::atomic<double> requestTimeout{15.0};
    std::atomic<double> connectTimeout{10.0};
    std::atomic<long> connections{0};
    std::map<TaskId, std::shared_ptr<Task>> active; // worker thread only

    Impl() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        base::RunLoop::main(); // exists before us, so it is destroyed after us
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 16L);
        worker = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lk(mu);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        for (auto& [id, t] : active) finishHandle(*t);
        active.clear();
        for (auto& t : toAdd) {
            t->state = Cancelled;
            finishHandle(*t);
        }
        {
            std::lock_guard<std::mutex> lk(registry->mu);
            for (auto& [id, t] : registry->tasks) t->state = Cancelled;
            registry->tasks.clear();
        }
        curl_multi_cleanup(multi);
    }

    static size_t onWrite(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Task*>(user);
        size_t len = size * n;
        if (t->state.load() == Cancelled) return 0; // aborts the transfer
        if (t->streaming) {
            postResponseOnce(*t);
            std::string chunk(data, len);
            auto self = selfOf(t);
            if (self)
                base::RunLoop::main().post([self, chunk = std::move(chunk)] {
                    if (self->state.load() == Running && self->stream.data) self->stream.data(chunk);
                });
        } else {
            t->body.append(data, len);
        }
        return len;
    }

    // The shared_ptr of a task the worker is running (callbacks only get the raw pointer).
    static std::shared_ptr<Task> selfOf(Task* t) {
        auto* impl = currentImpl();
        if (!impl) return nullptr;
        auto it = impl->active.find(t->id);
        return it == impl->active.end() ? nullptr : it->second;
    }
    static Impl*& currentImpl() {
        static thread_local Impl* impl = nullptr;
        return impl;
    }

    static void postResponseOnce(Task& t) {
        if (t.responsePosted) return;
        t.responsePosted = true;
        long status = 0;
        char* ct = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &ct);
        std::string contentType = ct ? ct : "";
        auto self = selfOf(&t);
        if (!self) return;
        base::RunLoop::main().post([self, status, contentType] {
            if (self->state.load() == Running && self->stream.response)
                self->stream.response(static_cast<int>(status), contentType);
        });
    }

    CURL* makeEasy(Task& t) {
        CURL* e = curl_easy_init();
        if (!e) return nullptr;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.load() * 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(requestTimeout.load() * 1000));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "ZeririRO (Linux)");
        return e;
    }

    void finishHandle(Task& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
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

    void complete(const std::shared_ptr<Task>& t, CURLcode rc) {
        long status = 0, connects = 0;
        char* ct = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &ct);
        curl_easy_getinfo(t->easy, CURLINFO_NUM_CONNECTS, &connects);
        connections += connects;
        HttpResponse r;
        r.status = static_cast<int>(status);
        r.contentType = ct ? ct : "";
        r.body = std::move(t->body);
        if (rc != CURLE_OK) {
            r.error = transportError(rc, t->errbuf);
            r.error->body = r.body;
        } else if (!t->streaming && (status < 200 || status > 299)) {
            r.error = Error{ErrorCode::BadServerResponse,
                            "Request failed: " + reasonPhrase(static_cast<int>(status)) + " (" +
                                std::to_string(status) + ")",
                            r.body};
        }
        if (t->streaming && rc == CURLE_OK) postResponseOnce(*t);
        finishHandle(*t);
        auto reg = registry;
        base::RunLoop::main().post([t, reg, r = std::move(r)]() mutable {
            int expected = Running;
            if (!t->state.compare_exchange_strong(expected, Done)) return;
            reg->erase(t->id);
            if (t->streaming) {
                if (t->stream.finished) t->stream.finished(r.error);
            } else if (t->completion) {
                t->completion(r);
            }
        });
    }

    void run() {
        currentImpl() = this;
        for (;;) {
            std::deque<std::shared_ptr<Task>> adds;
            std::deque<TaskId> cancels;
            {
                std::lock_guard<std::mutex> lk(mu);
                if (stopping) break;
                adds.swap(toAdd);
                cancels.swap(toCancel);
            }
            for (TaskId id : cancels) {
                auto it = active.find(id);
                if (it == active.end()) continue;
                finishHandle(*it->second);
                active.erase(it);
            }
            for (auto& t : adds) {
                if (t->state.load() != Running) { // cancelled before it started
                    finishHandle(*t);
                    continue;
                }
                active[t->id] = t;
                curl_multi_add_handle(multi, t->easy);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Task* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                CURLcode rc = msg->data.result;
                auto it = raw ? active.find(raw->id) : active.end();
                if (it == active.end()) continue;
                auto t = it->second;
                active.erase(it);
                complete(t, rc);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        currentImpl() = nullptr;
    }

    TaskId start(const std::shared_ptr<Task>& t, const std::function<void(Task&)>& prepare = {}) {
        t->id = nextId++;
        t->easy = makeEasy(*t);
        if (t->easy && prepare) prepare(*t);
        {
            std::lock_guard<std::mutex> lk(registry->mu);
            registry->tasks[t->id] = t;
        }
        if (!t->easy) {
            failNow(t, Error{ErrorCode::Unknown, "cannot create a transfer", {}});
            return t->id;
        }
        {
            std::lock_guard<std::mutex> lk(mu);
            toAdd.push_back(t);
        }
        curl_multi_wakeup(multi);
        return t->id;
    }

    void failNow(const std::shared_ptr<Task>& t, Error e) {
        finishHandle(*t);
        auto reg = registry;
        base::RunLoop::main().post([t, reg, e] {
            int expected = Running;
            if (!t->state.compare_exchange_strong(expected, Done)) return;
            reg->erase(t->id);
            HttpResponse r;
            r.error = e;
            if (t->streaming) {
                if (t->stream.finished) t->stream.finished(r.error);
            } else if (t->completion) {
                t->completion(r);
            }
        });
    }

    void cancel(TaskId id) {
        std::shared_ptr<Task> t;
        {
            std::lock_guard<std::mutex> lk(registry->mu);
            auto it = registry->tasks.find(id);
            if (it == registry->tasks.end()) return;
            t = it->second;
            registry->tasks.erase(it);
        }
        int expected = Running;
        if (!t->state.compare_exchange_strong(expected, Cancelled)) return;
        {
            std::lock_guard<std::mutex> lk(mu);
            toCancel.push_back(id);
        }
        curl_multi_wakeup(multi);
        if (!t->streaming && t->completion) {
            auto completion = t->completion;
            base::RunLoop::main().post([completion] {
                HttpResponse r;
                r.error = cancelledError();
                completion(r);
            });
        }
    }
};

HttpSession& HttpSession::shared() {
    static HttpSession session;
    return session;
}

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {}
HttpSession::~HttpSession() = default;

HttpSession::TaskId HttpSession::get(const std::string& url, Completion completion) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->completion = std::move(completion);
    return impl_->start(t);
}

HttpSession::TaskId HttpSession::postMultipart(const std::string& url,
                                               const std::vector<std::pair<std::string, std::string>>& fields,
                                               const std::vector<MultipartFile>& files, Completion completion) {
    auto t = std::make_shared<Impl::Task>();
    t->url = url;
    t->completion = std::move(completion);
    return impl_->start(t, [&](Impl::Task& task) {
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
    return impl_->start(t, [&](Impl::Task& task) {
        if (request.method == "POST") {
            curl_easy_setopt(task.easy, CURLOPT_POST, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(task.easy, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET") {
            curl_easy_setopt(task.easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        if (request.method != "GET" && request.method != "HEAD") {
            curl_easy_setopt(task.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(task.easy, CURLOPT_COPYPOSTFIELDS, request.body.data());
        }
        // No "Expect: 100-continue" round trip before bodies; the caller's lines replace curl's own.
        task.headers = curl_slist_append(nullptr, "Expect:");
        for (const auto& [name, value] : request.headers) {
            // A line break in a header would start a header of its own.
            if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
                continue;
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            task.headers = curl_slist_append(task.headers, line.c_str());
        }
        curl_easy_setopt(task.easy, CURLOPT_HTTPHEADER, task.headers);
    });
}

void HttpSession::cancel(TaskId id) { impl_->cancel(id); }

void HttpSession::cancelAll() {
    std::vector<TaskId> ids;
    {
        std::lock_guard<std::mutex> lk(impl_->registry->mu);
        for (auto& [id, t] : impl_->registry->tasks) ids.push_back(id);
    }
    for (TaskId id : ids) impl_->cancel(id);
}

void HttpSession::setRequestTimeout(double seconds) { impl_->requestTimeout = seconds > 0 ? seconds : 15.0; }
double HttpSession::requestTimeout() const { return impl_->requestTimeout.load(); }
void HttpSession::setConnectTimeout(double seconds) { impl_->connectTimeout = seconds > 0 ? seconds : 10.0; }
double HttpSession::connectTimeout() const { return impl_->connectTimeout.load(); }

size_t HttpSession::pendingCount() const {
    std::lock_guard<std::mutex> lk(impl_->registry->mu);
    return impl_->registry->tasks.size();
}

long HttpSession::connectionsOpened() const { return impl_->connections.load(); }

} // namespace net
