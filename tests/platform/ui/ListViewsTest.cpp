// Table and collection views: data source and delegate calls, reuse, visible cells, selection, scrolling.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
namespace t = ui::testing;

namespace {

// Each test starts from a reset main run loop on a virtual clock and a reset application, with one
// 375 x 667 key window. TearDown releases the window before it resets the application and the run
// loop.
class ListViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        Application::shared().reset();
        window = std::make_shared<Window>(Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        Application::shared().reset();
        base::RunLoop::main().reset();
    }
    std::shared_ptr<Window> window;

    // A 375 x 300 plain table on the window showing `rows`, loaded.
    template <class Source> std::shared_ptr<TableView> shownTable(const std::shared_ptr<Source>& rows) {
        auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        return table;
    }
};

// Acts as both data source and delegate. Row 0 is 100 points tall and every other row is 50, only
// section 1 has a header title, and made counts the cells that had to be built because none could
// be dequeued. commitEditingStyle lowers counts before it asks the table to delete, so the table's
// new row count matches.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<int> counts{30};
    int made = 0;
    std::vector<IndexPath> selected, deleted;
    std::vector<std::string> log;
    int numberOfSectionsInTableView(TableView&) override { return int(counts.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return counts[size_t(s)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
            ++made;
        }
        cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        return ip.row == 0 ? 100 : 50;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
        return s == 1 ? std::optional<std::string>("第二组") : std::nullopt;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { log.push_back("deselect " + ip.describe()); }
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle, const IndexPath& ip) override {
        deleted.push_back(ip);
        --counts[size_t(ip.section)];
        t.deleteRowsAtIndexPaths({ip});
    }
};

} // namespace

TEST_F(ListViewsTest, TableLaysOutOnlyTheVisibleRowsAndReusesCells) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->reloadData();
    // 100 + 4 x 50 fill 300 points.
    EXPECT_EQ(table->visibleCells().size(), 5u);
    // Row 0 is 100 and rows 1 to 29 are 50 each: 100 + 1450 = 1550.
    EXPECT_EQ(table->contentSize().height, 100 + 29 * 50);
    // Any row above 0 starts at 100 + (n - 1) x 50, so row 3 starts at 200.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), (Rect{0, 200, 375, 50}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), (Rect{0, 200, 375, 50}));
    // Row 10 starts at 550, below the 300-point viewport, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);

    int madeBefore = rows->made;
    table->setContentOffset({0, 600});
    // At offset 600 the viewport covers 600 to 900. Row 11 starts at 100 + 10 x 50 = 600 and row
    // 16 ends at 900, which is six rows against five before, so exactly one new cell is built.
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 11}));
    EXPECT_EQ(rows->made, madeBefore + 1);  // scrolled-out cells came back from the pool
    EXPECT_NE(t::findText("row 0.12"), nullptr);
    // A reused cell was given new text, so the old row 1 label is gone from the window.
    EXPECT_EQ(t::findText("row 0.1"), nullptr);

    // Scrolling to a row puts it where asked, within the content.
    table->scrollToRowAtIndexPath({0, 29}, TableViewScrollPosition::Top, false);
    // Row 29 starts at 1500, beyond the largest offset 1550 - 300 = 1250, so the offset stops at
    // 1250.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 300);
    table->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::Top, false);  // ignored
    // Centring row 1 (100 to 150, middle 125) in 300 points would need offset -25.
    table->scrollToRowAtIndexPath({0, 1}, TableViewScrollPosition::Middle, false);
    EXPECT_EQ(table->contentOffset().y, 0);  // clamped at the top

    // Layout passes settle: a pass does not mark the table again.
    for (int i = 0; i < 3; ++i) base::RunLoop::main().drain();
    EXPECT_FALSE(table->needsLayout());
    // Layout passes never call reloadData again, so the count stays at the one explicit call.
    EXPECT_EQ(table->reloadCount(), 1);
}

