#include "discovery/LiveRemindController.h"

#include "platform/base/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

class ModelLiveRemind {};

LiveRemindController::LiveRemindController() = default;
LiveRemindController::~LiveRemindController() { base::log("-[LiveRemindController dealloc]"); }

void LiveRemindController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("开播提醒");
    tableView();
    prepareData();
}

void LiveRemindController::prepareData() { currentPage_ = 1; }
void LiveRemindController::getLiveRemindData() {}
void LiveRemindController::onClickSwitchTotleOpen(ui::Switch&) {}
void LiveRemindController::onClickSwitchOpen(ui::Switch&) {}

std::shared_ptr<ui::View> LiveRemindController::toolbar()
{
    if (!toolbar_) {
        toolbar_ = std::make_shared<ui::View>(ui::Rect(0, 64, ui::Screen::mainScreen().width(), 48));
        view()->addSubview(toolbar_);
    }
    return toolbar_;
}

std::shared_ptr<ui::TableView> LiveRemindController::tableView()
{
    if (!tableView_) {
        toolbar();
        auto& screen = ui::Screen::mainScreen();
        tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 112, screen.width(), screen.height() - 108));
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
        view()->addSubview(tableView_);
    }
    return tableView_;
}

int LiveRemindController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages_.size()); }

std::shared_ptr<ui::TableViewCell> LiveRemindController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return std::make_shared<ui::TableViewCell>();
}

std::optional<double> LiveRemindController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return ui::Screen::mainScreen().height() * 84 / 736;
}
