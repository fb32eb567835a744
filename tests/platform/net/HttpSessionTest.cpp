/*
 * Exercises the HTTP session against a local test server: GET results with status, type and body,
 * error codes for HTTP statuses and transport failures, time-outs, multipart uploads,
 * cancellation, connection reuse, the shared session, and the delegate-based URL connection. SetUp
 * registers the routes. The /held route blocks its server thread in a Gate until the test opens
 * it, so a test can keep requests in flight while it cancels them, orders them or destroys the
 * session. Results are collected by running the main loop until a flag flips, bounded at 10
 * seconds each time.
 */
#include "platform/net/HttpSession.h"
#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/base/RunLoop.h"
#include "support/TestHttpServer.h"

using base::RunLoop;
namespace ErrorCode = net::ErrorCode;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Holds server handlers until the test lets them go (bounded, so a failing test cannot hang).
class Gate {
public:
    // Counts itself as waiting and notifies, so the test can poll waiting() to learn that a
    // handler has arrived. It then blocks until open() or for 10 seconds, after which the handler
    // carries on regardless.
    void wait() {
        std::unique_lock<std::mutex> lk(mu_);
        ++waiting_;
        cv_.notify_all();
        cv_.wait_for(lk, std::chrono::seconds(10), [&] { return open_; });
    }
    // Opening is permanent for the Gate's life: every later wait() returns at once because the
    // predicate already holds.
    void open() {
        std::lock_guard<std::mutex> lk(mu_);
        open_ = true;
        cv_.notify_all();
    }
    int waiting() {
        std::lock_guard<std::mutex> lk(mu_);
        return waiting_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
    // The number of handlers that have entered wait(), never decremented. Tests compare it with
    // how many held requests they started.
    int waiting_ = 0;
};

class HttpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        auto& s = server.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& r) {
            // The body contains non-ASCII UTF-8 text, so comparing it checks that the bytes reach
            // the caller unchanged.
            r.set_content(R"({"status":1,"data":"晶币"})", "application/json; charset=utf-8");
        });
        s.Get("/status/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
            // The status is taken from the path. A 204 gets no body. Every other status carries
            // the JSON error text that StatusCodesTable expects to find in error->body.
            r.status = std::stoi(q.matches[1]);
            if (r.status != 204) r.set_content(R"({"status":0,"message":"服务器错误"})", "application/json");
        });
        s.Get("/bye", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Connection", "close"); // lets the server stop at once after a shared-session test
            r.set_content("bye", "text/plain");
        });
        // httplib's set_redirect answers 302 by default. The session follows it to /hello, so the
        // status table expects 200 and no error.
        s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/hello"); });
        s.Get("/held", [this](const httplib::Request&, httplib::Response& r) {
            gate.wait();
            r.set_content("held", "text/plain");
        });
        s.Get("/port", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard<std::mutex> lk(mu);
            // A multiset keeps duplicates, so the keep-alive test can see five requests and count
            // their distinct client ports.
            ports.insert(q.remote_port);
            r.set_content("ok", "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        // The gate is opened first so that any handler still parked in it returns. The session is
        // then destroyed before the server stops.
        gate.open();
        session.reset();
        server.stop();
        RunLoop::main().reset();
    }

    HttpResponse fetch(const std::string& url) {
        HttpResponse out;
        bool done = false;
        session->get(url, [&](const HttpResponse& r) {
            // Also checks that every completion runs on the main loop's thread.
            EXPECT_TRUE(RunLoop::main().isLoopThread());
            out = r;
            done = true;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
        return out;
    }

    quibra::testing::TestHttpServer server;
    std::unique_ptr<HttpSession> session = std::make_unique<HttpSession>();
    Gate gate;
    std::mutex mu;
    std::multiset<int> ports;
};

} // namespace

TEST_F(HttpSessionTest, GetDeliversStatusTypeAndBodyOnTheMainLoop) {
    auto r = fetch(server.url("/hello"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(r.body, R"({"status":1,"data":"晶币"})");
    EXPECT_EQ(session->pendingCount(), 0u);
}

// 2xx statuses and a followed redirect are not errors. 404, 500 and 503 become BadServerResponse,
// with the status number in the message and the server's body kept.
TEST_F(HttpSessionTest, StatusCodesTable) {
    struct Case {
        std::string path;
        int status;
        bool error;
    } cases[] = {
        {"/status/200", 200, false}, {"/status/204", 204, false}, {"/moved", 200, false},
        {"/status/404", 404, true},  {"/status/500", 500, true},  {"/status/503", 503, true},
    };
    for (auto& c : cases) {
        auto r = fetch(server.url(c.path));
        EXPECT_EQ(r.status, c.status) << c.path << (r.error ? r.error->message : "");
        ASSERT_EQ(r.error.has_value(), c.error) << c.path;
        if (c.error) {
            EXPECT_EQ(r.error->code, ErrorCode::BadServerResponse);
            EXPECT_NE(r.error->message.find(std::to_string(c.status)), std::string::npos);
            EXPECT_EQ(r.error->body, R"({"status":0,"message":"服务器错误"})"); // the server's text reaches callers
        }
    }
}

TEST_F(HttpSessionTest, TransportErrorsTable) {
    quibra::testing::TestHttpServer closed;
    // Starting and stopping a server leaves a port that nothing listens on any more, so connecting
    // to it is refused.
    int deadPort = closed.start();
    closed.stop(); // nothing listens there any more
    struct Case {
        std::string url;
        int code;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(deadPort) + "/x", ErrorCode::CannotConnectToHost},
        {"ftp://127.0.0.1/file", ErrorCode::UnsupportedURL},
        {"file:///etc/passwd", ErrorCode::UnsupportedURL},
        {"", ErrorCode::BadURL},
        {"http://host.invalid./x", ErrorCode::CannotFindHost},
    };
    for (auto& c : cases) {
        auto r = fetch(c.url);
        ASSERT_TRUE(r.error) << c.url;
        EXPECT_EQ(r.error->code, c.code) << c.url << ": " << r.error->message;
        // A transport failure means there is no HTTP reply, so status stays 0.
        EXPECT_EQ(r.status, 0) << c.url;
    }
}

TEST_F(HttpSessionTest, RequestTimeout) {
    // The time-out is 0.3 s while /held can block for up to 10 s, so the session's own timer must
    // be what ends the request.
    session->setRequestTimeout(0.3);
    auto r = fetch(server.url("/held"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, ErrorCode::TimedOut);
}

TEST_F(HttpSessionTest, MultipartPostSendsFieldsInOrderThenFiles) {
    std::vector<std::string> seen;
    server.server().Post("/upload", [&](const httplib::Request& q, httplib::Response& r, const httplib::ContentReader& read) {
        ASSERT_TRUE(q.is_multipart_form_data());
        std::vector<httplib::MultipartFormData> parts;
        // The first callback runs at each part's header and starts a new entry. The second appends
        // content chunks to the latest entry.
        read([&](const httplib::MultipartFormData& part) { parts.push_back(part); return true; },
             [&](const char* data, size_t n) { parts.back().content.append(data, n); return true; });
        for (auto& p : parts) seen.push_back(p.name + "|" + p.filename + "|" + p.content_type + "|" + p.content);
        r.set_content(R"({"status":1})", "application/json");
    });
    // Built with an explicit length of 10 so that the embedded NUL and the bytes after it are
    // kept. The test therefore checks that the file part arrives byte for byte.
    std::string image("\x89PNG\r\n\x1a\n\0\x01", 10);
    HttpResponse out;
    bool done = false;
    // The token value contains & and =, which must pass unchanged in a multipart field. Fields are
    // expected in their given order, followed by the file part.
    session->postMultipart(server.url("/upload"), {{"uid", "1001"}, {"token", "a&b=c"}, {"nick", "晶"}},
                           {{"avatar", "head.png", "image/png", image}}, [&](const HttpResponse& r) {
                               out = r;
                               done = true;
                           });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.body, R"({"status":1})");
    EXPECT_EQ(seen, (std::vector<std::string>{"uid|||1001", "token|||a&b=c", "nick|||晶",
                                              "avatar|head.png|image/png|" + image}));
}

TEST_F(HttpSessionTest, CompletionsRunInArrivalOrder) {
    std::vector<std::string> order;
    // The held request is issued first and parks in the gate before /hello is sent.
    session->get(server.url("/held"), [&](const HttpResponse& r) { order.push_back("held:" + r.body); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 1; }, 10));
    session->get(server.url("/hello"), [&](const HttpResponse&) { order.push_back("hello"); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return order.size() == 1; }, 10));
    gate.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return order.size() == 2; }, 10));
    // /hello finishes first although it was issued second, so completions follow arrival and not
    // issue order.
    EXPECT_EQ(order, (std::vector<std::string>{"hello", "held:held"}));
}

