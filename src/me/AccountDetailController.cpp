/*
 * A screen with two record lists, recharges and spending, chosen by the segmented control; each
 * kind keeps its own groups and its own count of queries. The date picker sets the year and month,
 * and the query button sends a request for the kind now shown. The reply's arrays become table
 * sections, each with a tappable header. The pay-type menu appears only for spending and is found
 * again by its tag 100.
 */
#include "me/AccountDetailController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "app/QuibraTools.h"
#include "me/MeStyle.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"

#include <cstdlib>

namespace {

// Each array of `data` becomes a group of the kind's records; other items and empty groups are skipped.
template <class Record>
std::vector<std::vector<std::shared_ptr<Record>>> groupsOf(const base::Value& data)
{
    // For example, data of [[a, b], 5, [], [c]] gives two groups, [a, b] and [c]. A group whose
    // items are all non-objects is dropped as well.
    std::vector<std::vector<std::shared_ptr<Record>>> groups;
    for (const auto& item : data) {
        if (!item.is_array()) continue;
        std::vector<std::shared_ptr<Record>> group;
        for (const auto& r : item) {
            if (!r.is_object()) continue;
            auto record = std::make_shared<Record>();
            record->setValuesForKeysWithDictionary(r);
            group.push_back(std::move(record));
        }
        if (!group.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

// Each request captures the number that ++latestQuery gave it. If queries 1 and 2 are both in
// flight, a late reply to 1 is ignored. A failed reply leaves the previous groups shown; a
// successful empty or non-array reply clears them and shows a toast.
template <class Record>
void applyReply(AccountDetailController::Kind<Record>& kind, long long query, const base::Value& reply, bool error,
                const char* emptyText)
{
    // A reply older than the latest query of its kind would show the wrong month.
    if (query != kind.latestQuery || !me::succeeded(reply, error)) return;
    const base::Value& data = base::member(reply, "data");
    if (data.is_array() && !data.empty()) {
        kind.groups = groupsOf<Record>(data);
    } else {
        kind.groups.clear();
        me::toast(emptyText);
    }
}

} // namespace

// Needs the controller to be owned by a shared_ptr; the callbacks below take weak references from
// it.
std::shared_ptr<AccountDetailController> AccountDetailController::self()
{
    return std::static_pointer_cast<AccountDetailController>(shared_from_this());
}

void AccountDetailController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("账户明细");
    view()->setBackgroundColor(ui::Color::white());
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width();
    seg = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"充值记录", "消费记录"});
    seg->setFrame({15, 64 + 12, w - 30, 32});
    seg->setTintColor(me::kAccentRed);
    seg->setSelectedSegmentIndex(0);
    seg->addTarget(this, &AccountDetailController::onSegmentChanged, ui::ControlEventValueChanged);
    view()->addSubview(seg);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 64 + 55.5, w, 0.5});
    line->setBackgroundColor(ui::Color::lightGray());
    view()->addSubview(line);
    double rowY = 64 + 56;
    pickButton = std::make_shared<ui::Button>(ui::Rect{15, rowY + 13, 140, 30});
    pickButton->setTitle("选择日期");
    pickButton->titleLabel()->setFont(ui::Font::system(15));
    pickButton->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    pickButton->setTitleColor(me::kAccentRed);
    pickButton->addTarget(this, &AccountDetailController::onClickPickButton, ui::ControlEventTouchUpInside);
    view()->addSubview(pickButton);
    findButton = std::make_shared<ui::Button>(ui::Rect{w - 15 - 57.6, rowY + 16, 57.6, 24});
    findButton->setImage(ui::Image::named("accountFind"));
    findButton->addTarget(this, &AccountDetailController::onClickQuery, ui::ControlEventTouchUpInside);
    view()->addSubview(findButton);
    // Placed 10 points left of the find button. It starts hidden because segment 0, recharges, is
    // selected first.
    btnPayType = std::make_shared<ButtonImgRight>(ui::Rect{w - 15 - 57.6 - 10 - 57.6, rowY + 16, 57.6, 24});
    btnPayType->setTitle("晶币");
    btnPayType->setTitleColor(ui::Color::black());
    btnPayType->titleLabel()->setFont(ui::Font::system(13));
    btnPayType->setImage(ui::Image::named("btnArrowDown"));
    btnPayType->layer().borderWidth = 1;
    btnPayType->layer().borderColor = ui::Color::lightGray();
    btnPayType->layer().cornerRadius = 5;
    btnPayType->setHidden(true);
    btnPayType->addTarget(this, &AccountDetailController::onClickPayType, ui::ControlEventTouchUpInside);
    view()->addSubview(btnPayType);
    double top = rowY + 56;
    // The table runs from below the query row to the bottom of the screen. The empty footer view
    // leaves no rows after the last record.
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, top, w, screen.height() - top});
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
}

