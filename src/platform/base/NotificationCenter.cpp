#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: objects that static storage releases while the process ends (the application's
    // delegate, singletons) still remove their observers from a live centre.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* observer, std::string name, Handler handler) {
    if (!handler) return;
    entries_.push_back(Entry{observer, std::move(name), std::make_shared<Handler>(std::move(handler)),
                             std::make_shared<bool>(true)});
}

void NotificationCenter::removeObserver(const void* observer) {
    auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.observer != observer) return false;
        *e.alive = false;
        return true;
    });
    entries_.erase(gone, entries_.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.observer != observer || e.name != name) return false;
        *e.alive = false;
        return true;
    });
    entries_.erase(gone, entries_.end());
}

void NotificationCenter::post(const std::string& name, Value userInfo, const void* object) {
    // Snapshot first: handlers may add or remove observers while we deliver.
    std::vector<Entry> targets;
    for (const auto& e : entries_)
        if (e.name == name) targets.push_back(e);
    if (targets.empty()) return;
    const Notification note{name, object, std::move(userInfo)};
    for (const auto& e : targets) {
        if (!*e.alive) continue;
        auto handler = e.handler; // keeps the callable alive if it removes itself
        (*handler)(note);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

void NotificationCenter::removeAllObservers() {
    for (auto& e : entries_) *e.alive = false;
    entries_.clear();
}

} // namespace base
