// WebSocket client against an in-process Beast echo server on 127.0.0.1.
#include "platform/base/RunLoop.h"
#include "platform/net/WebSocket.h"
#include "support/NoFreeDescriptors.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Echoes every message with its kind. "close:<code>" closes with that code; "drop" ends the TCP
// connection without a close frame. Made, it is already waiting for connections: a test may take every
// descriptor at once, and a thread that first runs then dies in the sanitizers' first look at its state.
class EchoServer {
public:
    EchoServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { acceptLoop(); });
        std::unique_lock<std::mutex> lock(readyMutex_);
        readyChanged_.wait(lock, [this] { return accepting_; });
    }
    ~EchoServer() {
        stopping_ = true;
        {
            // A blocking accept is not woken by a close from another thread: knock instead.
            asio::io_context io;
            tcp::socket knock(io);
            beast::error_code ec;
            knock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)), ec);
            thread_.join();
        }
        for (auto& t : sessions_) t.join();
    }
    int port() const { return port_; }
    int closesSeen() const { return closes_.load(); }
    int flooded() const { return flooded_.load(); }

private:
    void acceptLoop() {
        while (!stopping_) {
            beast::error_code ec;
            tcp::socket socket(io_);
            if (!accepting_) {
                // From here only the accept call is left, through the socket service the acceptor's setup used.
                std::lock_guard<std::mutex> lock(readyMutex_);
                accepting_ = true;
                readyChanged_.notify_all();
            }
            acceptor_.accept(socket, ec);
            if (ec == asio::error::no_descriptors && !stopping_) {
                // The test took every descriptor for a moment: the connection waits until they are back.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (ec || stopping_) return;
            sessions_.emplace_back([this, s = std::move(socket)]() mutable { session(std::move(s)); });
        }
    }
    void session(tcp::socket socket) {
        beast::error_code ec;
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.accept(ec);
        if (ec) return;
        for (;;) {
            beast::flat_buffer buffer;
            ws.read(buffer, ec);
            if (ec == websocket::error::closed) {
                ++closes_;
                return;
            }
            if (ec) return;
            std::string text = beast::buffers_to_string(buffer.data());
            if (text.rfind("close:", 0) == 0) {
                ws.close(websocket::close_reason(static_cast<uint16_t>(std::stoi(text.substr(6)))), ec);
                return;
            }
            if (text.rfind("flood:", 0) == 0) {
                // flood:<count>:<size>: numbered binary messages, written as fast as the client takes them.
                size_t colon = text.find(':', 6);
                int count = std::stoi(text.substr(6, colon - 6));
                size_t size = std::stoul(text.substr(colon + 1));
                ws.binary(true);
                for (int i = 0; i < count && !ec; ++i) {
                    std::string message = std::to_string(i);
                    message.resize(size, '.');
                    ws.write(asio::buffer(message), ec);
                    if (!ec) ++flooded_;
                }
                continue;
            }
            if (text == "drop") {
                ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
                ws.next_layer().close(ec);
                return;
            }
            ws.binary(ws.got_binary());
            ws.write(asio::buffer(text), ec);
            if (ec) return;
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closes_{0};
    std::atomic<int> flooded_{0};
    std::mutex readyMutex_;
    std::condition_variable readyChanged_;
    bool accepting_ = false;  // set once, by the accept thread
    std::thread thread_;
    std::vector<std::thread> sessions_;
};

struct Events {
    int opens = 0;
    std::vector<std::pair<std::string, bool>> messages;
    std::vector<int> closes;
    std::vector<std::string> fails;
    net::WebSocket::Handlers handlers() {
        return {[this] { ++opens; },
                [this](std::string bytes, bool binary) { messages.emplace_back(std::move(bytes), binary); },
                [this](int code, std::string) { closes.push_back(code); },
                [this](std::string error) { fails.push_back(std::move(error)); }};
    }
};

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }
    void TearDown() override {
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u);
        base::RunLoop::main().reset();
    }
    bool waitFor(const std::function<bool()>& pred) { return base::RunLoop::main().runUntil(pred, 5); }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(server.port()) + "/"; }
    EchoServer server;
};

} // namespace

