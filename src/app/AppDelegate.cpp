/*
 * Sets up the process at launch and then reacts to process-wide events. Launch builds a white,
 * screen-sized window and installs the terminate handler. It subscribes to reachability and
 * lifecycle notifications, starts the host probe, puts the tab frame at the root, registers the
 * social channels and runs the two launch hooks, then shows the window. Network reports update
 * isReachable_ and the global isCellularNetwork. URLs from other applications go to the social
 * kit. Remote notifications show their alert text. An uncaught exception is logged with its
 * demangled type, its message and the backtrace before the process aborts.
 */
#include "app/AppDelegate.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/AppSettings.h"
#include "app/CustomTabBarController.h"
#include "app/KWAnalyticsHelper.h"
#include "app/OutLiveShowScreen.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Reachability.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/Screen.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <typeinfo>

namespace {

const char* const kProbedHost = "www.baidu.com";

// __cxa_demangle returns a malloc'd buffer and status 0 on success; any failure falls back to the
// raw name. Freeing a null pointer does nothing, so the buffer is freed unconditionally.
std::string demangle(const char* name)
{
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && out ? out : name;
    std::free(out);
    return text;
}

// Takes at most 64 frames. backtrace_symbols gives one malloc'd block, so it is freed once after
// its lines are copied. When it fails, the stack is empty.
std::vector<std::string> callStack()
{
    void* frames[64];
    int n = backtrace(frames, 64);
    std::vector<std::string> lines;
    if (char** symbols = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i) lines.emplace_back(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

} // namespace

AppDelegate::AppDelegate() = default;

// The observer lambdas capture this as a raw pointer, so they are removed before the delegate is
// gone.
AppDelegate::~AppDelegate() { base::NotificationCenter::defaultCenter().removeObserver(this); }

AppDelegate* AppDelegate::shared()
{
    // Null when there is no delegate, or when the delegate is of another type.
    return dynamic_cast<AppDelegate*>(ui::Application::shared().delegate().get());
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& app, const base::Value&)
{
    auto& screen = ui::Screen::mainScreen();
    window_ = std::make_shared<ui::Window>(ui::Rect(0, 0, screen.width(), screen.height()));
    window_->setBackgroundColor(ui::Color::white());

    app.setStatusBarOrientation(ui::InterfaceOrientationPortrait);

    // Every uncaught exception, and every direct call to std::terminate, goes through
    // uncaughtExceptionHandler.
    std::set_terminate(&AppDelegate::uncaughtExceptionHandler);

    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey("xiumian");

    // These are the same values the globals start with, so a second launch in the same process
    // starts from them as well.
    freeBeanCountdown = 300;
    allowAutorotate = false;

    KWAnalyticsHelper::analyticStart();

    base::NotificationCenter::defaultCenter().addObserver(
        this, kits::kReachabilityChangedNotification, [this](const base::Notification& note) { reachabilityChanged(note); });
    // Settings changed since the store last wrote reach the disk before the process is suspended or ends.
    for (const char* name : {ui::ApplicationDidEnterBackgroundNotification, ui::ApplicationWillTerminateNotification})
        base::NotificationCenter::defaultCenter().addObserver(
            this, name, [](const base::Notification&) { base::UserDefaults::standard().writePendingChanges(); });
    // Held in hostReach_, so the probe lives as long as the delegate does; its reports arrive
    // through the observer above.
    hostReach_ = kits::Reachability::reachabilityWithHostName(kProbedHost);
    hostReach_->startNotifier();

    tabBarVC_ = std::make_shared<CustomTabBarController>();
    window_->setRootViewController(tabBarVC_);

    // The social channels are registered before the launch hooks run.
    initializePlat();
    // Comments on, the user record reloaded and pending receipts resent (registered by the personal centre).
    AppRegistry::runHook(AppHook::LaunchRefresh);
    // A phone live whose end the service never confirmed would stay on the air (registered by phonelive).
    AppRegistry::runHook(AppHook::LaunchLiveEnds);

    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::initializePlat()
{
    // Every key comes from AppSettings. The session and timeline channels share one WeChat id and
    // secret, and QQ and QZone share one QQ id.
    kits::SocialKit::registerApp(AppSettings::get("QUIBRA_SHARE_APP_KEY", "1a2b3c4d5e6f"));
    kits::SocialKit::connectSinaWeibo(AppSettings::get("QUIBRA_WEIBO_APP_KEY"), AppSettings::get("QUIBRA_WEIBO_APP_SECRET"),
                                      "http://www.zeririro.com");
    const std::string wechatId = AppSettings::get("QUIBRA_WECHAT_APP_ID");
    const std::string wechatSecret = AppSettings::get("QUIBRA_WECHAT_APP_SECRET");
    kits::SocialKit::connectWeChatSession(wechatId, wechatSecret);
    kits::SocialKit::connectWeChatTimeline(wechatId, wechatSecret);
    const std::string qqId = AppSettings::get("QUIBRA_QQ_APP_ID");
    kits::SocialKit::connectQQ(qqId);
    kits::SocialKit::connectQZone(qqId, AppSettings::get("QUIBRA_QQ_APP_KEY"));
}

void AppDelegate::reachabilityChanged(const base::Notification& note)
{
    // The notification's object is the probe that posted it; a note without one is ignored.
    auto* probe = static_cast<const kits::Reachability*>(note.object);
    if (!probe) return;
    auto status = probe->currentReachabilityStatus();
    if (status == kits::NetworkStatus::ReachableViaWiFi) {
        isReachable_ = true;
        isCellularNetwork = false;
    } else if (status == kits::NetworkStatus::ReachableViaWWAN) {
        isReachable_ = true;
        isCellularNetwork = true;
        // The question is asked only while a room is on screen. Its delegate is this, so button 1
        // replays the room (see alertView).
        if (playVC())
            ui::AlertView::make("提示", "当前网络为3G网络，您确定继续播放吗?", this, "取消", {"确定"})->show();
    } else {
        // Any status other than WiFi or WWAN counts as no network.
        isReachable_ = false;
        isCellularNetwork = false;
        ui::AlertView::make("提示", "当前没有可用网络", nullptr, "确定")->show();
        // A phone live that is on air leaves its room when the network drops.
        if (auto onAir = liveShowController()) onAir->exitLiveRoom();
    }
}

bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url)
{
    // The result is whatever the social kit reports; this delegate receives the kit's callbacks.
    return kits::SocialKit::handleOpenURL(url, this);
}

bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string& sourceApplication,
                          const base::Value& annotation)
{
    return kits::SocialKit::handleOpenURL(url, sourceApplication, annotation, this);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&, const base::Value& userInfo)
{
    // Looking up a missing aps or alert member still yields a value that can be tested, so a bare
    // notification shows no text.
    const base::Value& alert = base::member(base::member(userInfo, "aps"), "alert");
    // An alert given as an object shows its body text.
    std::string text = alert.is_object() ? base::stringValue(base::member(alert, "body")) : base::stringValue(alert);
    // Its delegate is this, so button 1 replays a room on screen, as the cellular alert does.
    ui::AlertView::make("提示", text, this, "取消", {"确定"})->show();
}

std::string AppDelegate::exceptionReport(const std::string& name, const std::string& reason,
                                         const std::vector<std::string>& callStackSymbols)
{
    std::string stack;
    // The symbols are joined by newlines, with none at the end: {"a", "b"} gives "a\nb".
    for (size_t i = 0; i < callStackSymbols.size(); ++i) {
        if (i) stack += "\n";
        stack += callStackSymbols[i];
    }
    return base::format("========异常错误报告========\nname:%@\nreason:\n%@\ncallStackSymbols:\n%@", name, reason,
                        stack);
}

void AppDelegate::uncaughtExceptionHandler()
{
    // These defaults stand when no exception is active, for example when std::terminate is called
    // directly.
    std::string name = "unknown", reason;
    if (auto current = std::current_exception()) {
        try {
            // Rethrowing the active exception is the only way to inspect its type and message
            // here.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            name = demangle(typeid(e).name());
            reason = e.what();
        } catch (...) {
            // A thrown value that does not derive from std::exception still has its type name
            // reported; its reason stays empty.
            if (auto* type = abi::__cxa_current_exception_type()) name = demangle(type->name());
        }
    }
    base::log(exceptionReport(name, reason, callStack()));
    // A terminate handler must not return, so it ends the process once the report is written.
    std::abort();
}
