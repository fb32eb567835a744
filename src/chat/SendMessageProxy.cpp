#include "SendMessageProxy.h"

#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/HttpConstant.h"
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
    std::weak_ptr<SendMessageDelegate> delegate = delegate_;
    QBHttpManager::postChatSendMessage(text, channelid, [delegate](const base::Value& reply, const auto& error) {
        if (error) return;
        long long status = base::intValue(base::Value(base::describe(base::member(reply, "status"))));
        if (status == 1) {
            if (auto d = delegate.lock()) d->onMessageBack(reply);
        } else if (status == 0) {
            ContentManager::showHint(base::describe(base::member(reply, "message")), ui::Application::shared().keyWindow());
        }
    });
}
