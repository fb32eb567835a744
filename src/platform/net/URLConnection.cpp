/*
 * Streams one HTTP request through an HttpSession and forwards its response, data and end to a
 * delegate held only weakly. start() gives the session three handlers that each capture a shared
 * pointer to the connection, so the connection stays alive without any outside reference until the
 * session releases those handlers. The finished handler clears loading_ before it reports an error
 * or success. cancel() marks the connection so a later start() does nothing, and asks the session
 * to cancel only while a load is running.
 */
#include "platform/net/URLConnection.h"

namespace net {

std::shared_ptr<URLConnection> URLConnection::connectionWithUrl(const std::string& url,
                                                                std::weak_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately, HttpSession& session) {
    auto c = std::make_shared<URLConnection>(url, std::move(delegate), session);
    // start() relies on shared_from_this, so the connection must already be owned by a shared_ptr,
    // as it is here.
    if (startImmediately) c->start();
    return c;
}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(const std::string& url, HttpSession::Request request,
                                                                    std::weak_ptr<URLConnectionDelegate> delegate,
                                                                    bool startImmediately, HttpSession& session) {
    auto c = std::make_shared<URLConnection>(url, std::move(request), std::move(delegate), session);
    if (startImmediately) c->start();
    return c;
}

URLConnection::URLConnection(std::string url, std::weak_ptr<URLConnectionDelegate> delegate, HttpSession& session)
    : url_(std::move(url)), delegate_(std::move(delegate)), session_(session) {}

URLConnection::URLConnection(std::string url, HttpSession::Request request,
                             std::weak_ptr<URLConnectionDelegate> delegate, HttpSession& session)
    : url_(std::move(url)), request_(std::move(request)), delegate_(std::move(delegate)), session_(session) {}

void URLConnection::start() {
    // A second start while loading, or any start after cancel, is ignored; once a load has
    // finished loading_ is false again, so start can load the same request once more.
    if (loading_ || cancelled_) return;
    loading_ = true;
    auto self = shared_from_this(); // held by the handlers until the load ends
    HttpSession::StreamHandlers h;
    h.response = [self](int status, const std::string& contentType) {
        if (auto d = self->delegate_.lock()) d->didReceiveResponse(status, contentType);
    };
    h.data = [self](const std::string& bytes) {
        if (auto d = self->delegate_.lock()) d->didReceiveData(bytes);
    };
    // Only the end of the load clears loading_; if the delegate is gone, the end is dropped
    // without a report.
    h.finished = [self](const std::optional<Error>& error) {
        self->loading_ = false;
        auto d = self->delegate_.lock();
        if (!d) return;
        if (error) d->didFailWithError(*error);
        else d->didFinishLoading();
    };
    // A request given at construction goes out with its own method, headers and body; without one,
    // the session's plain form of stream is used.
    task_ = request_ ? session_.stream(url_, *request_, std::move(h)) : session_.stream(url_, std::move(h));
}

void URLConnection::cancel() {
    cancelled_ = true;
    // Without a running load there is no task to cancel, although task_ may still hold the id of a
    // finished one.
    if (!loading_) return;
    loading_ = false;
    session_.cancel(task_);
}

} // namespace net
