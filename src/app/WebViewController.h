#pragma once
// One web page under the application's red bar, titled "公告"; presented modally, dismissed by back.
#include "platform/kits/WebView.h"
#include "app/CustomViewController.h"

#include <memory>
#include <string>

class WebViewController : public CustomViewController, public kits::WebViewDelegate {
public:
    void setRequestUrl(const std::string& url) { requestUrl_ = url; }
    const std::string& requestUrl() const { return requestUrl_; }

    void viewDidLoad() override;
    // Dismisses the whole modal stack.
    void onClickButtonBack() override;

    void webViewDidStartLoad(kits::WebView& webView) override;
    void webViewDidFinishLoad(kits::WebView& webView) override;
    void webViewDidFailLoad(kits::WebView& webView, const kits::WebError& error) override;

    std::shared_ptr<kits::WebView> webView() const { return webView_; }
    std::shared_ptr<ui::ActivityIndicatorView> indicator() const { return indicator_; }

    // The opener's steps: a web address only, wrapped in the modal navigation controller, portrait
    // forced, presented. False when the address is not an http or https address.
    static bool presentFrom(ui::ViewController& presenter, const base::Value& address);
    // The one check of every address the application opens as a web page: http or https only, so an
    // address from the service can never run script or read a local file.
    static bool isWebAddress(const std::string& address);

private:
    std::string requestUrl_;
    std::shared_ptr<kits::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};
