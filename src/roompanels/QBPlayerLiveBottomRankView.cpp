/*
 * Shows the room's top fans in a ten-row table, with a segmented control choosing the weekly or
 * the all-time list. Each list is requested by the room's cid, and its reply is accepted only if
 * the page is still alive and the reply answers that list's latest request. The table reads
 * whichever list is selected, filling any row past the list's end with a placeholder cell.
 */
#include "roompanels/QBPlayerLiveBottomRankView.h"

#include "platform/ui/Screen.h"
#include "room/QBModelLive.h"
#include "roompanels/FanChartsNoneCell.h"
#include "roompanels/FanChartsTableCell.h"
#include "roompanels/ModelFanCharts.h"
#include "service/QBHttpManager.h"

#include <limits>

namespace {
// The table always has this many rows, however many fans a list holds.
constexpr int kRows = 10;
// Segment indexes: the weekly list is segment 0, the total list segment 1.
constexpr int kWeek = 0, kTotal = 1;
} // namespace

QBPlayerLiveBottomRankView::QBPlayerLiveBottomRankView(const ui::Rect& frame) : ui::View(frame) {
    const auto& screen = ui::Screen::mainScreen();
    segmentControl = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"粉丝周榜", "粉丝总榜"});
    segmentControl->setFrame({20, 15, screen.width() - 40, 30});
    segmentControl->setTintColor(ui::Color::rgb(255, 55, 27));
    segmentControl->setSelectedSegmentIndex(kTotal);
    // The title font is 16 points for those two screen heights and 14 otherwise.
    double fontSize = (screen.height() == 736 || screen.height() == 667) ? 16 : 14;
    segmentControl->setTitleTextAttributes(ui::Font::system(fontSize), ui::Color::rgb(255, 55, 27), ui::ControlStateNormal);
    segmentControl->setTitleTextAttributes(ui::Font::system(fontSize), ui::Color::white(), ui::ControlStateSelected);
    segmentControl->addTarget(this, &QBPlayerLiveBottomRankView::onClickSegmentControl, ui::ControlEventValueChanged);
    addSubview(segmentControl);

    // The table starts 15 points below the control, at y 60, and fills the rest of the frame.
    double top = segmentControl->frame().maxY() + 15;
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, top, screen.width(), frame.height() - top},
                                                ui::TableViewStyle::Grouped);
    tableView->setBackgroundColor(ui::Color::white());
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    tableView->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    addSubview(tableView);
}

// Clearing the shared flag makes any reply still in flight return before it touches this page's
// lists or table.
QBPlayerLiveBottomRankView::~QBPlayerLiveBottomRankView() {
    *alive_ = false;
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
}

// Bumping the weekly counter makes an old room's pending weekly reply stale, and the total request
// bumps its own counter.
void QBPlayerLiveBottomRankView::loadRankViewDataWithModel(const std::shared_ptr<QBModelLive>& model) {
    if (!model) return;
    liveModel = model;
    // A new room never keeps the last room's weekly rows: the total list is selected again.
    segmentControl->setSelectedSegmentIndex(kTotal);
    weekArray.clear();
    ++weekRequest_;
    loadTotalRankData();
}

namespace {
// Requests one list; the reply fills it only while it answers the page's latest request of that list.
void requestList(const std::shared_ptr<bool>& alive, unsigned long long& counter,
                 std::vector<std::shared_ptr<ModelFanCharts>>& list, ui::TableView& table, const std::string& cid,
                 void (*call)(const base::Value&, QBHttpCallback)) {
    // The list is emptied at once, but the table is only redrawn when the reply comes.
    list.clear();
    unsigned long long ticket = ++counter;
    // These pointers refer to the page's own members and are used only after the alive flag has
    // been checked.
    auto* counterPtr = &counter;
    auto* listPtr = &list;
    auto* tablePtr = &table;
    call(base::Value(cid), [alive, ticket, counterPtr, listPtr, tablePtr](const base::Value& reply,
                                                                          const std::optional<QBNetError>& error) {
        if (!*alive || ticket != *counterPtr) return;
        // A failed request, or any status other than 1, leaves the list empty, and the table then
        // shows only placeholders.
        if (!error && base::intValue(base::member(reply, "status")) == 1)
            *listPtr = ModelFanCharts::parseJsonWithDictionary(reply);
        tablePtr->reloadData();
    });
}
} // namespace

// Without a model the request goes out with an empty cid.
void QBPlayerLiveBottomRankView::loadTotalRankData() {
    requestList(alive_, totalRequest_, totalArray, *tableView, liveModel ? liveModel->cid : std::string(),
                &QBHttpManager::getRankListAllWithCid);
}

void QBPlayerLiveBottomRankView::loadWeekRankData() {
    requestList(alive_, weekRequest_, weekArray, *tableView, liveModel ? liveModel->cid : std::string(),
                &QBHttpManager::getRankListWeakWithCid);
}

// Every switch requests the chosen list afresh, clearing its previous rows first.
void QBPlayerLiveBottomRankView::onClickSegmentControl(ui::Control&) {
    if (segmentControl->selectedSegmentIndex() == kWeek) loadWeekRankData();
    else if (segmentControl->selectedSegmentIndex() == kTotal) loadTotalRankData();
}

int QBPlayerLiveBottomRankView::numberOfRowsInSection(ui::TableView&, int) { return kRows; }

// With three fans in the selected list, rows 0 to 2 get fan cells and rows 3 to 9 get placeholder
// cells.
std::shared_ptr<ui::TableViewCell> QBPlayerLiveBottomRankView::cellForRowAtIndexPath(ui::TableView& t,
                                                                                     const ui::IndexPath& ip) {
    const auto& list = segmentControl->selectedSegmentIndex() == kWeek ? weekArray : totalArray;
    if (ip.row >= 0 && size_t(ip.row) < list.size()) {
        auto cell = FanChartsTableCell::fanChartsTableCellWithTableView(t);
        cell->getFanChartsTableCellWithModelFan(*list[size_t(ip.row)]);
        return cell;
    }
    return FanChartsNoneCell::fanChartsNoneCellWithTableView(t);
}

std::optional<double> QBPlayerLiveBottomRankView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 44; }

// The smallest positive double is used rather than zero, so the grouped table's headers take
// practically no height.
std::optional<double> QBPlayerLiveBottomRankView::heightForHeaderInSection(ui::TableView&, int) {
    return std::numeric_limits<double>::min();
}

std::optional<double> QBPlayerLiveBottomRankView::heightForFooterInSection(ui::TableView&, int) {
    return std::numeric_limits<double>::min();
}

// The highlight is removed with animation, and a tap does nothing else.
void QBPlayerLiveBottomRankView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    t.deselectRowAtIndexPath(ip, true);
}
