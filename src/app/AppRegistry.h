#pragma once
// The one registry through which the application reaches screens and hooks of later folders
// (discovery, account, me, liveroom, phonelive...). Those folders fill it before launch (src/main),
// tests fill it with what they need. An entry nobody registered does nothing and logs a line.
#include "platform/base/Value.h"

#include <functional>
#include <memory>
#include <string>

class CustomViewController;
namespace ui {
class ViewController;
}

enum class AppTabRoot { Home, Live, AllGames, Me };

// Names of the screen entries. Arguments travel as a JSON object; each entry says which keys it reads.
namespace AppScreen {
// The stream room: {"cid": text, "landscape": bool}. Registered by liveroom.
inline constexpr const char* StreamRoom = "room.stream";
// The phone-live viewer room: {"cid": text, "landscape": bool}. Registered by phonelive.
inline constexpr const char* PhoneLiveRoom = "room.phonelive";
// The login screen: {}. Registered by account.
inline constexpr const char* Login = "account.login";
// The user agreement: {}. Registered by me.
inline constexpr const char* UserRules = "me.userRules";
// Coin top-up: {}. Registered by me.
inline constexpr const char* TopUp = "me.topUp";
// The go-live set-up screen: {"user": the /user/getUserinfo reply's `data` object, handed to its
// getUserModelInfo}. Registered by phonelive.
inline constexpr const char* GoLive = "phonelive.setup";
} // namespace AppScreen

// Names of the hook entries.
namespace AppHook {
// The launch refresh, run before the window shows: {}. Registered by me.
inline constexpr const char* LaunchRefresh = "launch.refresh";
// Ends of phone lives the service had not confirmed when the client last ended, sent again; run after the
// launch refresh: {}. Registered by phonelive.
inline constexpr const char* LaunchLiveEnds = "launch.liveEnds";
// Opens a room as a room-list entry does: {"cid": text, "screenType": number}. Registered by discovery.
inline constexpr const char* OpenRoom = "room.open";
} // namespace AppHook

class AppRegistry {
public:
    using TabFactory = std::function<std::shared_ptr<CustomViewController>()>;
    using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>(const base::Value& args)>;
    using Hook = std::function<void(const base::Value& args)>;

    // Tab roots: an unregistered tab gets a plain base screen.
    static void setTabRoot(AppTabRoot root, TabFactory factory);
    static std::shared_ptr<CustomViewController> makeTabRoot(AppTabRoot root);

    static void setScreen(const std::string& name, ScreenFactory factory);
    // The screen, or null (and a log line) when nobody registered it or the factory gave none.
    static std::shared_ptr<ui::ViewController> makeScreen(const std::string& name,
                                                          const base::Value& args = base::Value::object());
    static bool hasScreen(const std::string& name);

    static void setHook(const std::string& name, Hook hook);
    // Runs the hook; false (and a log line) when nobody registered it.
    static bool runHook(const std::string& name, const base::Value& args = base::Value::object());
    static bool hasHook(const std::string& name);

    // Tests: forget every entry.
    static void reset();
};
