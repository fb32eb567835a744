#pragma once
// A plain URL connection for one request (a GET unless given another), reporting to a delegate on the main loop.
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpSession.h"

namespace net {

class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void didReceiveResponse(int status, const std::string& contentType) {}
    virtual void didReceiveData(const std::string& bytes) {}
    virtual void didFinishLoading() {}
    virtual void didFailWithError(const Error& error) {}
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // The connection keeps itself alive while loading; a delegate that is gone receives nothing.
    static std::shared_ptr<URLConnection> connectionWithUrl(const std::string& url,
                                                            std::weak_ptr<URLConnectionDelegate> delegate,
                                                            bool startImmediately = true,
                                                            HttpSession& session = HttpSession::shared());
    // Same for a request with its own method, headers and body.
    static std::shared_ptr<URLConnection> connectionWithRequest(const std::string& url, HttpSession::Request request,
                                                                std::weak_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately = true,
                                                                HttpSession& session = HttpSession::shared());
    URLConnection(std::string url, std::weak_ptr<URLConnectionDelegate> delegate,
                  HttpSession& session = HttpSession::shared());
    URLConnection(std::string url, HttpSession::Request request, std::weak_ptr<URLConnectionDelegate> delegate,
                  HttpSession& session = HttpSession::shared());

    void start();
    // No delegate call follows a cancel.
    void cancel();
    bool isLoading() const { return loading_; }
    const std::string& url() const { return url_; }

private:
    std::string url_;
    std::optional<HttpSession::Request> request_;
    std::weak_ptr<URLConnectionDelegate> delegate_;
    HttpSession& session_;
    HttpSession::TaskId task_ = 0;
    bool loading_ = false;
    bool cancelled_ = false;
};

} // namespace net
