/*
 * Runs one Pomelo connection at a time over a WebSocket and reports its life to a weakly held
 * delegate. connect closes any earlier socket and calls openSocket, whose handlers pass each frame
 * to handleFrame; the handshake reply moves the state from Handshaking to Connected, sets up
 * heartbeats and the route dictionary, then calls the user, connected and delegate callbacks in
 * that order. A generation counter, bumped on every close, failed open and new open, lets each
 * socket handler and the open deadline drop work for a socket that is gone. Replies are matched to
 * requests by id; pushes go to the delegate as raw bytes and then to route listeners as parsed
 * JSON.
 */
#include "PomeloClient.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebSocket.h"

namespace {

// An indent of -1 gives the whole value on one line, the form sent in handshake and message
// bodies.
std::string compactJson(const base::Value& v) {
    // Text from the network may hold invalid UTF-8: replace it rather than throw.
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Bodies come from the server: the nesting limit of base::parseJson applies.
std::optional<base::Value> parseBody(std::string_view body) { return base::parseJson(body); }

// A static null lets callers bind a reference when parsing failed, without a temporary that would
// dangle.
const base::Value& nullValue() {
    static const base::Value null;
    return null;
}

} // namespace

std::shared_ptr<PomeloClient> PomeloClient::create(std::weak_ptr<PomeloDelegate> delegate) {
    return std::make_shared<PomeloClient>(std::move(delegate));
}

PomeloClient::PomeloClient(std::weak_ptr<PomeloDelegate> delegate) : delegate_(std::move(delegate)) {}

// Handlers and timers capture only weak pointers, so a callback arriving after this point finds no
// client and returns.
PomeloClient::~PomeloClient() {
    cancelOpenDeadline();
    cancelHeartbeatTimers();
    if (socket_) socket_->cancel();
}

void PomeloClient::setOpenTimeouts(double connectSeconds, double handshakeSeconds) {
    connectTimeout_ = connectSeconds;
    handshakeTimeout_ = handshakeSeconds;
}

bool PomeloClient::heartbeatSendPending() const { return heartbeatSend_ && heartbeatSend_->isValid(); }
bool PomeloClient::heartbeatTimeoutPending() const {
    return heartbeatTimeoutTimer_ && heartbeatTimeoutTimer_->isValid();
}

void PomeloClient::connect(const std::string& host, int port, ConnectedCallback callback) {
    // Forwards with an empty user object and no user callback.
    connect(host, port, base::Value::object(), std::move(callback), {});
}

void PomeloClient::connect(const std::string& host, int port, base::Value user, ConnectedCallback callback,
                           std::function<void(const base::Value&)> userCallback) {
    // The socket before this one is closed first; nothing of it is heard again.
    closeSocket();
    // Anything but an object becomes an empty object, so the handshake's "user" field is always an
    // object.
    handshakeUser_ = user.is_object() ? std::move(user) : base::Value::object();
    connectedCallback_ = std::move(callback);
    userCallback_ = std::move(userCallback);
    openSocket("ws://" + host + ":" + std::to_string(port) + "/");
}

void PomeloClient::openSocket(const std::string& url) {
    // Every handler below captures this number; once closeSocket, openFailed or a later open
    // raises generation_, all of them return without touching the client.
    uint64_t generation = ++generation_;
    state_ = State::Opening;
    socket_ = std::make_unique<net::WebSocket>(url);
    socket_->setConnectTimeout(connectTimeout_);
    socket_->setHandshakeTimeout(handshakeTimeout_);
    // The largest message the 3-byte length in a package head can describe: 4 + 0xFFFFFF bytes.
    socket_->setMaxMessageSize(pomelo::kPackageHeadBytes + pomelo::kMaxBodyBytes);
    std::weak_ptr<PomeloClient> weak = weak_from_this();
    net::WebSocket::Handlers h;
    h.onOpen = [weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->state_ = State::Handshaking;
        base::Value request = {{"sys", {{"type", kPomeloErrorDomain}, {"version", "0.7.x"}}},
                               {"user", self->handshakeUser_}};
        self->sendPackage(pomelo::kPackageHandshake, compactJson(request));
    };
    h.onMessage = [weak, generation](std::string bytes, bool) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->handleFrame(bytes);
    };
    // The generation is checked inside socketClosed rather than here.
    h.onClose = [weak, generation](int code, std::string) {
        auto self = weak.lock();
        if (self) self->socketClosed(generation, code);
    };
    h.onFail = [weak, generation](std::string error) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->openFailed(error);
    };
    socket_->setHandlers(std::move(h));
    socket_->open();
    // Whatever stalls the open (a peer that takes the connection but never upgrades it, answers something
    // else, or never answers the handshake), the owner hears of it within the connect time-out.
    openDeadline_ = base::Timer::scheduled(connectTimeout_, false, [weak, generation](base::Timer&) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        if (self->state_ != State::Opening && self->state_ != State::Handshaking) return;
        self->openFailed(self->state_ == State::Opening ? "open timed out" : "no handshake reply in time");
    });
}

