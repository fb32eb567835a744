/*
 * Fetches a page through the shared HTTP session and reports start, failure or finish to a weakly
 * held delegate. Each new load cancels the one in flight, and so does the destructor, so only the
 * latest request can report.
 */
#include "app/AppWebView.h"

#include "platform/base/Url.h"
#include "platform/net/HttpSession.h"

#include <algorithm>

AppWebView::AppWebView(const ui::Rect& frame) : ui::View(frame) {}

AppWebView::~AppWebView()
{
    if (loading_) net::HttpSession::shared().cancel(task_);
}

void AppWebView::loadRequest(const std::string& url)
{
    url_ = url;
    if (loading_) net::HttpSession::shared().cancel(task_);
    loading_ = true;
    ++loadsStarted_;
    if (auto* d = delegate_.get()) d->webViewDidStartLoad(*this);
    // Without a colon the whole address becomes the scheme, but the colon check below still
    // rejects it. The scheme is lowercased first, so "HTTPS:" loads.
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (url.find(':') == std::string::npos || (scheme != "http" && scheme != "https")) {
        loading_ = false;
        if (auto* d = delegate_.get()) d->didFailLoadWithError(*this, "unsupported URL");
        return;
    }
    auto token = lifeToken();
    task_ = net::HttpSession::shared().get(url, [this, token](const net::HttpResponse& response) {
        // A response that arrives after the token has expired is dropped without touching the
        // view.
        if (token.expired()) return;
        loading_ = false;
        // A status of 400 or more counts as failure even when there is a body, and page_ then
        // keeps the previous page's text.
        if (response.error || response.status >= 400) {
            if (auto* d = delegate_.get())
                d->didFailLoadWithError(*this, response.error ? response.error->message : "HTTP error");
            return;
        }
        page_ = response.body;
        if (auto* d = delegate_.get()) d->webViewDidFinishLoad(*this);
    });
}

void AppWebView::describeDetails(std::string& out) const { out += " url=\"" + url_ + "\""; }
