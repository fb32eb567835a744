// The combo queue and its banners on the virtual clock.
#include "GiftTestSupport.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <random>

namespace {

// Returns the number of occupied combo slots as a signed value, so `EXPECT_EQ(slotCount(), 0)`
// compares two signed integers.
long long slotCount() { return static_cast<long long>(comboDictionaries()->comboSlots.size()); }

// Every combo test runs on the virtual clock, so `advance()` alone moves the banners' timers. Each
// test also starts on a 414×736 portrait screen, which the frame positions below depend on.
class ComboTest : public GiftTest {
protected:
    ComboTest() {
        useVirtualClock();
        ui::Screen::mainScreen().setSize(414, 736);
    }
};

TEST_F(ComboTest, SenderAndGiftIdsThatRunTogetherAreTwoCombos) {
    TestRoom room;
    room.initGiftAnimation();
    // The two pushes use sender "12" with gift "345" and sender "123" with gift "45". A key that
    // only joined the two ids would make them one combo; they must give two banners and two
    // distinct keys.
    room.giftAni(giftMessage("12", "345", "0", "1"), true);
    room.giftAni(giftMessage("123", "45", "0", "1"), true);
    EXPECT_EQ(room.banners().size(), 2u);
    EXPECT_NE(comboKey("12", "345"), comboKey("123", "45"));
}

TEST_F(ComboTest, BannerCountsFromStartToTargetHoldsAndSlidesOut) {
    TestRoom room;
    room.initGiftAnimation();
    // This combo starts at 3 and targets 10, so the banner first shows 3.
    room.giftAni(giftMessage("7", "1", "3", "10"), true);
    auto banners = room.banners();
    ASSERT_EQ(banners.size(), 1u);
    auto banner = std::static_pointer_cast<GiftAnimation>(banners[0]->self());
    EXPECT_EQ(banner->upNum(), 3);
    EXPECT_EQ(banner->num(0)->image().name, "num_3");
    EXPECT_DOUBLE_EQ(banner->frame().y(), 332.875);
    EXPECT_DOUBLE_EQ(banner->frame().x(), 0);
    // There is 0.3 s before counting starts, then 7 steps of 0.333 s to go from 3 to 10, plus 0.01
    // s of margin.
    advance(0.3 + 7 * 0.333 + 0.01);
    EXPECT_EQ(banner->upNum(), 10);
    EXPECT_FALSE(banner->num(1)->isHidden());
    // For two digits, num(0) holds the leading digit, so 10 shows as num_1 then num_0, and the
    // second digit image is unhidden.
    EXPECT_EQ(banner->num(0)->image().name, "num_1");
    EXPECT_EQ(banner->num(1)->image().name, "num_0");
    EXPECT_TRUE(banner->hasPendingEndCheck());
    // After the 2 s hold the banner is ended. Its slot and its target are already gone while it is
    // still on screen.
    advance(2.0);
    EXPECT_TRUE(banner->isEnded());
    EXPECT_EQ(slotCount(), 0);
    EXPECT_TRUE(comboDictionaries()->comboTargets.empty());
    // The slide-out takes 0.3 s. Once it is over, the banner leaves the room and no timer is left
    // running.
    advance(0.31);
    EXPECT_TRUE(room.banners().empty());
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(ComboTest, FirstGiftShowsZeroStepsOnceAndGoes) {
    TestRoom room;
    room.initGiftAnimation();
    room.giftAni(giftMessage("7", "1", "1", "1"), true);
    auto banner = std::static_pointer_cast<GiftAnimation>(room.banners().at(0)->self());
    // With start and target both 1, the banner first shows 0. It then makes a single step to 1
    // after the 0.3 s delay.
    EXPECT_EQ(banner->num(0)->image().name, "num_0");
    advance(0.3 + 0.34);
    EXPECT_EQ(banner->upNum(), 1);
    advance(2.0 + 0.31);
    EXPECT_TRUE(room.banners().empty());
}

TEST_F(ComboTest, RaisedTargetDuringHoldCountsOn) {
    TestRoom room;
    room.initGiftAnimation();
    // This banner counts from 0 to 2 and then sits in its hold.
    room.giftAni(giftMessage("7", "1", "0", "2"), true);
    advance(0.3 + 2 * 0.333 + 0.01);
    auto banner = std::static_pointer_cast<GiftAnimation>(room.banners().at(0)->self());
    EXPECT_EQ(banner->upNum(), 2);
    // A push for the same sender and gift during the hold reuses the banner. It raises the target
    // to 5 instead of opening a second banner.
    room.giftAni(giftMessage("7", "1", "2", "5"), true);
    EXPECT_EQ(room.banners().size(), 1u);
    // This covers three more steps from 2 to 5. The hold then restarts from 5, so after this the
    // banner is not yet ended.
    advance(2.0 + 3 * 0.333 + 0.01);
    EXPECT_EQ(banner->upNum(), 5);
    EXPECT_FALSE(banner->isEnded());
    advance(2.0 + 0.31);
    EXPECT_TRUE(room.banners().empty());
}

// A target at or below the count (a lower later count, a target gone) holds and leaves; the count
// never goes down and never passes the target.
TEST_F(ComboTest, TargetAtOrBelowTheCountEndsTheBanner) {
    struct Case {
        const char* start;
        const char* target;
        const char* later;  // nullptr: none; "": the target is removed
    };
    // The three cases are: a target already below the start; a later push with a lower count; and
    // the target cleared from the shared map.
    for (const Case& c : {Case{"5", "3", nullptr}, Case{"0", "9", "2"}, Case{"0", "9", ""}}) {
        SCOPED_TRACE(std::string(c.start) + "->" + c.target);
        TestRoom room;
        room.initGiftAnimation();
        room.giftAni(giftMessage("7", "1", c.start, c.target), true);
        auto banner = std::static_pointer_cast<GiftAnimation>(room.banners().at(0)->self());
        int start = banner->upNum();
        // This passes the 0.3 s delay and one step, before the later change is applied.
        advance(0.3 + 0.34);
        if (c.later && *c.later) room.giftAni(giftMessage("7", "1", "1", c.later), true);
        if (c.later && !*c.later) comboDictionaries()->comboTargets.clear();
        advance(0.34);
        // The count shown after the change must hold for the 10 s that follow. It never drops
        // below the start and never climbs toward the old target.
        int shown = banner->upNum();
        EXPECT_GE(shown, start);
        advance(10);
        EXPECT_EQ(banner->upNum(), shown);
        EXPECT_TRUE(banner->isEnded());
        EXPECT_TRUE(room.banners().empty());
        // The combo dictionaries are shared across rooms, so each case stops its combos before the
        // next room starts.
        room.stopGiftCombos();
    }
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(ComboTest, FourthComboWaitsAndTakesTheFreedSlot) {
    TestRoom room;
    room.initGiftAnimation();
    // The first combo targets only 1 and will free slot 0 first. Combos "4" and "5" find all three
    // slots taken and wait.
    room.giftAni(giftMessage("1", "1", "0", "1"), true);
    room.giftAni(giftMessage("2", "1", "0", "9"), true);
    room.giftAni(giftMessage("3", "1", "0", "9"), true);
    room.giftAni(giftMessage("4", "1", "0", "2"), true);
    room.giftAni(giftMessage("5", "1", "0", "2"), true);
    EXPECT_EQ(room.banners().size(), 3u);
    // Waiting combos are kept by key in arrival order.
    EXPECT_EQ(room.giftArray(), (std::vector<std::string>{comboKey("4", "1"), comboKey("5", "1")}));
    EXPECT_TRUE(room.hasPendingGiftRetry());
    // Two waiting combos still share a single scheduled retry on the room.
    EXPECT_EQ(base::RunLoop::main().pendingPerforms(&room), 1u);
    // The same waiting combo again: no second entry, a higher target.
    room.giftAni(giftMessage("4", "1", "2", "3"), true);
    EXPECT_EQ(room.giftArray().size(), 2u);
    EXPECT_EQ(comboDictionaries()->comboTargets[comboKey("4", "1")], "3");
    // A push without a count leaves the raised target alone.
    room.giftAni(giftMessage("4", "1", "3", ""), true);
    EXPECT_EQ(comboDictionaries()->comboTargets[comboKey("4", "1")], "3");
    // Slot 0 ends after 0.3 + 0.333 + 2.0 + 0.3 s; the oldest waiting combo takes it within a second.
    advance(3.0);
    advance(1.0);
    // Slot keys are strings: slot 0 is stored under "0", and giftA is the banner in that slot.
    EXPECT_EQ(comboDictionaries()->comboSlots["0"], comboKey("4", "1"));
    EXPECT_EQ(room.giftA()->number(), comboKey("4", "1"));
    EXPECT_EQ(room.giftArray(), (std::vector<std::string>{comboKey("5", "1")}));
    room.stopGiftCombos();
}

TEST_F(ComboTest, PortraitWithoutChatClearsTheBannersAndDropsTheMessage) {
    TestRoom room;
    room.initGiftAnimation();
    room.giftAni(giftMessage("1", "1", "0", "5"), true);
    // In portrait, a push with the chat flag false removes every banner and every combo message.
    // It drops its own message but keeps the combo targets.
    room.giftAni(giftMessage("2", "1", "0", "5"), false);
    EXPECT_TRUE(room.banners().empty());
    EXPECT_TRUE(comboDictionaries()->comboMessages.empty());
    EXPECT_EQ(comboDictionaries()->comboTargets.count(comboKey("1", "1")), 1u);  // targets stay
    advance(0.5);
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
    // In full screen the chat flag does not count.
    TestRoom full(true);
    // A full-screen room shows the banner even with the flag false, and gives it the full-screen
    // layout.
    full.giftAni(giftMessage("3", "1", "0", "5"), false);
    EXPECT_EQ(full.banners().size(), 1u);
    EXPECT_EQ(full.giftA()->layout(), GiftAnimation::Layout::FullScreen);
    full.stopGiftCombos();
}

TEST_F(ComboTest, FullScreenSlotsSitHigher) {
    ui::Screen::mainScreen().setSize(414, 736);
    ui::Screen::mainScreen().setLandscape(true);
    TestRoom room(true);
    room.initGiftAnimation();
    for (int i = 0; i < 3; ++i) room.giftAni(giftMessage(std::to_string(i), "1", "0", "5"), true);
    // In landscape full screen the three slots sit 70 points apart, from 198 down to 338.
    EXPECT_DOUBLE_EQ(room.giftA()->frame().y(), 198);
    EXPECT_DOUBLE_EQ(room.giftB()->frame().y(), 268);
    EXPECT_DOUBLE_EQ(room.giftC()->frame().y(), 338);
    room.stopGiftCombos();
}

TEST_F(ComboTest, LongNamesAreCutByCodePoints) {
    TestRoom room;
    room.initGiftAnimation();
    // Nine CJK characters are cut to eight plus "...". Eight digits are kept whole. Each emoji
    // takes four bytes in UTF-8, so the cut must count code points, not bytes.
    room.giftAni(giftMessage("1", "1", "0", "1", "一二三四五六七八九"), true);
    room.giftAni(giftMessage("2", "1", "0", "1", "12345678"), true);
    room.giftAni(giftMessage("3", "1", "0", "1", "😀😀😀😀😀😀😀😀😀"), true);
    EXPECT_EQ(room.giftA()->useName()->text(), "一二三四五六七八...");
    EXPECT_EQ(room.giftB()->useName()->text(), "12345678");
    EXPECT_EQ(room.giftC()->useName()->text(), "😀😀😀😀😀😀😀😀...");
    room.stopGiftCombos();
}

TEST_F(ComboTest, PictureAddressUsesTheStoredBaseOrTheService) {
    // With no "API" value stored, the path is joined to the sandbox's base address.
    EXPECT_EQ(GiftAnimation::giftImageAddress("/uploads/gift/1.png"), sandbox_->baseUrl() + "/uploads/gift/1.png");
    base::UserDefaults::standard().setObject(base::Value("http://img.example/"), "API");
    // A stored base that ends in a slash is joined to a path that starts with one without doubling
    // the slash.
    EXPECT_EQ(GiftAnimation::giftImageAddress("/uploads/gift/1.png"), "http://img.example/uploads/gift/1.png");
    base::UserDefaults::standard().setObject(base::Value("ftp://img.example"), "API");
    // A base with a scheme other than http gives an empty address, and so does an empty path.
    EXPECT_EQ(GiftAnimation::giftImageAddress("/uploads/gift/1.png"), "");
    EXPECT_EQ(GiftAnimation::giftImageAddress(""), "");
}

TEST_F(ComboTest, StepsBelowAThousandSetOnlyChangedDigitsAndTheLast) {
    TestRoom room;
    room.initGiftAnimation();
    // This combo counts from 11 to 20. digitSets counts how many digit images the banner sets.
    room.giftAni(giftMessage("1", "1", "11", "20"), true);
    auto banner = room.giftA();
    advance(0.3);
    // The baseline is taken after the 0.3 s delay, just before the first step.
    int before = banner->digitSets();
    advance(0.334);  // 11 -> 12: only the last digit
    EXPECT_EQ(banner->digitSets() - before, 1);
    advance(0.333 * 8);  // ... 19 -> 20: both digits
    EXPECT_EQ(banner->upNum(), 20);
    room.stopGiftCombos();
}

TEST_F(ComboTest, LeavingARoomStopsItsCombos) {
    TestRoom room;
    room.initGiftAnimation();
    // Five combos with targets of 50 fill the three slots and leave two waiting.
    for (int i = 0; i < 5; ++i) room.giftAni(giftMessage(std::to_string(i), "1", "0", "50"), true);
    advance(1.0);
    // Stopping empties the banners, the queue, the pending retry and the shared slot and message
    // maps in one call.
    room.stopGiftCombos();
    EXPECT_TRUE(room.banners().empty());
    EXPECT_TRUE(room.giftArray().empty());
    EXPECT_FALSE(room.hasPendingGiftRetry());
    EXPECT_TRUE(comboDictionaries()->comboSlots.empty());
    EXPECT_TRUE(comboDictionaries()->comboMessages.empty());
    advance(0.5);
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
}

// Random pushes over many combos across ten room visits: never more than three banners or one retry
// per room, and nothing left behind.
TEST_F(ComboTest, RandomPushesAcrossRoomVisitsLeaveNothingBehind) {
    // A fixed seed makes each run push the same sequence.
    std::mt19937 rng(12345);
    std::vector<std::weak_ptr<GiftAnimation>> seen;
    for (int visit = 0; visit < 10; ++visit) {
        // Every third visit (0, 3, 6, 9) is full screen.
        auto room = std::make_unique<TestRoom>(visit % 3 == 0);
        room->initGiftAnimation();
        std::map<std::string, int> counts;
        for (int i = 0; i < 60; ++i) {
            // The uids run 0 to 5 and the gifts 1 to 3, giving at most 18 combos.
            std::string uid = std::to_string(rng() % 6), gift = std::to_string(1 + rng() % 3);
            int& c = counts[uid + "/" + gift];
            int before = c;
            // Each push's start is that combo's previous total, so the counts per combo only rise,
            // by 1 to 4 at a time.
            c += 1 + static_cast<int>(rng() % 4);
            room->giftAni(giftMessage(uid, gift, std::to_string(before), std::to_string(c)), true);
            // Each push is followed by 0.05 to 1.04 s of virtual time.
            advance(0.05 + (rng() % 100) / 100.0);
            // A banner sliding out has already freed its slot.
            size_t showing = 0;
            for (auto* b : room->banners()) {
                showing += b->isEnded() ? 0 : 1;
                // Weak pointers keep the check at the end from holding banners alive.
                seen.push_back(std::static_pointer_cast<GiftAnimation>(b->self()));
            }
            ASSERT_LE(showing, 3u);
            ASSERT_LE(base::RunLoop::main().pendingPerforms(room.get()), 1u);
        }
        room->stopGiftCombos();
        EXPECT_EQ(base::RunLoop::main().pendingPerforms(room.get()), 0u);
        advance(0.5);
        EXPECT_TRUE(room->banners().empty());
    }
    for (const auto& weak : seen)
        if (auto b = weak.lock()) {
            EXPECT_FALSE(b->isCounting());
            EXPECT_FALSE(b->hasPendingEndCheck());
        }
}

} // namespace
