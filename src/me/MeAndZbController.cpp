/*
 * Shows the streamers the user gave gifts to and lets each row's switch wear or remove that
 * streamer's fan medal. viewDidLoad builds a caption strip and the table, then attaches a
 * pull-to-refresh header and starts it. The header's handler resets the page to 1 and calls
 * prepareData. switchAction finds the row's model through the switch's tag and sends the request.
 * It reloads the list on success or puts the switch back on failure.
 */
#include "me/MeAndZbController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "me/MeStyle.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"

#include <cstdlib>

void MeAndZbController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("我与主播");
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width();
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 64, w, 48});
    strip->setBackgroundColor(ui::Color(244, 244, 244));
    strip->layer().borderWidth = 0.5;
    strip->layer().borderColor = ui::Color(204, 204, 204);
    auto caption = [&](const std::string& text, ui::Rect r, ui::TextAlignment a) {
        auto l = std::make_shared<ui::Label>(r);
        l->setText(text);
        l->setFont(ui::Font::system(15));
        l->setTextColor(ui::Color::darkGray());
        l->setTextAlignment(a);
        strip->addSubview(l);
    };
    caption("主播昵称", {10, 0, 100, 48}, ui::TextAlignment::Left);
    // This caption spans the full width and is centred, so it sits above the centred badge column.
    caption("粉丝头衔", {0, 0, w, 48}, ui::TextAlignment::Center);
    caption("金牌粉丝头衔", {w - 120, 0, 120, 48}, ui::TextAlignment::Center);
    view()->addSubview(strip);
    // The table starts below the 64-point bar plus the 48-point strip (64 + 48 = 112).
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, 112, w, screen.height() - 112});
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->setSeparatorInset({});
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    labelTip = std::make_shared<ui::Label>(ui::Rect{0, 0, w, 60});
    labelTip->setText("还没有给主播赠送给过礼物哦!");
    labelTip->setNumberOfLines(0);
    labelTip->setTextAlignment(ui::TextAlignment::Center);
    labelTip->setTextColor(ui::Color::darkGray());
    // The refresh handler holds only a weak reference, so the header stored on the controller does
    // not keep the controller alive.
    std::weak_ptr<MeAndZbController> weak = std::static_pointer_cast<MeAndZbController>(shared_from_this());
    header = kits::RefreshHeader::attach(*tableView, [weak] {
        if (auto s = weak.lock()) {
            s->currentPage = 1;
            s->prepareData();
        }
    });
    header->setLastUpdatedTimeLabelHidden(true);
    // Starting the refresh runs the handler, so the first page loads as soon as the view is built.
    header->beginRefreshing();
}

void MeAndZbController::prepareData()
{
    std::weak_ptr<MeAndZbController> weak = std::static_pointer_cast<MeAndZbController>(shared_from_this());
    QBHttpManager::getUserAnchorWithPage(currentPage, [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        if (!s) return;
        // On failure datas keeps the previous list; the table is reloaded and the spinner stopped
        // either way.
        if (me::succeeded(reply, error.has_value())) s->datas = ModelMeAndZB::parseJsonWithDictionary(reply);
        s->tableView->reloadData();
        s->header->endRefreshing();
    });
}

std::shared_ptr<ui::TableViewCell> MeAndZbController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    auto cell = MeAndZBCell::meAndZBCellWithTableView(t);
    // A row index past datas still yields a cell, just left unfilled.
    if (static_cast<size_t>(ip.row) < datas.size()) cell->getMeAnchor(*datas[ip.row]);
    cell->switchFan->setTag(ip.row);
    // A reused cell may already target this controller; removing it first keeps one action per
    // touch.
    cell->switchFan->removeTarget(this);
    cell->switchFan->addTarget(this, &MeAndZbController::switchAction, ui::ControlEventTouchUpInside);
    return cell;
}

void MeAndZbController::switchAction(ui::Control& control)
{
    auto* sw = dynamic_cast<ui::Switch*>(&control);
    if (!sw || datas.empty()) return;
    // A tag past the list (a row drawn from an older list) does nothing.
    if (control.tag() < 0 || static_cast<size_t>(control.tag()) >= datas.size()) return;
    auto model = datas[static_cast<size_t>(control.tag())];
    // The request is chosen from the model's last known state, not from the switch: an is_sel of 1
    // sends the removal, anything else the set.
    bool worn = std::atoll(model->is_sel.c_str()) == 1;
    std::weak_ptr<MeAndZbController> weak = std::static_pointer_cast<MeAndZbController>(shared_from_this());
    auto target = std::static_pointer_cast<ui::Switch>(sw->self());
    std::weak_ptr<ui::Switch> weakSwitch = target;
    auto done = [weak, weakSwitch, worn](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        if (me::succeeded(reply, error.has_value())) {
            // A success reloads the whole list, so every row's switch shows which medal is now
            // worn.
            if (s) s->prepareData();
        } else if (auto sw = weakSwitch.lock()) {
            // On failure the switch is animated back to the state it had before the touch.
            sw->setOn(worn, true);
        }
        // The reply's message is toasted whether the request succeeded or failed.
        me::toast(me::messageOf(reply));
    };
    if (worn)
        QBHttpManager::getUserDelFanMedalWithCid(model->cid, done);
    else
        QBHttpManager::getUserSetFanMedalWithCid(model->cid, done);
}
