/*
 * Runs WebSocket client connections on one shared I/O thread and hands their events to the main
 * run loop. On the main thread, WebSocket parses the URL, builds an Impl with the resolver, the
 * stream and the settings, and posts work to the I/O context. Impl then resolves, connects and
 * handshakes, and runs a read loop and a write queue; each step keeps Impl alive through a shared
 * pointer. Every event goes back through a deliver function that posts to the main loop and drops
 * the event once the socket's alive token is gone or false. A count of undelivered bytes pauses
 * reading when the main loop falls behind and resumes it once the main loop catches up.
 */
#include "WebSocket.h"

#include "platform/base/RunLoop.h"

#include <utility>  // boost 1.74 asio needs it under C++20

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Counts Impl objects: the constructor increments it and the destructor decrements it, on
// whichever thread releases the last reference; liveConnections reads it.
std::atomic<size_t> gLive{0};

// What a message waiting for the main loop costs besides its bytes (the posted task and its event).
constexpr size_t kDeliveryOverhead = 256;
// Reading pauses above 1048576 waiting bytes and resumes only once the count is down to a quarter
// of that, 262144, so it does not toggle on every message.
constexpr size_t kUndeliveredHigh = WebSocket::kMaxUndeliveredBytes;
constexpr size_t kUndeliveredLow = kUndeliveredHigh / 4;

// One thread serves every socket; it lives as long as the process. Its poller, which needs descriptors of its own,
// is made with it (a timer needs one): a process without descriptors to spare fails to make the thread as a whole,
// and the next socket tries again.
struct IoThread {
    asio::io_context context{1};
    asio::steady_timer poller{context};  // a timer runs on the poller: making one makes it
    // Keeps run() from returning while no socket has work, so the thread stays up between
    // connections.
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    IoThread() {
        std::thread([this] { context.run(); }).detach();
    }
};

asio::io_context& ioContext() {
    // A function-local static: if the IoThread constructor throws, the static stays unset and the
    // next call tries again.
    static IoThread* thread = new IoThread();  // never destroyed: sockets may close during exit
    return thread->context;
}

std::chrono::steady_clock::duration toDuration(double seconds) {
    // A zero or negative timeout becomes one millisecond, so it expires almost at once instead of
    // being passed to the timer as is.
    if (seconds <= 0) seconds = 0.001;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

struct Endpoint {
    bool ok = false;
    std::string error;
    std::string host, port, target;
};

Endpoint parseUrl(const std::string& url) {
    Endpoint e;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        e.error = "wss is not supported by this client";
        return e;
    } else {
        e.error = "not a ws:// URL";
        return e;
    }
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    e.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (authority.empty()) {
        e.error = "no host";
        return e;
    }
    if (authority.front() == '[') {  // [v6]:port
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            e.error = "bad host";
            return e;
        }
        e.host = authority.substr(1, close - 1);
        std::string tail = authority.substr(close + 1);
        // After the closing bracket only a leading colon gives a port; anything else there is
        // ignored and the port is 80.
        e.port = tail.rfind(":", 0) == 0 ? tail.substr(1) : "80";
    } else {
        size_t colon = authority.rfind(':');
        e.host = authority.substr(0, colon);
        // Without a colon, substr with npos keeps the whole authority as the host.
        e.port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    }
    // The port must be one to five digits with a value from 1 to 65535; the length test runs
    // before stoul through short-circuiting.
    if (e.host.empty() || e.port.empty() || e.port.find_first_not_of("0123456789") != std::string::npos ||
        e.port.size() > 5 || std::stoul(e.port) == 0 || std::stoul(e.port) > 65535) {
        e.error = "bad host or port";
        return e;
    }
    e.ok = true;
    return e;
}

} // namespace

// Owned jointly by the WebSocket and by each pending handler. Once start is posted, only the I/O
// thread touches it, except for the two atomics and delivered().
struct WebSocket::Impl : std::enable_shared_from_this<WebSocket::Impl> {
    // Delivers one event on the main thread, unless the socket was closed or destroyed meanwhile.
    using Deliver = std::function<void(std::function<void(WebSocket&)>)>;

    Impl(Deliver deliver) : resolver(ioContext()), ws(ioContext()), deliver(std::move(deliver)) { ++gLive; }
    ~Impl() { --gLive; }

    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::pair<std::string, bool>> outbox;  // bytes, binary
    Deliver deliver;
    Endpoint endpoint;
    double connectTimeout = 10, handshakeTimeout = 10;
    bool binary = true;
    size_t maxMessage = 0;
    // opened is set after the handshake, writing while an async_write is outstanding, closing once
    // a close or abort was asked for, and done once the socket is shut; after done every step
    // stops.
    bool opened = false, writing = false, closing = false, done = false;
    // Back-pressure: bytes read but not yet handed to the handlers on the main loop. Past the high
    // mark the socket is not read until the main loop is down to the low mark; TCP then slows the
    // peer and nothing is dropped.
    std::atomic<size_t> undelivered{0};
    std::atomic<bool> readPaused{false};

