/*
 * Tests the shared JSON client against a local HTTP server. The fixture registers two handlers:
 * one answers /reply/<status> with the status, content type and body named in the query, and one
 * echoes back a POST's multipart fields and raw query string. Each test starts a request through
 * the shared client and pumps the main run loop until the completion fires. It records the result,
 * the error and whether the completion ran on the loop thread. The cases cover accepted content
 * types, how refused replies are classified, pruning of null-valued keys, nesting limits,
 * transport failures, query signing, log masking, completion order and one-time creation of the
 * shared client.
 */
#include "service/QuibraNetClient.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "service/ServiceSettings.h"
#include "support/TestHttpServer.h"
#include "RawHttpServer.h"
#include "ServiceTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using base::Value;

// What one completion delivered: called stays false until the completion runs, and onLoopThread
// records whether it ran on the main loop's thread.
struct Outcome {
    bool called = false;
    Value result;
    std::optional<QBNetError> error;
    bool onLoopThread = false;
};

class QuibraNetClientTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The regex captures the status digits, so /reply/404?type=text/html&body=x answers 404
        // with type text/html and body "x"; letting the test pick all three lets one handler
        // produce every refused-reply case.
        server_.server().Get(R"(/reply/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content(req.get_param_value("body"), req.get_param_value("type").c_str());
        });
        // Answers with the multipart parts as a name-to-content object, whether the request was
        // multipart, and everything after the first '?' in the target, so a test can check the
        // form and the signed query separately.
        server_.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            Value fields = Value::object();
            for (const auto& [name, f] : req.files) fields[name] = f.content;
            Value out = {{"fields", fields}, {"multipart", req.is_multipart_form_data()},
                         {"query", req.target.substr(req.target.find('?') + 1)}};
            res.set_content(out.dump(), "application/json");
        });
        server_.start();
    }

    // GET /reply/<status>?type=..&body=..; runs the loop until the completion.
    Outcome get(int status, const std::string& type, const std::string& body) {
        Value params = {{"type", type}, {"body", body}};
        return run([&](QBHttpCompletion done) {
            // The URL ends in "?" because the client appends the params and its signature after
            // it, as the logging test shows with "/reply/200?uid=1&time=".
            QuibraNetClient::sharedClient().getJSON(server_.url("/reply/" + std::to_string(status) + "?"), params, done);
        });
    }

    // The completion writes into the local Outcome by reference; that stays valid because run does
    // not return until runUntil has seen the completion or given up after its timeout of 10.
    Outcome run(const std::function<void(QBHttpCompletion)>& start) {
        Outcome out;
        start([&out](const Value& result, const std::optional<QBNetError>& error) {
            out.called = true;
            out.result = result;
            out.error = error;
            out.onLoopThread = base::RunLoop::main().isLoopThread();
        });
        // Checked before the loop is pumped: the completion must be posted to the loop, not
        // invoked from inside getJSON or postJSON.
        EXPECT_FALSE(out.called) << "completion ran inside the call";
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.called; }, 10));
        return out;
    }

    quibra::testing::TestHttpServer server_;
};

TEST_F(QuibraNetClientTest, AcceptsJsonObjectsInTheThreeContentTypes) {
    // The charset-suffixed text/html shows that parameters after the media type are tolerated, so
    // four strings cover the three accepted types.
    for (const char* type : {"application/json", "text/plain", "text/html", "text/html; charset=utf-8"}) {
        Outcome o = get(200, type, R"({"status":1,"message":"好"})");
        EXPECT_FALSE(o.error) << type;
        EXPECT_EQ(o.result["message"], "好") << type;
        EXPECT_TRUE(o.onLoopThread);
    }
}

TEST_F(QuibraNetClientTest, RefusedRepliesCarryTheBodyText) {
    struct Case {
        int status;
        const char* type;
        const char* body;
        int code;
    };
    // A type outside the accepted set, a non-2xx status even with a JSON body, an unparsable or
    // empty body, and bodies that parse but are not objects (array, string, number); each must
    // give a null result and an error whose bodyText is the raw body.
    const Case cases[] = {
        {200, "image/png", R"({"status":1})", QBReplyError::BadContentType},
        {500, "application/json", R"({"status":0,"message":"服务器错误"})", QBReplyError::BadStatus},
        {404, "text/html", "not here", QBReplyError::BadStatus},
        {200, "application/json", "{not json", QBReplyError::NotJson},
        {200, "application/json", "", QBReplyError::NotJson},
        {200, "application/json", "[1,2]", QBReplyError::NotObject},
        {200, "text/plain", "\"just text\"", QBReplyError::NotObject},
        {200, "application/json", "42", QBReplyError::NotObject},
    };
    for (const auto& c : cases) {
        Outcome o = get(c.status, c.type, c.body);
        ASSERT_TRUE(o.error) << c.body;
        EXPECT_EQ(o.error->code, c.code) << c.body;
        EXPECT_EQ(o.error->domain, kQBNetErrorDomainReply);
        EXPECT_TRUE(o.result.is_null()) << c.body;
        EXPECT_EQ(o.error->bodyText(), Value(c.body)) << c.body;
    }
}

