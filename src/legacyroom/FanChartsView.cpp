/*
 * Builds the fan ranking page lazily. The constructor's seg() call creates the toolbar and
 * segmented control and selects the all-time segment. The table is created on first use, below the
 * 60-point toolbar. Each segment change reloads the table, whose cells pick their list from the
 * selected segment.
 */
#include "legacyroom/FanChartsView.h"

#include "roompanels/FanChartsNoneCell.h"
#include "roompanels/FanChartsTableCell.h"
#include "roompanels/FanLevelView.h"
#include "roompanels/ModelFanCharts.h"
#include "platform/ui/Screen.h"

FanChartsView::FanChartsView(const ui::Rect& frame) : ui::View(frame) { seg()->setSelectedSegmentIndex(1); }

std::shared_ptr<ui::View> FanChartsView::toolbar() {
    if (!toolbar_) {
        toolbar_ = ui::View::make(ui::Rect{0, 0, ui::Screen::mainScreen().width(), 60});
        toolbar_->setBackgroundColor(ui::Color::white());
        addSubview(toolbar_);
    }
    return toolbar_;
}

std::shared_ptr<ui::SegmentedControl> FanChartsView::seg() {
    if (!seg_) {
        seg_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"粉丝周榜", "粉丝总榜"});
        double SW = ui::Screen::mainScreen().width(), SH = ui::Screen::mainScreen().height();
        seg_->setFrame({20, 15, SW - 40, 30});
        seg_->setTintColor(ui::Color::rgb(255, 55, 27));
        double size = SH == 736 || SH == 667 ? 16 : 14;
        seg_->setTitleTextAttributes(ui::Font::system(size), ui::Color::rgb(255, 55, 27), ui::ControlStateNormal);
        seg_->addTarget(this, &FanChartsView::onClickSeg, ui::ControlEventValueChanged);
        toolbar()->addSubview(seg_);
    }
    return seg_;
}

// The table height is the view's height less the toolbar, read once, so the view needs its final
// frame when the table is first built.
std::shared_ptr<ui::TableView> FanChartsView::tableView() {
    if (!tableView_) {
        setBackgroundColor(ui::Color::white());
        double top = toolbar()->frame().maxY();
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, top, ui::Screen::mainScreen().width(), height() - 60});
        tableView_->setDelegate(this);
        tableView_->setDataSource(this);
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->setTableFooterView(ui::View::make());
        addSubview(tableView_);
    }
    return tableView_;
}

// Only reloads; the list is chosen in cellForRowAtIndexPath.
void FanChartsView::onClickSeg(ui::Control&) { tableView()->reloadData(); }

std::shared_ptr<ui::TableViewCell> FanChartsView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    // Both cell kinds are fetched for every row, though only one is returned.
    auto fanCell = FanChartsTableCell::fanChartsTableCellWithTableView(t);
    auto noneCell = FanChartsNoneCell::fanChartsNoneCellWithTableView(t);
    bool allTime = seg()->selectedSegmentIndex() == 1;
    const auto& list = allTime ? totleArray : weakArray;
    // Rows past the list's end, or with a null entry, show the placeholder. With three entries,
    // rows 0–2 are filled and rows 3–9 are placeholders.
    if (!list.empty() && size_t(ip.row) < list.size() && list[size_t(ip.row)]) {
        fanCell->getFanChartsTableCellWithModelFan(*list[size_t(ip.row)]);
        // Each list shows its own fan-club name.
        if (fanCell->fanLevel && fanCell->fanLevel->labFan)
            fanCell->fanLevel->labFan->setText(allTime ? totleFan : weakFan);
        return fanCell;
    }
    return noneCell;
}

// The selection is cleared at once; a tap on a row does nothing more.
void FanChartsView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) { t.deselectRowAtIndexPath(ip, true); }
