// The live-remind entries and banner: parsing, the show cycle, taps and swipes only while it rests.
#include "PanelsTestSupport.h"

#include "roompanels/QBPlayerLiveBottomRankView.h"
#include "roompanels/QBPlayerLiveBottomView.h"
#include "roompanels/SubscribView.h"
#include "roompanels/SubscribleModel.h"
#include "service/UserManager.h"

#include <set>

namespace {

// Only objects in a "data" array become entries. The room passed as the second argument is skipped
// as the one being watched, a numeric roomID 3004 comes out as "3004", and null, empty, non-array
// or non-object replies give none.
TEST(SubscribleModelParse, SkipsTheWatchedRoomAndNonObjects) {
    using V = base::Value;
    struct Case {
        const char* name;
        V reply;
        std::vector<std::string> rooms;
    };
    std::vector<Case> cases{
        {"null data", {{"data", nullptr}}, {}},
        {"empty", {{"data", V::array()}}, {}},
        {"not an array", {{"data", V{{"roomID", "1"}}}}, {}},
        {"not an object", V::array(), {}},
        {"watched room first", {{"data", V::array({V{{"roomID", "3002"}}, 7, V{{"roomID", 3004}, {"anchorName", "主播4"}}})}},
         {"3004"}},
    };
    for (auto& c : cases) {
        // SCOPED_TRACE tags any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        auto list = SubscribleModel::parseJsonWithDictionary(c.reply, "3002");
        std::vector<std::string> rooms;
        for (auto& m : list) rooms.push_back(m->roomID);
        EXPECT_EQ(rooms, c.rooms);
    }
}

class SubscribViewTest : public PanelsTest {
protected:
    SubscribViewTest() {
        // Under the virtual clock, advance() drives the banner's timed cycle.
        useVirtualClock();
        overlay = ui::View::make(ui::Rect{0, 20, 375, 211});
        window->addSubview(overlay);
    }
    std::shared_ptr<SubscribView> announce(const std::shared_ptr<SubscribleModel>& m) {
        // The banner starts just off the left edge at x -150 and is centred in the 211-point
        // overlay: (211 - 60) / 2 = 75.5.
        auto banner = SubscribView::initWithFrame({-150, (overlay->height() - 60) / 2, 150, 60});
        banner->getSubscribeViewWithModel(m);
        // Tag 500 lets TwentyRoomSwitchesLeaveNothingBehind find the banner and remove it.
        banner->setTag(500);
        // switches counts the banner's tap action, the request to switch rooms.
        banner->setSubscribleAction([this] { ++switches; });
        overlay->addSubview(banner);
        return banner;
    }
    static std::shared_ptr<SubscribleModel> entry(const base::Value& v) {
        auto m = std::make_shared<SubscribleModel>();
        m->setValuesForKeysWithDictionary(v);
        return m;
    }
    ui::View::Ptr overlay;
    int switches = 0;
};

TEST_F(SubscribViewTest, SlidesInRestsAndLeavesTakingTapsOnlyAtRest) {
    auto banner = announce(entry({{"roomID", "3004"}, {"anchorName", "主播4"}}));
    EXPECT_EQ(banner->messageLabel->text(), "主播4");
    EXPECT_EQ(banner->isliveTitle->text(), "正在直播");
    EXPECT_EQ(banner->isliveImage->image().name, "playing");
    EXPECT_EQ(banner->iconImage->image().name, "zeririro_user_logo");
    // The frame already holds the resting x 0 while the slide-in runs, so position alone cannot
    // show that it is still moving.
    EXPECT_EQ(banner->frame().x(), 0);
    // Sliding in: a tap goes through to nothing of the banner.
    ui::testing::tapPoint(banner->convertPointTo({75, 30}, nullptr));
    EXPECT_EQ(switches, 0);
    advance(3.0);
    // By 3 s the banner is at rest and takes the tap. It stays up, and by 7 s it is leaving at x
    // -150 and ignores taps again. About 3 s later it is gone.
    ui::testing::tapPoint(banner->convertPointTo({75, 30}, nullptr));
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(banner->superview(), overlay.get());  // the cycle goes on after a tap
    advance(4.0);
    EXPECT_EQ(banner->frame().x(), -150);
    ui::testing::tapPoint(banner->convertPointTo({75, 30}, nullptr));
    EXPECT_EQ(switches, 1);
    advance(3.0);
    EXPECT_EQ(banner->superview(), nullptr);
}

TEST_F(SubscribViewTest, LeftSwipeAtRestDismissesWithoutTheLaterCall) {
    // Baseline count of pending animations, compared at the end so nothing scheduled outlives the
    // banner.
    size_t pending = ui::View::pendingAnimations();
    auto banner = announce(entry({{"anchorName", "主播5"}}));
    advance(3.0);
    // A left swipe of 100 points at rest sends the banner off at once. Its timed exit must not
    // fire later, as the unchanged pending count 10 s on confirms.
    ui::testing::swipe(banner.get(), -100, 0);
    EXPECT_EQ(banner->frame().x(), -150);
    advance(3.0);
    EXPECT_EQ(banner->superview(), nullptr);
    advance(10);
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(ui::View::pendingAnimations(), pending);
}

TEST_F(SubscribViewTest, NoEntryShowsAnEmptyName) {
    auto banner = announce(nullptr);
    EXPECT_EQ(banner->messageLabel->text(), "");
    EXPECT_EQ(banner->isliveTitle->text(), "正在直播");
}

TEST_F(SubscribViewTest, TheSandboxAnnouncesAFollowedLiveRoomAndTheControlRouteEndsIt) {
    // A real clock is needed here because the reply comes back from the service asynchronously.
    base::RunLoop::main().useVirtualClock(false);
    UserManager::setUid("10001");
    auto poll = [&] {
        std::optional<base::Value> got;
        QBHttpManager::getLiveRemind([&](const base::Value& r, const auto&) { got = r; });
        waitFor([&] { return got.has_value(); });
        // "3002" is treated as the watched room, so it never appears among the parsed entries.
        return SubscribleModel::parseJsonWithDictionary(*got, "3002");
    };
    // The user follows other live rooms too: look for these two among them.
    auto rooms = [](const std::vector<std::shared_ptr<SubscribleModel>>& list) {
        std::set<std::string> ids;
        for (const auto& m : list) {
            // Each announced room must carry an anchor name, and the room id names the entry in a
            // failure.
            EXPECT_FALSE(m->anchorName.empty()) << m->roomID;
            ids.insert(m->roomID);
        }
        return ids;
    };
    auto live = rooms(poll());
    EXPECT_TRUE(live.count("3004"));
    EXPECT_TRUE(live.count("3005"));
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        // Marking 3004 as not live must drop it from the next poll while 3005 stays.
        sandbox_->state().rooms["3004"]["is_live"] = "0";
    }
    live = rooms(poll());
    EXPECT_FALSE(live.count("3004"));
    EXPECT_TRUE(live.count("3005"));
    // The lock is held to the end of the test, and the room is set live again so later tests see
    // the sandbox as before.
    std::lock_guard<std::mutex> lock(sandbox_->state().mu);
    sandbox_->state().rooms["3004"]["is_live"] = "1";
}