// Each entry disturbs the cell for row 2 (home y 150, height 50) in a different way. The next
// layout pass must put the same cell object back into its frame and back into the table.
TEST_F(ListViewsTest, TablePutsBackACellOnScreenThatWasMovedResizedOrTakenOut) {
    auto rows = std::make_shared<Rows>();
    auto table = shownTable(rows);
    auto cell = table->cellForRowAtIndexPath({0, 2});
    const Rect home = table->rectForRowAtIndexPath({0, 2});
    ASSERT_EQ(cell->frame(), home);
    const std::vector<std::pair<const char*, std::function<void()>>> moves{
        {"frame", [&] { cell->setFrame({5, 0, 100, 20}); }},
        {"center", [&] { cell->setCenter({0, 0}); }},
        {"size", [&] { cell->setBounds({0, 0, 10, 10}); }},
        {"moved and back", [&] { cell->setOrigin({0, 1}), cell->setOrigin(home.origin); }},
        {"taken out", [&] { cell->removeFromSuperview(); }},
    };
    double offset = 0;
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        move();
        // The offset grows by one each round, so every call is a real change of offset.
        table->setContentOffset({0, offset += 1});  // a layout pass
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cell);
        EXPECT_EQ(cell->frame(), home);
        EXPECT_EQ(cell->superview(), table.get());
    }
    // A width change moves every cell.
    table->setFrame({0, 0, 300, 300});
    table->layoutIfNeeded();
    // Only the width follows the table; y and height stay at 150 and 50.
    EXPECT_EQ(cell->frame(), (Rect{0, home.y(), 300, home.height()}));
}

namespace {
// Rows that give no cell for one row while `refuse` is set, and move the cells they show when asked to.
struct PickyRows : Rows {
    // The value -1 matches no row, so by default every row gets a cell.
    int refuse = -1;
    double shiftOnDisplay = 0;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        if (ip.row == refuse) return nullptr;
        return Rows::cellForRowAtIndexPath(t, ip);
    }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override {
        // This runs after the table has placed the cell, so the shift holds until a later layout
        // pass.
        if (shiftOnDisplay != 0) cell.setOrigin({shiftOnDisplay, cell.frame().y()});
    }
};
} // namespace

TEST_F(ListViewsTest, TableAsksAgainForARowLeftWithoutACellAndPlacesCellsMovedAsTheyCameIntoView) {
    auto rows = std::make_shared<PickyRows>();
    rows->refuse = 2;
    auto table = shownTable(rows);
    // The table leaves a refused row empty rather than failing.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), nullptr);
    rows->refuse = -1;
    // These two distinct offsets force layout passes, which ask again for the empty row now that
    // refuse is cleared.
    table->setContentOffset({0, 1});
    table->setContentOffset({0, 2});
    ASSERT_NE(table->cellForRowAtIndexPath({0, 2}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame(), table->rectForRowAtIndexPath({0, 2}));

    // A delegate that moves a cell as it comes into view: the next pass puts it on its row.
    rows->shiftOnDisplay = 40;
    table->setContentOffset({0, 60});  // row 6 (from 350 down) comes into view
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 6}));
    auto cell = table->cellForRowAtIndexPath({0, 6});
    ASSERT_NE(cell, nullptr);
    // The delegate's shift is still in place right after display; only the later passes bring x
    // back to 0.
    EXPECT_EQ(cell->frame().x(), 40);
    rows->shiftOnDisplay = 0;
    table->setContentOffset({0, 61});
    table->setContentOffset({0, 62});
    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath({0, 6}));
}