void PomeloClient::openFailed(const std::string& error) {
    // Without this report the owner would wait for a connection that never comes.
    base::log("pomelo: cannot open " + (socket_ ? socket_->url() : std::string()) + ": " + error);
    cancelOpenDeadline();
    cancelHeartbeatTimers();
    // Raising the generation before cancel means any handler the cancel triggers sees a stale
    // generation and returns.
    ++generation_;  // nothing more of this socket is heard
    if (socket_) socket_->cancel();
    socket_.reset();
    state_ = State::Closed;
    routes_.clear();
    callbacks_.clear();
    // Reported as an abnormal close, the code the header promises for a failed or timed-out open.
    reportDisconnect(net::WebSocket::kCloseAbnormal);
}

void PomeloClient::cancelOpenDeadline() {
    if (openDeadline_) openDeadline_->invalidate();
    openDeadline_.reset();
}

// Reports nothing itself; disconnect, handleHandshake and connect each decide whether the owner
// hears of it.
void PomeloClient::closeSocket() {
    cancelOpenDeadline();
    cancelHeartbeatTimers();
    ++generation_;
    if (socket_) {
        socket_->close();
        socket_.reset();
    }
    state_ = State::Closed;
    // Replies that can no longer come.
    routes_.clear();
    callbacks_.clear();
}

void PomeloClient::disconnect() {
    // Only a socket that was still live leads to a report, so a second disconnect does not report
    // again.
    bool wasOpen = socket_ && socket_->state() != net::WebSocket::State::Closed;
    closeSocket();
    if (!wasOpen) return;
    std::weak_ptr<PomeloClient> weak = weak_from_this();
    // closeSocket raised the generation, so this socket's own onClose is ignored and this post is
    // the one report; posting lets the caller's stack finish before the delegate runs.
    base::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->reportDisconnect(net::WebSocket::kCloseNormal);
    });
}

void PomeloClient::socketClosed(uint64_t generation, int code) {
    // A close from a socket that was already replaced or closed by this client is dropped.
    if (generation != generation_) return;
    cancelOpenDeadline();
    cancelHeartbeatTimers();
    state_ = State::Closed;
    socket_.reset();
    routes_.clear();
    callbacks_.clear();
    reportDisconnect(static_cast<uint32_t>(code));
}

void PomeloClient::reportDisconnect(uint32_t code) {
    // Holding a strong reference keeps this object alive through the delegate call even if the
    // delegate releases it.
    auto self = shared_from_this();  // the delegate may drop its client while it is told
    if (auto d = delegate_.lock()) d->pomeloDidDisconnect(*this, PomeloError{kPomeloErrorDomain, code});
}

void PomeloClient::sendPackage(uint8_t type, std::string_view body) {
    if (!socket_) return;
    auto package = pomelo::encodePackage(type, body);
    if (!package) {
        base::log("pomelo: package too large to send");
        return;
    }
    socket_->send(std::move(*package));
}

void PomeloClient::request(const std::string& route, base::Value params, ReplyCallback callback) {
    // The counter is never reset between connections; it only reaches 0 again after wrapping.
    uint64_t id = ++reqId_;
    if (params.is_null()) params = base::Value::object();
    std::string body = compactJson(params);
    auto code = dict_.find(route);
    // Routes the handshake dictionary knows are sent as their two-byte code instead of the text.
    bool compressed = code != dict_.end();
    // Id 0 cannot be carried as a request, so after a wrap the message goes out as a notify.
    auto message = pomelo::encodeMessage(id, id == 0 ? pomelo::kMessageNotify : pomelo::kMessageRequest, compressed,
                                         compressed ? code->second : 0, route, body);
    if (!message) {
        base::log("pomelo: route too long to send: " + route.substr(0, 64));
        return;
    }
    // The route is recorded even without a callback, so a reply for this id is still consumed and
    // dropped in handleData.
    routes_[id] = route;
    if (callback) {
        callbacks_[id] = std::move(callback);
    } else {
        auto self = shared_from_this();
        reportDisconnect(kPomeloRequestWithoutCallback);
    }
    sendPackage(pomelo::kPackageData, *message);
}

