// The scrolling-comment engine on the virtual clock: lanes, queues, runs, pools, and its end.
#include "chat/QBDanmu.h"
#include "chat/QBDanmuChannel.h"
#include "chat/QBDanmuHolder.h"
#include "chat/QBDanmuItem.h"
#include "chat/QBDanmuVO.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>


namespace {

// Builds a queued comment from a chat message of type 1 with the given text. The two flags mark it
// as the viewer's own line or the anchor's line, and these pick both the queue it joins and the
// item style the tests check.
std::shared_ptr<QBDanmuVO> comment(const std::string& text, bool mine = false, bool anchor = false) {
    auto m = std::make_shared<ChatMsgVO>();
    m->content = text;
    m->messageType = 1;
    auto vo = QBDanmuVO::initWithBaseVO(m);
    vo->setIsMyself(mine);
    vo->setIsAnthor(anchor);
    return vo;
}

// Every test runs on the main run loop's virtual clock, so advance() moves time exactly and timers
// fire only when a test asks. The loop is reset before and after each test so that no timer from
// one test can fire in the next.
class DanmuTest : public ::testing::Test {
protected:
    DanmuTest() {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
    }
    ~DanmuTest() override { base::RunLoop::main().reset(); }
    void advance(double s) { base::RunLoop::main().advance(s); }
    // Every random draw answers r: lane r % free lanes, speed (2 + r % 5) x 40.
    static void fix(QBDanmuHolder& h, std::uint32_t r) {
        h.setRandomSource([r] { return r; });
    }
    base::testing::ScopedHome home;
};

// Lanes are 40 points high and as many as fit whole: 100 / 40 gives 2, 79.9 gives 1, 39 gives none
// and 187.5 gives 4. Each lane starts at x 0 with the area's width and steps down 40 points at a
// time from the area's y.
TEST_F(DanmuTest, LaneLayoutFollowsTheAreaHeight) {
    struct Case {
        ui::Rect area;
        int lanes;
    } cases[] = {
        {{0, 0, 667, 100}, 2},
        {{0, 0, 667, 79.9}, 1},
        {{0, 0, 667, 39}, 0},
        {{30, 187.5, 667, 187.5}, 4},  // the bottom half of a 375-point layer; x is not used
    };
    for (const auto& c : cases) {
        QBDanmuHolder holder;
        holder.initFrame(c.area);
        ASSERT_EQ(holder.channelCount(), c.lanes);
        ASSERT_EQ(holder.channelList().size(), size_t(c.lanes));
        for (int i = 0; i < c.lanes; ++i) {
            EXPECT_EQ(holder.channelList()[size_t(i)]->frame(), (ui::Rect{0, c.area.y() + 40.0 * i, 667, 40}));
        }
        // A holder with no lane at all counts as busy, and that is what keeps the feeder from
        // taking anything off the queues.
        EXPECT_EQ(holder.isBusy(), c.lanes == 0);
    }
}

TEST_F(DanmuTest, NormalQueueIsEmptiedPastItsLimitAndSoIsThePriorityQueue) {
    QBDanmu danmu;  // no lanes: the holder is always busy
    // Nothing drains, so only the queue limit acts. Since 49 lines are left and n101 is in front,
    // the line that took the count past 100, n100, was cleared along with the rest, and only n101
    // to n149 came after it. The own-line queue keeps the same rule.
    for (int i = 0; i < 150; ++i) danmu.addDanmu(comment("n" + std::to_string(i)));
    for (int i = 0; i < 150; ++i) danmu.addDanmu(comment("m" + std::to_string(i), true));
    advance(1);
    EXPECT_EQ(danmu.danmuList().size(), 49u);
    EXPECT_EQ(danmu.danmuList().front()->messageVO->content, "n101");
    EXPECT_EQ(danmu.SpecialDanmuList().size(), 49u);
}

TEST_F(DanmuTest, OwnLineQueuedBehindOthersRunsFirstOnePerTick) {
    QBDanmu danmu;
    // With r fixed at 2 the only lane draws 160 points per second.
    fix(*danmu.danmuHolder(), 2);
    danmu.danmuHolder()->initFrame({0, 0, 667, 40});
    for (int i = 0; i < 20; ++i) danmu.addDanmu(comment("other" + std::to_string(i)));
    danmu.addDanmu(comment("mine", true));
    // The own line was added last yet is placed first. Once placed it makes the only lane busy, so
    // no other line follows within the 0.05 s step.
    advance(0.05);
    auto lane = danmu.danmuHolder()->channelList().front();
    ASSERT_EQ(lane->danmuItemList().size(), 1u);
    EXPECT_EQ(lane->danmuItemList().front()->text(), "mine");
    EXPECT_TRUE(lane->danmuItemList().front()->isMyself());
    // Own lines carry a top marker line; the item test below shows that other viewers' lines have
    // none.
    EXPECT_NE(lane->danmuItemList().front()->topLine(), nullptr);
    EXPECT_EQ(danmu.danmuList().size(), 20u);  // the lane is busy: the others wait
}

TEST_F(DanmuTest, WorkedExampleRunAndFreeAgainTimes) {
    // The run covers the area's width plus the item's width: 767 points at 160 per second, and 767
    // / 160 = 4.79375 s. The lane is free again once the item has moved its own width plus 10
    // points: 110 / 160 = 0.6875 s, which is the same as d × 110 / 767.
    float d = QBDanmuChannel::runDuration(667, 100, 160);
    EXPECT_FLOAT_EQ(d, 4.79375f);
    EXPECT_NEAR(QBDanmuChannel::freeAgainDelay(d, 667, 100), 0.6875, 1e-6);

    // On the clock: five wide characters are 90 points at 18 points.
    QBDanmuHolder holder;
    fix(holder, 2);  // 160 points per second
    holder.initFrame({0, 0, 667, 40});
    holder.addDanmu(comment("一二三四五"));
    auto lane = holder.channelList().front();
    EXPECT_EQ(lane->speed(), 160.f);
    auto item = lane->danmuItemList().front();
    EXPECT_EQ(item->width(), 90);
    EXPECT_EQ(item->frame().x(), -90);  // the run's end position
    // For the 90-point item, run = 757 / 160 ≈ 4.73 s and free = 100 / 160 = 0.625 s. Each check
    // below falls 0.01 s before or after one of these times.
    double run = (667 + 90) / 160.0, free = run * 100 / 757;
    advance(free - 0.01);
    EXPECT_TRUE(lane->isBusy());
    advance(0.02);
    EXPECT_FALSE(lane->isBusy());
    advance(run - free - 0.02);
    EXPECT_EQ(lane->danmuItemList().size(), 1u);
    advance(0.02);
    // When the run ends, the item leaves the lane's list and goes hidden into the lane's pool to
    // be reused.
    EXPECT_TRUE(lane->danmuItemList().empty());
    ASSERT_EQ(lane->pool().size(), 1u);
    EXPECT_TRUE(lane->pool().front()->isHidden());
}

TEST_F(DanmuTest, LaneKeepsItsSpeedWhileItemsRunAndPicksANewOneWhenEmpty) {
    QBDanmuHolder holder;
    std::uint32_t r = 0;  // first speed 80
    // The lambda reads r through a reference at each draw, so the test can change the next answer
    // between calls.
    holder.setRandomSource([&r] { return r; });
    holder.initFrame({0, 0, 667, 40});
    holder.addDanmu(comment("a"));
    auto lane = holder.channelList().front();
    EXPECT_EQ(lane->speed(), 80.f);
    // At 80 points per second a one-character item frees the lane well within a second, but its
    // run across 667 points takes more than 8 s.
    advance(1);  // free again, still in flight
    ASSERT_FALSE(lane->isBusy());
    r = 4;
    holder.addDanmu(comment("b"));
    // The draw of 240 is not used, because the lane still holds an item in flight.
    EXPECT_EQ(lane->speed(), 80.f);
    advance(20);
    ASSERT_TRUE(lane->danmuItemList().empty());
    holder.addDanmu(comment("c"));
    // Only an empty lane draws again: 2 + 4 % 5 = 6, and 6 × 40 = 240.
    EXPECT_EQ(lane->speed(), 240.f);
    const float speeds[] = {80, 120, 160, 200, 240};
    for (std::uint32_t i = 0; i < 5; ++i) {
        r = i;
        // Draws 0 to 4 map to 2 + r % 5, which covers the five speeds in order.
        EXPECT_EQ(holder.getRandomNumber(2, 6) * 40, speeds[i]);
    }
}

TEST_F(DanmuTest, ItemsShowTextWithoutEmojiCodesInTheirOwnColours) {
    // A code is removed only when digits follow the colon, with either case of f. "[f:]" has no
    // digits, so it stays as text.
    EXPECT_EQ(QBDanmuItem::predicateString("好[f:12]的[F:3]"), "好的");
    EXPECT_EQ(QBDanmuItem::predicateString("[f:]x"), "[f:]x");
    QBDanmuItem anchor(comment("主播[f:1]", false, true)), own(comment("我")), other(comment("他"));
    EXPECT_TRUE(anchor.isAuthor());
    EXPECT_EQ(anchor.textColor(), ui::Color::red());
    EXPECT_EQ(anchor.text(), "主播");
    ASSERT_NE(anchor.bottomLine(), nullptr);
    // The anchor's bottom line spans the text width of two wide characters at 18 points each,
    // which is 36. It sits at y 26 and is 1 point high.
    EXPECT_EQ(anchor.bottomLine()->frame(), (ui::Rect{0, 26, 36, 1}));
    EXPECT_TRUE(other.isNormal());
    EXPECT_EQ(other.textColor(), ui::Color::white());
    EXPECT_EQ(other.topLine(), nullptr);
    // A new item starts just past the right edge of the main screen, at y 5 and 30 points high,
    // and is 18 points wide per wide character.
    EXPECT_EQ(other.frame(), (ui::Rect{ui::Screen::mainScreen().width(), 5, 18, 30}));
    // Restyled for another comment, the marker lines go.
    anchor.danmuItemStyle(comment("x"));
    EXPECT_TRUE(anchor.isNormal());
    EXPECT_EQ(anchor.topLine(), nullptr);
    EXPECT_TRUE(anchor.subviews().empty());
}

TEST_F(DanmuTest, EmptyTextRunsAsAZeroWidthItem) {
    QBDanmuHolder holder;
    // "[f:104]" strips to empty text, so the item is 0 wide. The lane frees after 10 points at 80
    // per second, 0.125 s, which lies between the checks at 0.12 and 0.13.
    fix(holder, 0);  // 80 points per second: free after 10 / 80 s
    holder.initFrame({0, 0, 400, 40});
    holder.addDanmu(comment("[f:104]"));
    auto lane = holder.channelList().front();
    EXPECT_EQ(lane->danmuItemList().front()->width(), 0);
    advance(0.12);
    EXPECT_TRUE(lane->isBusy());
    advance(0.01);
    EXPECT_FALSE(lane->isBusy());
}

TEST_F(DanmuTest, PoolIsTrimmedToTwentyWhenItPassesThirty) {
    QBDanmuChannel lane;
    std::vector<std::shared_ptr<QBDanmuItem>> items;
    // The pool starts empty, so every request here gets a new item.
    for (int i = 0; i < 31; ++i) items.push_back(lane.getDanmuItem(comment(std::to_string(i))));
    for (int i = 0; i < 30; ++i) lane.giveBackItem(items[size_t(i)]);
    EXPECT_EQ(lane.pool().size(), 30u);
    lane.giveBackItem(items[30]);
    // The 31st return takes the pool past 30, and the pool drops its oldest eleven, items 0 to 10.
    // That keeps the newest 20, starting at items[11], and the dropped items also leave the lane's
    // views.
    ASSERT_EQ(lane.pool().size(), 20u);
    EXPECT_EQ(lane.pool().front(), items[11]);
    EXPECT_EQ(lane.subviews().size(), 20u);
    // A pooled item comes back restyled and shown.
    auto again = lane.getDanmuItem(comment("again"));
    // A request takes the oldest pooled item, from the front of the pool.
    EXPECT_EQ(again, items[11]);
    EXPECT_FALSE(again->isHidden());
    EXPECT_EQ(again->text(), "again");
}

TEST_F(DanmuTest, DroppedLanesLeaveOnceTheirRunsEnd) {
    QBDanmuHolder holder;
    fix(holder, 0);
    // Height 80 gives two lanes, and r = 0 puts the line in lane 0 (0 % 2).
    holder.initFrame({0, 0, 400, 80});
    holder.addDanmu(comment("running"));
    auto running = holder.channelList()[0];
    // The new 40-point area builds one fresh lane. The idle old lane goes at once, while the lane
    // still running is marked retired and kept.
    holder.initFrame({0, 0, 400, 40});
    EXPECT_EQ(holder.subviews().size(), 2u);  // the idle old lane went at once
    EXPECT_TRUE(running->isRetired());
    advance(10);
    // At 80 points per second the run ends within 10 s, and the retired lane then leaves the
    // holder.
    EXPECT_EQ(holder.subviews().size(), 1u);
    EXPECT_EQ(running->superview(), nullptr);
}

TEST_F(DanmuTest, DisposeStopsTheFeederAndNothingKeepsItAlive) {
    // Timers are counted from this starting value, so timers already on the loop do not affect the
    // checks.
    size_t before = base::RunLoop::main().activeTimerCount();
    auto danmu = std::make_unique<QBDanmu>();
    danmu->danmuHolder()->initFrame({0, 0, 400, 40});
    // Setting the area leaves exactly one more timer than before: the feeder's.
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), before + 1);
    danmu->addDanmu(comment("a"));
    danmu->addDanmu(comment("b", true));
    danmu->dispose();
    EXPECT_TRUE(danmu->isDisposed());
    EXPECT_TRUE(danmu->danmuList().empty());
    EXPECT_TRUE(danmu->SpecialDanmuList().empty());
    // After dispose, a late line is neither queued nor placed on a lane.
    danmu->addDanmu(comment("late"));
    advance(1);
    EXPECT_TRUE(danmu->danmuHolder()->channelList().front()->danmuItemList().empty());
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), before);
    // Released without dispose, the feeder stops its timer itself.
    auto other = std::make_unique<QBDanmu>();
    // Creating and then releasing the object must leave the timer count where it started.
    other.reset();
    advance(1);
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), before);
}

