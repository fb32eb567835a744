/*
 * Keeps every tab root, screen factory and hook in one table of three maps, keyed by tab root or
 * by name. Setting an entry replaces any earlier one under the same key. Lookups fall back when an
 * entry is missing: a plain base screen for a tab, null and a log line for a screen, false and a
 * log line for a hook. reset replaces the whole table.
 */
#include "app/AppRegistry.h"

#include "app/CustomViewController.h"
#include "platform/base/Log.h"

#include <map>

namespace {

struct Entries {
    std::map<AppTabRoot, AppRegistry::TabFactory> tabs;
    std::map<std::string, AppRegistry::ScreenFactory> screens;
    std::map<std::string, AppRegistry::Hook> hooks;
};

Entries& entries()
{
    // Built on the first call, so a registration from any translation unit finds the table already
    // constructed.
    static Entries table;
    return table;
}

} // namespace

void AppRegistry::setTabRoot(AppTabRoot root, TabFactory factory) { entries().tabs[root] = std::move(factory); }

std::shared_ptr<CustomViewController> AppRegistry::makeTabRoot(AppTabRoot root)
{
    auto it = entries().tabs.find(root);
    // An empty factory and one that returns null both fall back to the base screen.
    if (it != entries().tabs.end() && it->second)
        if (auto vc = it->second()) return vc;
    return std::make_shared<CustomViewController>();
}

void AppRegistry::setScreen(const std::string& name, ScreenFactory factory)
{
    entries().screens[name] = std::move(factory);
}

std::shared_ptr<ui::ViewController> AppRegistry::makeScreen(const std::string& name, const base::Value& args)
{
    auto it = entries().screens.find(name);
    // An entry set to an empty function counts as missing here, as it does in hasScreen.
    if (it == entries().screens.end() || !it->second) {
        base::log("no screen registered as " + name);
        return nullptr;
    }
    auto vc = it->second(args);
    if (!vc) base::log("screen " + name + " gave nothing");
    return vc;
}

bool AppRegistry::hasScreen(const std::string& name)
{
    auto it = entries().screens.find(name);
    return it != entries().screens.end() && it->second;
}

void AppRegistry::setHook(const std::string& name, Hook hook) { entries().hooks[name] = std::move(hook); }

bool AppRegistry::runHook(const std::string& name, const base::Value& args)
{
    auto it = entries().hooks.find(name);
    if (it == entries().hooks.end() || !it->second) {
        base::log("no hook registered as " + name);
        return false;
    }
    // The hook returns nothing, so true means only that it ran.
    it->second(args);
    return true;
}

bool AppRegistry::hasHook(const std::string& name)
{
    auto it = entries().hooks.find(name);
    return it != entries().hooks.end() && it->second;
}

void AppRegistry::reset() { entries() = Entries{}; }
