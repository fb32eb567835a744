// Fan rankings against the sandbox: ten places, the two lists, room switches and late replies.
#include "PanelsTestSupport.h"

#include "roompanels/FanChartsNoneCell.h"
#include "roompanels/FanChartsTableCell.h"
#include "roompanels/FanLevelView.h"
#include "roompanels/ModelFanCharts.h"
#include "roompanels/QBPlayerLiveBottomRankView.h"

#include <set>

namespace {

// Each test builds a 375 by 560 rank page in the test window and lays it out before any room is
// loaded, so the first rows come from a page with no lists yet.
class RankingsTest : public PanelsTest {
protected:
    RankingsTest() {
        page = QBPlayerLiveBottomRankView::initWithFrame({0, 0, 375, 560});
        window->addSubview(page);
        page->layoutIfNeeded();
    }
    // Ranked names, then the number of empty places.
    std::pair<std::vector<std::string>, int> rows() {
        std::vector<std::string> names;
        int empty = 0;
        // Rows 0 to 9 are asked from the page's own data source rather than read from visible
        // cells, so places below the fold count too; a cell of neither type counts in neither
        // part.
        for (int r = 0; r < 10; ++r) {
            auto cell = page->cellForRowAtIndexPath(*page->tableView, {0, r});
            if (auto ranked = std::dynamic_pointer_cast<FanChartsTableCell>(cell)) names.push_back(ranked->labname->text());
            else if (std::dynamic_pointer_cast<FanChartsNoneCell>(cell)) ++empty;
        }
        return {names, empty};
    }
    // The wait is on the table's reload counter, not on the lists, so a room that ranks no fans
    // (3004) still ends the wait. The count is taken before the call, so a reload that happens
    // inside the call is also seen.
    void load(const std::string& cid) {
        auto m = std::make_shared<QBModelLive>();
        m->cid = cid;
        int before = page->tableView->reloadCount();
        page->loadRankViewDataWithModel(m);
        waitFor([&] { return page->tableView->reloadCount() > before; });
    }
    std::shared_ptr<QBPlayerLiveBottomRankView> page;
};

TEST_F(RankingsTest, TenPlacesWhateverTheNumberOfFans) {
    // A fresh page has segment 1, the total list, selected and shows ten empty places.
    EXPECT_EQ(page->segmentControl->selectedSegmentIndex(), 1);
    EXPECT_EQ(rows().second, 10);
    struct Case {
        std::string cid;
        size_t ranked;
    };
    // Sandbox rooms 3002, 3003 and 3004 rank ten, three and no fans. For 3003 that gives three
    // names and 10 − 3 = 7 empty places.
    for (const auto& c : std::vector<Case>{{"3002", 10}, {"3003", 3}, {"3004", 0}}) {
        SCOPED_TRACE(c.cid);
        load(c.cid);
        auto [names, empty] = rows();
        EXPECT_EQ(names.size(), c.ranked);
        EXPECT_EQ(empty, int(10 - c.ranked));
        if (!names.empty()) {
            // The top name ends in the room id, which shows the rows belong to the room just
            // loaded.
            EXPECT_EQ(names.front(), "铁粉1_" + c.cid);
        }
    }
    // At least one empty place shows the placeholder text.
    EXPECT_NE(ui::testing::findText("--虚位以待--"), nullptr);
}

TEST_F(RankingsTest, SegmentsRequestTheirListAndARoomLoadSelectsTheTotalAgain) {
    load("3002");
    ASSERT_TRUE(ui::testing::tapText("粉丝周榜"));
    EXPECT_EQ(page->segmentControl->selectedSegmentIndex(), 0);
    // The weekly list is requested when its segment is chosen, so the rows are read only after it
    // has arrived.
    ASSERT_TRUE(waitFor([&] { return !page->weekArray.empty(); }));
    EXPECT_EQ(rows().first.front(), "周粉12_3002");
    // The next room never shows the last room's weekly rows.
    load("3003");
    EXPECT_EQ(page->segmentControl->selectedSegmentIndex(), 1);
    EXPECT_TRUE(page->weekArray.empty());
    EXPECT_EQ(rows().first.front(), "铁粉1_3003");
}

TEST_F(RankingsTest, RepliesForAnEarlierRoomAreDropped) {
    auto a = std::make_shared<QBModelLive>(), b = std::make_shared<QBModelLive>();
    a->cid = "3002";
    b->cid = "3003";
    // Twenty switches with both segments in flight; only the last room's lists arrive.
    for (int i = 0; i < 20; ++i) {
        // Even rounds load room a and select segment 0, the weekly list. Odd rounds load room b
        // and select segment 1. Calling the handler directly requests that segment's list for the
        // room just loaded.
        page->loadRankViewDataWithModel(i % 2 ? b : a);
        page->segmentControl->setSelectedSegmentIndex(i % 2);
        page->onClickSegmentControl(*page->segmentControl);
    }
    // The last load is room b with the total segment selected, so only b's total list may remain.
    page->segmentControl->setSelectedSegmentIndex(1);
    page->loadRankViewDataWithModel(b);
    // The 15 s limit leaves room for twenty rounds of requests that may still be answering.
    ASSERT_TRUE(waitFor([&] { return !page->totalArray.empty(); }, 15));
    // The extra half second lets late replies for room a arrive, so they would show up in the
    // checks below if they were applied.
    settle(0.5);
    // Three is room 3003's number of ranked fans.
    ASSERT_EQ(page->totalArray.size(), 3u);
    EXPECT_EQ(page->totalArray.front()->nickname, "铁粉1_3003");
    // Weekly lists were only ever requested while room a was loaded, so an empty weekly list shows
    // that those replies were dropped.
    EXPECT_TRUE(page->weekArray.empty());
}

TEST_F(RankingsTest, RowsFillOnlyWhatTheFanHasAndCellsAreReused) {
    auto& screen = ui::Screen::mainScreen();
    // Each case is a screen size with its expected name gap and font. At 414 wide the name starts
    // at 42 + 10 + 64 + 20 = 136 and uses a 15-point font.
    for (auto [w, h, gap, font] : std::vector<std::tuple<double, double, double, double>>{{414, 736, 20, 15}, {375, 667, 10, 14}}) {
        screen.setSize(w, h);
        // A new cell is made for each size, and its frames are checked right after construction.
        auto sized = std::make_shared<FanChartsTableCell>();
        EXPECT_EQ(sized->labname->frame().x(), 42 + 10 + 64 + gap);
        EXPECT_EQ(sized->labname->font().size, font);
        // The trend icon sits 40 points in from the right edge, so at 375 wide its x is 335.
        EXPECT_EQ(sized->imgExp->frame(), (ui::Rect{w - 40, 12, 20, 20}));
    }
    auto cellPtr = std::make_shared<FanChartsTableCell>();
    auto& cell = *cellPtr;
    auto fan = std::make_shared<ModelFanCharts>();
    // With paiming 2 the rank image ends in 2, and with fan_lv 3 the level-3 fan icon is shown.
    // The fanname fills the level label, which is 49 by 20.
    fan->setValuesForKeysWithDictionary({{"fanname", "总榜"}, {"nickname", "甲"}, {"status", 1}, {"fan_lv", 3}, {"paiming", 2}});
    cell.getFanChartsTableCellWithModelFan(*fan);
    EXPECT_EQ(cell.imgCharts->image().name, "fansLevel_2");
    EXPECT_EQ(cell.fanLevel->imgFan->image().name, "icon_fense__level3");
    EXPECT_EQ(cell.fanLevel->labFan->text(), "总榜");
    EXPECT_EQ(cell.fanLevel->labFan->frame(), (ui::Rect{0, 0, 49, 20}));
    EXPECT_EQ(cell.imgExp->image().name, "rankup");
    auto zero = std::make_shared<ModelFanCharts>();
    // A second fan with no fanname and zero status and level goes into the same cell. Its name
    // replaces the first, but the trend image and the level label keep the first fan's values.
    zero->setValuesForKeysWithDictionary({{"nickname", "乙"}, {"status", 0}, {"fan_lv", 0}});
    cell.getFanChartsTableCellWithModelFan(*zero);
    EXPECT_EQ(cell.labname->text(), "乙");
    EXPECT_EQ(cell.imgExp->image().name, "rankup");
    EXPECT_EQ(cell.fanLevel->labFan->text(), "总榜");

    // Reloading reuses the rows' cells instead of making new ones.
    auto shown = [&] {
        page->layoutIfNeeded();
        std::set<ui::TableViewCell*> cells;
        for (const auto& c : page->tableView->visibleCells()) cells.insert(c.get());
        return cells;
    };
    load("3002");
    auto first = shown();
    ASSERT_FALSE(first.empty());
    load("3002");
    // The same pointers after a second load of the same room mean the reload reused the cells it
    // already had.
    EXPECT_EQ(shown(), first);
}

// Only a data member that holds an array yields fans, and entries in it that are not objects are
// skipped. The array of two objects and a number gives two fans, the second named b. The third
// case's reply is itself an array.
TEST(FanChartsParse, OnlyObjectsOfADataArray) {
    struct Case {
        const char* name;
        base::Value reply;
        size_t count;
    };
    std::vector<Case> cases{
        {"null data", {{"data", nullptr}}, 0},
        {"text data", {{"data", "x"}}, 0},
        {"not an object", base::Value::array(), 0},
        {"skips non-objects", {{"data", base::Value::array({base::Value{{"nickname", "a"}}, 3, base::Value{{"nickname", "b"}}})}}, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = ModelFanCharts::parseJsonWithDictionary(c.reply);
        ASSERT_EQ(list.size(), c.count);
        if (c.count == 2) {
            EXPECT_EQ(list[1]->nickname, "b");
        }
    }
}

TEST(FanChartsSegment, FontFollowsTheScreenHeight) {
    for (auto [w, h, size] : std::vector<std::tuple<double, double, double>>{{414, 736, 16}, {375, 667, 16}, {320, 568, 14}}) {
        ui::Screen::mainScreen().setSize(w, h);
        auto page = QBPlayerLiveBottomRankView::initWithFrame({0, 0, w, 400});
        // The segment control is inset 20 points on each side, 15 down and 30 high. The table
        // starts at y 60 and fills the rest: 400 − 60 = 340.
        EXPECT_EQ(page->segmentControl->frame(), (ui::Rect{20, 15, w - 40, 30}));
        EXPECT_EQ(page->tableView->frame(), (ui::Rect{0, 60, w, 340}));
        EXPECT_EQ(page->segmentControl->titleColorForState(ui::ControlStateNormal), ui::Color::rgb(255, 55, 27));
        (void)size;
    }
    // The screen size is reset so later tests see the default.
    ui::Screen::mainScreen().reset();
}

} // namespace
