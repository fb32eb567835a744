/*
 * Fetches a room's chat token and turns the reply into either a usable gate address or an error
 * code for the delegate. getTokenByUId cancels any earlier request, builds a ReplyCollector whose
 * two callbacks hold the proxy only weakly, and hands the signed request to HttpEncryptHelper. A
 * finished request clears connection_ and goes to handleReply, which parses the JSON, fills a
 * TokenBackVO, maps the server's `error` to a chat code and checks the gate address before calling
 * onTokenSuccess. Every failure path reports exactly one onTokenError.
 */
#include "SocketTokenProxy.h"

#include "ReplyCollector.h"

#include "platform/base/Log.h"
#include "platform/net/URLConnection.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"

namespace {
// The token step's own code for a reply that cannot be used.
constexpr long long kTokenUnknownError = 31000;
} // namespace

const ModelFields& DataVo::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text<DataVo>("host", &DataVo::host)
            .int64<DataVo>("port", &DataVo::port)
            .text<DataVo>("token", &DataVo::token)
            .text<DataVo>("uid", &DataVo::uid);
        return f;
    }();
    return fields;
}

const ModelFields& TokenBackVO::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.int64<TokenBackVO>("error", &TokenBackVO::error)
            .text<TokenBackVO>("msg", &TokenBackVO::msg)
            .custom("data", [](BaseModel& m, const base::Value& v) {
                // The nested `data` object fills the DataVo held inside the token, so dataVo
                // exists even when `data` is missing.
                static_cast<TokenBackVO&>(m).dataVo.setValuesForKeysWithDictionary(v);
            });
        return f;
    }();
    return fields;
}

std::shared_ptr<SocketTokenProxy> SocketTokenProxy::initWithDelegate(std::weak_ptr<tokenDelegate> delegate) {
    return std::make_shared<SocketTokenProxy>(std::move(delegate));
}

SocketTokenProxy::SocketTokenProxy(std::weak_ptr<tokenDelegate> delegate)
    : delegate_(std::move(delegate)), url_(HttpConstant::get_api_getToken()) {}

SocketTokenProxy::~SocketTokenProxy() { cancel(); }

void SocketTokenProxy::cancel() {
    // The connection is cancelled before it and the collector are released, so neither callback
    // fires afterwards.
    if (connection_) connection_->cancel();
    connection_.reset();
    receiver_.reset();
}

void SocketTokenProxy::getTokenByUId(const std::string& uid, const std::string& cid) {
    std::string user = uid.empty() ? "0" : uid;
    base::log("chat token: cid=" + cid + " uid=" + user);
    // A second call replaces the first: the earlier reply is dropped and never reaches the
    // delegate.
    cancel();
    std::weak_ptr<SocketTokenProxy> self = weak_from_this();
    receiver_ = std::make_shared<ReplyCollector>(
        [self](const std::string& bytes) {
            if (auto p = self.lock()) {
                // connection_ is cleared before the reply is handled, so requestInFlight() is
                // already false inside the delegate's callbacks.
                p->connection_.reset();
                p->handleReply(bytes);
            }
        },
        [self](const net::Error& error) {
            auto p = self.lock();
            if (!p) return;
            p->connection_.reset();
            base::log("chat token request failed: " + error.message);
            // No token means no chat: the owner hears it rather than waiting for ever.
            if (auto d = p->delegate_.lock()) d->onTokenError(kTokenUnknownError);
        });
    base::Value params = {{"cid", cid}, {"uid", user}};
    HttpEncryptHelper signer;
    connection_ = signer.encryptedURLAndGetData(url_, params, receiver_);
}

void SocketTokenProxy::handleReply(const std::string& bytes) {
    auto d = delegate_.lock();
    // With the delegate gone, the reply is not even parsed.
    if (!d) return;
    auto reply = base::parseJson(bytes);
    if (!reply || !reply->is_object()) {
        base::log("chat token reply is not a JSON object");
        d->onTokenError(kTokenUnknownError);
        return;
    }
    TokenBackVO token;
    token.setValuesForKeysWithDictionary(*reply);
    // Server error 1 becomes 30001, 2 becomes 30002, and any other nonzero value becomes 31000.
    switch (token.error) {
    case 0:
        break;
    case 1:
        d->onTokenError(30001);
        return;
    case 2:
        d->onTokenError(30002);
        return;
    default:
        d->onTokenError(kTokenUnknownError);
        return;
    }
    // Without a gate address there is nothing to connect to.
    if (token.dataVo.host.empty() || token.dataVo.port <= 0 || token.dataVo.port > 65535) {
        base::log("chat token reply has no usable gate address");
        d->onTokenError(kTokenUnknownError);
        return;
    }
    d->onTokenSuccess(token);
}