// Two sections of 2 and 3 rows in a 600-point table. Nothing loads until the first layout.
TEST_F(ListViewsTest, TableSectionsHeadersSelectionAndDelete) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {2, 3};
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 600});
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->layoutIfNeeded();  // the first layout loads the data
    EXPECT_EQ(table->reloadCount(), 1);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);  // plain, no title
    // Section 0 ends at 100 + 50 = 150, so section 1's 22-point header spans 150 to 172 and its
    // first row starts at 172.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 150, 375, 22}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 172);
    EXPECT_NE(t::findText("第二组"), nullptr);

    ASSERT_TRUE(t::tapText("row 1.2"));
    ASSERT_TRUE(t::tapText("row 0.1"));
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{1, 2}, {0, 1}}));
    // Tapping a new row first deselects the old one, and the delegate logs that.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"deselect [1, 2]"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // A drag over the rows scrolls instead of selecting.
    rows->selected.clear();
    // A four-step drag from y 500 up to 380 is handled as a scroll, so no tap reaches a row.
    t::pan({100, 500}, {100, 380}, nullptr, 4);
    EXPECT_TRUE(rows->selected.empty());

    // The table passes the delete to the data source's commitEditingStyle, which shrinks section 1
    // to 2 rows and deletes the row. A path in a section that does not exist returns false.
    EXPECT_TRUE(table->commitDeleteAtIndexPath({1, 0}));
    EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{{1, 0}}));
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_FALSE(table->commitDeleteAtIndexPath({5, 0}));
}

// Inserts and deletes move the existing cells, and the selection, to their new rows without a full
// reload.
TEST_F(ListViewsTest, TableInsertsAndDeletesKeepTheCellsOnScreen) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {10};
    auto table = shownTable(rows);
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    auto row1 = table->cellForRowAtIndexPath({0, 1}), row2 = table->cellForRowAtIndexPath({0, 2});
    int made = rows->made;

    // Two rows in front of row 1: rows 1 and 2 move down with their cells and the selection.
    rows->counts = {12};
    table->insertRowsAtIndexPaths({{0, 1}, {0, 2}});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), row1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), row2);
    // Old row 2 is now row 4, at 100 + 3 x 50 = 250.
    EXPECT_EQ(row2->frame().y(), 100 + 3 * 50);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_TRUE(row2->isSelected());

    // Deleting them again: the moved cells come back, the deleted ones go to the pool.
    rows->counts = {10};
    table->deleteRowsAtIndexPaths({{0, 1}, {0, 2}});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), row1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), row2);
    EXPECT_EQ(row1->frame().y(), 100);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_EQ(table->reloadCount(), 1);
    // At most the two inserted rows needed new cells; deleting them returned those cells to the
    // pool.
    EXPECT_LE(rows->made, made + 2);

    // Inside an update block the table reloads once at the end.
    table->beginUpdates();
    rows->counts = {11};
    table->insertRowsAtIndexPaths({{0, 10}});
    // Between beginUpdates and endUpdates the table still reports the old count. endUpdates
    // applies the change in one reload, which takes reloadCount from 1 to 2.
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    EXPECT_EQ(table->reloadCount(), 2);
    // A reload hands each row on screen the cell that showed it before.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), row1);
}

// Rows 10 and 11 are added below rows 0 to 4, which are on screen, so the visible cells stay the
// same objects.
TEST_F(ListViewsTest, TableGrowingAtItsEndKeepsItsGeometryWhole) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {10};
    auto table = shownTable(rows);
    table->setTableFooterView(View::make(Rect{0, 0, 375, 30}));
    auto shown = table->visibleCells();
    rows->counts = {12};
    table->insertRowsAtIndexPaths({{0, 10}, {0, 11}});
    EXPECT_EQ(table->visibleCells(), shown);
    // Row 11 starts at 100 + 10 x 50 = 600. The 30-point footer moves down to 650 and the content
    // grows to 680.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 11}), (Rect{0, 100 + 10 * 50, 375, 50}));
    EXPECT_EQ(table->contentSize().height, 100 + 11 * 50 + 30);
    EXPECT_EQ(table->tableFooterView()->frame().y(), 100 + 11 * 50);
    // The same as asking for everything again.
    table->scrollToRowAtIndexPath({0, 11}, TableViewScrollPosition::Bottom, false);
    // Row 11 ends at 650, so scrolling it to the bottom of 300 points gives offset 350, under the
    // 380 limit. A reloadData must keep that offset and the same geometry.
    auto offset = table->contentOffset();
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 100 + 11 * 50 + 30);
    EXPECT_EQ(table->contentOffset(), offset);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 11})->frame().y(), 100 + 10 * 50);
}

