/*
 * Declares the missions screen, which is its own table data source and delegate over a list of
 * mission models; it must be held by a shared_ptr, since its requests call shared_from_this.
 */
#pragma once
// The missions screen ("任务"): the user's tasks with their reward state and, last, the sign-in row.
#include "app/CustomViewController.h"
#include "platform/base/Value.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class QBModelMission;

class MissionTableViewController : public CustomViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    MissionTableViewController();

    void viewDidLoad() override;
    void drawingUI();
    void getTaskData();
    // The sign-in button / a task row's claim button.
    void signIn();
    void claimTask(long long tid);

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    const std::vector<std::shared_ptr<QBModelMission>>& dataArray() const { return dataArray_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

private:
    // Rows in display order; the last entry is shown as the sign-in row.
    std::vector<std::shared_ptr<QBModelMission>> dataArray_;
    // Created in drawingUI; the fetch callback checks it before reloading.
    std::shared_ptr<ui::TableView> tableView_;
};
