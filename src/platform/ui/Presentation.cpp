/*
 * Keeps animated transitions in a map keyed by a growing id, each with its finish callback and a
 * one-shot timer. Whichever reaches an entry first, its timer or finishPending, runs it once and
 * removes it.
 */
#include "platform/ui/Presentation.h"

#include <map>
#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
struct Pending {
    std::function<void()> finish;
    std::shared_ptr<base::Timer> timer;
};
std::map<unsigned long long, Pending>& pending() {
    static std::map<unsigned long long, Pending> p;
    return p;
}
unsigned long long nextId = 0;

void run(unsigned long long id) {
    auto it = pending().find(id);
    if (it == pending().end()) return;
    // The callback is moved out and its entry erased before it runs, so a finish that schedules or
    // finishes others never sees itself still pending.
    auto fn = std::move(it->second.finish);
    if (it->second.timer) it->second.timer->invalidate();
    pending().erase(it);
    if (fn) fn();
}
} // namespace

void Presentation::schedule(bool animated, std::function<void()> finish) {
    if (!animated) {
        finish();
        return;
    }
    // Ids only grow, so the map's order is start order.
    unsigned long long id = ++nextId;
    pending()[id].finish = std::move(finish);
    pending()[id].timer = base::Timer::scheduled(kTransitionDuration, false, [id](base::Timer&) { run(id); });
}

void Presentation::finishPending() {
    // In start order; a finish may start nothing new (transitions only start from callers).
    while (!pending().empty()) run(pending().begin()->first);
}

size_t Presentation::pendingCount() { return pending().size(); }

void Presentation::reset() {
    for (auto& [id, p] : pending())
        if (p.timer) p.timer->invalidate();
    pending().clear();
}

} // namespace ui
