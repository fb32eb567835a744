#pragma once
// Client of the chat server's Pomelo protocol over a WebSocket: handshake, heartbeats, requests with
// ids, route dictionary, pushes and the disconnect hook. Main thread only.
#include "PomeloProtocol.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace base { class Timer; }
namespace net { class WebSocket; }

class PomeloClient;

// Error reported to the disconnected hook: the client's domain and a code (a client code below or
// the WebSocket close code).
struct PomeloError {
    std::string domain;
    uint32_t code = 0;
};

constexpr const char* kPomeloErrorDomain = "pomelo-client.ios.websocket";
constexpr uint32_t kPomeloHandshakeRefused501 = 0x80010001;
constexpr uint32_t kPomeloHandshakeRefused = 0x80010002;
constexpr uint32_t kPomeloHeartbeatTimeout = 0x80010003;
constexpr uint32_t kPomeloRequestWithoutCallback = 0x80010004;

// A decoded message as the push hook receives it: the body is still raw bytes.
struct PomeloMessage {
    uint64_t msgId = 0;
    uint8_t type = 0;
    bool compressRoute = false;
    std::string route;  // the route text, or for a compressed route its code as text
    std::string body;
};

class PomeloDelegate {
public:
    virtual ~PomeloDelegate() = default;
    virtual void pomeloDidReceivePush(PomeloClient& client, const PomeloMessage& message) {}
    virtual void pomeloDidConnect(PomeloClient& client) {}
    virtual void pomeloDidDisconnect(PomeloClient& client, const PomeloError& error) {}
};

class PomeloClient : public std::enable_shared_from_this<PomeloClient> {
public:
    enum class State { Closed, Opening, Handshaking, Connected };
    using ConnectedCallback = std::function<void(const base::Value& handshakeReply)>;
    using ReplyCallback = std::function<void(const base::Value& reply)>;
    using Listener = std::function<void(const base::Value& body)>;

    static std::shared_ptr<PomeloClient> create(std::weak_ptr<PomeloDelegate> delegate);
    explicit PomeloClient(std::weak_ptr<PomeloDelegate> delegate);
    ~PomeloClient();

    void setDelegate(std::weak_ptr<PomeloDelegate> delegate) { delegate_ = std::move(delegate); }

    // Opens "ws://host:port/" and performs the handshake. A socket still open is closed first and
    // nothing of it is heard again.
    void connect(const std::string& host, int port, ConnectedCallback callback = {});
    void connect(const std::string& host, int port, base::Value user, ConnectedCallback callback,
                 std::function<void(const base::Value& user)> userCallback);
    // Closes the socket; the disconnected hook hears the normal close code.
    void disconnect();

    // A request without a callback is reported (kPomeloRequestWithoutCallback) and sent all the same.
    void request(const std::string& route, base::Value params, ReplyCallback callback);
    void notify(const std::string& route, base::Value params);
    // Listeners by route; "onKick" hears kicks.
    void on(const std::string& route, Listener listener);
    void offAll();

    State state() const { return state_; }
    uint64_t requestCounter() const { return reqId_; }
    double heartbeatInterval() const { return heartbeatInterval_; }
    double heartbeatTimeout() const { return heartbeatTimeout_; }
    bool heartbeatSendPending() const;
    bool heartbeatTimeoutPending() const;
    size_t pendingRequests() const { return callbacks_.size(); }
    const std::map<std::string, uint16_t>& routeDictionary() const { return dict_; }
    // Seconds allowed for the whole open (TCP connect, WebSocket handshake and the protocol's handshake
    // reply), and for the WebSocket handshake alone. An open that fails or outlasts them reaches the
    // disconnected hook with WebSocket::kCloseAbnormal.
    void setOpenTimeouts(double connectSeconds, double handshakeSeconds);

    // Handles one received WebSocket frame (tests and fuzzing feed bytes here directly).
    void handleFrame(const std::string& frame);

private:
    void openSocket(const std::string& url);
    void sendPackage(uint8_t type, std::string_view body);
    void handleHandshake(std::string_view body);
    void handleHeartbeat();
    void handleData(std::string_view body);
    void handleKick(std::string_view body);
    void socketClosed(uint64_t generation, int code);
    void closeSocket();
    void openFailed(const std::string& error);
    void cancelOpenDeadline();
    void cancelHeartbeatTimers();
    void reportDisconnect(uint32_t code);
    void callListeners(const std::string& route, const base::Value& body);

    std::weak_ptr<PomeloDelegate> delegate_;
    std::unique_ptr<net::WebSocket> socket_;
    uint64_t generation_ = 0;
    State state_ = State::Closed;
    uint64_t reqId_ = 0;
    std::map<uint64_t, std::string> routes_;
    std::map<uint64_t, ReplyCallback> callbacks_;
    std::map<std::string, uint16_t> dict_;
    std::map<uint16_t, std::string> abbrs_;
    base::Value protos_;
    base::Value handshakeUser_ = base::Value::object();
    ConnectedCallback connectedCallback_;
    std::function<void(const base::Value&)> userCallback_;
    std::map<std::string, std::vector<Listener>> listeners_;
    double heartbeatInterval_ = 0;
    double heartbeatTimeout_ = 0;
    std::shared_ptr<base::Timer> heartbeatSend_;
    std::shared_ptr<base::Timer> heartbeatTimeoutTimer_;
    std::shared_ptr<base::Timer> openDeadline_;
    double connectTimeout_ = 10;
    double handshakeTimeout_ = 10;
};