void PomeloClient::notify(const std::string& route, base::Value params) {
    if (params.is_null()) params = base::Value::object();
    auto code = dict_.find(route);
    bool compressed = code != dict_.end();
    auto message = pomelo::encodeMessage(0, pomelo::kMessageNotify, compressed, compressed ? code->second : 0, route,
                                         compactJson(params));
    // A message that cannot be encoded is dropped without a log.
    if (message) sendPackage(pomelo::kPackageData, *message);
}

void PomeloClient::on(const std::string& route, Listener listener) { listeners_[route].push_back(std::move(listener)); }

void PomeloClient::offAll() { listeners_.clear(); }

void PomeloClient::callListeners(const std::string& route, const base::Value& body) {
    auto it = listeners_.find(route);
    if (it == listeners_.end()) return;
    // Iterating a copy keeps the loop valid when a listener calls on or offAll.
    auto copy = it->second;  // a listener may add or remove listeners
    for (auto& l : copy) l(body);
}

void PomeloClient::handleFrame(const std::string& frame) {
    pomelo::DecodeError error;
    auto package = pomelo::decodePackage(frame, &error);
    if (!package) {
        base::log(std::string("pomelo: dropped frame: ") + pomelo::describe(error));
        return;
    }
    // Keeps the client alive while handlers call out to callbacks and the delegate, which may
    // release it.
    auto self = shared_from_this();
    switch (package->type) {
    case pomelo::kPackageHandshake:
        // Each package type is acted on only in the state that expects it; kicks are handled in
        // any state.
        if (state_ == State::Handshaking) handleHandshake(package->body);
        break;
    case pomelo::kPackageHeartbeat:
        if (state_ == State::Connected) handleHeartbeat();
        break;
    case pomelo::kPackageData:
        if (state_ == State::Connected) handleData(package->body);
        break;
    case pomelo::kPackageKick:
        handleKick(package->body);
        break;
    default:
        break;  // the acknowledgement and unknown types
    }
}

void PomeloClient::handleHandshake(std::string_view body) {
    // Reached only in the Handshaking state, so the open deadline is still pending here.
    cancelOpenDeadline();  // any reply, accepted or refused, ends the open
    auto reply = parseBody(body);
    const base::Value& r = reply ? *reply : nullValue();
    const base::Value& code = base::member(r, "code");
    // Anything but an integer code of 200, including an unparsable reply, refuses the handshake.
    if (!(code.is_number_integer() && code.get<long long>() == 200)) {
        bool is501 = code.is_number_integer() && code.get<long long>() == 501;
        uint64_t generation = generation_;
        reportDisconnect(is501 ? kPomeloHandshakeRefused501 : kPomeloHandshakeRefused);
        // A refused socket is of no further use.
        if (generation == generation_) closeSocket();
        return;
    }
    const base::Value& sys = base::member(r, "sys");
    const base::Value& hb = base::member(sys, "heartbeat");
    cancelHeartbeatTimers();
    // The handshake's heartbeat number is used as timer seconds; for 3, a heartbeat is sent 3
    // after each received one and a silence of 6 after sending disconnects. A missing value, zero,
    // or 1e7 and above turns heartbeats off.
    double period = hb.is_number() ? hb.get<double>() : 0;
    if (period > 0 && period < 1e7) {
        heartbeatInterval_ = period;
        heartbeatTimeout_ = period * 2;
    } else {
        heartbeatInterval_ = 0;
        heartbeatTimeout_ = 0;
    }
    dict_.clear();
    abbrs_.clear();
    const base::Value& dict = base::member(sys, "dict");
    if (dict.is_object()) {
        for (auto it = dict.begin(); it != dict.end(); ++it) {
            if (!it.value().is_number_integer()) continue;
            long long c = it.value().get<long long>();
            // Codes must fit the two route bytes of a compressed message; others are left out of
            // both maps.
            if (c < 0 || c > 0xFFFF) continue;  // cannot travel in two bytes
            dict_[it.key()] = static_cast<uint16_t>(c);
            abbrs_[static_cast<uint16_t>(c)] = it.key();
        }
    }
    protos_ = base::member(sys, "protos");
    // The acknowledgement goes out before the state becomes Connected, so the server hears it
    // before any request this client sends.
    sendPackage(pomelo::kPackageHandshakeAck, {});
    state_ = State::Connected;
    // Each callback may disconnect or reconnect; a changed generation stops the later callbacks
    // from running for a connection that is gone.
    uint64_t generation = generation_;
    if (userCallback_) {
        auto cb = userCallback_;
        cb(base::member(r, "user"));
        if (generation != generation_) return;
    }
    if (connectedCallback_) {
        auto cb = connectedCallback_;
        cb(r);
        if (generation != generation_) return;
    }
    if (auto d = delegate_.lock()) d->pomeloDidConnect(*this);
}

