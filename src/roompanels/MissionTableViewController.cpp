/*
 * Runs the missions screen: on load it builds a grouped table under a 64-point top bar and fetches
 * every task's state, replacing the rows only on a status-1 reply. Each row's button gets a
 * closure that holds a weak pointer to the controller; the last row calls signIn, and the others
 * call claimTask with their own tid. On success either request stores the new free-bean balance
 * through UserManager and fetches the list again.
 */
#include "roompanels/MissionTableViewController.h"

#include "app/ContentManager.h"
#include "platform/base/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "roompanels/MissionCell.h"
#include "roompanels/QBModelMission.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

namespace {
void toast(const std::optional<std::string>& text) {
    ContentManager::showHint(text, ui::Application::shared().keyWindow());
}
std::optional<std::string> messageOf(const base::Value& reply) {
    const base::Value& m = base::member(reply, "message");
    // A null message yields no text for the hint; any other value is turned into text by describe.
    if (m.is_null()) return std::nullopt;
    return base::describe(m);
}
} // namespace

MissionTableViewController::MissionTableViewController() = default;

void MissionTableViewController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    navTitle()->setText("任务");
    drawingUI();
    getTaskData();
}

void MissionTableViewController::drawingUI() {
    auto& screen = ui::Screen::mainScreen();
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width(), screen.height() - 64},
                                                 ui::TableViewStyle::Grouped);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
}

void MissionTableViewController::getTaskData() {
    showIndicatorView();
    // shared_from_this needs the controller to be owned by a shared_ptr; the callback keeps only a
    // weak pointer, so a closed screen is neither kept alive nor touched.
    auto weak = std::weak_ptr<MissionTableViewController>(
        std::static_pointer_cast<MissionTableViewController>(shared_from_this()));
    QBHttpManager::getUserAllTaskStatWithCallback([weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        if (!self) return;
        // A failed reply keeps the old rows, but the table still reloads and the indicator is
        // hidden.
        if (!error && base::intValue(base::member(reply, "status")) == 1)
            self->dataArray_ = QBModelMission::parseJsonWithDictionary(reply);
        if (self->tableView_) self->tableView_->reloadData();
        self->hideIndicatorView();
    });
}

void MissionTableViewController::signIn() {
    auto weak = std::weak_ptr<MissionTableViewController>(
        std::static_pointer_cast<MissionTableViewController>(shared_from_this()));
    QBHttpManager::getUserSignInWithCallback([weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        // The hint comes before the status check, so it shows on failure too, and even after the
        // screen is gone.
        toast(messageOf(reply));
        if (error || base::intValue(base::member(reply, "status")) != 1) return;
        const base::Value& info = base::member(base::member(reply, "data"), "info");
        if (info.is_object())
            UserManager::setUserLeftFreeBean(std::to_string(base::intValue(base::member(info, "userLeftFreeBean"))));
        if (auto self = weak.lock()) self->getTaskData();
    });
}

void MissionTableViewController::claimTask(long long tid) {
    auto weak = std::weak_ptr<MissionTableViewController>(
        std::static_pointer_cast<MissionTableViewController>(shared_from_this()));
    // The task id is sent as text, e.g. tid 7 is sent as "7".
    QBHttpManager::getUserTaskFreeBeanWithTaskid(base::Value(std::to_string(tid)),
                                                 [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (error || base::intValue(base::member(reply, "status")) != 1) {
            toast(messageOf(reply));
            return;
        }
        // On success a hint shows only when the reply carries credits; it joins the message with
        // fixed text around the credits count.
        if (reply.contains("credits"))
            toast(base::describe(base::member(reply, "message")) + "恭喜您领取" + base::describe(reply["credits"]) + "仙豆");
        const base::Value& ye = base::member(reply, "ye");
        if (!ye.is_null()) UserManager::setUserLeftFreeBean(std::to_string(base::intValue(ye)));
        if (auto self = weak.lock()) self->getTaskData();
    });
}

int MissionTableViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataArray_.size()); }

std::optional<double> MissionTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Rows scale with screen height: 60 points on a 736-high screen, about 54.4 on a 667-high one.
    return ui::Screen::mainScreen().height() * 60 / 736;
}

std::shared_ptr<ui::TableViewCell> MissionTableViewController::cellForRowAtIndexPath(ui::TableView& t,
                                                                                     const ui::IndexPath& ip) {
    auto cell = MissionCell::settingCellWithTableView(t);
    size_t n = dataArray_.size(), row = static_cast<size_t>(ip.row);
    if (row >= n) return cell;
    auto weak = std::weak_ptr<MissionTableViewController>(
        std::static_pointer_cast<MissionTableViewController>(shared_from_this()));
    // The last entry is the sign-in row, a lone entry included.
    if (row == n - 1) {
        cell->setSignUpTypeWithModel(dataArray_[row]);
        cell->clickAction = [weak] {
            if (auto self = weak.lock()) self->signIn();
        };
    } else {
        cell->setMissionModel(dataArray_[row]);
        // tid is copied into the closure, so the claim targets this row's task even after
        // dataArray_ is replaced.
        long long tid = dataArray_[row]->tid;
        cell->clickAction = [weak, tid] {
            if (auto self = weak.lock()) self->claimTask(tid);
        };
    }
    return cell;
}

void MissionTableViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    // Selection is cleared at once; a row acts only through its button.
    t.deselectRowAtIndexPath(ip, true);
}