TEST_F(ListViewsTest, TableDropsRowsAboveKeepingTheRowsInViewInPlace) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {30};
    auto table = shownTable(rows);
    table->setContentOffset({0, 600});  // rows 11 to 16 in view
    auto row12 = table->cellForRowAtIndexPath({0, 12});
    ASSERT_NE(row12, nullptr);
    auto inView = table->indexPathsForVisibleRows();
    int made = rows->made;

    // Rows 1 to 5 (250 points) leave from above: what was on screen stays, with its cells, where it was.
    rows->counts = {25};
    table->deleteRowsKeepingVisibleRows({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    // The offset drops by the 250 points that were removed: 600 - 250 = 350.
    EXPECT_EQ(table->contentOffset().y, 350);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 7}), row12);
    // Old row 12 is now row 7, at 100 + 6 x 50 = 400. That is still 50 points below the top of the
    // view, as it was at 650 - 600.
    EXPECT_EQ(row12->frame().y() - table->contentOffset().y, 50);
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), inView.size());
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 6}));
    // No cell is built and no reload happens: the visible cells are kept and only renumbered.
    EXPECT_EQ(rows->made, made);
    EXPECT_EQ(table->reloadCount(), 1);

    // A deleted row that was in view goes, and the rows below it move up into its place.
    auto row7 = table->cellForRowAtIndexPath({0, 7});
    rows->counts = {24};
    // Row 6 is the top visible row (350 to 400). The offset stays where it is and row 7 moves up
    // to 350 to take its place.
    table->deleteRowsKeepingVisibleRows({{0, 6}});
    EXPECT_EQ(table->contentOffset().y, 350);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 6}), row7);
    EXPECT_EQ(row7->frame().y(), 350);
}

// A grouped table with a data source but no delegate.
TEST_F(ListViewsTest, TableReloadRowsAsksOnlyForThoseRows) {
    auto rows = std::make_shared<Rows>();
    rows->counts = {3};
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Grouped);
    table->setDataSource(rows);
    window->addSubview(table);
    table->reloadData();
    auto before0 = table->cellForRowAtIndexPath({0, 0});
    auto before1 = table->cellForRowAtIndexPath({0, 1});
    // Only row 1 is fetched again, so row 0 keeps its cell object.
    table->reloadRowsAtIndexPaths({{0, 1}});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), before0);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 1}), nullptr);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 18);  // grouped sections have headers
    // A data source that is gone leaves an empty table, not a fault.
    rows.reset();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
}

namespace {
// A one-section grid with count items. Its cells come from the registered class through dequeue,
// each is tagged 100 plus its row, and taps are recorded in selected.
struct Grid : CollectionViewDataSource, CollectionViewDelegate {
    int count = 10;
    std::vector<IndexPath> selected;
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, const IndexPath& ip) override {
        auto cell = c.dequeueReusableCell("MainCollectionCell", ip);
        cell->setTag(100 + ip.row);
        return cell;
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
};
} // namespace