// A touch anywhere else on the screen closes an open pay-type menu.
void AccountDetailController::touchesBegan(const std::vector<ui::Touch>&) { jmenuDismiss(); }

void AccountDetailController::onSegmentChanged(ui::Control&)
{
    // A reload is enough to switch lists: each kind keeps its own groups, so going back shows the
    // earlier results without a new query.
    btnPayType->setHidden(!consumeKind());
    tableView->reloadData();
}

void AccountDetailController::onClickPickButton()
{
    jmenuDismiss();
    auto& screen = ui::Screen::mainScreen();
    auto picker = std::make_shared<PickerDateView>(ui::Rect{0, 0, screen.width(), screen.height()});
    picker->delegate = this;
    view()->addSubview(picker);
}

// The button shows the picked text even when it is rejected. When the picked text is rejected, the
// earlier year and month stay selected.
void AccountDetailController::pickerDateViewDidSelectedYear(PickerDateView&, const std::string& year, const std::string& month)
{
    pickButton->setTitle(year + month);
    size_t y = base::utf16Length(year), m = base::utf16Length(month);
    if (y < 2 || m < 2) {
        me::toast("请选择查询日期");
        return;
    }
    // Each value loses its last UTF-16 unit; for example, a year of five units keeps its first
    // four.
    selectedYear = base::utf16Substring(year, 0, y - 1);
    selectedMonth = base::utf16Substring(month, 0, m - 1);
}

void AccountDetailController::onClickPayType()
{
    auto frame = btnPayType->frame();
    // The menu opens at the button's own origin. The button is made invisible while the menu shows
    // and becomes visible again when an item is picked or the menu is dismissed.
    auto menu = JMenuView::initWithFrame({frame.origin.x, frame.origin.y, 57.6, 48}, ui::Color::lightGray());
    menu->setTag(100);
    menu->getButtonArray({"晶币", "晶豆"}, ui::Color::black(), ui::Color::lightGray());
    std::weak_ptr<AccountDetailController> weak = self();
    std::weak_ptr<JMenuView> weakMenu = menu;
    // Weak references keep the menu's callback from holding the controller or the menu alive. The
    // first title maps to pay type "1" and any other to "2".
    menu->setSelectItemAtIndex([weak, weakMenu](ui::Button& item) {
        auto s = weak.lock();
        if (!s) return;
        if (auto m = weakMenu.lock()) m->dismiss();
        std::string title = item.currentTitle();
        s->btnPayType->setTitle(title);
        s->btnPayType->setAlpha(1);
        s->selectedPayType = title == "晶币" ? "1" : "2";
    });
    view()->addSubview(menu);
    btnPayType->setAlpha(0);
}

void AccountDetailController::jmenuDismiss()
{
    // With no menu open, the lookup finds nothing and the button's alpha is left as it is.
    if (auto* menu = dynamic_cast<JMenuView*>(view()->viewWithTag(100))) {
        menu->dismiss();
        btnPayType->setAlpha(1);
    }
}

