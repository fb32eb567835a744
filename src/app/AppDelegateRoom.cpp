// How the application delegate hands alerts, background and foreground to a live room on top.
#include "app/AppDelegate.h"

#include "app/CustomTabBarController.h"
#include "app/LiveRoomOnTop.h"
#include "app/OutLiveShowScreen.h"
#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"

void AppDelegate::alertView(ui::AlertView&, long buttonIndex)
{
    // Index 0, or any index other than 1, does nothing. A room on screen that is not a
    // LiveRoomOnTop is left alone.
    if (buttonIndex != 1) return;
    if (auto room = std::dynamic_pointer_cast<LiveRoomOnTop>(playVC())) room->replay();
}

std::shared_ptr<ui::ViewController> AppDelegate::screenOnTop()
{
    auto tabs = CustomTabBarController::share();
    // Null when there is no tab frame or no selected tab, even if a modal screen is showing.
    if (!tabs) return nullptr;
    auto selected = tabs->selectedViewController();
    if (!selected) return nullptr;
    // Modal screens are presented by the root of the chain, the tab frame itself.
    std::shared_ptr<ui::ViewController> presenter = tabs;
    while (auto presented = presenter->presentedViewController()) presenter = presented;
    // The last screen in the presentation chain wins over the selected tab. If it is a navigation
    // controller, its top screen is returned.
    if (presenter != tabs) {
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presenter)) return nav->topViewController();
        return presenter;
    }
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selected)) return nav->topViewController();
    return selected;
}

void AppDelegate::applicationDidEnterBackground(ui::Application&)
{
    base::log("-----程序 进入 后台 ------");
    // The room on top learns that the app is going to the background, and any phone live on air
    // leaves its room.
    if (auto room = std::dynamic_pointer_cast<LiveRoomOnTop>(screenOnTop())) room->enterBackground();
    if (auto onAir = liveShowController()) onAir->exitLiveRoom();
}

void AppDelegate::applicationWillEnterForeground(ui::Application&)
{
    base::log("--------程序 进入 前台 ------ ");
    // Only the room is told about the return to the foreground; a phone live that left does not
    // rejoin.
    if (auto room = std::dynamic_pointer_cast<LiveRoomOnTop>(screenOnTop())) room->enterForeground();
}
