/*
 * Sends a chat line by one of two paths and reports the outcome to a weakly held delegate.
 * sendMessage goes through QBHttpManager and acts on the reply's status. sendCommand opens a
 * signed connection of its own and collects the bytes through a ReplyCollector. handleCommandReply
 * then maps the reply's error value to a hint and a delegate error code.
 */
#include "SendMessageProxy.h"

#include "ReplyCollector.h"
#include "app/ContentManager.h"
#include "platform/base/Log.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"

std::shared_ptr<SendMessageProxy> SendMessageProxy::initWithDelegate(std::weak_ptr<SendMessageDelegate> delegate) {
    return std::make_shared<SendMessageProxy>(std::move(delegate));
}

SendMessageProxy::SendMessageProxy(std::weak_ptr<SendMessageDelegate> delegate)
    : delegate_(std::move(delegate)), url_(HttpConstant::get_api_sendMsg()) {}

void SendMessageProxy::sendMessage(const std::string& text, const std::string& channel, long long uid) {
    sendContent(text, channel, uid);
}

void SendMessageProxy::sendContent(const std::string& text, const std::string& channelid, long long) {
    // Only a weak copy goes into the callback, so a reply that arrives after the delegate is gone
    // is dropped.
    std::weak_ptr<SendMessageDelegate> delegate = delegate_;
    QBHttpManager::postChatSendMessage(text, channelid, [delegate](const base::Value& reply, const auto& error) {
        if (error) return;
        long long status = base::intValue(base::Value(base::describe(base::member(reply, "status"))));
        // Only status 1 and status 0 are acted on; any other status, and any transport error,
        // passes silently.
        if (status == 1) {
            if (auto d = delegate.lock()) d->onMessageBack(reply);
        } else if (status == 0) {
            ContentManager::showHint(base::describe(base::member(reply, "message")), ui::Application::shared().keyWindow());
        }
    });
}

void SendMessageProxy::sendCommand(const std::string& type, const std::string& level, const std::string& content,
                                   const std::string& channelid, long long uid) {
    // A new command cancels the one still running before its connection and collector are
    // replaced.
    if (connection_) connection_->cancel();
    // The callbacks hold the proxy weakly, so a reply that arrives after the proxy is freed does
    // nothing.
    std::weak_ptr<SendMessageProxy> self = weak_from_this();
    receiver_ = std::make_shared<ReplyCollector>(
        [self](const std::string& bytes) {
            if (auto p = self.lock()) {
                // The connection is released first, so no request counts as running while the
                // reply is handled.
                p->connection_.reset();
                p->handleCommandReply(bytes);
            }
        },
        [self](const net::Error& error) {
            if (auto p = self.lock()) p->connection_.reset();
            base::log("chat send failed: " + error.message);
        });
    base::Value params = {{"msg_type", type}, {"msg_level", level}, {"data", content},
                          {"cid", channelid}, {"uid", uid}, {"cur_group", 1}};
    HttpEncryptHelper signer;
    connection_ = signer.encryptedURLAndGetData(url_, params, receiver_);
}

void SendMessageProxy::handleCommandReply(const std::string& bytes) {
    // The literal body "ban" gets the mute alert and no delegate call.
    if (bytes == "ban") {
        ui::AlertView::make("提示", "您已被禁言,详细情况请联系管理员.", {}, "确定")->show();
        return;
    }
    auto reply = base::parseJson(bytes);
    // A reply that is not an object is a server fault like any unknown error value.
    long long error = reply && reply->is_object() ? base::intValue(base::member(*reply, "error")) : -1;
    auto delegate = delegate_.lock();
    // Only error 0 is success. The reply is an object here, because any other reply was turned
    // into -1.
    if (error == 0) {
        if (delegate) delegate->onMessageBack(*reply);
        return;
    }
    auto window = ui::Application::shared().keyWindow();
    if (error == 4) ContentManager::showHint("您已被禁言,详细情况请联系管理员!", window);
    if (error == 1 || error == 5 || error == 6) ContentManager::showHint(base::describe(base::member(*reply, "msg")), window);
    // Errors 1 and 2 give 40002, 3 gives 40003, and 5 and 6 give 40005 and 40006. Every other
    // value, 4 and -1 included, gives 41000, so error 4 shows the mute hint and reports 41000.
    long long code = 41000;
    switch (error) {
    case 1:
    case 2: code = 40002; break;
    case 3: code = 40003; break;
    case 5: code = 40005; break;
    case 6: code = 40006; break;
    default: break;
    }
    if (delegate) delegate->onMessageError(code);
}
