/*
 * Routes paid-gift messages into three banner slots, keeping the combo state in the single
 * process-wide ComboDictionaries set. giftAni raises a known combo's target, places a new banner
 * in the first free slot through placeBanner, or queues the key in giftArray_ when no slot is
 * free. circularReference moves one queued key per call into a free slot and, while keys still
 * wait, calls itself again 1.0 s later through the main run loop, with at most one pending call
 * per host. The alive_ token guards that delayed call, and the destructor, removeGiftAniView and
 * stopGiftCombos cancel it.
 */
#include "gifts/GiftCombo.h"

#include "chat/SocketMessageVO.h"
#include "gifts/GiftAnimation.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace {
// The name passed with every delayed retry of this host.
const char* const kRetry = "circularReference";
// The key form of a slot in comboSlots, e.g. slot 1 becomes "1".
std::string slotName(int i) { return std::to_string(i); }
} // namespace

// The set is held through a pointer that is never freed, so the returned reference still works in
// destructors that run at process exit; reassigning through it leaves any holder of the old
// shared_ptr with the old set.
std::shared_ptr<ComboDictionaries>& comboDictionaries() {
    static auto* current = new std::shared_ptr<ComboDictionaries>(std::make_shared<ComboDictionaries>());
    return *current;
}

std::string comboKey(const std::string& uid, const std::string& gift) {
    // U+001F never occurs in a user or gift id.
    return uid + '\x1f' + gift;
}

// alive_ dies with the host, which expires the weak copy held by a pending retry.
GiftComboHost::GiftComboHost() : alive_(std::make_shared<char>()) {}

// Stops every banner this host still holds and cancels its retry, so the retry closure, which
// captures this, cannot run after destruction.
GiftComboHost::~GiftComboHost() {
    for (auto& banner : slots_)
        if (banner) banner->stop();
    base::RunLoop::main().cancelAllPerforms(this);
}

void GiftComboHost::initGiftAnimation() { comboDictionaries() = std::make_shared<ComboDictionaries>(); }

// Free means absent from the process-wide comboSlots, not from this host's slots_. The lowest free
// index wins: with "0" and "2" taken it returns 1; with all three taken, -1.
int GiftComboHost::firstFreeSlot() const {
    const auto& slots = comboDictionaries()->comboSlots;
    for (int i = 0; i < 3; ++i)
        if (!slots.count(slotName(i))) return i;
    return -1;
}

bool GiftComboHost::hasPendingGiftRetry() const { return base::RunLoop::main().pendingPerforms(this) > 0; }

void GiftComboHost::giftAni(const std::shared_ptr<SocketMessageVO>& m, bool isLT) {
    if (!m) return;
    auto& d = *comboDictionaries();
    std::string k = comboKey(m->uid, m->gift);
    // Known means the key still has a message, whether its banner is shown or it is still queued.
    bool known = d.comboMessages.count(k) != 0;
    if (firstFreeSlot() < 0) {
        if (known) {
            // An empty send_gift_now_num leaves the earlier target in place.
            if (!m->send_gift_now_num.empty()) d.comboTargets[k] = m->send_gift_now_num;
            return;
        }
        d.comboMessages[k] = m;
        giftArray_.push_back(k);
        if (!m->send_gift_now_num.empty()) d.comboTargets[k] = m->send_gift_now_num;
        // No slot is free here, so this only schedules a retry.
        circularReference();
        return;
    }
    if (isHorizontal() || isLT) {
        if (known) {
            if (!m->send_gift_now_num.empty()) d.comboTargets[k] = m->send_gift_now_num;
            return;
        }
        // Unlike the queued path, the target is written even when the message gives an empty
        // count.
        d.comboTargets[k] = m->send_gift_now_num;
        placeBanner(m, k, firstFreeSlot());
        return;
    }
    // The message itself is dropped, not kept for later.
    removeGiftAniView();
}

// The message and the slot are registered before the banner is built, because the banner reads its
// message and target from the dictionaries under the key. The key is passed as the banner's
// number, and send_gift_bef_num as its start count. Without a root view the banner is built and
// kept in slots_ but never added to the screen.
void GiftComboHost::placeBanner(const std::shared_ptr<SocketMessageVO>& m, const std::string& k, int slot) {
    auto& d = *comboDictionaries();
    d.comboMessages[k] = m;
    d.comboSlots[slotName(slot)] = k;
    auto banner = GiftAnimation::initWithImgurl(m->head_img, m->username, m->gift_name, m->gift_url, k,
                                                m->send_gift_bef_num, isHorizontal(), slot);
    slots_[slot] = banner;
    if (auto root = giftRootView()) root->addSubview(banner);
}

void GiftComboHost::scheduleRetry() {
    // One pending retry per room is enough to take the waiting combos in order.
    auto& loop = base::RunLoop::main();
    // Only scheduleRetry creates performs for this host, so any pending one is already a retry.
    if (loop.pendingPerforms(this) > 0) return;
    std::weak_ptr<char> alive = alive_;
    loop.performAfterDelay(this, kRetry, 1.0, [this, alive] {
        if (!alive.expired()) circularReference();
    });
}

// Places at most one key per call: with two free slots and two queued keys, the second waits for
// the 1.0 s retry. With no free slot it only schedules a retry.
void GiftComboHost::circularReference() {
    int slot = firstFreeSlot();
    if (slot < 0) {
        scheduleRetry();
        return;
    }
    auto& d = *comboDictionaries();
    while (!giftArray_.empty()) {
        std::string k = giftArray_.front();
        giftArray_.erase(giftArray_.begin());
        auto it = d.comboMessages.find(k);
        // A waiting key whose message was dropped (another room's reset) has nothing left to show.
        if (it == d.comboMessages.end() || !it->second) continue;
        placeBanner(it->second, k, slot);
        break;
    }
    // Keys left over, or skipped ones behind the placed key, keep the retry going.
    if (!giftArray_.empty()) scheduleRetry();
}

// slots_ keeps its pointers, so giftA()..giftC() still return the stopped banners. The messages
// cleared here are process-wide, so queued keys of other rooms lose their messages too.
void GiftComboHost::removeGiftAniView() {
    auto& d = *comboDictionaries();
    d.comboMessages.clear();
    // The slots are forgotten first, so the stopped banners leave the targets alone.
    d.comboSlots.clear();
    for (auto& banner : slots_)
        if (banner) banner->stop();
    giftArray_.clear();
    base::RunLoop::main().cancelAllPerforms(this);
}

// Unlike removeGiftAniView, this drops the banner pointers and keeps the dictionaries' entries for
// shown combos.
void GiftComboHost::stopGiftCombos() {
    for (auto& banner : slots_) {
        if (banner) banner->stop();
        banner.reset();
    }
    auto& d = *comboDictionaries();
    for (const auto& k : giftArray_) {
        // The check runs over every slot of the process, so a key shown by any room keeps its
        // message and target.
        bool shown = std::any_of(d.comboSlots.begin(), d.comboSlots.end(), [&](const auto& e) { return e.second == k; });
        if (shown) continue;
        d.comboMessages.erase(k);
        d.comboTargets.erase(k);
    }
    giftArray_.clear();
    base::RunLoop::main().cancelAllPerforms(this);
}
