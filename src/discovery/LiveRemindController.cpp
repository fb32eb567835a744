/*
 * Lists the followed anchors, each with its own notification switch, under a master switch.
 * ModelLiveRemind maps the reply's fields, and LiveRemindCell shows one row, carrying the room id
 * in its switch's tag. The controller builds the toolbar and then the table on first use, and
 * attaches pull-to-refresh and load-more. Both ask paging_ for a page ticket and pass it to load,
 * which replaces or extends messages_ and ignores tickets paging_ no longer accepts. A row switch
 * sends setGuanzhuWithCid and flips back if the request fails. The master switch stores its state
 * in UserManager and, on reload, enables or disables every row switch.
 */
#include "discovery/LiveRemindController.h"

#include "app/ContentManager.h"
#include "app/QuibraTools.h"
#include "discovery/RoomListEntries.h"
#include "platform/base/Log.h"
#include "platform/kits/ImageCache.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"
#include "service/UserManager.h"

namespace {
// Shared by the master switch and every row switch.
const ui::Color kOnTint(255, 55, 27);
// Row height scales with screen height, 84 points at 736; on a 667-point screen a row is 84 × 667
// / 736 = 76.125.
double rowHeight() { return ui::Screen::mainScreen().height() * 84 / 736; }
} // namespace

const ModelFields& ModelLiveRemind::modelFields() const
{
    using M = ModelLiveRemind;
    // Built once and shared by every instance; each entry ties a reply key to a member kept as a
    // base::Value.
    static const ModelFields f = ModelFields()
                                     .any<M>("roomID", &M::roomID)
                                     .any<M>("anchorName", &M::anchorName)
                                     .any<M>("icon", &M::icon)
                                     .any<M>("is_send", &M::is_send)
                                     .any<M>("uid", &M::uid)
                                     .any<M>("game", &M::game);
    return f;
}

std::vector<std::shared_ptr<ModelLiveRemind>> ModelLiveRemind::parseJsonWithDictionary(const base::Value& reply)
{
    return BaseModel::parsingJSonWithData<ModelLiveRemind>(reply);
}

std::shared_ptr<LiveRemindCell> LiveRemindCell::liveRemindCellWithTableView(ui::TableView& table)
{
    // The same identifier the constructor registers, so a dequeued cell casts to this type.
    auto cell = std::dynamic_pointer_cast<LiveRemindCell>(table.dequeueReusableCellWithIdentifier("MeAndZBCell"));
    return cell ? cell : std::make_shared<LiveRemindCell>();
}

LiveRemindCell::LiveRemindCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "MeAndZBCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setSeparatorInset({});
    thumb = std::make_shared<ui::ImageView>();
    contentView()->addSubview(thumb);
    anchorID = std::make_shared<ui::Label>();
    anchorID->setFont(ui::Font::system(15));
    anchorID->setTextColor(ui::Color::darkGray());
    contentView()->addSubview(anchorID);
    context = std::make_shared<ui::Label>();
    context->setFont(ui::Font::system(14));
    context->setTextColor(ui::Color::darkGray());
    contentView()->addSubview(context);
    switchOpen = std::make_shared<ui::Switch>();
    switchOpen->setOnTintColor(kOnTint);
    contentView()->addSubview(switchOpen);
    // layoutSubviews sizes from the screen and not from the cell, so this first pass already gives
    // the final frames.
    layoutSubviews();
}

void LiveRemindCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The thumb is 80% of the row height and centred: at 76.125, s = 60.9 and the margin is 7.6.
    // The two labels split the thumb's height, and the 51×31 switch sits 10 from the right edge
    // and is centred vertically.
    double R = rowHeight(), s = 0.8 * R, m = (R - s) / 2, W = ui::Screen::mainScreen().width();
    thumb->setFrame(ui::Rect(m, m, s, s));
    anchorID->setFrame(ui::Rect(m + s + 10, m, 160, s / 2));
    context->setFrame(ui::Rect(m + s + 10, m + s / 2, 160, s / 2));
    switchOpen->setFrame(ui::Rect(W - 61, (R - 31) / 2, 51, 31));
}

