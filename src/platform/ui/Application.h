#pragma once
// The shared application: key window, idle timer, status bar, opening URLs, the application state
// with its background/foreground notifications, the system volume, and the launch entry.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Value.h"

namespace ui {

class Slider;
class Window;

extern const char* const ApplicationDidFinishLaunchingNotification;
extern const char* const ApplicationWillResignActiveNotification;
extern const char* const ApplicationDidEnterBackgroundNotification;
extern const char* const ApplicationWillEnterForegroundNotification;
extern const char* const ApplicationDidBecomeActiveNotification;
extern const char* const ApplicationWillTerminateNotification;
extern const char* const ApplicationDidChangeStatusBarOrientationNotification;
// Posted when the system volume changes; userInfo {"volume": value}.
extern const char* const SystemVolumeDidChangeNotification;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle { Default = 0, LightContent = 1 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

class Application;

// The application delegate. Default bodies are what "the delegate does not answer" means.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application&, const base::Value& /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    // Open-URL hand-off from another application.
    virtual bool openURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const base::Value& /*annotation*/) { return false; }
    virtual bool handleOpenURL(Application&, const std::string& /*url*/) { return false; }
    virtual void didReceiveRemoteNotification(Application&, const base::Value& /*userInfo*/) {}
    // The delegate's window, when it keeps one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

    // Launch as the platform does: install the delegate, call didFinishLaunchingWithOptions, post the
    // launch notification. Returns the delegate's answer. (The caller then runs the main run loop.)
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const base::Value& options = base::Value::object());

    std::shared_ptr<Window> keyWindow() const;
    // Windows in the order they were made visible (back to front).
    std::vector<std::shared_ptr<Window>> windows() const;

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarAnimation lastStatusBarAnimation() const { return statusBarAnimation_; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false);
    // 20 points while shown, 0 while hidden.
    double statusBarHeight() const { return statusBarHidden_ ? 0 : 20; }
    // The interface orientation the screen is drawn in (1 portrait, 3/4 landscape).
    int statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(int orientation);

    // Opening URLs outside the application: recorded, never followed. canOpenURL answers yes for
    // http/https and for schemes a test installed (e.g. "mqq").
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setInstalledScheme(const std::string& scheme, bool installed);

    // Another application hands a URL over (tests): routed to the delegate.
    bool handOpenURL(const std::string& url, const std::string& sourceApplication = "",
                     const base::Value& annotation = base::Value());
    // A remote notification arrives (tests): routed to the delegate.
    void receiveRemoteNotification(const base::Value& userInfo);

    ApplicationState applicationState() const { return state_; }
    // Tests: home button / back again. Post the notifications and call the delegate in platform order.
    void enterBackground();
    void enterForeground();
    void terminate();

    // System volume 0..1. A volume view's slider holds it: setting the slider's value sets the volume.
    double systemVolume() const;
    void setSystemVolume(double v);
    // Volume views share the system volume through their sliders.
    void attachVolumeSlider(const std::shared_ptr<Slider>& slider);

    // Tests: forget windows, delegate, records; default state.
    void reset();

    // Window bookkeeping (called by Window).
    void windowBecameKey(const std::shared_ptr<Window>& w);
    void windowBecameVisible(const std::shared_ptr<Window>& w);
    void windowHidden(const Window* w);

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    StatusBarAnimation statusBarAnimation_ = StatusBarAnimation::None;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    int statusBarOrientation_ = 1;
    std::vector<std::string> openedURLs_;
    std::set<std::string> installedSchemes_;
    ApplicationState state_ = ApplicationState::Active;
    double systemVolume_ = 0.5;
    std::vector<std::weak_ptr<Slider>> volumeSliders_;
};

} // namespace ui
