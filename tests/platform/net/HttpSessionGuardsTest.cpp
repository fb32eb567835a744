// What the session refuses (redirects to another origin, replies past the size limit) and how it runs
// (on the loop's own poll, no thread of its own; calls from another thread still land on the loop).
#include "platform/net/HttpSession.h"
#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/RunLoop.h"
#include "support/TestHttpServer.h"

using base::RunLoop;
namespace ErrorCode = net::ErrorCode;
using net::HttpResponse;
using net::HttpSession;

namespace {

// Counts this process's threads by listing the entries of /proc/self/task and skipping the "." and
// ".." entries. If the directory cannot be opened it returns 0.
int threadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

class HttpSessionGuardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with the main loop reset. TearDown resets it again once the session is
        // gone.
        RunLoop::main().reset();
        // The other origin records whatever reaches it.
        other.server().set_logger([this](const httplib::Request& q, const httplib::Response&) {
            // The logger runs on the other server's thread while the test body reads otherSaw on
            // the main thread, so both sides take mu.
            std::lock_guard<std::mutex> lk(mu);
            // Every request that reaches the other origin adds one line of method, target and
            // body. The tests expect the string to stay empty, so a failure prints exactly what
            // got through.
            otherSaw += q.method + " " + q.target + " [" + q.body + "]\n";
        });
        // Catch-all routes on the other origin would answer a followed redirect with a normal
        // reply. That leaves the logger as the only sign that it was reached.
        other.server().Get("/.*", [](const httplib::Request&, httplib::Response& r) { r.set_content("other", "text/plain"); });
        other.server().Post("/.*", [](const httplib::Request&, httplib::Response& r) { r.set_content("other", "text/plain"); });
        other.start();
        auto& s = server.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) { r.set_content("echo:" + q.body, "text/plain"); });
        // The status comes from the code parameter and the Location from the to parameter, so one
        // route yields every redirect case. The POST twin lets a posted body be redirected the
        // same way.
        s.Get("/redirect", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.get_param_value("code"));
            r.set_header("Location", q.get_param_value("to"));
        });
        s.Post("/redirect", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.get_param_value("code"));
            r.set_header("Location", q.get_param_value("to"));
        });
        // Replies with exactly n bytes of 'x' and a known length, e.g. n=1001 gives a 1001-byte
        // body.
        s.Get("/sized", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(std::string(std::stoul(q.get_param_value("n")), 'x'), "application/octet-stream");
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& r) {
            // The provider writes 64 KiB blocks without end and announces no length, so only a
            // limit in the client can end this transfer.
            r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'z');
                return sink.write(block.data(), block.size());
            });
        });
        server.start();
    }
    void TearDown() override {
        // The session is destroyed first, while both servers are still running, and the loop is
        // reset last.
        session.reset();
        server.stop();
        other.stop();
        RunLoop::main().reset();
    }

    // Issues a GET and runs the main loop for up to 10 seconds until the completion sets done. On
    // a time-out the EXPECT fails and a default-constructed response is returned.
    HttpResponse fetch(const std::string& url) {
        HttpResponse out;
        bool done = false;
        session->get(url, [&](const HttpResponse& r) {
            out = r;
            done = true;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
        return out;
    }

    // A POST through the request path (URL connections), collected whole.
    std::pair<std::optional<net::Error>, std::string> post(const std::string& url, const std::string& body) {
        HttpSession::Request req;
        req.method = "POST";
        req.body = body;
        req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        std::optional<net::Error> error;
        std::string data;
        bool done = false;
        HttpSession::StreamHandlers h;
        // Chunks are appended in arrival order. finished stores the error, empty on success, and
        // ends the wait.
        h.data = [&](const std::string& bytes) { data += bytes; };
        h.finished = [&](const std::optional<net::Error>& e) {
            error = e;
            done = true;
        };
        // Goes through stream rather than get, which is the path the URL connections use.
        session->stream(url, req, std::move(h));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
        return {error, data};
    }

    // Builds a URL on the first server whose /redirect route answers with the given status and
    // Location, e.g. ("/hello", 302) asks for a 302 to /hello. The target is query-encoded so that
    // a full URL carrying its own query arrives as one parameter.
    std::string redirectTo(const std::string& to, int code) {
        return server.url("/redirect?code=" + std::to_string(code) + "&to=" + httplib::detail::encode_query_param(to));
    }

    // other is the foreign origin: the same host on a different port.
    quibra::testing::TestHttpServer server, other;
    std::unique_ptr<HttpSession> session = std::make_unique<HttpSession>();
    std::mutex mu;
    std::string otherSaw;
};

} // namespace

