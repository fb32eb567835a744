// Full-screen side panels: hot words, both report sheets and the recommendations against the sandbox.
#include "PanelsTestSupport.h"

#include "roompanels/QBPlayerLiveHotWordView.h"
#include "roompanels/QBPlayerLiveRecommandView.h"
#include "roompanels/QBPlayerLiveReportView.h"
#include "roompanels/QBReportView.h"

namespace {

// One delegate serves all three panels, recording chosen phrases, reports and chosen room ids.
// Each report hides the report view, which the full-screen test shows again before its second tap.
struct Overlay : QBPlayerLiveHotWordViewDelegate, QBPlayerLiveReportViewDelegate, QBPlayerLiveRecommandViewDelegate {
    std::vector<std::string> phrases, chosen;
    int reports = 0;
    void hotWordView(QBPlayerLiveHotWordView&, const std::string& m) override { phrases.push_back(m); }
    void liveReportView(QBPlayerLiveReportView& v) override {
        ++reports;
        v.setHidden(true);
    }
    void recommendChoose(QBPlayerLiveRecommandView&, const std::string& cid) override { chosen.push_back(cid); }
};

class SidePanelsTest : public PanelsTest {
protected:
    std::shared_ptr<Overlay> overlay = std::make_shared<Overlay>();
};

TEST_F(SidePanelsTest, HotWordsHandTheChosenPhraseOver) {
    auto panel = QBPlayerLiveHotWordView::initWithFrame({0, 0, 240, 375});
    panel->setHotWordViewDelegate(overlay);
    window->addSubview(panel);
    panel->layoutIfNeeded();
    // The hot-word list has ten phrases. Selecting row 3 and tapping a phrase's text both pass a
    // phrase on, and afterwards no row stays selected.
    ASSERT_EQ(QBPlayerLiveHotWordView::hotWordArray().size(), 10u);
    panel->tableView->tapRowAtIndexPath({0, 3});
    ASSERT_TRUE(ui::testing::tapText("66666666"));
    EXPECT_EQ(overlay->phrases, (std::vector<std::string>{"不要怂,就是干!", "66666666"}));
    EXPECT_FALSE(panel->tableView->indexPathForSelectedRow());
}

TEST_F(SidePanelsTest, FullScreenSheetThanksForReasonsOnly) {
    useVirtualClock();
    auto sheet = QBPlayerLiveReportView::initWithFrame({0, 0, 375, 667});
    sheet->setDelegate(overlay);
    window->addSubview(sheet);
    // The box is centred: (375 − 300) / 2 = 37.5 and (667 − 200) / 2 = 233.5.
    EXPECT_EQ(sheet->box->frame(), (ui::Rect{37.5, 233.5, 300, 200}));
    ASSERT_TRUE(ui::testing::tapText("盗播"));
    EXPECT_EQ(overlay->reports, 1);
    // Tapping a reason reports once and toasts the thanks.
    EXPECT_TRUE(toasted("感谢您对ZeririRO的支持的支持"));
    sheet->setHidden(false);
    advance(1.5);  // the toast has gone
    ASSERT_TRUE(ui::testing::tapText("取消"));
    // Cancel also reports to the delegate, but no thanks is toasted.
    EXPECT_EQ(overlay->reports, 2);
    EXPECT_FALSE(toasted("感谢您对ZeririRO的支持的支持"));
}

TEST_F(SidePanelsTest, PhoneLiveSheetByScreenHeightThanksForReasonsOnly) {
    useVirtualClock();
    struct Case {
        double w, h;
        bool horizontal;
        double margin, font;
        int reason;  // the button tapped on a second sheet
    };
    // The margin follows the screen height: 736 gives 100, 568 gives 40 and 667 gives 80. A
    // horizontal sheet takes the height as its width and a margin of 0.58 × 667. For 320 by 568
    // the box is 320 − 40 = 280 wide.
    for (const auto& c : std::vector<Case>{{414, 736, false, 100, 19, 0}, {320, 568, false, 40, 17, 1},
                                           {375, 667, false, 80, 18, 2}, {375, 667, true, 0.58 * 667, 18, 0}}) {
        SCOPED_TRACE(c.h);
        ui::Screen::mainScreen().setSize(c.w, c.h);
        double W = c.horizontal ? c.h : c.w;
        auto sheet = QBReportView::initWithFrame({0, 0, W, 300}, c.horizontal);
        window->addSubview(sheet);
        EXPECT_NEAR(sheet->margin, c.margin, 1e-9);
        EXPECT_NEAR(sheet->box->width(), W - c.margin, 1e-9);
        auto* label = dynamic_cast<ui::Label*>(ui::testing::findText("取消", {sheet.get()}));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font().size, c.font);
        EXPECT_EQ(sheet->reportBg->alpha(), 1);
        advance(1.5);
        // Nothing was reported on "取消", so nothing is thanked for.
        auto* cancel = ui::testing::findByTag(3, {sheet->box.get()}).back();
        ASSERT_TRUE(ui::testing::tap(cancel));
        EXPECT_EQ(sheet->superview(), nullptr);
        EXPECT_FALSE(toasted("感谢您对ZeririRO的支持的支持"));
        auto again = QBReportView::initWithFrame({0, 0, W, 300}, c.horizontal);
        window->addSubview(again);
        advance(1.5);
        ui::View* reason = nullptr;
        // Reason buttons are found by tag anywhere in the box, and the last match is the one
        // tapped.
        for (auto* b : ui::testing::findAllOf<ui::Button>({again->box.get(), true}))
            if (b->tag() == c.reason) reason = b;
        ASSERT_TRUE(ui::testing::tap(reason));
        EXPECT_EQ(again->superview(), nullptr);
        EXPECT_TRUE(toasted("感谢您对ZeririRO的支持的支持"));
        // The wait lets the thanks toast expire before the next case checks that no thanks is
        // shown.
        advance(1.5);
    }
}

