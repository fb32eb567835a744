#pragma once
// The page view of the web screen: loads an address over HTTP and tells its delegate when a load
// starts, finishes or fails. Pages are fetched, not rendered; the last page's text is kept.
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

class AppWebView;

class AppWebViewDelegate {
public:
    virtual ~AppWebViewDelegate() = default;
    virtual void webViewDidStartLoad(AppWebView& webView) {}
    virtual void webViewDidFinishLoad(AppWebView& webView) {}
    virtual void didFailLoadWithError(AppWebView& webView, const std::string& error) {}
};

class AppWebView : public ui::View {
public:
    explicit AppWebView(const ui::Rect& frame);
    ~AppWebView() override;

    // Only http and https addresses load; anything else fails at once.
    void loadRequest(const std::string& url);
    bool scalesPageToFit = false;
    void setDelegate(ui::Weak<AppWebViewDelegate> d) { delegate_ = d; }

    const std::string& currentURL() const { return url_; }
    const std::string& pageText() const { return page_; }
    bool isLoading() const { return loading_; }
    int loadsStarted() const { return loadsStarted_; }
    void describeDetails(std::string& out) const override;

private:
    ui::Weak<AppWebViewDelegate> delegate_;
    std::string url_, page_;
    bool loading_ = false;
    int loadsStarted_ = 0;
    std::uint64_t task_ = 0;
};