TEST_F(WebSocketTest, SeveralSocketsEchoTheirOwnFrames) {
    Events a, b;
    net::WebSocket sa(url()), sb(url());
    sa.setHandlers(a.handlers());
    sb.setHandlers(b.handlers());
    sb.setBinary(false);
    sa.open();
    sb.open();
    EXPECT_EQ(sa.state(), net::WebSocket::State::Connecting);
    ASSERT_TRUE(waitFor([&] { return a.opens == 1 && b.opens == 1; }));
    EXPECT_EQ(sa.state(), net::WebSocket::State::Open);
    std::string binary("\x00\x01\xff", 3);
    sa.send(binary);
    sb.send("text");
    ASSERT_TRUE(waitFor([&] { return a.messages.size() == 1 && b.messages.size() == 1; }));
    EXPECT_EQ(a.messages[0], (std::pair<std::string, bool>{binary, true}));
    EXPECT_EQ(b.messages[0], (std::pair<std::string, bool>{"text", false}));
}

TEST_F(WebSocketTest, TheFrameKindSwitchesOnAnOpenSocket) {
    Events e;
    net::WebSocket s(url());
    s.setHandlers(e.handlers());
    s.open();
    ASSERT_TRUE(waitFor([&] { return e.opens == 1; }));
    s.send("one");
    s.setBinary(false);
    s.send("two");
    s.setBinary(true);
    s.send("three");
    ASSERT_TRUE(waitFor([&] { return e.messages.size() == 3; }));
    EXPECT_EQ(e.messages, (std::vector<std::pair<std::string, bool>>{{"one", true}, {"two", false}, {"three", true}}));
}

TEST_F(WebSocketTest, AFloodWaitsInTheNetworkWhileTheMainLoopIsBehind) {
    constexpr int kCount = 16384;
    constexpr size_t kSize = 4096;  // 64 MiB in all, far more than the socket buffers hold
    Events e;
    net::WebSocket s(url());
    bool stalled = false;
    int floodedWhileBehind = 0;
    net::WebSocket::Handlers h = e.handlers();
    auto record = h.onMessage;
    h.onMessage = [&](std::string bytes, bool binary) {
        if (e.messages.empty()) {
            // The main loop is busy with this first message: give the peer time to write all it can.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (server.flooded() < kCount && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            floodedWhileBehind = server.flooded();
            stalled = true;
        }
        record(std::move(bytes), binary);
    };
    s.setHandlers(h);
    s.open();
    ASSERT_TRUE(waitFor([&] { return e.opens == 1; }));
    s.send("flood:" + std::to_string(kCount) + ":" + std::to_string(kSize));
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return e.messages.size() == size_t(kCount); }, 60));
    ASSERT_TRUE(stalled);
    // What the client took in while behind is bounded (its limit plus the kernel's buffers), so the
    // peer could not write the flood; afterwards every message arrived, in order.
    EXPECT_LT(size_t(floodedWhileBehind) * kSize, size_t(kCount) * kSize / 2) << floodedWhileBehind;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(e.messages[i].first.substr(0, e.messages[i].first.find('.')), std::to_string(i));
        ASSERT_EQ(e.messages[i].first.size(), kSize);
    }
}

TEST_F(WebSocketTest, NothingIsDeliveredAfterClose) {
    Events e;
    net::WebSocket s(url());
    s.setHandlers(e.handlers());
    s.open();
    ASSERT_TRUE(waitFor([&] { return e.opens == 1; }));
    s.send("late echo");
    s.close();
    EXPECT_EQ(s.state(), net::WebSocket::State::Closed);
    ASSERT_TRUE(waitFor([&] { return server.closesSeen() == 1; }));
    base::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(e.messages.empty());
    EXPECT_TRUE(e.closes.empty());
    s.send("ignored");  // closed: dropped
}

TEST_F(WebSocketTest, ServerClosesAndDropsAreReported) {
    for (auto [command, code] : {std::pair<const char*, int>{"close:4001", 4001}, {"drop", 1006}}) {
        Events e;
        net::WebSocket s(url());
        s.setHandlers(e.handlers());
        s.open();
        ASSERT_TRUE(waitFor([&] { return e.opens == 1; }));
        s.send(command);
        ASSERT_TRUE(waitFor([&] { return !e.closes.empty(); })) << command;
        EXPECT_EQ(e.closes, std::vector<int>{code}) << command;
        EXPECT_EQ(s.state(), net::WebSocket::State::Closed);
        EXPECT_TRUE(e.fails.empty());
    }
}

