#pragma once
// Posts the user's chat lines to the service (multipart POST to /user/sendmsg).
#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace net { class URLConnection; }
class ReplyCollector;

class SendMessageDelegate {
public:
    virtual ~SendMessageDelegate() = default;
    virtual void onMessageBack(const base::Value& reply) = 0;
    virtual void onMessageError(long long code) = 0;
};

class SendMessageProxy : public std::enable_shared_from_this<SendMessageProxy> {
public:
    static std::shared_ptr<SendMessageProxy> initWithDelegate(std::weak_ptr<SendMessageDelegate> delegate);
    explicit SendMessageProxy(std::weak_ptr<SendMessageDelegate> delegate);

    // The uid is not used further: the request carries the stored session.
    void sendMessage(const std::string& text, const std::string& channel, long long uid);
    void sendContent(const std::string& text, const std::string& channelid, long long uid);

    // The older send path: a signed GET of the send URL with the line's type, level, text, room and uid.
    void sendCommand(const std::string& type, const std::string& level, const std::string& content,
                     const std::string& channelid, long long uid);
    // The reply bytes of a finished sendCommand (also used by tests).
    void handleCommandReply(const std::string& bytes);

    const std::string& sendURL() const { return url_; }

private:
    std::weak_ptr<SendMessageDelegate> delegate_;
    std::string url_;
    std::shared_ptr<ReplyCollector> receiver_;
    std::shared_ptr<net::URLConnection> connection_;
};
