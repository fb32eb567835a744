/*
 * Holds the process-wide application state and drives the launch, lifecycle and open-URL calls
 * into the delegate. Each step posts a named notification through the default notification centre,
 * with the shared application as sender. Windows report to it when they become key, visible or
 * hidden, so it can keep a back-to-front list and a key window. Those links are weak, so destroyed
 * windows drop out. Volume sliders are also linked weakly, and their values are kept in step with
 * a stored volume.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

namespace ui {

const char* const ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
const char* const SystemVolumeDidChangeNotification = "AVSystemController_SystemVolumeDidChangeNotification";

namespace {
// Every notification here names the shared application as its sender and carries an empty value
// unless given info.
void post(const char* name, base::Value info = {}) {
    base::NotificationCenter::defaultCenter().post(name, std::move(info), &Application::shared());
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const base::Value& options) {
    delegate_ = std::move(delegate);
    // With no delegate, launching counts as a success.
    bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    // Posted whatever the delegate answered.
    post(ApplicationDidFinishLaunchingNotification);
    // The state is Active by default and after reset(), so a delegate normally hears
    // didBecomeActive straight after the launch.
    if (state_ == ApplicationState::Active && delegate_) delegate_->applicationDidBecomeActive(*this);
    return ok;
}

std::shared_ptr<Window> Application::keyWindow() const { return keyWindow_.lock(); }

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::windowBecameKey(const std::shared_ptr<Window>& w) {
    keyWindow_ = w;
    windowBecameVisible(w);
}

void Application::windowBecameVisible(const std::shared_ptr<Window>& w) {
    // Drops expired entries and any earlier entry for w, then appends it, so each window appears
    // once, ordered by when it last became visible.
    std::erase_if(windows_, [&](const std::weak_ptr<Window>& x) { return x.expired() || x.lock() == w; });
    windows_.push_back(w);
}

void Application::windowHidden(const Window* w) {
    std::erase_if(windows_, [&](const std::weak_ptr<Window>& x) { return x.expired() || x.lock().get() == w; });
    // A hidden key window passes key status to the last entry left, which is the one most recently
    // made visible.
    if (keyWindow_.lock().get() == w) {
        keyWindow_.reset();
        // The platform hands key status to the frontmost remaining window.
        if (!windows_.empty()) keyWindow_ = windows_.back();
    }
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    statusBarHidden_ = hidden;
    statusBarAnimation_ = animation;
}

void Application::setStatusBarStyle(StatusBarStyle s, bool) { statusBarStyle_ = s; }

void Application::setStatusBarOrientation(int orientation) {
    // Setting the same orientation again posts nothing.
    if (orientation == statusBarOrientation_) return;
    statusBarOrientation_ = orientation;
    post(ApplicationDidChangeStatusBarOrientationNotification, base::Value{{"orientation", orientation}});
}

bool Application::canOpenURL(const std::string& url) const {
    std::string s = schemeOf(url);
    if (s.empty()) return false;
    // http and https always pass; other schemes pass only after setInstalledScheme.
    return s == "http" || s == "https" || installedSchemes_.count(s) > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Opening only records the URL, in call order.
    openedURLs_.push_back(url);
    return true;
}

void Application::setInstalledScheme(const std::string& scheme, bool installed) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (installed) installedSchemes_.insert(s);
    else installedSchemes_.erase(s);
}

bool Application::handOpenURL(const std::string& url, const std::string& sourceApplication,
                              const base::Value& annotation) {
    if (!delegate_) return false;
    // A bare URL with no source or annotation goes to the single-argument delegate method;
    // anything else goes to the four-argument one.
    if (sourceApplication.empty() && annotation.is_null()) return delegate_->handleOpenURL(*this, url);
    return delegate_->openURL(*this, url, sourceApplication, annotation);
}

void Application::receiveRemoteNotification(const base::Value& userInfo) {
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, userInfo);
}

void Application::enterBackground() {
    // Runs from Active or Inactive. Each delegate call comes before its notification, and the
    // state switches to Background between the resign and background steps.
    if (state_ == ApplicationState::Background) return;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // Inactive while the will-enter-foreground step runs, then Active before the did-become-active
    // step.
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    // The state is left as it is, so terminate can be called again.
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

double Application::systemVolume() const {
    // The slider the user (or a screen) moved last wins.
    for (auto& w : volumeSliders_)
        if (auto s = w.lock(); s && s->value() != systemVolume_) return s->value();
    return systemVolume_;
}

void Application::setSystemVolume(double v) {
    // Out-of-range values are clamped: 1.7 becomes 1.0.
    v = std::clamp(v, 0.0, 1.0);
    // Compared with the effective volume, so a value a slider already shows posts nothing.
    double old = systemVolume();
    systemVolume_ = v;
    for (auto& w : volumeSliders_)
        if (auto s = w.lock()) s->setValue(v);
    if (v != old) post(SystemVolumeDidChangeNotification, base::Value{{"volume", v}});
}

void Application::attachVolumeSlider(const std::shared_ptr<Slider>& slider) {
    // Each attach prunes sliders that are gone, then fixes the range to 0..1 and starts the new
    // slider at the current effective volume.
    std::erase_if(volumeSliders_, [](const std::weak_ptr<Slider>& w) { return w.expired(); });
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    slider->setValue(systemVolume());
    volumeSliders_.push_back(slider);
}

void Application::reset() {
    // Restores every field to its member default, dropping windows, delegate, recorded URLs,
    // schemes and sliders.
    delegate_.reset();
    keyWindow_.reset();
    windows_.clear();
    idleTimerDisabled_ = false;
    statusBarHidden_ = false;
    statusBarAnimation_ = StatusBarAnimation::None;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarOrientation_ = 1;
    openedURLs_.clear();
    installedSchemes_.clear();
    state_ = ApplicationState::Active;
    systemVolume_ = 0.5;
    volumeSliders_.clear();
}

} // namespace ui
