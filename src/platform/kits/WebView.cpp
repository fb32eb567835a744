/*
 * Simulates page loads. Each load's result is chosen up front by outcome and reported to the
 * delegate after loadDelay on the main run loop. Every new load or stop bumps seq_, and a pending
 * completion whose captured sequence no longer matches does nothing, so only the latest load ends.
 * Scripted outcomes and the delay are static, shared by every WebView until reset.
 */
#include "platform/kits/WebView.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/base/RunLoop.h"

namespace kits {

namespace {
struct Script {
    int code;
    std::string message;
};
std::map<std::string, Script>& scripts() {
    static std::map<std::string, Script> s;
    return s;
}
double loadDelay = 0.1;

WebError outcome(const std::string& url) {
    if (auto it = scripts().find(url); it != scripts().end()) return {it->second.code, it->second.message};
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Scripted URLs are matched exactly before these checks, so even an empty or non-http URL can
    // be scripted to succeed.
    if (url.empty()) return {-1000, "bad URL"};
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return {};
    return {-1002, "unsupported URL"};
}
} // namespace

WebView::WebView(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::white()); }

WebView::~WebView() { base::RunLoop::main().cancelAllPerforms(this); }

void WebView::start(const std::string& url, WebViewNavigationType type, bool record) {
    // A delegate veto returns before anything is cancelled or recorded, so a load already under
    // way continues.
    if (auto* d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url, type)) return;
    base::RunLoop::main().cancelAllPerforms(this);
    unsigned long long seq = ++seq_;
    current_ = url;
    requests_.push_back(url);
    // Reload and back navigation pass record=false so that history does not grow.
    if (record) history_.push_back(url);
    loading_ = true;
    if (auto* d = delegate()) d->webViewDidStartLoad(*this);
    // The result is taken now, so scripting a URL after its load began does not change how that
    // load ends.
    WebError result = outcome(url);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    base::RunLoop::main().performAfterDelay(this, "load", loadDelay, [this, weak, seq, result] {
        auto keep = weak.lock();
        if (!keep || seq != seq_) return;
        loading_ = false;
        if (result.code == 0) {
            ++finished_;
            if (auto* d = delegate()) d->webViewDidFinishLoad(*this);
        } else {
            ++failed_;
            if (auto* d = delegate()) d->webViewDidFailLoad(*this, result);
        }
    });
}

void WebView::loadRequest(const std::string& url) {
    // Only this path clears html_; followLink, reload and goBack keep whatever HTML was loaded.
    html_.clear();
    start(url, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    html_ = html;
    base::RunLoop::main().cancelAllPerforms(this);
    // HTML loads are recorded in neither requests_ nor history_, and they always finish
    // successfully.
    ++seq_;
    current_ = baseURL;
    loading_ = true;
    if (auto* d = delegate()) d->webViewDidStartLoad(*this);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    base::RunLoop::main().performAfterDelay(this, "load", loadDelay, [this, weak] {
        if (!weak.lock()) return;
        loading_ = false;
        ++finished_;
        if (auto* d = delegate()) d->webViewDidFinishLoad(*this);
    });
}

void WebView::followLink(const std::string& url) { start(url, WebViewNavigationType::LinkClicked, true); }

void WebView::reload() {
    if (!current_.empty()) start(current_, WebViewNavigationType::Reload, false);
}

void WebView::stopLoading() {
    if (!loading_) return;
    base::RunLoop::main().cancelAllPerforms(this);
    ++seq_;
    loading_ = false;
    // A stop counts as a failed load and reports code -999.
    ++failed_;
    if (auto* d = delegate()) d->webViewDidFailLoad(*this, {-999, "cancelled"});
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // With history a, b, c, the current entry is dropped and b is loaded without being recorded
    // again, which leaves a, b.
    history_.pop_back();
    start(history_.back(), WebViewNavigationType::BackForward, false);
}

void WebView::scriptLoad(const std::string& url, int errorCode, std::string message) {
    scripts()[url] = {errorCode, std::move(message)};
}

void WebView::setLoadDelay(double seconds) { loadDelay = std::max(0.0, seconds); }

void WebView::reset() {
    scripts().clear();
    loadDelay = 0.1;
}

void WebView::describeDetails(std::string& out) const {
    out += " url=\"" + current_ + "\"";
    if (loading_) out += " loading";
}

} // namespace kits