void LiveRemindCell::setLiveRemindData(const ModelLiveRemind& model)
{
    // Each text or image is set only when its field is non-null; otherwise the cell keeps whatever
    // it showed before it was reused.
    if (!model.icon.is_null())
        kits::ImageCache::setImageWithURL(*thumb, pictureURL(base::describe(model.icon)),
                                          ui::Image::named("quibra_default"));
    if (!model.anchorName.is_null()) anchorID->setText(base::describe(model.anchorName));
    if (!model.game.is_null()) context->setText(base::describe(model.game));
    // The room id travels in the switch's tag, so onClickSwitchOpen can tell which room was
    // toggled.
    switchOpen->setTag(static_cast<int>(base::intValue(model.roomID)));
    // The switch is on only when is_send reads as exactly 1.
    switchOpen->setOn(base::intValue(model.is_send) == 1);
}

LiveRemindController::LiveRemindController() = default;
LiveRemindController::~LiveRemindController() { base::log("-[LiveRemindController dealloc]"); }

void LiveRemindController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navTitle()->setText("开播提醒");
    // Called only for its side effect of building the toolbar and the table.
    tableView();
    prepareData();
}

std::shared_ptr<ui::View> LiveRemindController::toolbar()
{
    // Built once; later calls return the same view.
    if (toolbar_) return toolbar_;
    double W = ui::Screen::mainScreen().width();
    toolbar_ = std::make_shared<ui::View>(ui::Rect(0, 64, W, 48));
    toolbar_->setBackgroundColor(ui::Color(244, 244, 244));
    toolbar_->layer().borderWidth = 0.5;
    toolbar_->layer().borderColor = ui::Color(204, 204, 204);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, 120, 48));
    label->setText("接受消息推送");
    label->setTextColor(ui::Color::darkGray());
    toolbar_->addSubview(label);
    // A y of 8.5 centres the 31-high switch in the 48-high toolbar: (48 − 31) / 2.
    switchTotleOpen_ = std::make_shared<ui::Switch>(ui::Rect(W - 61, 8.5, 51, 31));
    switchTotleOpen_->setOnTintColor(kOnTint);
    // On only when the stored value is the text "1".
    switchTotleOpen_->setOn(UserManager::getUserLiveRemind() == "1");
    switchTotleOpen_->addTarget(this, &LiveRemindController::onClickSwitchTotleOpen, ui::ControlEventValueChanged);
    toolbar_->addSubview(switchTotleOpen_);
    view()->addSubview(toolbar_);
    return toolbar_;
}

std::shared_ptr<ui::TableView> LiveRemindController::tableView()
{
    if (tableView_) return tableView_;
    toolbar();
    auto& screen = ui::Screen::mainScreen();
    // Starts at y 112, below the 64-point top and the 48-point toolbar.
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 112, screen.width(), screen.height() - 108));
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setSeparatorInset({});
    // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
    auto self = std::static_pointer_cast<LiveRemindController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);
    return tableView_;
}

void LiveRemindController::prepareData()
{
    // The page is reset before beginRefreshing below fires the first load through the header's
    // block.
    paging_.currentPage = 1;
    std::weak_ptr<LiveRemindController> weak = std::static_pointer_cast<LiveRemindController>(shared_from_this());
    auto header = kits::RefreshHeader::attach(*tableView(), [weak] {
        // A pull-down asks paging_ for a reload ticket and passes it the footer; load-more asks
        // for the next page. Both captures are weak, so a refresh after the screen has closed does
        // nothing.
        if (auto s = weak.lock()) s->load(s->paging_.reload(kits::RefreshFooter::of(*s->tableView()).get()));
    });
    auto footer = kits::RefreshFooter::attach(*tableView(), [weak] {
        if (auto s = weak.lock()) s->load(s->paging_.nextPage());
    });
    // Starts the first load; the footer is hidden at the start.
    header->beginRefreshing();
    footer->setHidden(true);
    header->setLastUpdatedTimeLabelHidden(true);
}

void LiveRemindController::getLiveRemindData() { load(paging_.current()); }

