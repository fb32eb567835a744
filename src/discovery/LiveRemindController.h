#pragma once
// The live-reminder settings ("开播提醒"): the device-wide switch and, per followed streamer, a switch the
// service keeps.
#include "app/CustomViewController.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

namespace ui {
class Switch;
class View;
}
class ModelLiveRemind;

class LiveRemindController : public CustomViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    LiveRemindController();
    ~LiveRemindController() override;

    void viewDidLoad() override;
    void prepareData();
    void getLiveRemindData();
    void onClickSwitchTotleOpen(ui::Switch& sender);
    void onClickSwitchOpen(ui::Switch& sender);

    std::shared_ptr<ui::View> toolbar();
    std::shared_ptr<ui::TableView> tableView();
    std::vector<std::shared_ptr<ModelLiveRemind>>& messages() { return messages_; }
    std::shared_ptr<ui::Switch> switchTotleOpen() const { return switchTotleOpen_; }
    int currentPage() const { return currentPage_; }

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

private:
    std::vector<std::shared_ptr<ModelLiveRemind>> messages_;
    std::shared_ptr<ui::View> toolbar_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Switch> switchTotleOpen_;
    int currentPage_ = 1;
    // Counts page-1 loads; a reply of a load a newer page-1 load replaced is dropped.
    unsigned generation_ = 0;
};
