#pragma once
// The web page view. Nothing is rendered: a load of an http or https address succeeds after a short
// delay on the run loop unless a test scripted otherwise; other addresses fail as unsupported.
// Every request is recorded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace kits {

class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
    int code = 0;
    std::string message;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoad(WebView&, const WebError&) {}
};

class WebView : public ui::View {
public:
    explicit WebView(const ui::Rect& frame = {});
    ~WebView() override;

    WebViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ui::Weak<WebViewDelegate> d) { delegate_ = d; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool s) { scalesPageToFit_ = s; }

    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // A link followed inside the page.
    void followLink(const std::string& url);
    void reload();
    void stopLoading();
    bool canGoBack() const { return history_.size() > 1; }
    void goBack();

    bool isLoading() const { return loading_; }
    // The address of the page shown or loading.
    const std::string& currentURL() const { return current_; }
    // Every address this view was asked to load, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    const std::string& html() const { return html_; }
    int finishedLoads() const { return finished_; }
    int failedLoads() const { return failed_; }

    // Tests: how loads of an address end (code 0 = success). Unscripted: http/https succeed.
    static void scriptLoad(const std::string& url, int errorCode, std::string message = "");
    static void setLoadDelay(double seconds);
    static void reset();

    void describeDetails(std::string& out) const override;

private:
    void start(const std::string& url, WebViewNavigationType type, bool record);
    std::string current_, html_;
    std::vector<std::string> requests_, history_;
    ui::Weak<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false, loading_ = false;
    unsigned long long seq_ = 0;
    int finished_ = 0, failed_ = 0;
};

} // namespace kits
