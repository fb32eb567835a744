#pragma once
// The application delegate: builds the window and the tab frame at launch and carries the reactions
// that belong to the whole process (uncaught exceptions, network changes, URLs handed over by other
// applications, remote notifications).
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace kits {
class Reachability;
}

class CustomTabBarController;
class OutLiveShowScreen;

class AppDelegate : public ui::ApplicationDelegate,
                    public ui::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The delegate of the shared application, when it is an AppDelegate.
    static AppDelegate* shared();

    std::shared_ptr<CustomTabBarController> tabBarVC() const { return tabBarVC_; }
    std::shared_ptr<kits::Reachability> hostReach() const { return hostReach_; }
    bool isReachable() const { return isReachable_; }

    // The live room on screen; the room sets and clears it.
    std::shared_ptr<ui::ViewController> playVC() const { return playVC_.lock(); }
    void setPlayVC(const std::shared_ptr<ui::ViewController>& vc) { playVC_ = vc; }
    // The phone-live on-air screen while it is shown; that screen sets and clears it.
    std::shared_ptr<OutLiveShowScreen> liveShowController() const { return liveShowController_.lock(); }
    void setLiveShowController(const std::shared_ptr<OutLiveShowScreen>& vc) { liveShowController_ = vc; }

    bool didFinishLaunchingWithOptions(ui::Application& app, const base::Value& options) override;
    bool handleOpenURL(ui::Application& app, const std::string& url) override;
    bool openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                 const base::Value& annotation) override;
    void didReceiveRemoteNotification(ui::Application& app, const base::Value& userInfo) override;
    std::shared_ptr<ui::Window> window() const override { return window_; }

    void reachabilityChanged(const base::Notification& note);

    // Button 1 of the cellular and the remote-notification alerts replays a room on screen.
    void alertView(ui::AlertView& alertView, long buttonIndex) override;
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    // The screen on top: the top of a modal navigation controller over the selected tab, else the tab's top.
    static std::shared_ptr<ui::ViewController> screenOnTop();
    // Registers the application key and the microblog, messenger and QQ channels with the social kit.
    void initializePlat();

    // The text the uncaught-exception logger writes.
    static std::string exceptionReport(const std::string& name, const std::string& reason,
                                       const std::vector<std::string>& callStackSymbols);
    // Logs the report of the exception being handled (installed as the terminate handler).
    static void uncaughtExceptionHandler();

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<CustomTabBarController> tabBarVC_;
    std::shared_ptr<kits::Reachability> hostReach_;
    bool isReachable_ = false;
    std::weak_ptr<ui::ViewController> playVC_;
    std::weak_ptr<OutLiveShowScreen> liveShowController_;
};