void LiveRemindController::load(PagedList::Ticket ticket)
{
    std::weak_ptr<LiveRemindController> weak = std::static_pointer_cast<LiveRemindController>(shared_from_this());
    QBHttpManager::getGuanzhuWithPage(ticket.page, [weak, ticket](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        // paging_.accept decides whether this ticket is still wanted; an unwanted reply changes
        // nothing, not even the refresh spinner.
        if (!s || !s->paging_.accept(ticket)) return;
        auto footer = kits::RefreshFooter::of(*s->tableView_);
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            long long pages = base::intValue(base::member(reply, "total_page"));
            auto rows = ModelLiveRemind::parseJsonWithDictionary(reply);
            // Page 1 replaces the list and later pages append to it: 10 rows plus page 2's 10 make
            // 20.
            if (ticket.page == 1) s->messages_ = std::move(rows);
            else s->messages_.insert(s->messages_.end(), rows.begin(), rows.end());
            s->paging_.applyPages(footer.get(), ticket, pages);
        } else {
            // On failure paging_ handles the ticket and the footer, and the rows already loaded
            // stay.
            s->paging_.failed(ticket, footer.get());
        }
        s->tableView_->reloadData();
        // The header stops spinning whether or not the request succeeded.
        if (auto header = kits::RefreshHeader::of(*s->tableView_)) header->endRefreshing();
    });
}

void LiveRemindController::onClickSwitchTotleOpen(ui::Control&)
{
    // Stored as "1" or "0". The reloadData below reconfigures each visible row, enabling or
    // disabling its switch to match.
    std::string value = switchTotleOpen_->isOn() ? "1" : "0";
    UserManager::setUserLiveRemind(value);
    base::log("是否推送消息(1:推送 0:不推送): " + UserManager::getUserLiveRemind());
    tableView_->reloadData();
}

void LiveRemindController::onClickSwitchOpen(ui::Control& sender)
{
    auto* sw = dynamic_cast<ui::Switch*>(&sender);
    if (!sw) return;
    bool on = sw->isOn();
    std::string isSend = on ? "1" : "0";
    std::string cid = std::to_string(sw->tag());
    // A tag that reads as 0 carries no room id, so nothing is sent and the switch keeps the user's
    // change.
    if (base::intValue(base::Value(cid)) == 0) return;
    std::weak_ptr<LiveRemindController> weak = std::static_pointer_cast<LiveRemindController>(shared_from_this());
    // Weak, so the reply does not keep the switch alive; the check after a failure compares the
    // tag because a reused cell's switch may meanwhile show another room.
    std::weak_ptr<ui::Switch> weakSwitch = std::static_pointer_cast<ui::Switch>(sw->shared_from_this());
    QBHttpManager::setGuanzhuWithCid(base::Value(cid), base::Value(isSend), [weak, weakSwitch, cid, isSend, on](
                                                                               const base::Value& reply,
                                                                               const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        bool good = !error && base::intValue(base::member(reply, "status")) == 1;
        if (good) {
            const base::Value& message = base::member(reply, "message");
            if (message.is_string()) ContentManager::showHint(message.get<std::string>(), ui::Application::shared().keyWindow());
            // The row keeps what the service took, so a reload shows it.
            if (s)
                for (auto& row : s->messages_)
                    if (std::to_string(base::intValue(row->roomID)) == cid) row->is_send = isSend;
            return;
        }
        // Refused or failed: the switch goes back.
        auto sw = weakSwitch.lock();
        // Set back only if the switch still shows this room and still holds the value that was
        // sent; a switch that has been reused, or changed again, is left alone.
        if (sw && sw->tag() == std::stoi(cid) && sw->isOn() == on) sw->setOn(!on);
    });
}

int LiveRemindController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages_.size()); }

std::shared_ptr<ui::TableViewCell> LiveRemindController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    auto cell = LiveRemindCell::liveRemindCellWithTableView(t);
    if (ip.row < static_cast<int>(messages_.size())) cell->setLiveRemindData(*messages_[ip.row]);
    // Cells are reused, so the old target comes off before the controller's handler is added
    // again.
    cell->switchOpen->removeTarget(nullptr);
    cell->switchOpen->addTarget(this, &LiveRemindController::onClickSwitchOpen, ui::ControlEventValueChanged);
    // Row switches respond only while the master switch is on; a reload after the master changes
    // applies this to every visible row.
    cell->switchOpen->setEnabled(switchTotleOpen_ && switchTotleOpen_->isOn());
    return cell;
}

// Every row has the same screen-scaled height that LiveRemindCell lays out against.
std::optional<double> LiveRemindController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return rowHeight(); }
