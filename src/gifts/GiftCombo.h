#pragma once
// The paid-gift combo queue of a room screen. One set of combo dictionaries serves the whole process
// (every room screen and every banner); each room has its three banner slots and its waiting queue.
// A room screen derives from GiftComboHost, says whether it lays banners out for full screen and which
// view they go in, and calls initGiftAnimation from its view loading, giftAni from its paid-gift push and
// stopGiftCombos when it is left.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui { class View; }
class GiftAnimation;
class SocketMessageVO;

// The process-wide combo dictionaries. Main thread only.
struct ComboDictionaries {
    // combo key -> the message that started the combo
    std::map<std::string, std::shared_ptr<SocketMessageVO>> comboMessages;
    // slot name "0", "1", "2" -> combo key of the banner there; a slot is free when absent
    std::map<std::string, std::string> comboSlots;
    // combo key -> target count, as the latest message gave it
    std::map<std::string, std::string> comboTargets;
};

// The current set; initGiftAnimation replaces it with a new, empty one.
std::shared_ptr<ComboDictionaries>& comboDictionaries();

// One combo per sender and gift. The separator is a character neither id can hold, so sender 12 with
// gift 345 and sender 123 with gift 45 stay apart.
std::string comboKey(const std::string& uid, const std::string& gift);

class GiftComboHost {
public:
    GiftComboHost();
    virtual ~GiftComboHost();
    GiftComboHost(const GiftComboHost&) = delete;
    GiftComboHost& operator=(const GiftComboHost&) = delete;

    // --- what the room provides
    // Banners laid out for full screen.
    virtual bool isHorizontal() const = 0;
    // The view the banners are added to (the room's root view).
    virtual std::shared_ptr<ui::View> giftRootView() = 0;

    // --- the queue
    // Replaces the process-wide dictionaries by new, empty ones.
    void initGiftAnimation();
    // Routes one paid-gift message: raises a known combo's target, places a new banner, or queues it.
    // isLT: the room's chat is on screen. Portrait with isLT false clears the room's banners instead.
    void giftAni(const std::shared_ptr<SocketMessageVO>& message, bool isLT);
    // Moves waiting combos into free slots; retries while combos wait (at most one pending retry).
    void circularReference();
    // Takes every banner of this room off the screen (stopping them) and forgets the slots, the
    // messages and the queue; the targets stay.
    void removeGiftAniView();
    // Leaving the room: its banners stop and go, their entries are freed, the pending retry is cancelled
    // and the queue emptied.
    void stopGiftCombos();

    // The banner last placed in slot 0, 1, 2.
    std::shared_ptr<GiftAnimation> giftA() const { return slots_[0]; }
    std::shared_ptr<GiftAnimation> giftB() const { return slots_[1]; }
    std::shared_ptr<GiftAnimation> giftC() const { return slots_[2]; }
    // The room's waiting combo keys, oldest first.
    std::vector<std::string>& giftArray() { return giftArray_; }
    // Whether a retry is pending.
    bool hasPendingGiftRetry() const;

private:
    void placeBanner(const std::shared_ptr<SocketMessageVO>& message, const std::string& key, int slot);
    int firstFreeSlot() const;
    void scheduleRetry();

    std::shared_ptr<GiftAnimation> slots_[3];
    std::vector<std::string> giftArray_;
    std::shared_ptr<char> alive_;
};