void AccountDetailController::onClickQuery()
{
    jmenuDismiss();
    // The button still showing its initial title means no date was ever picked.
    if (pickButton->currentTitle() == "选择日期") {
        me::toast("请选择查询日期");
        return;
    }
    // A date that was picked but rejected returns here without a toast and without a request.
    if (!selectedYear || !selectedMonth) return;
    showIndicatorView();
    std::weak_ptr<AccountDetailController> weak = self();
    if (!consumeKind()) {
        long long query = ++recharge.latestQuery;
        QBHttpManager::getUserShowMemberrechargeRecordWithYear(*selectedYear, *selectedMonth,
            [weak, query](const base::Value& reply, const std::optional<QBNetError>& error) {
                auto s = weak.lock();
                if (!s) return;
                applyReply(s->recharge, query, reply, error.has_value(), "无充值纪录");
                s->tableView->reloadData();
                s->hideIndicatorView();
            });
    } else {
        long long query = ++consume.latestQuery;
        QBHttpManager::getUserShowMemberpayRecordWithYear(*selectedYear, *selectedMonth, selectedPayType,
            [weak, query](const base::Value& reply, const std::optional<QBNetError>& error) {
                auto s = weak.lock();
                if (!s) return;
                applyReply(s->consume, query, reply, error.has_value(), "无消费纪录");
                s->tableView->reloadData();
                s->hideIndicatorView();
            });
    }
}

// Only the kind now selected supplies sections.
int AccountDetailController::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<int>(consumeKind() ? consume.groups.size() : recharge.groups.size());
}

int AccountDetailController::numberOfRowsInSection(ui::TableView&, int section)
{
    size_t s = static_cast<size_t>(section);
    // A section past the end of the groups gets no rows. A folded section also shows only its
    // header.
    if (consumeKind()) return consume.unfolded(section) && s < consume.groups.size() ? static_cast<int>(consume.groups[s].size()) : 0;
    return recharge.unfolded(section) && s < recharge.groups.size() ? static_cast<int>(recharge.groups[s].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> AccountDetailController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    if (consumeKind()) {
        auto cell = ConsumeRecordCell::consumeRecordCellWithTableView(t);
        // Indexes without a bounds check, relying on the row counts above being taken from the
        // same groups.
        cell->setDetail(*consume.groups[ip.section][ip.row]);
        return cell;
    }
    auto cell = RechargeRecordCell::rechargeRecordCellWithTableView(t);
    cell->setRecord(*recharge.groups[ip.section][ip.row]);
    return cell;
}

ui::View::Ptr AccountDetailController::viewForHeaderInSection(ui::TableView& t, int section)
{
    auto head = std::make_shared<AccountHeadView>(ui::Rect{0, 0, t.width(), 48});
    // The section number travels in the button's tag, so the tap handler knows which header was
    // tapped.
    head->btn->setTag(section);
    head->delegate = this;
    size_t s = static_cast<size_t>(section);
    bool unfolded = false;
    if (consumeKind()) {
        unfolded = consume.unfolded(section);
        if (s < consume.groups.size())
            head->labTime->setText(QuibraTools::dateWithTimeYearFromDay(std::atof(consume.groups[s].front()->addtime.c_str())));
    } else {
        unfolded = recharge.unfolded(section);
        if (s < recharge.groups.size()) head->labTime->setText(recharge.groups[s].front()->date);
    }
    // A rotation of pi turns the arrow by 180 degrees on unfolded sections.
    if (unfolded) head->arrowImageView->setTransform(ui::AffineTransform::makeRotation(3.141592653589793));
    // Only the first header gets a border.
    if (section == 0) {
        head->layer().borderWidth = 0.5;
        head->layer().borderColor = ui::Color::lightGray();
    }
    return head;
}

void AccountDetailController::accountHeadViewDidSelected(AccountHeadView&, ui::Button& button)
{
    jmenuDismiss();
    if (consumeKind()) {
        // Records the tapped section and counts the tap before reloading, so the table asks again
        // which sections are unfolded.
        consume.focused = button.tag();
        ++consume.taps;
    } else {
        recharge.focused = button.tag();
        ++recharge.taps;
    }
    tableView->reloadData();
}