TEST_F(WebSocketTest, SocketsThatCannotOpenFail) {
    // A port that was free a moment ago, a bad address and an unsupported scheme.
    int freePort = 0;
    {
        asio::io_context io;
        tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        freePort = a.local_endpoint().port();
    }
    for (std::string u : {"ws://127.0.0.1:" + std::to_string(freePort) + "/", std::string("ws://:80/"),
                          std::string("ws://127.0.0.1:99999/"), std::string("http://127.0.0.1/"),
                          std::string("wss://127.0.0.1/")}) {
        Events e;
        net::WebSocket s(u);
        s.setHandlers(e.handlers());
        s.open();
        ASSERT_TRUE(waitFor([&] { return !e.fails.empty(); })) << u;
        EXPECT_EQ(e.opens, 0) << u;
        EXPECT_TRUE(e.closes.empty()) << u;
        EXPECT_EQ(s.state(), net::WebSocket::State::Closed) << u;
    }
}

TEST_F(WebSocketTest, CancelWhileConnectingAndDestroyInsideAHandler) {
    Events e;
    auto s = std::make_unique<net::WebSocket>(url());
    s->setHandlers(e.handlers());
    s->open();
    s->cancel();
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(e.opens, 0);

    // The owner drops its socket from inside the close handler.
    auto t = std::make_unique<net::WebSocket>(url());
    bool closed = false;
    net::WebSocket::Handlers h;
    h.onOpen = [&] { t->send("close:4002"); };
    h.onClose = [&](int code, std::string) {
        closed = code == 4002;
        t.reset();
    };
    t->setHandlers(h);
    t->open();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(t, nullptr);
}

namespace {

// The undefined-behaviour checker looks at an object of a kind it has not met through a pipe, which a process out
// of descriptors cannot make, and then takes the object for a bad one. The kinds a socket's start goes through are
// met here first: an I/O context of the test's own with a timer, a socket refused before it starts, and the error
// a poller that cannot be made throws.
void meetWhatAStartMeets() {
    {
        asio::io_context io;
        asio::steady_timer timer(io);
        auto guard = asio::make_work_guard(io);
        io.poll();
    }
    Events refused;
    net::WebSocket socket("ws://:80/");
    socket.setHandlers(refused.handlers());
    socket.open();
    base::RunLoop::main().runUntil([&] { return !refused.fails.empty(); }, 10);
    try {
        asio::detail::throw_error(asio::error::no_descriptors, "poller");
    } catch (const std::exception& e) {
        (void)e.what();
    }
}

} // namespace

// The WebSocket thread makes its poller when the process's first socket starts. A process out of descriptors at
// that moment (a phone after a leak elsewhere) gets a socket that fails as one that cannot connect, and a socket
// started once descriptors are free again connects and echoes. Run in a process of its own, so that its first
// socket is this one.
TEST(WebSocketFirstStartTest, WithoutDescriptorsTheSocketFailsAndALaterOneWorks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startTwice = [] {
        bool ok = false;
        {
            base::RunLoop::main().reset();
            EchoServer server;
            const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
            Events starved, later;
            net::WebSocket first(url), second(url);
            first.setHandlers(starved.handlers());
            second.setHandlers(later.handlers());
            meetWhatAStartMeets();
            bool exhausted = false;
            {
                testsupport::NoFreeDescriptors none;
                exhausted = none.exhausted();
                first.open();
            }
            const bool failed = base::RunLoop::main().runUntil([&] { return !starved.fails.empty(); }, 10);
            second.open();
            base::RunLoop::main().runUntil([&] { return later.opens == 1; }, 10);
            second.send("again");
            const bool echoed = base::RunLoop::main().runUntil([&] { return !later.messages.empty(); }, 10);
            std::fprintf(stderr, "descriptors exhausted: %d; first socket failed: %d (%s), opened: %d; later "
                                 "socket echoed: %d\n",
                         exhausted, failed, failed ? starved.fails[0].c_str() : "", starved.opens, echoed);
            ok = exhausted && failed && starved.opens == 0 && echoed;
        }
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(startTwice(), ::testing::ExitedWithCode(0), "first socket failed: 1");
}