    void start() {
        auto self = shared_from_this();
        resolver.async_resolve(endpoint.host, endpoint.port,
                               [self](beast::error_code ec, tcp::resolver::results_type results) { self->onResolve(ec, results); });
    }

    void fail(const std::string& what, beast::error_code ec) {
        // After a requested close or an earlier end, a failure is not reported and the socket is
        // only shut.
        if (closing || done) return finish();
        std::string text = what + ": " + ec.message();
        deliver([text](WebSocket& s) {
            // The state change runs inside the posted event, because state_ belongs to the main
            // thread.
            s.state_ = State::Closed;
            auto h = s.handlers_.onFail;
            if (h) h(text);
        });
        finish();
    }

    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) return fail("resolve", ec);
        // A close requested during the lookup stops here, before any connect.
        if (closing) return finish();
        auto self = shared_from_this();
        // The TCP stream's own timer bounds the connect; its expiry arrives as
        // beast::error::timeout and is reported as timed_out.
        beast::get_lowest_layer(ws).expires_after(toDuration(connectTimeout));
        beast::get_lowest_layer(ws).async_connect(results, [self](beast::error_code ec, tcp::endpoint) { self->onConnect(ec); });
    }

    void onConnect(beast::error_code ec) {
        if (ec == beast::error::timeout) return fail("connect", asio::error::timed_out);
        if (ec) return fail("connect", ec);
        if (closing) return finish();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
        // The connect timer is cleared so it cannot cut the connection later; from here the
        // handshake timeout in the stream options applies.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout opt{};
        opt.handshake_timeout = toDuration(handshakeTimeout);
        // No idle timeout and no pings, so an open connection lasts until a side closes it or it
        // fails.
        opt.idle_timeout = websocket::stream_base::none();
        opt.keep_alive_pings = false;
        ws.set_option(opt);
        ws.read_message_max(maxMessage);
        ws.binary(binary);
        auto self = shared_from_this();
        ws.async_handshake(endpoint.host + ":" + endpoint.port, endpoint.target,
                           [self](beast::error_code ec) { self->onHandshake(ec); });
    }

    void onHandshake(beast::error_code ec) {
        if (ec == beast::error::timeout) return fail("handshake", asio::error::timed_out);
        if (ec) return fail("handshake", ec);
        // If a close was asked for during the handshake, a close frame is sent instead of
        // reporting the open.
        if (closing) return startClose(WebSocket::kCloseNormal);
        opened = true;
        deliver([](WebSocket& s) {
            s.state_ = State::Open;
            auto h = s.handlers_.onOpen;
            if (h) h();
        });
        // Reading starts first, then anything already queued goes out in order.
        read();
        flush();
    }

    void read() {
        auto self = shared_from_this();
        ws.async_read(buffer, [self](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            if (closing || done) return finish();
            int code = WebSocket::kCloseAbnormal;
            std::string reason = ec.message();
            // A close frame from the peer gives its code and reason; any other error is reported
            // as 1006 with the error text.
            if (ec == websocket::error::closed) {
                code = ws.reason().code;
                reason = std::string(ws.reason().reason.data(), ws.reason().reason.size());
                if (code == 0) code = 1005;  // close frame without a code
            }
            deliver([code, reason](WebSocket& s) {
                s.state_ = State::Closed;
                auto h = s.handlers_.onClose;
                if (h) h(code, reason);
            });
            return finish();
        }
        std::string bytes = beast::buffers_to_string(buffer.data());
        // The whole message is copied out and the buffer emptied, so the next read starts clean.
        buffer.consume(buffer.size());
        bool isBinary = ws.got_binary();
        // Each message counts its size plus 256; for example, a 100-byte message adds 356.
        size_t cost = bytes.size() + kDeliveryOverhead;
        undelivered += cost;
        // A weak pointer, so a queued event does not keep Impl alive; if Impl is gone, the count
        // is not touched.
        std::weak_ptr<Impl> weak = shared_from_this();
        deliver([bytes = std::move(bytes), isBinary, cost, weak](WebSocket& s) mutable {
            auto h = s.handlers_.onMessage;
            if (h) h(std::move(bytes), isBinary);
            if (auto impl = weak.lock()) impl->delivered(cost);
        });
        // Below the high mark the next read follows at once.
        if (undelivered.load() <= kUndeliveredHigh) return read();
        readPaused = true;
        // The main loop may have caught up in between: then nobody else resumes.
        if (undelivered.load() <= kUndeliveredLow && readPaused.exchange(false)) read();
    }

    // Main thread, after a message reached its handler.
    void delivered(size_t cost) {
        // fetch_sub returns the value before the subtraction, so cost is subtracted once more to
        // get the remainder.
        size_t left = undelivered.fetch_sub(cost) - cost;
        // Only the side that turns readPaused from true to false resumes, so this check and the
        // one in onRead never both start a read.
        if (left > kUndeliveredLow || !readPaused.exchange(false)) return;
        auto self = shared_from_this();
        asio::post(ioContext(), [self] {
            if (!self->done && !self->closing) self->read();
        });
    }

    void enqueue(std::string bytes, bool isBinary) {
        // Before the open, bytes wait in outbox for the flush that follows the handshake.
        if (closing || done) return;
        outbox.emplace_back(std::move(bytes), isBinary);
        if (opened) flush();
    }

    void flush() {
        // Only one write is outstanding at a time; the front entry stays queued until its write
        // completes.
        if (writing || outbox.empty() || closing || done) return;
        writing = true;
        // The frame type follows each message's own flag, captured when send was called.
        ws.binary(outbox.front().second);
        auto self = shared_from_this();
        ws.async_write(asio::buffer(outbox.front().first), [self](beast::error_code ec, size_t) {
            self->writing = false;
            // On a write error the message stays queued and writing stops; the end of the
            // connection is reported from onRead.
            if (ec || self->done) return;  // the read side reports the end of the connection
            self->outbox.pop_front();
            self->flush();
        });
    }

    void startClose(int code) {
        closing = true;
        if (done) return;
        // Without a handshake there is no close frame to send, so the connection is dropped.
        if (!opened) return abort();
        auto self = shared_from_this();
        // finish runs whether the closing handshake succeeds or fails.
        ws.async_close(websocket::close_reason(static_cast<uint16_t>(code)), [self](beast::error_code) { self->finish(); });
    }

    void abort() {
        closing = true;
        beast::error_code ignored;
        // A pending lookup is cancelled; its handler then sees closing and finishes without a
        // report.
        resolver.cancel();
        beast::get_lowest_layer(ws).socket().close(ignored);
        finish();
    }

    // Can be called more than once; errors are ignored because the socket may never have
    // connected.
    void finish() {
        if (done) return;
        done = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
    }
};