TEST_F(ListViewsTest, FlowLayoutFillsLinesAndSpreadsThem) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->itemSize = {100, 80};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 5;
    layout->sectionInset = {10, 10, 10, 10};
    auto grid = std::make_shared<Grid>();
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 340, 200}, layout);
    cv->registerCellClass<CollectionViewCell>("MainCollectionCell");
    cv->setDataSource(grid);
    cv->setDelegate(grid);
    window->addSubview(cv);
    cv->reloadData();
    // 320 points of line: three items of 100 with 10 between.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 0}), (Rect{10, 10, 100, 80}));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 2}), (Rect{230, 10, 100, 80}));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 3}), (Rect{10, 95, 100, 80}));
    // The last line of one item is centred.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 9}), (Rect{120, 265, 100, 80}));
    EXPECT_EQ(cv->contentSize(), (Size{340, 10 + 4 * 80 + 3 * 5 + 10}));
    EXPECT_EQ(cv->visibleCells().size(), 9u);  // the third line starts at 180, inside 200 points

    // A tap on the cell through the driver reaches didSelectItemAtIndexPath.
    ASSERT_TRUE(t::tap(cv->cellForItemAtIndexPath({0, 4}).get()));
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 4}}));

    // Two items on the last line go to both edges.
    grid->count = 5;
    cv->reloadData();
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 4}), (Rect{230, 95, 100, 80}));
    cv->scrollToItemAtIndexPath({0, 40}, CollectionViewScrollPosition::Top, false);  // ignored
    EXPECT_EQ(cv->contentOffset(), (Point{0, 0}));
}

// Horizontal scrolling fills columns from top to bottom. Two 90-point items with 20 between fill
// the 200-point height, the next column starts 60 + 10 = 70 to the right, and five items need
// three columns, 200 points in all.
TEST_F(ListViewsTest, HorizontalFlowStacksColumns) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->scrollDirection = CollectionViewScrollDirection::Horizontal;
    layout->itemSize = {60, 90};
    layout->minimumInteritemSpacing = 20;
    layout->minimumLineSpacing = 10;
    auto grid = std::make_shared<Grid>();
    grid->count = 5;
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 200, 200}, layout);
    cv->setDataSource(grid);
    window->addSubview(cv);
    cv->reloadData();
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 0}), (Rect{0, 0, 60, 90}));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 1}), (Rect{0, 110, 60, 90}));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 2}), (Rect{70, 0, 60, 90}));
    EXPECT_EQ(cv->contentSize(), (Size{60 * 3 + 10 * 2, 200}));
}

// The panel hands the table a raw this while it is still being constructed, before any shared
// pointer owns it. Once the panel is destroyed, the table must report no data source and load
// nothing.
TEST_F(ListViewsTest, DelegateSetFromAConstructorIsDroppedWhenItsOwnerDies) {
    // A view that is its own table's data source, wired while it is being built.
    struct ListPanel : View, TableViewDataSource {
        std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 375, 200});
        ListPanel() : View(Rect{0, 0, 375, 200}) {
            table->setDataSource(this);
            addSubview(table);
        }
        int numberOfRowsInSection(TableView&, int) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
            return t.dequeueReusableCell("cell", ip);
        }
    };
    auto panel = std::make_shared<ListPanel>();
    auto table = panel->table;
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 3u);
    panel.reset();
    EXPECT_EQ(table->dataSource(), nullptr);
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
}

// The selected background is hidden unless the cell is selected or highlighted, and after layout
// it fills the cell's bounds. In the subtitle style the text label sits above the detail label.
TEST_F(ListViewsTest, SelectedBackgroundShowsWhileSelected) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "c");
    auto bg = View::make();
    cell->setSelectedBackgroundView(bg);
    EXPECT_TRUE(bg->isHidden());
    cell->setSelected(true);
    EXPECT_FALSE(bg->isHidden());
    cell->setSelected(false);
    cell->setHighlighted(true);
    EXPECT_FALSE(bg->isHidden());
    cell->setHighlighted(false);
    EXPECT_TRUE(bg->isHidden());
    cell->textLabel()->setText("标题");
    cell->detailTextLabel()->setText("副标题");
    cell->setFrame({0, 0, 320, 60});
    cell->layoutIfNeeded();
    EXPECT_LT(cell->textLabel()->frame().maxY(), cell->detailTextLabel()->frame().maxY());
    EXPECT_EQ(bg->frame(), (Rect{0, 0, 320, 60}));
}
