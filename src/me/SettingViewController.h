/*
 * Declares the settings screen controller, which serves as its table's data source and delegate
 * and as the delegate of the clear-cache confirmation.
 */
#pragma once
// Settings: clear the image cache (its size shown), about, rate us, and the scrolling-comment switch.
#include "app/CustomViewController.h"
#include "me/KeltoSettingCell.h"
#include "me/KeltoSettingGroup.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

class SettingViewController : public CustomViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate {
public:
    // Where "给我们评分" goes (the store page).
    static constexpr const char* kStorePage = "https://apps.apple.com/app/zeririro/id1000000000";

    void viewDidLoad() override;
    void drawingUI();
    void prepareData();

    // One section per group in groupArray; there are none until prepareData runs.
    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(groupArray.size()); }
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    std::shared_ptr<ui::TableView> tableView;
    // Each group's items give one section's rows, in order, and selecting a row runs that item's
    // operation.
    std::vector<std::shared_ptr<KeltoSettingGroup>> groupArray;
};
