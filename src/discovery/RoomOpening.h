#pragma once
// The one road from a tapped list entry to a room screen: the cellular-data question, then the stream
// room (in a new modal navigation controller, portrait) or, for screen type 1 or 2, the phone-live room
// (presented by itself in its own orientation). The room screens live in later folders and are reached
// through the application registry.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}
class RoomListEntry;

namespace roomopening {

inline constexpr const char* kAlertTitle = "提示";
inline constexpr const char* kCellularMessage = "当前网络在非WIFI下，确定要继续观看吗？观看将会产生较大流量哦。";
// The search screen's text has no closing "。".
inline constexpr const char* kCellularMessageSearch = "当前网络在非WIFI下，确定要继续观看吗？观看将会产生较大流量哦";

// On cellular data asks first ("取消" / "确定") and runs `open` only on "确定"; otherwise runs it now.
// Whatever `open` captured is what opens, whatever the list holds by then.
void confirmOnCellular(const std::string& message, std::function<void()> open);

// Each does nothing (false) without a room id or when nobody registered that room screen.
bool goPlayerRoomWithCid(ui::ViewController& from, const std::string& cid);
bool goOutLivePlayerRoomWithScreenType(ui::ViewController& from, long long screenType, const std::string& cid);
// Chooses by the entry's screen type.
bool openEntry(ui::ViewController& from, const RoomListEntry& entry);
bool openRoom(ui::ViewController& from, long long screenType, const std::string& cid);

// The controller rooms are presented from when no list screen is at hand: the key window's topmost one.
std::shared_ptr<ui::ViewController> topmostController();

// Registers the room-opening hook of the application registry.
void registerOpenRoomHook();

} // namespace roomopening
