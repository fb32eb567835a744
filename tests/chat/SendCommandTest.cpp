// The older send path: a signed GET of the send URL against an in-process server, and its reply table.
#include "chat/SendMessageProxy.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Records every reply and error code in arrival order, so tests can count callbacks.
struct Owner : SendMessageDelegate {
    std::vector<base::Value> backs;
    std::vector<long long> errors;
    void onMessageBack(const base::Value& reply) override { backs.push_back(reply); }
    void onMessageError(long long code) override { errors.push_back(code); }
};

// Each test gets a local HTTP server on a port of its own. QUIBRA_API_BASE points at that server,
// and the variable's earlier value is restored afterward.
class SendCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        ui::AlertView::reset();
        // The handler runs on the server's thread, so it touches params and reply only under the
        // mutex the test thread also takes.
        server.Get("/user/sendmsg", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            params = req.params;
            res.set_content(reply, "application/json");
        });
        server.set_keep_alive_max_count(1);  // one request per connection: stop() need not wait for idle ones
        // Binding first fixes the port before the environment variable is built from it. The
        // thread then serves on that socket until stop().
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // An unset variable leaves previous empty, so TearDown unsets it instead of restoring.
        if (const char* old = std::getenv("QUIBRA_API_BASE")) previous = old;
        ::setenv("QUIBRA_API_BASE", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
        // A visible key window is in place for the alerts and toasts the tests look up.
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        owner = std::make_shared<Owner>();
        proxy = SendMessageProxy::initWithDelegate(owner);
    }
    void TearDown() override {
        // The proxy goes first, then the server stops and its thread joins. The environment and
        // alert state are restored last.
        proxy.reset();
        server.stop();
        thread.join();
        if (previous) ::setenv("QUIBRA_API_BASE", previous->c_str(), 1);
        else ::unsetenv("QUIBRA_API_BASE");
        ui::AlertView::reset();
        base::RunLoop::main().reset();
    }
    // Sends once with the server answering `body`; true once the reply has been handled.
    bool send(const std::string& body) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reply = body;
        }
        // A reply, an error code or a shown alert all count as the reply being handled. Comparing
        // against the count before lets send() be called again and again in one test.
        size_t before = owner->backs.size() + owner->errors.size() + ui::AlertView::shownAlerts().size();
        // The arguments appear as msg_type, msg_level, data, cid and uid in the request.
        proxy->sendCommand("msg", "channel", "hello", "3001", 42);
        return base::RunLoop::main().runUntil([&] {
            return owner->backs.size() + owner->errors.size() + ui::AlertView::shownAlerts().size() > before;
        }, 5);
    }

    base::testing::ScopedHome home;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::string reply;
    // A multimap, because a query may repeat a key; the lookup takes the first match.
    std::multimap<std::string, std::string> params;
    std::optional<std::string> previous;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Owner> owner;
    std::shared_ptr<SendMessageProxy> proxy;
};

TEST_F(SendCommandTest, SignedGetCarriesTheLine) {
    ASSERT_TRUE(send(R"({"error":0,"data":{"content":"hello"}})"));
    ASSERT_EQ(owner->backs.size(), 1u);
    EXPECT_EQ(base::member(owner->backs[0], "data")["content"], "hello");
    EXPECT_TRUE(owner->errors.empty());
    std::lock_guard<std::mutex> lock(mutex);
    auto get = [&](const char* k) { auto it = params.find(k); return it == params.end() ? std::string("<none>") : it->second; };
    EXPECT_EQ(get("msg_type"), "msg");
    EXPECT_EQ(get("msg_level"), "channel");
    EXPECT_EQ(get("data"), "hello");
    EXPECT_EQ(get("cid"), "3001");
    EXPECT_EQ(get("uid"), "42");
    // The proxy adds cur_group=1 on its own.
    EXPECT_EQ(get("cur_group"), "1");
    // More than the six checked parameters means signing fields were added.
    EXPECT_GT(params.size(), 6u) << "the request is signed";
}

// Each reply error maps to a send code, and only some messages are shown as toasts. Errors 1, 5
// and 6 show the server's msg. Error 2 maps to 40002 but hides its msg. Error 4 becomes 41000 and
// shows a set ban text instead of msg. Unknown errors and non-JSON become 41000.
TEST_F(SendCommandTest, ReplyErrorsBecomeSendCodes) {
    struct Row { const char* body; long long code; const char* toast; };
    const Row rows[] = {
        {R"({"error":1,"msg":"toast one"})", 40002, "toast one"},
        {R"({"error":2,"msg":"not shown two"})", 40002, nullptr},
        {R"({"error":3})", 40003, nullptr},
        {R"({"error":4,"msg":"not shown four"})", 41000, "您已被禁言,详细情况请联系管理员!"},
        {R"({"error":5,"msg":"toast five"})", 40005, "toast five"},
        {R"({"error":6,"msg":"toast six"})", 40006, "toast six"},
        {R"({"error":9})", 41000, nullptr},
        {"not json", 41000, nullptr},
    };
    for (const auto& row : rows) {
        // Cleared per row, so each reply must report exactly one code.
        owner->errors.clear();
        ASSERT_TRUE(send(row.body)) << row.body;
        EXPECT_EQ(owner->errors, std::vector<long long>{row.code}) << row.body;
        if (row.toast) EXPECT_NE(ui::testing::findText(row.toast), nullptr) << row.body;
    }
    // Checked after every row has run: the messages of errors 2 and 4 never appeared.
    EXPECT_EQ(ui::testing::findText("not shown two"), nullptr);
    EXPECT_EQ(ui::testing::findText("not shown four"), nullptr);
    EXPECT_TRUE(owner->backs.empty());
}

// The plain-text reply "ban" raises an alert with title, message and one button, and calls neither
// delegate method. send() sees it through shownAlerts().
TEST_F(SendCommandTest, BanReplyShowsAnAlertAndReportsNothing) {
    ASSERT_TRUE(send("ban"));
    auto alert = ui::AlertView::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您已被禁言,详细情况请联系管理员.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_TRUE(owner->backs.empty());
}

} // namespace
