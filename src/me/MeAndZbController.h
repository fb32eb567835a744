/*
 * The controller is both data source and delegate of its own table. The row count is the size of
 * datas, and every row has the streamer cell's height. currentPage is the page sent to the
 * service, and each pull to refresh resets it to 1.
 */
#pragma once
// "我与主播": the streamers the user gave gifts to, and which one's fan medal the user wears.
#include "app/CustomViewController.h"
#include "me/MeAndZBCell.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/TableView.h"

class MeAndZbController : public CustomViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    void viewDidLoad() override;
    void prepareData();
    void switchAction(ui::Control& control);

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(datas.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return MeAndZBCell::rowHeight(); }

    std::vector<std::shared_ptr<ModelMeAndZB>> datas;
    int currentPage = 1;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<kits::RefreshHeader> header;
    std::shared_ptr<ui::Label> labelTip;
};