// "null" parses but is not an object, yet unlike "42" it is neither refused nor returned, even
// with status 500: the completion gets a null result and no error.
TEST_F(QuibraNetClientTest, ABodyOfNullGivesNeitherResultNorError) {
    for (int status : {500, 200}) {
        Outcome o = get(status, "application/json", "null");
        EXPECT_TRUE(o.called);
        EXPECT_FALSE(o.error) << status;
        EXPECT_TRUE(o.result.is_null()) << status;
    }
}

TEST_F(QuibraNetClientTest, InvalidUtf8BodyLeavesTheTextOut) {
    // The bytes are not valid UTF-8, so the error is still raised for the 500 but carries no body
    // text.
    Outcome o = get(500, "text/html", "\xff\xfe");
    ASSERT_TRUE(o.error);
    EXPECT_TRUE(o.error->bodyText().is_null());
}

TEST_F(QuibraNetClientTest, NullValuedKeysAreRemovedAtAnyDepth) {
    Outcome o = get(200, "application/json",
                    R"({"status":1,"data":{"z":1,"a":null,"b":[null,{"c":null}],"m":{"y":null,"x":2,"w":null,"v":3}}})");
    ASSERT_FALSE(o.error);
    // The members left keep their order.
    EXPECT_EQ(o.result["data"], Value::parse(R"({"z":1,"b":[null,{}],"m":{"x":2,"v":3}})"));
}

TEST_F(QuibraNetClientTest, DeeplyNestedRepliesDoNotCrash) {
    // 100000 openers followed by 100000 closers form valid but extremely deep JSON, which must be
    // refused as NotJson rather than parsed.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    std::string body = "{\"a\":" + deep + ",\"b\":null}";
    server_.server().Get("/deep", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    Outcome o = run([&](QBHttpCompletion done) {
        QuibraNetClient::sharedClient().getJSON(server_.url("/deep?"), Value::object(), done);
    });
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, QBReplyError::NotJson);
    // Nesting the client keeps is read as usual.
    std::string fine = "{\"a\":" + std::string(500, '[') + std::string(500, ']') + ",\"s\":\"[[[[\",\"b\":null}";
    // The /deep handler captures body by reference, so this assignment changes what the second
    // request receives.
    body = fine;
    o = run([&](QBHttpCompletion done) {
        QuibraNetClient::sharedClient().getJSON(server_.url("/deep?"), Value::object(), done);
    });
    ASSERT_FALSE(o.error);
    EXPECT_FALSE(o.result.contains("b"));
    EXPECT_EQ(o.result["s"], "[[[[");
}

TEST_F(QuibraNetClientTest, ConnectionRefusedIsATransportError) {
    // The server is started and destroyed inside the block, leaving a port whose listener is
    // closed; the request to it must fail in the transport domain.
    int port;
    {
        quibra::testing::TestHttpServer gone;
        port = gone.start();
    }
    Outcome o = run([&](QBHttpCompletion done) {
        QuibraNetClient::sharedClient().getJSON("http://127.0.0.1:" + std::to_string(port) + "/x?", Value::object(),
                                                done);
    });
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->domain, kQBNetErrorDomainTransport);
    EXPECT_TRUE(o.result.is_null());
}

// The second argument becomes the query and is signed (time first, token after the params); the
// third goes into the multipart body without signing, and the number 5 arrives as the text "5".
TEST_F(QuibraNetClientTest, PostSignsTheQueryAndSendsTheFormUnsigned) {
    Outcome o = run([&](QBHttpCompletion done) {
        QuibraNetClient::sharedClient().postJSON(server_.url("/echo?"), Value{{"q", "1"}},
                                                 Value{{"username", "张三"}, {"n", 5}}, done);
    });
    ASSERT_FALSE(o.error);
    EXPECT_TRUE(o.result["multipart"].get<bool>());
    EXPECT_EQ(o.result["fields"], Value::parse(R"({"n":"5","username":"张三"})"));
    std::string query = o.result["query"];
    // rfind with position 0 is a prefix test: the query must begin with time=.
    EXPECT_EQ(query.rfind("time=", 0), 0u) << query;
    EXPECT_NE(query.find("&q=1&token="), std::string::npos) << query;
}

