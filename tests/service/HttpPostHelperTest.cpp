/*
 * Drives HttpPostHelper::post against two local servers and checks both ends of the exchange. A
 * fixture server records the method, target and headers of a POST to /upload and answers with a
 * fixed JSON body. RawHttpServer keeps the raw header block and body, so the multipart bytes can
 * be compared exactly. A Recorder delegate logs callbacks in order, and runToEnd spins the main
 * run loop until a finish or a fail arrives, so each test calls post, then waits, then inspects.
 * The server handler writes seen_ on its own thread under mu_, and tests lock mu_ before reading
 * it.
 */
#include "service/HttpPostHelper.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"
#include "service/HttpEncryptHelper.h"
#include "support/TestHttpServer.h"
#include "RawHttpServer.h"
#include "ServiceTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {

using base::Value;

// Records what the connection reports, in order.
class Recorder : public net::URLConnectionDelegate {
public:
    // Status and content type are folded into one string so a test can compare the whole callback
    // sequence as one vector.
    void didReceiveResponse(int status, const std::string& contentType) override {
        events.push_back("response " + std::to_string(status) + " " + contentType);
    }
    // Chunks are appended in arrival order; tests only ever compare the concatenated body.
    void didReceiveData(const std::string& bytes) override { data += bytes; }
    // Setting ended is what lets runToEnd stop waiting; both terminal callbacks set it.
    void didFinishLoading() override {
        events.push_back("finish");
        ended = true;
    }
    // The error is kept so a test can check its code after the run loop returns.
    void didFailWithError(const net::Error& e) override {
        error = e;
        events.push_back("fail");
        ended = true;
    }
    std::vector<std::string> events;
    std::string data;
    std::optional<net::Error> error;
    bool ended = false;
};

// What the server saw of one request.
struct Seen {
    std::string method, path, target, contentType, contentLength;
};

class HttpPostHelperTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The handler runs on the server's thread, so every write to seen_ happens under mu_.
        server_.server().Post("/upload", [this](const httplib::Request& q, httplib::Response& r,
                                                const httplib::ContentReader& read) {
            std::lock_guard<std::mutex> lk(mu_);
            seen_.method = q.method;
            seen_.path = q.path;
            seen_.target = q.target;
            seen_.contentType = q.get_header_value("Content-Type");
            seen_.contentLength = q.get_header_value("Content-Length");
            // The body is checked byte for byte on a raw socket: this reader refuses a body without a
            // line break after the closing boundary.
            (void)read;
            r.set_content(R"({"status":1})", "application/json");
        });
        server_.start();
    }

    // Fails the test if neither finish nor fail arrives within the limit passed to runUntil.
    void runToEnd(Recorder& rec) { ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return rec.ended; }, 10)); }

    quibra::testing::TestHttpServer server_;
    std::mutex mu_;
    Seen seen_;
};

TEST_F(HttpPostHelperTest, PostsTheFormOnTheSignedUrlAndReportsTheReply) {
    auto rec = std::make_shared<Recorder>();
    Value query = {{"uid", 42}, {"refer", "ios"}};
    auto c = HttpPostHelper::post(server_.url("/upload?"), query,
                                  Value{{"nick", "晶晶"}, {"pic", "skipped"}, {"n", 5}}, rec);
    ASSERT_TRUE(c);
    // Callbacks must be delivered later through the run loop, never synchronously from inside
    // post.
    EXPECT_TRUE(rec->events.empty()) << "delegate called inside post";
    runToEnd(*rec);

    EXPECT_EQ(rec->events, (std::vector<std::string>{"response 200 application/json", "finish"}));
    EXPECT_EQ(rec->data, R"({"status":1})");
    EXPECT_FALSE(c->isLoading());

    std::lock_guard<std::mutex> lk(mu_);
    EXPECT_EQ(seen_.method, "POST");
    EXPECT_EQ(seen_.path, "/upload");
    // The query is exactly what the signing code makes for these parameters at the time it carries.
    auto items = base::parseQuery(seen_.target.substr(seen_.target.find('?') + 1));
    // The signature depends on the time parameter, so the time the request actually carried is
    // read back and used to rebuild the expected URL.
    long long time = 0;
    for (const auto& [k, v] : items)
        if (k == "time") time = std::stoll(v);
    ASSERT_GT(time, 0);
    EXPECT_EQ(server_.url(seen_.target), HttpEncryptHelper::getEncryptedURL(server_.url("/upload?"), query, time));
    // The token must be the last query parameter.
    EXPECT_EQ(items.back().first, "token");

    EXPECT_EQ(seen_.contentType, "multipart/form-data; boundary=AaB03x");
    // Content-Length must equal the size of what multipartBody builds for the same form, so post
    // sends that body unchanged.
    EXPECT_EQ(seen_.contentLength, std::to_string(HttpPostHelper::multipartBody(
                                       Value{{"nick", "晶晶"}, {"pic", "skipped"}, {"n", 5}}).size()));
}