void PomeloClient::handleHeartbeat() {
    // Heartbeats were turned off by the handshake.
    if (heartbeatInterval_ <= 0) return;
    // Any heartbeat from the server proves the link alive, so a pending time-out is dropped.
    if (heartbeatTimeoutTimer_) {
        heartbeatTimeoutTimer_->invalidate();
        heartbeatTimeoutTimer_.reset();
    }
    // At most one send is scheduled at a time; extra heartbeats before it fires add nothing.
    if (heartbeatSendPending()) return;
    std::weak_ptr<PomeloClient> weak = weak_from_this();
    heartbeatSend_ = base::Timer::scheduled(heartbeatInterval_, false, [weak](base::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        self->heartbeatSend_.reset();
        self->sendPackage(pomelo::kPackageHeartbeat, {});
        std::weak_ptr<PomeloClient> w = self;
        self->heartbeatTimeoutTimer_ = base::Timer::scheduled(self->heartbeatTimeout_, false, [w](base::Timer&) {
            auto me = w.lock();
            if (!me) return;
            me->heartbeatTimeoutTimer_.reset();
            uint64_t generation = me->generation_;
            me->reportDisconnect(kPomeloHeartbeatTimeout);
            // Skips disconnect when the delegate already closed or replaced the connection during
            // the report.
            if (generation == me->generation_) me->disconnect();
        });
    });
}

void PomeloClient::cancelHeartbeatTimers() {
    if (heartbeatSend_) heartbeatSend_->invalidate();
    if (heartbeatTimeoutTimer_) heartbeatTimeoutTimer_->invalidate();
    heartbeatSend_.reset();
    heartbeatTimeoutTimer_.reset();
}

void PomeloClient::handleData(std::string_view bytes) {
    pomelo::DecodeError error;
    auto msg = pomelo::decodeMessage(bytes, &error);
    if (!msg) {
        base::log(std::string("pomelo: dropped message: ") + pomelo::describe(error));
        return;
    }
    // Only responses carry an id; requests never reach a client in this code, so id 0 means a push
    // or notify.
    if (msg->id != 0) {
        auto route = routes_.find(msg->id);
        // Unknown ids, including replies from before the last close cleared routes_, are ignored.
        if (route == routes_.end()) return;  // nothing asked under this id
        routes_.erase(route);
        auto cb = callbacks_.find(msg->id);
        // A request sent without a callback ends here, its reply dropped.
        if (cb == callbacks_.end()) return;
        ReplyCallback callback = std::move(cb->second);
        callbacks_.erase(cb);
        auto body = parseBody(msg->body);
        // The callback is already removed, so an unparsable reply means it is never called.
        if (!body) {
            base::log("pomelo: reply body of " + std::to_string(msg->body.size()) + " bytes is not usable JSON");
            return;
        }
        callback(*body);
        return;
    }
    PomeloMessage push;
    push.msgId = 0;
    push.type = msg->type;
    push.compressRoute = msg->compressRoute;
    // The delegate gets the compressed code as decimal text, e.g. code 5 arrives as route "5".
    push.route = msg->compressRoute ? std::to_string(msg->routeCode) : msg->route;
    push.body.assign(msg->body);
    uint64_t generation = generation_;
    if (auto d = delegate_.lock()) d->pomeloDidReceivePush(*this, push);
    // A delegate that closed or replaced the connection during the push stops delivery to
    // listeners.
    if (generation != generation_ || listeners_.empty()) return;
    std::string route = msg->route;
    if (msg->compressRoute) {
        auto it = abbrs_.find(msg->routeCode);
        // A code the handshake dictionary did not list reaches no listener.
        if (it == abbrs_.end()) return;
        route = it->second;
    }
    if (auto body = parseBody(push.body)) callListeners(route, *body);
}

void PomeloClient::handleKick(std::string_view body) {
    auto parsed = parseBody(body);
    if (!parsed) base::log("pomelo: kick body of " + std::to_string(body.size()) + " bytes is not usable JSON");
    // Listeners hear null for a body that is not JSON; the connection itself stays as it is.
    callListeners("onKick", parsed ? *parsed : nullValue());
}
