/*
 * Keeps an ordered list of actions, each a callable with an event mask and an optional liveness
 * token, and runs the matching ones when a sender fires events. Every add overload funnels into
 * push, which numbers the entry and marks it tracked only when it got an unexpired token: a
 * Responder target's life token or a shared_ptr's control block. Untracked entries, which are
 * plain-pointer targets that are not Responders and bare functions, are never skipped as gone.
 * send, has, remove and targets all read the same entries_ vector, and an id returned by add names
 * its entry until that entry is removed.
 */
#pragma once
// Target-action lists for controls and gesture recognizers. Targets are held weakly: a target that is a
// Responder (or given as a shared_ptr) is skipped once it is gone.
#include "platform/ui/Responder.h"
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ui {

template <class Sender>
class TargetActions {
public:
    // target is used only for matching in remove and for targets(); the call itself goes through
    // fn, which captured the typed pointer.
    struct Entry {
        int id = 0;
        const void* target = nullptr;
        std::weak_ptr<void> alive;
        bool tracked = false;
        unsigned events = 0;
        std::function<void(Sender&)> fn;
    };

    template <class T, class U>
    int add(T* target, void (U::*action)(Sender&), unsigned events = 0) {
        // The raw pointer is captured, so an untracked target must be removed from the list before
        // it goes away.
        return push(target, tokenOf(target), [target, action](Sender& s) { (target->*action)(s); }, events);
    }
    template <class T, class U>
    int add(T* target, void (U::*action)(), unsigned events = 0) {
        return push(target, tokenOf(target), [target, action](Sender&) { (target->*action)(); }, events);
    }
    template <class T, class U>
    int add(const std::shared_ptr<T>& target, void (U::*action)(Sender&), unsigned events = 0) {
        T* raw = target.get();
        return push(raw, std::weak_ptr<void>(target), [raw, action](Sender& s) { (raw->*action)(s); }, events);
    }
    template <class T, class U>
    int add(const std::shared_ptr<T>& target, void (U::*action)(), unsigned events = 0) {
        T* raw = target.get();
        return push(raw, std::weak_ptr<void>(target), [raw, action](Sender&) { (raw->*action)(); }, events);
    }
    // Function entries record no target, so only remove(nullptr, ...) or removeId reaches them.
    int addFunction(std::function<void(Sender&)> fn, unsigned events = 0) {
        return push(nullptr, std::weak_ptr<void>(), std::move(fn), events, false);
    }

    // target null: every entry for those events. events 0: all events.
    void remove(const void* target, unsigned events = 0) {
        // Rebuilt into a new vector so kept entries keep their order. Example: an entry with
        // events 0b110 and remove(t, 0b010) survives with 0b100; remove(t, 0b110) or remove(t, 0)
        // drops it.
        std::vector<Entry> kept;
        for (auto& e : entries_) {
            if (target && e.target != target) { kept.push_back(e); continue; }
            if (events == 0) continue;
            e.events &= ~events;
            if (e.events != 0) kept.push_back(e);
        }
        entries_ = std::move(kept);
    }
    // Each add takes the next number from nextId_, starting at 1, so this removes the one entry
    // holding that id.
    void removeId(int id) { std::erase_if(entries_, [&](const Entry& e) { return e.id == id; }); }

    // Runs the live entries whose events intersect `events` (0: all), in the order they were added.
    void send(Sender& sender, unsigned events = 0) {
        // Iterates a copy so actions may add or remove entries while sending; an entry removed by
        // an earlier action in this pass still runs, and one added during it waits for the next
        // send.
        auto copy = entries_;
        for (auto& e : copy) {
            // An entry registered with events 0 runs only for a send with events 0, since its mask
            // intersects nothing else.
            if (events && !(e.events & events)) continue;
            if (e.tracked && e.alive.expired()) continue;
            e.fn(sender);
        }
    }
    size_t size() const { return entries_.size(); }
    bool has(unsigned events) const {
        for (auto& e : entries_)
            if ((e.events & events) && !(e.tracked && e.alive.expired())) return true;
        return false;
    }
    // Includes nullptr for function entries and pointers to targets that have already gone.
    std::vector<const void*> targets() const {
        std::vector<const void*> out;
        for (auto& e : entries_) out.push_back(e.target);
        return out;
    }

private:
    template <class T>
    static std::weak_ptr<void> tokenOf(T* target) {
        // dynamic_cast needs a polymorphic type, hence the constexpr guard; any other type gets an
        // empty token.
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto r = dynamic_cast<const Responder*>(target)) return r->lifeToken();
        }
        return {};
    }
    int push(const void* target, std::weak_ptr<void> alive, std::function<void(Sender&)> fn, unsigned events,
             bool tracked = true) {
        Entry e;
        e.id = ++nextId_;
        e.target = target;
        // Read before alive is moved from; an empty weak_ptr counts as expired, so an entry
        // without a live token at registration is never skipped later.
        e.tracked = tracked && !alive.expired();
        e.alive = std::move(alive);
        e.events = events;
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
        return nextId_;
    }
    std::vector<Entry> entries_;
    int nextId_ = 0;
};

} // namespace ui