TEST_F(SidePanelsTest, RecommendationsShowThePreviousRoomAndTheGame) {
    auto panel = QBPlayerLiveRecommandView::initWithFrame({0, 0, 240, 375});
    panel->setRecommendViewDelegate(overlay);
    window->addSubview(panel);
    // Without a room model the panel toasts that no list was found.
    panel->loadingRecommandViewData(nullptr);
    EXPECT_TRUE(toasted("暂未获取到推荐列表"));

    // First room since the start: only the recommendations.
    auto b = detail("3002");
    ASSERT_TRUE(b);
    panel->loadingRecommandViewData(b);
    ASSERT_TRUE(waitFor([&] { return !panel->recommendArray.empty(); }));
    EXPECT_EQ(panel->tableView->numberOfSections(), 1);
    for (const auto& r : panel->recommendArray) {
        EXPECT_EQ(r->gid, b->gid);
        EXPECT_NE(r->cid, "3002");
        EXPECT_EQ(r->image.rfind("http://", 0), 0u);
    }
    // A recommended room is chosen: this room becomes the previous one.
    std::string next = panel->recommendArray.front()->cid;
    panel->tableView->tapRowAtIndexPath({0, 0});
    EXPECT_EQ(overlay->chosen, std::vector<std::string>{next});
    // Choosing a recommendation stores the current room as the previous one.
    EXPECT_EQ(QBPlayerLiveViewRecommendModel::sharedManager().lastCid(), "3002");

    auto c = detail(next);
    panel->loadingRecommandViewData(c);
    // With a previous room known, the table has two sections.
    EXPECT_EQ(panel->tableView->numberOfSections(), 2);
    // Until the previous room's detail arrives, a tap still names it.
    panel->tableView->tapRowAtIndexPath({0, 0});
    EXPECT_EQ(overlay->chosen.back(), "3002");
    // The tap above stored room next as the previous room, so 3002 is put back before reloading.
    QBPlayerLiveViewRecommendModel::sharedManager().setLastCid("3002");
    panel->loadingRecommandViewData(c);
    ASSERT_TRUE(waitFor([&] { return panel->lastLiveModel != nullptr; }));
    EXPECT_NE(ui::testing::findText("上一个房间"), nullptr);
    EXPECT_NE(ui::testing::findText("推荐列表"), nullptr);
    EXPECT_NE(ui::testing::findText(panel->lastLiveModel->channel, {panel.get()}), nullptr);
}

TEST_F(SidePanelsTest, APreviousRoomOffTheAirRestsAndEarlierLoadingsAreDropped) {
    // Room 3003 is off the air in the sandbox. Two loads in a row must keep only the second room's
    // recommendations, checked by game id after late replies have had time.
    QBPlayerLiveViewRecommendModel::sharedManager().setLastCid("3003");  // seeded off the air
    auto panel = QBPlayerLiveRecommandView::initWithFrame({0, 0, 240, 375});
    window->addSubview(panel);
    auto a = detail("3002"), b = detail("3004");
    panel->loadingRecommandViewData(a);
    panel->loadingRecommandViewData(b);
    ASSERT_TRUE(waitFor([&] { return panel->lastLiveModel && !panel->recommendArray.empty(); }));
    settle(0.5);
    for (const auto& r : panel->recommendArray) EXPECT_EQ(r->gid, b->gid);
    // Reloading and laying out makes the previous room's cell exist, so its resting text can be
    // found.
    panel->tableView->reloadData();
    panel->layoutIfNeeded();
    auto* resting = ui::testing::findText("主播正在休息", {panel.get()});
    ASSERT_NE(resting, nullptr);
    EXPECT_EQ(panel->lastLiveModel->is_live, "0");
}

} // namespace
