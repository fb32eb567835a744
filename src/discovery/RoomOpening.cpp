/*
 * Turns a tapped entry or a registry hook call into a presented room. openEntry takes the entry's
 * room id and, only for entries that declare a room kind, its screen type; openRoom sends types 1
 * and 2 to the phone-live room and every other type to the stream room. Both room screens are
 * built through the application registry, so when no screen is registered the open returns false.
 * registerOpenRoomHook lets code with no list screen open rooms from the topmost presented
 * controller.
 */
#include "discovery/RoomOpening.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "discovery/RoomListEntries.h"
#include "platform/base/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace roomopening {

void confirmOnCellular(const std::string& message, std::function<void()> open)
{
    // isCellularNetwork is read at call time; off cellular the open runs synchronously, before
    // this function returns.
    if (!isCellularNetwork) {
        if (open) open();
        return;
    }
    auto alert = ui::AlertView::make(kAlertTitle, message, nullptr, "取消", {"确定"});
    alert->showWithHandler([open = std::move(open)](ui::AlertView&, long index) {
        // Index 1 is the first extra button, "确定"; "取消" gives index 0, and the captured open is
        // then dropped.
        if (index == 1 && open) open();
    });
}

bool goPlayerRoomWithCid(ui::ViewController& from, const std::string& cid)
{
    if (cid.empty()) return false;
    auto room = AppRegistry::makeScreen(AppScreen::StreamRoom, base::Value{{"cid", cid}, {"landscape", false}});
    if (!room) return false;
    auto nav = std::make_shared<KWNavigationController>(room);
    // The stream room always opens with landscape false, and the device is forced to portrait
    // before the navigation controller is presented.
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    from.presentViewController(nav, true);
    return true;
}

bool goOutLivePlayerRoomWithScreenType(ui::ViewController& from, long long screenType, const std::string& cid)
{
    if (cid.empty()) return false;
    auto room = AppRegistry::makeScreen(AppScreen::PhoneLiveRoom,
                                        base::Value{{"cid", cid}, {"landscape", screenType == 1}});
    if (!room) {
        base::log("phone-live room " + cid + " not opened: no phone-live room screen");
        return false;
    }
    from.presentViewController(room, true);
    return true;
}

bool openRoom(ui::ViewController& from, long long screenType, const std::string& cid)
{
    if (screenType == 1 || screenType == 2) return goOutLivePlayerRoomWithScreenType(from, screenType, cid);
    return goPlayerRoomWithCid(from, cid);
}

bool openEntry(ui::ViewController& from, const RoomListEntry& entry)
{
    auto cid = entry.roomId();
    if (!cid) return false;
    // Entries whose hasScreenType is false pass 0, so they always reach the stream room whatever
    // their screenType field holds.
    return openRoom(from, entry.hasScreenType() ? entry.screenType : 0, *cid);
}

std::shared_ptr<ui::ViewController> topmostController()
{
    auto window = ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    auto top = window->rootViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void registerOpenRoomHook()
{
    AppRegistry::setHook(AppHook::OpenRoom, [](const base::Value& args) {
        auto from = topmostController();
        if (!from || !args.is_object()) return;
        // A missing or null cid becomes empty text, which openRoom refuses; the hook ignores that
        // false.
        std::string cid = args.contains("cid") && !args["cid"].is_null() ? base::describe(args["cid"]) : "";
        // A missing screenType counts as 0, which opens the stream room.
        long long type = args.contains("screenType") ? base::intValue(args["screenType"]) : 0;
        openRoom(*from, type, cid);
    });
}

} // namespace roomopening