TEST_F(DanmuTest, OpenAndCloseShowTheHolderAndCloseEmptiesTheQueues) {
    QBDanmu danmu;
    danmu.addDanmu(comment("a"));
    danmu.addDanmu(comment("b", true));
    danmu.close();
    EXPECT_TRUE(danmu.danmuHolder()->isHidden());
    EXPECT_TRUE(danmu.danmuList().empty() && danmu.SpecialDanmuList().empty());
    danmu.open();
    EXPECT_FALSE(danmu.danmuHolder()->isHidden());
}

// An hour of full screen at 30 lines a second, with a new comment area every minute: the views under the
// holder stay bounded and so do both queues.
TEST_F(DanmuTest, AnHourOfCommentsStaysBounded) {
    // Over 60 × 600 × 3 = 108000 lines, the areas give 4, 4 and 9 lanes in turn, so each minute's
    // initFrame retires the lanes of the previous area.
    QBDanmu danmu;
    danmu.open();
    const ui::Rect areas[] = {{0, 0, 667, 187}, {0, 187, 667, 187}, {0, 0, 667, 375}};
    int line = 0;
    for (int minute = 0; minute < 60; ++minute) {
        danmu.danmuHolder()->initFrame(areas[minute % 3]);
        for (int step = 0; step < 600; ++step) {  // 0.1 s steps, three lines each
            for (int k = 0; k < 3; ++k, ++line) danmu.addDanmu(comment("第" + std::to_string(line) + "条", line % 97 == 0));
            advance(0.1);
            ASSERT_LE(danmu.danmuList().size(), 100u);
            ASSERT_LE(danmu.SpecialDanmuList().size(), 100u);
        }
        const auto& holder = *danmu.danmuHolder();
        size_t running = 0;
        for (const auto& v : holder.subviews()) {
            auto* lane = dynamic_cast<QBDanmuChannel*>(v.get());
            ASSERT_NE(lane, nullptr);
            ASSERT_LE(lane->pool().size(), 30u);
            // A lane's views are at most its pool plus its running items.
            ASSERT_LE(lane->subviews().size(), 30u + lane->danmuItemList().size());
            if (lane->isRetired()) {
                // A retired lane with no items left has already gone, so any retired lane still
                // here must be running.
                ASSERT_FALSE(lane->danmuItemList().empty());
                ++running;
            }
        }
        // The holder holds the current lanes plus the retired lanes still in flight. There are
        // never more of those than the 9 lanes of the largest area.
        ASSERT_EQ(holder.subviews().size(), holder.channelList().size() + running);
        ASSERT_LE(running, 9u);
    }
}

} // namespace
