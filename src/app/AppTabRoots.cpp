/*
 * Holds one factory per tab root in a process-wide map. make calls that factory, and falls back to
 * a plain base screen when the factory is missing, empty or returns null.
 */
#include "app/AppTabRoots.h"

#include "app/CustomViewController.h"

#include <map>

namespace {

std::map<AppTabRoot, AppTabRoots::Factory>& factories()
{
    static std::map<AppTabRoot, AppTabRoots::Factory> table;
    return table;
}

} // namespace

// Registering a second factory for the same root replaces the first.
void AppTabRoots::setFactory(AppTabRoot root, Factory factory) { factories()[root] = std::move(factory); }

std::shared_ptr<CustomViewController> AppTabRoots::make(AppTabRoot root)
{
    auto it = factories().find(root);
    if (it != factories().end() && it->second)
        if (auto vc = it->second()) return vc;
    return std::make_shared<CustomViewController>();
}

void AppTabRoots::reset() { factories().clear(); }