TEST_F(QuibraNetClientTest, AnEmptyFormIsAMultipartBodyWithoutParts) {
    // The raw server is used because cpp-httplib refuses a multipart body without parts, which is
    // what an empty form is.
    servicetest::RawHttpServer raw(R"({"status":1})");
    Outcome o = run([&](QBHttpCompletion done) {
        QuibraNetClient::sharedClient().postJSON(raw.baseUrl() + "/p?", Value(), Value::object(), done);
    });
    ASSERT_FALSE(o.error);
    EXPECT_NE(raw.headers().find("POST /p?time="), std::string::npos);
    // With a null query Value nothing sits between the time and token fields.
    EXPECT_EQ(raw.headers().find("&token=") - raw.headers().find("time="), 15u);  // time=<10 digits>&token=
    size_t b = raw.headers().find("boundary=");
    ASSERT_NE(b, std::string::npos);
    // The boundary runs from just after "boundary=" (9 characters) to the end of that header line;
    // an empty form must be only the closing delimiter.
    std::string boundary = raw.headers().substr(b + 9, raw.headers().find("\r\n", b) - b - 9);
    EXPECT_EQ(raw.body(), "--" + boundary + "--\r\n");
}

TEST_F(QuibraNetClientTest, LogsTheSignedUrlWithSecretsMasked) {
    base::LogCapture log;
    Value params = {{"uid", "1"}, {"mp_openid", "abcdef"}, {"passwd", "hunter2"}, {"mobile_code", "8888"},
                    {"refer", "ios"}};
    run([&](QBHttpCompletion done) { QuibraNetClient::sharedClient().getJSON(server_.url("/reply/200?"), params, done); });
    // Each request logs exactly one line.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    // Params keep their order ahead of time, and uid and refer are not secrets, so the URL is
    // logged up to there as built.
    EXPECT_EQ(line.rfind("secretURL:\n" + server_.url("/reply/200?uid=1&time="), 0), 0u) << line;
    EXPECT_NE(line.find("passwd=***"), std::string::npos);
    EXPECT_NE(line.find("mp_openid=***"), std::string::npos);
    EXPECT_NE(line.find("mobile_code=***"), std::string::npos);
    EXPECT_NE(line.find("&token=***"), std::string::npos);
    // The whole captured log is searched, not just the first line, for every secret value
    // including the signing key.
    for (const std::string& secret : {std::string("abcdef"), std::string("hunter2"), std::string("8888"), service::signingKey()})
        EXPECT_EQ(log.joined().find(secret), std::string::npos) << secret;
}

TEST(QuibraNetClientMask, MasksOnlySecretKeys) {
    // Values of token, new_pwd and tel_pwd2 become ***, even an empty one; the bare key "b" with
    // no '=' and a URL without a query come back unchanged.
    EXPECT_EQ(QuibraNetClient::maskedURL("http://h/p?a=1&token=x&new_pwd=y&tel_pwd2=&b"),
              "http://h/p?a=1&token=***&new_pwd=***&tel_pwd2=***&b");
    EXPECT_EQ(QuibraNetClient::maskedURL("http://h/p"), "http://h/p");
}

TEST_F(QuibraNetClientTest, CompletionsRunInArrivalOrder) {
    // The first request's reply is held until the second one has been answered.
    std::mutex mu;
    std::condition_variable cv;
    bool secondDone = false;
    // The /slow handler runs on a server thread and blocks, for at most 5 seconds, until the /fast
    // completion sets secondDone; its reply therefore arrives second.
    server_.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return secondDone; });
        res.set_content(R"({"n":1})", "application/json");
    });
    server_.server().Get("/fast", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"n":2})", "application/json");
    });
    std::vector<int> order;
    auto& client = QuibraNetClient::sharedClient();
    client.getJSON(server_.url("/slow?"), Value::object(), [&](const Value& r, const std::optional<QBNetError>&) {
        order.push_back(base::intValue(r["n"]));
    });
    client.getJSON(server_.url("/fast?"), Value::object(), [&](const Value& r, const std::optional<QBNetError>&) {
        order.push_back(base::intValue(r["n"]));
        std::lock_guard<std::mutex> lock(mu);
        secondDone = true;
        cv.notify_all();
    });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return order.size() == 2; }, 10));
    // {2,1} shows completions run in the order replies arrive, not the order requests were made.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(QuibraNetClientShared, CreatedOnceAcrossThreads) {
    // Four threads race on the first call; each must get the same address the test thread gets
    // afterwards.
    std::atomic<QuibraNetClient*> seen[4];
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = &QuibraNetClient::sharedClient(); });
    for (auto& t : threads) t.join();
    for (auto& s : seen) EXPECT_EQ(s.load(), &QuibraNetClient::sharedClient());
}

} // namespace
