/*
 * A modal page that shows one web address. viewDidLoad sets the "公告" title and places a web view
 * below the 64-point bar with a red spinner over it. It loads the stored address only when that
 * address passes isWebAddress. The web view's delegate callbacks start and stop the spinner.
 * presentFrom is the entry point: it checks the address, stores it on a new controller, wraps that
 * controller and presents it.
 */
#include "app/WebViewController.h"

#include "app/KWNavigationController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

void WebViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("公告");
    view()->setBackgroundColor(ui::Color::white());
    setAutomaticallyAdjustsScrollViewInsets(false);
    navLeftButton()->removeTarget(nullptr);
    navLeftButton()->addTarget(this, &WebViewController::onClickButtonBack, ui::ControlEventTouchUpInside);

    auto& screen = ui::Screen::mainScreen();
    // Starts 64 points down, under the navigation bar, and fills the rest of the screen.
    webView_ = std::make_shared<kits::WebView>(ui::Rect(0, 64, screen.width(), screen.height() - 64));
    webView_->setScalesPageToFit(true);
    // The cast selects this controller's WebViewDelegate base.
    webView_->setDelegate(static_cast<kits::WebViewDelegate*>(this));
    view()->addSubview(webView_);

    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicator_->setFrame(ui::Rect(0, 0, 44, 44));
    indicator_->setCenter(view()->center());
    indicator_->setColor(ui::Color::red());
    view()->addSubview(indicator_);
    indicator_->startAnimating();

    // An empty or non-web address loads nothing.
    if (isWebAddress(requestUrl_)) webView_->loadRequest(requestUrl_);
}

void WebViewController::onClickButtonBack() { dismissViewControllerAnimated(true); }

void WebViewController::webViewDidStartLoad(kits::WebView&) { indicator_->startAnimating(); }

void WebViewController::webViewDidFinishLoad(kits::WebView&) { indicator_->stopAnimating(); }

void WebViewController::webViewDidFailLoad(kits::WebView&, const kits::WebError&) { indicator_->stopAnimating(); }

bool WebViewController::isWebAddress(const std::string& address)
{
    auto colon = address.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = address.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

bool WebViewController::presentFrom(ui::ViewController& presenter, const base::Value& address)
{
    // A non-string value fails here, before any controller is made.
    if (!address.is_string() || !isWebAddress(address.get<std::string>())) return false;
    auto web = std::make_shared<WebViewController>();
    web->setRequestUrl(address.get<std::string>());
    auto nav = std::make_shared<KWNavigationController>(web);
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    presenter.presentViewController(nav, true);
    return true;
}