// The first three cases are same-origin targets (path-relative, absolute, bare relative) and must
// be followed. Each of the rest differs in port, host name or scheme and must be refused.
// localhost counts as another host even though it reaches the same server.
TEST_F(HttpSessionGuardsTest, RedirectsStayWithinTheOrigin) {
    std::string samePort = std::to_string(server.port());
    struct Case {
        std::string to;
        int code;
        bool followed;
    } cases[] = {
        {"/hello", 302, true},
        {server.url("/hello"), 301, true},
        {"hello", 307, true},
        {other.url("/steal?mp_openid=secret"), 302, false},                 // another port
        {"http://localhost:" + samePort + "/hello", 302, false},             // another host name
        {"https://127.0.0.1:" + samePort + "/hello", 308, false},            // another scheme
        {"//127.0.0.1:" + std::to_string(other.port()) + "/x", 303, false},  // scheme-relative, another port
    };
    for (auto& c : cases) {
        auto r = fetch(redirectTo(c.to, c.code));
        if (c.followed) {
            EXPECT_FALSE(r.error) << c.to << ": " << (r.error ? r.error->message : "");
            EXPECT_EQ(r.body, "hello") << c.to;
        } else {
            // A refused redirect fails as BadServerResponse. Its message names the cause without
            // echoing the target's query, and no body is handed back.
            ASSERT_TRUE(r.error) << c.to;
            EXPECT_EQ(r.error->code, ErrorCode::BadServerResponse) << c.to;
            EXPECT_NE(r.error->message.find("another origin"), std::string::npos) << r.error->message;
            EXPECT_EQ(r.error->message.find("secret"), std::string::npos) << "no query in the message";
            EXPECT_TRUE(r.body.empty());
        }
    }
    // Checked after every case has run: the other server logged no request at all.
    std::lock_guard<std::mutex> lk(mu);
    EXPECT_EQ(otherSaw, "");
}

TEST_F(HttpSessionGuardsTest, APostedBodyNeverReachesAnotherOrigin) {
    // Within the origin a 307 sends the body again, as it should.
    auto same = post(redirectTo("/echo", 307), "user_login=zeririro&user_pwd=hunter2");
    // The same-origin 307 shows the body is sent again, so a failure below is the origin check and
    // not a lost body.
    EXPECT_FALSE(same.first);
    EXPECT_EQ(same.second, "echo:user_login=zeririro&user_pwd=hunter2");
    // 307 and 308 would normally repeat the POST with its body, and a 302 would turn it into a
    // GET. All three must fail before /collect sees anything.
    for (int code : {307, 308, 302}) {
        auto r = post(redirectTo(other.url("/collect"), code), "user_login=zeririro&user_pwd=hunter2");
        ASSERT_TRUE(r.first) << code;
        EXPECT_EQ(r.first->code, ErrorCode::BadServerResponse) << code;
    }
    std::lock_guard<std::mutex> lk(mu);
    EXPECT_EQ(otherSaw, "");
}