TEST_F(HttpSessionTest, CancelReportsCancelledOnceAndNothingLater) {
    std::vector<int> codes;
    auto a = session->get(server.url("/held"), [&](const HttpResponse& r) { codes.push_back(r.error ? r.error->code : 0); });
    session->get(server.url("/held"), [&](const HttpResponse& r) { codes.push_back(r.error ? r.error->code : 0); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 2; }, 10));
    session->cancel(a);
    // The second cancel of the same id adds no second report, which the size checks below rely on.
    session->cancel(a); // twice is harmless
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return codes.size() == 1; }, 10));
    // cancelAll reaches the remaining held request, whose server handler is still parked.
    session->cancelAll();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return codes.size() == 2; }, 10));
    EXPECT_EQ(codes, (std::vector<int>{ErrorCode::Cancelled, ErrorCode::Cancelled}));
    // Cancelled before the transfer thread has even taken it.
    session->cancel(session->get(server.url("/hello"), [&](const HttpResponse& r) { codes.push_back(r.error->code); }));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return codes.size() == 3; }, 10));
    EXPECT_EQ(codes.back(), ErrorCode::Cancelled);
    EXPECT_EQ(session->pendingCount(), 0u);
    // Opening the gate lets the two cancelled handlers reply. Those late replies must not add
    // entries to codes.
    gate.open();
    // The session keeps working and the cancelled transfers report nothing more.
    auto r = fetch(server.url("/hello"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(codes.size(), 3u);
}

TEST_F(HttpSessionTest, KeepAliveReusesOneConnection) {
    // Five requests one after another on one session.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fetch(server.url("/port")).error);
    std::lock_guard<std::mutex> lk(mu);
    EXPECT_EQ(ports.size(), 5u);
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 1u) << "every request came from one client port";
    // The session's own counter agrees with the server's view: one connection served all five
    // requests.
    EXPECT_EQ(session->connectionsOpened(), 1);
}

