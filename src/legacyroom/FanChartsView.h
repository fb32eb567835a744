/*
 * Declares the fan ranking page: a two-segment switch over a fixed ten-row table, fed from two
 * lists and two fan-club names that the owner sets.
 */
#pragma once
// The third page of the earlier half-screen tabs: weekly and all-time fan rankings over a ten-row list.
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class ModelFanCharts;

class FanChartsView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The row count never changes; short lists are padded with placeholder cells.
    static constexpr int kRows = 10;

    explicit FanChartsView(const ui::Rect& frame);

    // The ranking loaders: nothing fills the lists.
    void getFanChartsDataWithCid(const std::string& cid) { this->cid = cid; }
    void getWeekDataWithCid(const std::string& cid) {}
    void onClickSeg(ui::Control& seg);

    std::shared_ptr<ui::View> toolbar();
    std::shared_ptr<ui::SegmentedControl> seg();
    std::shared_ptr<ui::TableView> tableView();
    // Reports whether tableView() has built the table yet, without building it.
    bool hasTable() const { return tableView_ != nullptr; }

    int numberOfRowsInSection(ui::TableView& t, int section) override { return kRows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    std::string cid;
    // weakArray backs segment 0 and totleArray backs segment 1, which is selected at start.
    std::vector<std::shared_ptr<ModelFanCharts>> weakArray;
    std::vector<std::shared_ptr<ModelFanCharts>> totleArray;
    // Label text for each filled cell, matching the segment shown.
    std::string weakFan, totleFan;

private:
    std::shared_ptr<ui::View> toolbar_;
    std::shared_ptr<ui::SegmentedControl> seg_;
    std::shared_ptr<ui::TableView> tableView_;
};
