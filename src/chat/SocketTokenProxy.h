#pragma once
// Fetches a room's chat token with a signed GET over a plain URL connection.
#include "service/BaseModel.h"

#include <memory>
#include <string>

namespace net { class URLConnection; }
class ReplyCollector;

// `data` of the token reply: the gate server's address, the chat token and the chat server's uid.
class DataVo : public BaseModel {
public:
    std::string host;
    long long port = 0;
    std::string token;
    std::string uid;

protected:
    const ModelFields& modelFields() const override;
};

class TokenBackVO : public BaseModel {
public:
    long long error = 0;  // 0 success, 1 token not issued, 2 parameters missing, other failure
    std::string msg;
    DataVo dataVo;        // always present, filled from `data`

protected:
    const ModelFields& modelFields() const override;
};

class tokenDelegate {
public:
    virtual ~tokenDelegate() = default;
    virtual void onTokenError(long long code) = 0;
    virtual void onTokenSuccess(const TokenBackVO& token) = 0;
};

class SocketTokenProxy : public std::enable_shared_from_this<SocketTokenProxy> {
public:
    static std::shared_ptr<SocketTokenProxy> initWithDelegate(std::weak_ptr<tokenDelegate> delegate);
    explicit SocketTokenProxy(std::weak_ptr<tokenDelegate> delegate);
    ~SocketTokenProxy();

    // Signed GET of the token URL with `cid` and `uid` ("0" when nobody is signed in).
    void getTokenByUId(const std::string& uid, const std::string& cid);
    // Drops the request under way; its reply reaches nobody.
    void cancel();
    bool requestInFlight() const { return connection_ != nullptr; }
    const std::string& tokenURL() const { return url_; }

    // The reply bytes of a finished request (also used by tests).
    void handleReply(const std::string& bytes);

private:
    std::weak_ptr<tokenDelegate> delegate_;
    std::string url_;
    std::shared_ptr<ReplyCollector> receiver_;
    std::shared_ptr<net::URLConnection> connection_;
};