TEST_F(HttpSessionTest, DestroyingTheSessionDropsPendingCompletions) {
    bool called = false;
    session->get(server.url("/held"), [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 1; }, 10));
    // The session is destroyed while its request is parked in the gate. Opening the gate and
    // draining the loop then runs anything that was queued, yet the callback never fires.
    session.reset();
    gate.open();
    RunLoop::main().drain();
    EXPECT_FALSE(called);
}

TEST_F(HttpSessionTest, SharedSessionWorks) {
    HttpResponse out;
    bool done = false;
    HttpSession::shared().get(server.url("/bye"), [&](const HttpResponse& r) {
        out = r;
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    EXPECT_EQ(out.status, 200);
    // shared() returns the same instance on every call.
    EXPECT_EQ(&HttpSession::shared(), &HttpSession::shared());
}

namespace {
struct Recorder : net::URLConnectionDelegate {
    // Status and outcome are recorded as events. Data is collected separately, so the events stay
    // the same however the body is chunked.
    std::vector<std::string> events;
    std::string data;
    // Set by either finish or fail, so tests wait on one flag for both outcomes.
    bool ended = false;
    void didReceiveResponse(int status, const std::string& type) override {
        events.push_back("response " + std::to_string(status) + " " + type);
    }
    void didReceiveData(const std::string& bytes) override { data += bytes; }
    void didFinishLoading() override {
        events.push_back("finish");
        ended = true;
    }
    void didFailWithError(const net::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
        ended = true;
    }
};
} // namespace

// A 404 is reported to the delegate as a response followed by finish, not as a failure, unlike
// get. The byte counts are the UTF-8 lengths of the two JSON bodies and of the 300000-byte /big
// reply, which is large enough to arrive in several chunks.
TEST_F(HttpSessionTest, URLConnectionReportsToItsDelegate) {
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(300000, 'x'), "application/octet-stream");
    });
    struct Case {
        std::string path;
        std::vector<std::string> events;
        size_t bytes;
    } cases[] = {
        {"/hello", {"response 200 application/json; charset=utf-8", "finish"}, 28},
        {"/big", {"response 200 application/octet-stream", "finish"}, 300000},
        {"/status/404", {"response 404 application/json", "finish"}, 40},
    };
    for (auto& c : cases) {
        auto d = std::make_shared<Recorder>();
        auto conn = net::URLConnection::connectionWithUrl(server.url(c.path), d, true, *session);
        conn.reset(); // the connection keeps itself alive while loading
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return d->ended; }, 10)) << c.path;
        EXPECT_EQ(d->events, c.events) << c.path;
        EXPECT_EQ(d->data.size(), c.bytes) << c.path;
    }
}

TEST_F(HttpSessionTest, URLConnectionFailureCancelAndVanishedDelegate) {
    quibra::testing::TestHttpServer closed;
    int deadPort = closed.start();
    closed.stop();
    auto failing = std::make_shared<Recorder>();
    net::URLConnection::connectionWithUrl("http://127.0.0.1:" + std::to_string(deadPort) + "/", failing, true,
                                         *session);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return failing->ended; }, 10));
    // A refused connection gives only a fail event with CannotConnectToHost, with no response
    // before it.
    EXPECT_EQ(failing->events, (std::vector<std::string>{"fail " + std::to_string(ErrorCode::CannotConnectToHost)}));

    auto cancelled = std::make_shared<Recorder>();
    auto conn = net::URLConnection::connectionWithUrl(server.url("/held"), cancelled, true, *session);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.waiting() == 1; }, 10));
    conn->cancel();
    // After cancel, isLoading is false at once, while the server handler is still parked in the
    // gate.
    EXPECT_FALSE(conn->isLoading());

    auto gone = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> watch = gone;
    auto later = net::URLConnection::connectionWithUrl(server.url("/hello"), gone, true, *session);
    gone.reset(); // the delegate goes away while the request runs
    gate.open();
    // probe is a later request on the same session. Its finish gives the loop a point by which the
    // earlier connections have had their chance to report.
    auto probe = std::make_shared<Recorder>();
    net::URLConnection::connectionWithUrl(server.url("/hello"), probe, true, *session);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return probe->ended && !later->isLoading(); }, 10));
    RunLoop::main().drain();
    // The cancelled connection reports nothing, even after its held reply arrived once the gate
    // opened.
    EXPECT_TRUE(cancelled->events.empty());
    // The delegate is gone while later still exists, so a connection does not keep its delegate
    // alive.
    EXPECT_TRUE(watch.expired());
}
