/*
 * Runs the chat socket of one room and turns its traffic into delegate calls. connect asks for a
 * token. onTokenSuccess then connects to the gate, asks it for a connector address, connects there
 * and logs in, and only after that reports connected and stores the flag in user defaults. Every
 * step checks attempt_, which connect and dispose raise, so the replies of an older attempt stop
 * where they arrive. Pushes become chat, bean and gift objects or system lines, sends go through a
 * SendMessageProxy made on first use, and failures reach the delegate as a code with its text.
 */
#include "SocketChatModel.h"

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "service/UserManager.h"

namespace {

const char* const kGateRoute = "gate.gateHandler.lookupConnector";
const char* const kLoginRoute = "connector.connectorHandler.login";
const char* const kSystemSender = "系统广播";
const char* const kDisconnectText = "从聊天服务器断开";
constexpr long long kUnknownServerError = 31000;

// First member of the object that holds something.
const base::Value* firstPresent(const base::Value& object, std::initializer_list<const char*> keys) {
    // Keys are tried in the given order, and the first non-null member wins. The result is null
    // when every one is null.
    for (const char* k : keys) {
        const base::Value& v = base::member(object, k);
        if (!v.is_null()) return &v;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<SocketChatModel> SocketChatModel::create() {
    auto model = std::make_shared<SocketChatModel>();
    // The client and the token proxy get the model as a weak delegate, so they cannot keep it
    // alive. The weak pointers need the model already owned by a shared_ptr, which is why create
    // builds it rather than the constructor alone.
    model->client_ = PomeloClient::create(std::weak_ptr<PomeloDelegate>(model));
    model->tokenProxy_ = SocketTokenProxy::initWithDelegate(std::weak_ptr<tokenDelegate>(model));
    return model;
}

std::shared_ptr<SocketChatModel> SocketChatModel::initWithDelegate(std::weak_ptr<SocketChatDelegate> delegate) {
    auto model = create();
    model->delegate_ = std::move(delegate);
    return model;
}

SocketChatModel::SocketChatModel() = default;

SocketChatModel::~SocketChatModel() {
    if (tokenProxy_) tokenProxy_->cancel();
}

std::string SocketChatModel::errorText(long long code) {
    // 31000 is raised in connectorReply for a gate reply with no usable address. 40002 to 40006
    // and 41000 come from the send proxy's error mapping. Any code not listed gets the #3 text.
    switch (code) {
    case 400: return "参数错误";
    case 500: return "服务器内部错误";
    case 900: return "用户ctx没有找到，服务器内部错误";
    case 1001: return "Token验证失败";
    case 1002: return "重复登录";
    case 1003: return "用户达到最多可登录频道数";
    case 1004: return "频道人数达到最大限制";
    case 1005: return "频道连接数达到最大限制";
    case 1006: return "用户单频道连接数达到最大限制";
    case 30001: return "token获取失败";
    case 30002: return "缺少参数";
    case 31000: return "未知的服务器错误#1";
    case 40001: return "消息发送失败";
    case 40002: return "消息类型不存在";
    case 40003: return "缺少消息内容";
    case 40004: return "正处于被禁言状态";
    case 40005: return "您的情绪太多，表情不够用了~";
    case 40006: return "你发言太快!";
    case 41000: return "未知的服务器错误#2";
    default: return "未知的服务器错误#3";
    }
}

void SocketChatModel::errorHandle(long long code) {
    std::string text = errorText(code);
    if (auto d = delegate_.lock()) d->socketOnError(code, text);
}

std::optional<base::Value> SocketChatModel::dictionaryWithJsonString(const std::string& text) {
    std::string error;
    auto parsed = base::parseJson(text, &error);
    // A failed parse is logged with the parser's message and returns empty, leaving the caller to
    // decide.
    if (!parsed) base::log(base::format("json解析失败：%@", error));
    return parsed;
}

void SocketChatModel::removeKeyDMIsConnected() {
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey(kDmIsConnectedKey);
}

void SocketChatModel::connect(const std::string& cid) {
    // Raising attempt_ first makes every callback of an earlier connect stale before the old
    // socket is closed.
    ++attempt_;
    // loginOK_ stays false until the connector socket opens, so a close before then reports
    // kSocketNeverReachedConnector.
    loginOK_ = false;
    disconnect();
    cid_ = cid;
    // The token reply carries the chain on in onTokenSuccess or onTokenError.
    tokenProxy_->getTokenByUId(UserManager::getUid(), cid);
}

void SocketChatModel::disconnect() {
    loggedIn_ = false;
    if (client_) client_->disconnect();
    removeKeyDMIsConnected();
}

void SocketChatModel::dispose() {
    // The delegate is dropped first, so no late callback reaches the host even if an earlier step
    // finishes.
    delegate_.reset();
    ++attempt_;
    // Steps still under way end here; nothing they would open stays open.
    if (tokenProxy_) tokenProxy_->cancel();
    disconnect();
}

void SocketChatModel::onTokenError(long long code) { errorHandle(code); }

void SocketChatModel::onTokenSuccess(const TokenBackVO& token) {
    startGate(token.dataVo.host, token.dataVo.port, token.dataVo.token, token.dataVo.uid);
}

void SocketChatModel::startGate(const std::string& host, long long port, const std::string& token,
                                const std::string& uid) {
    std::weak_ptr<SocketChatModel> weak = weak_from_this();
    uint64_t attempt = attempt_;
    // Only the attempt number, token and uid are captured; cid_ is read when the callback runs. It
    // is still this attempt's room then, because connect changes attempt_ and cid_ together.
    client_->connect(host, static_cast<int>(port), [weak, attempt, token, uid](const base::Value&) {
        auto self = weak.lock();
        if (!self || attempt != self->attempt_) return;
        self->uid_ = uid;
        base::Value params = {{"channelId", self->cid_}, {"userId", self->uid_}};
        self->client_->request(kGateRoute, params, [weak, attempt, token](const base::Value& reply) {
            auto me = weak.lock();
            if (me && attempt == me->attempt_) me->connectorReply(reply, token);
        });
    });
}

void SocketChatModel::connectorReply(const base::Value& reply, const std::string& token) {
    long long code = base::intValue(base::member(reply, "code"));
    // A nonzero gate code goes straight to the delegate with its error text.
    if (code != 0) {
        errorHandle(code);
        return;
    }
    const base::Value& hostValue = base::member(reply, "host");
    std::string host = hostValue.is_string() ? hostValue.get<std::string>() : std::string();
    long long port = base::intValue(base::Value(base::describe(base::member(reply, "port"))));
    // An empty host, or a port outside 1 to 65535 such as 0 or 70000, ends the attempt with 31000.
    if (host.empty() || port <= 0 || port > 65535) {
        base::log("chat gate reply has no usable connector address");
        errorHandle(kUnknownServerError);
        return;
    }
    std::weak_ptr<SocketChatModel> weak = weak_from_this();
    uint64_t attempt = attempt_;
    client_->connect(host, static_cast<int>(port), [weak, attempt, token](const base::Value&) {
        auto self = weak.lock();
        if (!self || attempt != self->attempt_) return;
        // Set once the connector socket opens, before login succeeds; from here on, a close
        // reports the socket's own code.
        self->loginOK_ = true;
        base::Value params = {{"channelId", self->cid_}, {"userId", self->uid_}, {"token", token}};
        self->client_->request(kLoginRoute, params, [weak, attempt](const base::Value& reply) {
            auto me = weak.lock();
            if (!me || attempt != me->attempt_) return;
            long long code = base::intValue(base::member(reply, "code"));
            if (code != 0) {
                me->errorHandle(code);
                return;
            }
            auto d = me->delegate_.lock();
            // With no delegate, loggedIn_ and the stored flag stay unset even though the login
            // reply was good.
            if (!d) return;
            d->socketOnConnected();
            // The logged-in state and the stored "1" are set only after the delegate is told.
            // disconnect or a qualifying close of the connection undoes both.
            me->loggedIn_ = true;
            auto& defaults = base::UserDefaults::standard();
            defaults.setObject("1", kDmIsConnectedKey);
            defaults.synchronize();
        });
    });
}

void SocketChatModel::pomeloDidConnect(PomeloClient&) {}

void SocketChatModel::pomeloDidDisconnect(PomeloClient&, const PomeloError& error) {
    // A close of the logged-in connection ends the logged-in state, whoever closed it.
    if (loggedIn_ && error.code < 0x80010000u) {
        loggedIn_ = false;
        removeKeyDMIsConnected();
    }
    auto d = delegate_.lock();
    if (!d) return;
    // Before the connector opened, the reason is kSocketNeverReachedConnector rather than the
    // socket's code.
    int32_t reason = loginOK_ ? static_cast<int32_t>(error.code) : kSocketNeverReachedConnector;
    d->socketOnDisconnected(reason, kDisconnectText);
}

void SocketChatModel::pomeloDidReceivePush(PomeloClient&, const PomeloMessage& message) {
    auto d = delegate_.lock();
    if (!d) return;
    // The route and size only: a pushed body can be large or hostile, and a flood of pushes would
    // otherwise be serialised again for every line.
    base::log("chat push: route " + message.route + ", " + std::to_string(message.body.size()) + " bytes");
    auto push = base::parseJson(message.body);
    // Only an object body is used. Each msg_type picks one value object filled from msg_content,
    // and an unknown type is ignored.
    if (!push || !push->is_object()) return;
    const std::string type = base::stringValue(base::member(*push, "msg_type"));
    const base::Value& content = base::member(*push, "msg_content");
    if (type == "msg") {
        auto vo = std::make_shared<ChatMsgVO>();
        vo->setValuesForKeysWithDictionary(content);
        d->socketOnChatMessage(vo);
    }
    if (type == "beans") {
        auto vo = std::make_shared<GiftMsgVO>();
        vo->setValuesForKeysWithDictionary(content);
        d->socketOnGiftMessage(vo);
    }
    if (type == "gift") {
        auto vo = std::make_shared<NewGifMsgVO>();
        vo->setValuesForKeysWithDictionary(content);
        d->socketOnNewGiftMessage(vo);
    }
    // A push type carries its notice as JSON text in msg_content's content member, which
    // dispatchSystemNotice parses.
    if (type == "push") dispatchSystemNotice(content);
}

void SocketChatModel::dispatchSystemNotice(const base::Value& msgContent) {
    if (!msgContent.is_object()) return;
    const base::Value& text = base::member(msgContent, "content");
    if (!text.is_string()) return;
    auto notice = dictionaryWithJsonString(text.get<std::string>());
    // Any missing layer (non-object content, non-string text, bad JSON, no msg_type) drops the
    // notice with nothing but the parse log.
    if (!notice || !notice->is_object() || !base::hasMember(*notice, "msg_type")) return;
    const std::string kind = base::describe(base::member(*notice, "msg_type"));
    const base::Value& inner = base::member(*notice, "content");
    if (kind == "gift_push") {
        if (!inner.is_object()) return;
        deliverSystemLine(base::format("恭喜 %@ %@等级升级到%@级", base::member(inner, "username"),
                                       base::member(inner, "fan_name"), base::member(inner, "fan_add")));
    } else if (kind == "gag" || kind == "room") {
        if (!inner.is_object()) return;
        deliverSystemLine(base::format("%@ 已被 %@", base::member(inner, "nickname"), base::member(inner, "title")));
    } else if (kind == "add") {
        // The new level comes from the notice itself, never from its JSON text.
        const base::Value* level = inner.is_object() ? firstPresent(inner, {"level", "lv"}) : nullptr;
        // Falls back to the notice's top level, trying level before lv at each place. With neither
        // key, the notice is dropped.
        if (!level) level = firstPresent(*notice, {"level", "lv"});
        if (!level) return;
        // The nickname is read from the outer msg_content, not from the parsed notice.
        deliverSystemLine(base::format("恭喜 %@ 升级到%@", base::member(msgContent, "nickname"), *level));
    }
}

void SocketChatModel::deliverSystemLine(const std::string& line) {
    auto vo = std::make_shared<ChatMsgVO>();
    // Built like a received chat line, so the host shows it through socketOnChatMessage with
    // messageType 1 and the system sender name.
    vo->messageType = 1;
    vo->content = line;
    vo->username = kSystemSender;
    base::log("chat system line: " + line);
    if (auto d = delegate_.lock()) d->socketOnChatMessage(vo);
}

void SocketChatModel::sendMessage(const std::string& text, const std::optional<std::string>& cid) {
    // An absent or empty cid falls back to the current room's cid_.
    sendMessageToChannel(text, cid && !cid->empty() ? *cid : cid_);
}

void SocketChatModel::sendMessageToChannel(const std::string& text, const std::string& channel) {
    // Made on the first send, with the model as its weak delegate, so results come back through
    // onMessageBack or onMessageError.
    if (!messageProxy_) messageProxy_ = SendMessageProxy::initWithDelegate(std::weak_ptr<SendMessageDelegate>(shared_from_this()));
    std::string uid = UserManager::getUid();
    base::log("chat send: " + text + " cid=" + channel + " uid=" + uid);
    messageProxy_->sendMessage(text, channel, base::intValue(base::Value(uid)));
}

void SocketChatModel::onMessageBack(const base::Value& reply) {
    auto d = delegate_.lock();
    if (!d) return;
    auto vo = std::make_shared<ChatMsgVO>();
    // The echoed line is filled from the reply's data member and handed to the host as a send
    // success.
    vo->setValuesForKeysWithDictionary(base::member(reply, "data"));
    d->socketOnSendMessageSuccess(vo);
}

void SocketChatModel::onMessageError(long long code) { errorHandle(code); }