WebSocket::WebSocket(std::string url) : url_(std::move(url)), alive_(std::make_shared<bool>(true)) {}

WebSocket::~WebSocket() { cancel(); }

void WebSocket::setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

size_t WebSocket::liveConnections() { return gLive.load(); }

void WebSocket::open() {
    // Only an Idle socket opens.
    if (state_ != State::Idle) return;
    state_ = State::Connecting;
    std::weak_ptr<bool> token = alive_;
    WebSocket* owner = this;
    // The event runs only while the weak token exists and holds true; close(), cancel() and the
    // destructor make it false, so owner is never used after them.
    auto deliver = [token, owner](std::function<void(WebSocket&)> event) {
        base::RunLoop::main().post([token, owner, event = std::move(event)] {
            auto alive = token.lock();
            if (!alive || !*alive) return;
            event(*owner);
        });
    };
    // Failures found here are posted like any other event, not called inside open.
    auto refuse = [&deliver](std::string error) {
        deliver([error = std::move(error)](WebSocket& s) {
            s.state_ = State::Closed;
            auto h = s.handlers_.onFail;
            if (h) h(error);
        });
    };
    Endpoint endpoint = parseUrl(url_);
    if (!endpoint.ok) return refuse(endpoint.error);
    try {
        // Called only to create the I/O thread, so that a failure is caught here.
        ioContext();
    } catch (const std::exception& e) {
        // The first socket makes the WebSocket thread; a process out of descriptors cannot, and this socket fails
        // as one that cannot connect.
        return refuse(std::string("start: ") + e.what());
    }
    // The timeouts and the size limit are copied now, so later setter calls do not reach this
    // connection; send reads binary_ on each call.
    impl_ = std::make_shared<Impl>(std::move(deliver));
    impl_->endpoint = endpoint;
    impl_->connectTimeout = connectTimeout_;
    impl_->handshakeTimeout = handshakeTimeout_;
    impl_->binary = binary_;
    impl_->maxMessage = maxMessage_;
    auto impl = impl_;
    asio::post(ioContext(), [impl] { impl->start(); });
}

void WebSocket::send(std::string bytes) {
    // A send before the onOpen event has run is dropped, because state_ becomes Open only inside
    // that event.
    if (state_ != State::Open || !impl_) return;
    auto impl = impl_;
    bool isBinary = binary_;
    asio::post(ioContext(), [impl, bytes = std::move(bytes), isBinary]() mutable { impl->enqueue(std::move(bytes), isBinary); });
}

void WebSocket::close(int code, std::string reason) {
    *alive_ = false;
    alive_ = std::make_shared<bool>(false);
    if (state_ == State::Closed || state_ == State::Closing) return;
    // The state is Closed at once, because no event will report the end.
    state_ = State::Closed;
    if (!impl_) return;
    auto impl = impl_;
    asio::post(ioContext(), [impl, code] { impl->startClose(code); });
}

void WebSocket::cancel() {
    *alive_ = false;
    if (impl_) {
        auto impl = impl_;
        asio::post(ioContext(), [impl] { impl->abort(); });
        // The posted abort keeps Impl alive until it runs, and pending handlers keep it until they
        // return; liveConnections counts it until then.
        impl_.reset();
    }
    if (state_ != State::Idle) state_ = State::Closed;
}

} // namespace net