TEST_F(HttpPostHelperTest, SendsTheBodyByteForByte) {
    struct Case {
        Value form;
        std::string body;
    };
    // Empty and null forms both give only the closing boundary; a "pic" key is dropped; remaining
    // keys keep the given order (b before a), and the number 7 is written as "7".
    const std::vector<Case> cases = {
        {Value::object(), "\r\n--AaB03x--"},
        {Value(), "\r\n--AaB03x--"},
        {Value{{"pic", "x"}}, "\r\n--AaB03x--"},
        {Value{{"b", "晶"}, {"pic", "x"}, {"a", 7}},
         "--AaB03x\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n晶\r\n"
         "--AaB03x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n7\r\n"
         "\r\n--AaB03x--"},
    };
    for (const auto& c : cases) {
        servicetest::RawHttpServer raw("ok");
        auto rec = std::make_shared<Recorder>();
        HttpPostHelper::post(raw.baseUrl() + "/p?", Value::object(), c.form, rec);
        runToEnd(*rec);
        EXPECT_EQ(rec->events, (std::vector<std::string>{"response 200 application/json", "finish"})) << c.form;
        EXPECT_EQ(raw.body(), c.body) << c.form;
        // Appending CRLF makes the last header line end like the others, so the search for
        // "\r\nContent-Length: N\r\n" also matches when that header comes last.
        std::string headers = raw.headers() + "\r\n";
        // With an empty query object, time is the first parameter right after the path.
        EXPECT_EQ(headers.rfind("POST /p?time=", 0), 0u) << headers;
        EXPECT_NE(headers.find("\r\nContent-Type: multipart/form-data; boundary=AaB03x\r\n"), std::string::npos);
        const std::string length = "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n";
        EXPECT_NE(headers.find(length), std::string::npos) << headers;
        // Searching again past the first match finds no second Content-Length header.
        EXPECT_EQ(headers.find("Content-Length", headers.find(length) + 3), std::string::npos) << "sent twice";
    }
}

TEST_F(HttpPostHelperTest, ConnectionRefusedReachesTheDelegateAsAFailure) {
    // A bound port nobody listens on refuses connections.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 from zero-initialisation lets bind pick a free port, which getsockname then reads
    // back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    auto rec = std::make_shared<Recorder>();
    HttpPostHelper::post("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/p?", Value::object(),
                         Value{{"a", "1"}}, rec);
    // The socket stays bound until the run ends, so the port is neither reused nor listened on
    // while the connection is attempted.
    runToEnd(*rec);
    ::close(fd);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"fail"}));
    ASSERT_TRUE(rec->error);
    EXPECT_EQ(rec->error->code, net::ErrorCode::CannotConnectToHost) << rec->error->message;
}

TEST_F(HttpPostHelperTest, AGoneTargetHearsNothingAndTheRequestStillGoesOut) {
    auto rec = std::make_shared<Recorder>();
    auto c = HttpPostHelper::post(server_.url("/upload?"), Value::object(), Value{{"a", "1"}}, rec);
    // Dropping the test's only reference to the recorder before the run loop runs; completion is
    // then watched through isLoading, and the server must still record the POST.
    rec.reset();
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return !c->isLoading(); }, 10));
    std::lock_guard<std::mutex> lk(mu_);
    EXPECT_EQ(seen_.method, "POST");
}

} // namespace
