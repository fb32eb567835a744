/*
 * Declares a followed-streamer model read from a server reply, a table cell that shows one
 * streamer with its own switch, and a controller that is both data source and delegate of its own
 * table. The controller keeps the parsed models in messages_, which the table methods read, and
 * pages its loads through paging_, whose current page it exposes. One handler serves the
 * device-wide switch in switchTotleOpen_ and another serves the per-streamer switches.
 */
#pragma once
// The live-reminder settings ("开播提醒"): the device-wide switch and, per followed streamer, a switch the
// service keeps.
#include "app/CustomViewController.h"
#include "discovery/PagedList.h"
#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Control;
class ImageView;
class Label;
class Switch;
class View;
}

// A followed streamer (/user/getGuanzhu).
class ModelLiveRemind : public BaseModel {
public:
    // Each field is a base::Value, so it holds whatever type the reply gives for that key.
    base::Value roomID, anchorName, icon, is_send, uid, game;
    static std::vector<std::shared_ptr<ModelLiveRemind>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

class LiveRemindCell : public ui::TableViewCell {
public:
    static std::shared_ptr<LiveRemindCell> liveRemindCellWithTableView(ui::TableView& table);
    LiveRemindCell();
    void setLiveRemindData(const ModelLiveRemind& model);
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> thumb;
    std::shared_ptr<ui::Label> anchorID;
    std::shared_ptr<ui::Label> context;
    std::shared_ptr<ui::Switch> switchOpen;
};

class LiveRemindController : public CustomViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    LiveRemindController();
    ~LiveRemindController() override;

    void viewDidLoad() override;
    void prepareData();
    void getLiveRemindData();
    void onClickSwitchTotleOpen(ui::Control& sender);
    void onClickSwitchOpen(ui::Control& sender);

    std::shared_ptr<ui::View> toolbar();
    std::shared_ptr<ui::TableView> tableView();
    // Returns the list by reference, so a caller's changes reach what the table shows.
    std::vector<std::shared_ptr<ModelLiveRemind>>& messages() { return messages_; }
    std::shared_ptr<ui::Switch> switchTotleOpen() const { return switchTotleOpen_; }
    int currentPage() const { return paging_.currentPage; }

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

private:
    // Loads one page for the given ticket of paging_.
    void load(PagedList::Ticket ticket);
    std::vector<std::shared_ptr<ModelLiveRemind>> messages_;
    std::shared_ptr<ui::View> toolbar_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Switch> switchTotleOpen_;
    PagedList paging_;
};
