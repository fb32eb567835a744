#pragma once
// WebSocket client (ws:// and wss://) on Boost.Beast. The socket works on the WebSocket thread;
// every event is posted to the main run loop. Create, open, send, close and destroy on the main thread.
// After close() or cancel() no event of this socket reaches its handlers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

class WebSocket {
public:
    enum class State { Idle, Connecting, Open, Closing, Closed };

    // RFC 6455 close codes the client reports itself.
    static constexpr int kCloseNormal = 1000;
    static constexpr int kCloseAbnormal = 1006;  // the connection ended without a close frame
    // Received bytes (plus a fixed cost per message) that may wait for the main loop; past it the
    // socket is not read until the main loop has caught up, so a flood holds memory to about this
    // much plus one message.
    static constexpr size_t kMaxUndeliveredBytes = 1024 * 1024;

    struct Handlers {
        std::function<void()> onOpen;
        std::function<void(std::string bytes, bool binary)> onMessage;
        // The server closed, or the connection was lost after the open (kCloseAbnormal).
        std::function<void(int code, std::string reason)> onClose;
        // The socket could not be opened (resolve, connect, handshake, timeouts).
        std::function<void(std::string error)> onFail;
    };

    explicit WebSocket(std::string url);
    ~WebSocket();  // same as cancel()
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    void setHandlers(Handlers handlers);
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    void setHandshakeTimeout(double seconds) { handshakeTimeout_ = seconds; }
    // Frames sent from now on are binary unless switched off.
    void setBinary(bool binary) { binary_ = binary; }
    // Largest message accepted from the peer; a larger one ends the connection (kCloseAbnormal).
    void setMaxMessageSize(size_t bytes) { maxMessage_ = bytes; }

    const std::string& url() const { return url_; }
    State state() const { return state_; }

    void open();
    // Queued in order; ignored unless the socket is open.
    void send(std::string bytes);
    // Starts the closing handshake; no event follows.
    void close(int code = kCloseNormal, std::string reason = {});
    // Drops the connection at once; no event follows.
    void cancel();

    // Sockets whose connection is still held by the WebSocket thread (leak checks in tests).
    static size_t liveConnections();

    struct Impl;

private:
    std::string url_;
    State state_ = State::Idle;
    double connectTimeout_ = 10;
    double handshakeTimeout_ = 10;
    bool binary_ = true;
    size_t maxMessage_ = 16 * 1024 * 1024 + 16;
    Handlers handlers_;
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<bool> alive_;  // main-thread token checked by every posted event
};

} // namespace net