TEST_F(HttpSessionGuardsTest, RepliesPastTheLimitFail) {
    // With a limit of 1000, a reply of exactly 1000 bytes still passes, so the limit is inclusive,
    // and 1001 fails.
    session->setMaxReplyBytes(1000);
    struct Case {
        std::string path;
        bool fails;
    } cases[] = {
        {"/sized?n=1000", false},
        {"/sized?n=1001", true},   // announced by its length
        {"/endless", true},        // never ends, no length
    };
    for (auto& c : cases) {
        auto r = fetch(server.url(c.path));
        if (!c.fails) {
            EXPECT_FALSE(r.error) << c.path;
            EXPECT_EQ(r.body.size(), 1000u);
            continue;
        }
        ASSERT_TRUE(r.error) << c.path;
        // Both failing cases report DataLengthExceedsMaximum with a message naming the 1000-byte
        // limit, and no partial body is handed over.
        EXPECT_EQ(r.error->code, ErrorCode::DataLengthExceedsMaximum) << c.path << ": " << r.error->message;
        EXPECT_NE(r.error->message.find("1000 bytes"), std::string::npos) << r.error->message;
        EXPECT_TRUE(r.body.empty());
    }
    // Streamed replies have the same limit.
    std::optional<net::Error> error;
    size_t seen = 0;
    bool done = false;
    // The handlers are given by position: the first is left null, the second counts data bytes and
    // the third records the outcome. The count shows that at most 1000 bytes were passed on before
    // the failure.
    session->stream(server.url("/endless"), {nullptr, [&](const std::string& b) { seen += b.size(); },
                                             [&](const std::optional<net::Error>& e) {
                                                 error = e;
                                                 done = true;
                                             }});
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::DataLengthExceedsMaximum);
    EXPECT_LE(seen, 1000u);
}

TEST_F(HttpSessionGuardsTest, TheLimitComesFromItsSetting) {
    // The variable is saved so it can be restored at the end, because setenv changes the
    // environment for every later test in the executable.
    const char* before = std::getenv("QUIBRA_HTTP_MAX_REPLY_BYTES");
    std::string saved = before ? before : "";
    ::unsetenv("QUIBRA_HTTP_MAX_REPLY_BYTES");
    // With the variable unset the default is 32 MiB, i.e. 33554432 bytes.
    EXPECT_EQ(HttpSession::defaultMaxReplyBytes(), 32u * 1024 * 1024);
    ::setenv("QUIBRA_HTTP_MAX_REPLY_BYTES", "4096", 1);
    // A session built while the variable reads 4096 takes 4096 as its limit, so the setting is
    // read when the session is constructed.
    HttpSession limited;
    EXPECT_EQ(limited.maxReplyBytes(), 4096u);
    ::setenv("QUIBRA_HTTP_MAX_REPLY_BYTES", "lots", 1);
    // A value that is not a number falls back to the same 32 MiB default.
    EXPECT_EQ(HttpSession::defaultMaxReplyBytes(), 32u * 1024 * 1024);
    if (before) ::setenv("QUIBRA_HTTP_MAX_REPLY_BYTES", saved.c_str(), 1);
    else ::unsetenv("QUIBRA_HTTP_MAX_REPLY_BYTES");
}

TEST_F(HttpSessionGuardsTest, TransfersRunOnTheLoopWithNoThreadOfTheirOwn) {
    // Both servers have answered once, so their own threads are all up.
    EXPECT_EQ(fetch(server.url("/hello")).body, "hello");
    EXPECT_EQ(fetch(other.url("/x")).body, "other");
    // Baseline taken before the new session exists.
    int before = threadCount();
    // A fresh session built after the baseline, so any thread it started would raise the final
    // count.
    HttpSession own;
    for (int i = 0; i < 3; ++i) {
        bool done = false;
        own.get(server.url("/hello"), [&](const HttpResponse& r) {
            EXPECT_EQ(r.body, "hello");
            done = true;
        });
        // The completion never runs inside get itself, even on the first of three rounds.
        EXPECT_FALSE(done) << "never inside the caller's call";
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
    }
    // Three finished transfers later the thread count is unchanged, so the session added no thread
    // for them.
    EXPECT_EQ(threadCount(), before);
}

TEST_F(HttpSessionGuardsTest, ACallFromAnotherThreadCompletesOnTheLoop) {
    std::atomic<bool> done{false};
    bool onLoop = false;
    std::string body;
    // get is called on a short-lived thread, and that thread is joined before the loop runs. The
    // completion can therefore only arrive through the main loop, which onLoop confirms.
    std::thread caller([&] {
        session->get(server.url("/hello"), [&](const HttpResponse& r) {
            onLoop = RunLoop::main().isLoopThread();
            body = r.body;
            done = true;
        });
    });
    caller.join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, 10));
    EXPECT_TRUE(onLoop);
    EXPECT_EQ(body, "hello");
    // Once the completion has run, the session holds no pending request.
    EXPECT_EQ(session->pendingCount(), 0u);
}