// Twenty room switches with the rankings on either segment and a banner on screen leave one lower half,
// one ranking table, no banner and nothing scheduled behind.
TEST_F(SubscribViewTest, TwentyRoomSwitchesLeaveNothingBehind) {
    // Each pass loads cid 3002, 3003 or 3004 in turn, alternates the ranking segment between 0 and
    // 1, puts up a banner, and removes it by tag after 1.5 s.
    size_t pending = ui::View::pendingAnimations();
    auto bottom = QBPlayerLiveBottomView::initWithFrame({0, 231, 375, 436});
    window->addSubview(bottom);
    for (int i = 0; i < 20; ++i) {
        auto m = model({{"cid", std::to_string(3002 + i % 3)}, {"username", "主播"}, {"is_activity", "1"}});
        bottom->loadingBottomViewDataWithModel(m);
        bottom->rankView->segmentControl->setSelectedSegmentIndex(i % 2);
        bottom->rankView->onClickSegmentControl(*bottom->rankView->segmentControl);
        announce(entry({{"anchorName", "主播"}}));
        advance(1.5);
        // Each switch takes the banner off (as the full-screen change does).
        if (auto* b = overlay->viewWithTag(500)) b->removeFromSuperview();
    }
    // The 15 s wait lets every timer from the loop run, so leftovers would show in the counts
    // below.
    advance(15);
    EXPECT_EQ(ui::testing::findAllOf<QBPlayerLiveBottomView>().size(), 1u);
    EXPECT_EQ(ui::testing::findAllOf<QBPlayerLiveBottomRankView>({nullptr, true}).size(), 1u);
    EXPECT_TRUE(ui::testing::findAllOf<SubscribView>({nullptr, true}).empty());
    EXPECT_EQ(ui::View::pendingAnimations(), pending);
    // No banner was tapped, so no room switch may have been requested.
    EXPECT_EQ(switches, 0);
}

} // namespace
