/*
 * Runs one grid of room cards in one of three modes. prepareData attaches a pull-down header, plus
 * a pull-up footer for the paged modes, and starts the header. In the paged modes, loadPage
 * requests the ticket's page, drops replies that paging_.accept rejects, and hands the rest to
 * handlePage. handlePage replaces or appends listArray_ and sets the footer through PagedList.
 * Watch history instead fetches the rooms for the locally stored cids in one request. In
 * subscription mode, an edit toggle shows card buttons that call cancelSubscription, and
 * cancelling_ holds the rooms whose cancel is still running.
 */
#include "discovery/QBGameListController.h"

#include "app/ContentManager.h"
#include "discovery/MainCollectionCell.h"
#include "discovery/RoomListEntries.h"
#include "discovery/RoomOpening.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

namespace {
void toast(const std::string& text) { ContentManager::showHint(text, ui::Application::shared().keyWindow()); }

bool succeeded(const base::Value& reply, const std::optional<QBNetError>& error)
{
    // A reply counts only with no transport error and a "status" of 1.
    return !error && base::intValue(base::member(reply, "status")) == 1;
}

// Upcasts each model pointer to RoomListEntry, so one listArray_ can hold any mode's models.
template <class T> std::vector<std::shared_ptr<RoomListEntry>> entries(std::vector<std::shared_ptr<T>> list)
{
    return {list.begin(), list.end()};
}
} // namespace

QBGameListController::QBGameListController() = default;
QBGameListController::~QBGameListController() = default;

std::shared_ptr<QBGameListController> QBGameListController::self()
{
    return std::static_pointer_cast<QBGameListController>(shared_from_this());
}

QBGameListController::Mode QBGameListController::mode() const
{
    // Watch history is checked first, then subscriptions; a controller with neither flag lists a
    // game.
    if (isRecentWatch_) return Mode::RecentWatch;
    if (isSubscribeList_) return Mode::Subscriptions;
    return Mode::Game;
}

void QBGameListController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    // The counter starts on page 1 before the header's first load.
    paging_.currentPage = 1;
    prepareData();
}

std::shared_ptr<ui::CollectionView> QBGameListController::collectionView()
{
    if (collectionView_) return collectionView_;
    auto& screen = ui::Screen::mainScreen();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->sectionInset = {5, 5, 5, 5};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    layout->itemSize = MainCollectionCell::itemSize();
    collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 64, screen.width(), screen.height() - 64), layout);
    collectionView_->setBackgroundColor(ui::Color(242, 242, 242));
    collectionView_->setDataSource(self());
    collectionView_->setDelegate(self());
    MainCollectionCell::registerIn(*collectionView_);
    view()->addSubview(collectionView_);
    return collectionView_;
}

void QBGameListController::prepareData()
{
    auto grid = collectionView();
    std::weak_ptr<QBGameListController> weak = self();
    std::shared_ptr<kits::RefreshHeader> header;
    // Watch history gets a header only, with no footer, since it is one request.
    if (mode() == Mode::RecentWatch) {
        header = kits::RefreshHeader::attach(*grid, [weak] {
            if (auto s = weak.lock()) s->loadRecentWatchData();
        });
    } else {
        navTitle()->setText(mode() == Mode::Subscriptions ? "我的订阅" : titleName_);
        header = kits::RefreshHeader::attach(*grid, [weak] {
            // reload is given the footer so it can stop a pull-up still running and hide the
            // control until page 1 answers.
            if (auto s = weak.lock()) s->loadPage(s->paging_.reload(kits::RefreshFooter::of(*s->collectionView()).get()));
        });
        auto footer = kits::RefreshFooter::attach(*grid, [weak] {
            if (auto s = weak.lock()) s->loadPage(s->paging_.nextPage());
        });
        // The footer starts hidden; applyPages shows it only once page 1 reports two or more
        // pages.
        footer->setHidden(true);
    }
    header->setLastUpdatedTimeLabelHidden(true);
    header->beginRefreshing();
}

void QBGameListController::loadRecentWatchData()
{
    navTitle()->setText("最近观看");
    // Emptied first, so a failed request or a missing cid list leaves an empty grid.
    listArray_.clear();
    base::Value cids = PlayManager::getWatchingLivingRoomCids();
    if (!cids.is_array()) {
        collectionView()->reloadData();
        if (auto header = kits::RefreshHeader::of(*collectionView_)) header->endRefreshing();
        return;
    }
    std::string joined;
    // Joins the cids with commas, with none before the first.
    for (const auto& cid : cids) joined += (joined.empty() ? "" : ",") + base::describe(cid);
    std::weak_ptr<QBGameListController> weak = self();
    getRecentWatchRecordWithCidArr(joined, [weak](const base::Value& reply) {
        // Runs only on success; the grid reload and the header end happen in
        // getRecentWatchRecordWithCidArr either way.
        if (auto s = weak.lock()) s->listArray_ = entries(NewRecentlyWatchModel::parseJsonWithDictionary(reply));
    });
}

// Re-requests the counter's page in the current load; a page above 1 appends to the list.
void QBGameListController::loadMySubscribeData() { loadPage(paging_.current()); }

void QBGameListController::loadGameListData() { loadPage(paging_.current()); }

void QBGameListController::loadPage(PagedList::Ticket ticket)
{
    std::weak_ptr<QBGameListController> weak = self();
    // Every subscription load retitles the right button and binds it to the edit toggle.
    if (mode() == Mode::Subscriptions) {
        // A reload leaves the edit mode completely.
        setEditing(false);
        navRightButton()->setTitle("编辑");
        navRightButton()->removeTarget(nullptr);
        navRightButton()->addTarget(this, &QBGameListController::cancleSubscribeList, ui::ControlEventTouchUpInside);
        auto keep = self();
        QBHttpManager::getUsersSubscribeWithPage(ticket.page, [keep, ticket](const base::Value& reply,
                                                                             const std::optional<QBNetError>& error) {
            // Computed before accept, but the failure message is shown only for a reply that is
            // still current.
            bool good = succeeded(reply, error);
            // A reply from a replaced load touches neither the list nor the controls.
            if (!keep->paging_.accept(ticket)) return;
            if (!good) {
                const base::Value& message = base::member(reply, "message");
                if (message.is_string()) toast(message.get<std::string>());
            }
            keep->handlePage(ticket, reply, good);
        });
        return;
    }
    auto keep = self();
    QBHttpManager::getChannelpageWithGid(base::Value(gid_), ticket.page, [keep, ticket](const base::Value& reply,
                                                                                      const std::optional<QBNetError>& error) {
        // Game mode drops stale replies the same way but shows no message on failure.
        if (!keep->paging_.accept(ticket)) return;
        keep->handlePage(ticket, reply, succeeded(reply, error));
    });
}

void QBGameListController::handlePage(const PagedList::Ticket& ticket, const base::Value& reply, bool good)
{
    auto footer = kits::RefreshFooter::of(*collectionView());
    if (good) {
        bool subs = mode() == Mode::Subscriptions;
        // The page count is read from "total_page" for subscriptions and from data.allPage for
        // games.
        long long pages = subs ? base::intValue(base::member(reply, "total_page"))
                               : base::intValue(base::member(base::member(reply, "data"), "allPage"));
        auto list = subs ? entries(NewSubscribeListModel::parseJsonWithDictionary(reply))
                         : entries(NewRoomListModel::parsingJSonWithData(reply));
        // Page 1 replaces the list; each later page appends to it.
        if (ticket.page == 1) listArray_ = std::move(list);
        else listArray_.insert(listArray_.end(), list.begin(), list.end());
        // Page 1 shows the control only for more than one page.
        if (ticket.page == 1 && pages <= 1) pages = 0;
        // E.g. page 1 of 3 shows and resets the footer; page 1 of 1 becomes 0 and leaves it
        // hidden; page 3 of 3 ends in no-more-data.
        paging_.applyPages(footer.get(), ticket, pages);
    } else {
        // Gives the page back, or restores the counter and footer for a failed page 1.
        paging_.failed(ticket, footer.get());
    }
    // The grid reloads and the header ends whether the page was good or not.
    collectionView_->reloadData();
    if (auto header = kits::RefreshHeader::of(*collectionView_)) header->endRefreshing();
}

void QBGameListController::getRecentWatchRecordWithCidArr(const std::string& cids, ReplyBlock callback)
{
    auto keep = self();
    QBHttpManager::getRecentWatchingWithCids(base::Value(cids), [keep, callback](const base::Value& reply,
                                                                                 const std::optional<QBNetError>& error) {
        // The callback sees only good replies; the reload and header end run on every reply.
        if (succeeded(reply, error) && callback) callback(reply);
        keep->collectionView()->reloadData();
        if (auto header = kits::RefreshHeader::of(*keep->collectionView_)) header->endRefreshing();
    });
}

void QBGameListController::getGameChannelListDataWithGid(const std::string&, int page, ReplyBlock callback)
{
    auto keep = self();
    QBHttpManager::getChannelpageWithGid(base::Value(gid_), page, [keep, callback](const base::Value& reply,
                                                                                  const std::optional<QBNetError>& error) {
        if (succeeded(reply, error) && callback) callback(reply);
        keep->collectionView()->reloadData();
        if (auto header = kits::RefreshHeader::of(*keep->collectionView_)) header->endRefreshing();
    });
}

void QBGameListController::setEditing(bool editing)
{
    // Hidden and done are always opposite. Selection is off while editing, so a tap does not open
    // a room.
    buttonClickIsHidden_ = !editing;
    buttonClickIsDone_ = editing;
    collectionView()->setAllowsSelection(!editing);
    navRightButton()->setTitle(editing ? "完成" : "编辑");
    // Only visible cards change here; cards shown later pick up buttonClickIsHidden_ in
    // cellForItemAtIndexPath.
    for (auto& cell : collectionView_->visibleCells())
        if (auto card = std::dynamic_pointer_cast<MainCollectionCell>(cell)) card->cancleButton()->setHidden(buttonClickIsHidden_);
}

void QBGameListController::cancleSubscribeList()
{
    if (mode() != Mode::Subscriptions) return;
    setEditing(!buttonClickIsDone_);
}

int QBGameListController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(listArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> QBGameListController::cellForItemAtIndexPath(ui::CollectionView& c,
                                                                                     const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<MainCollectionCell>(c.dequeueReusableCell(MainCollectionCell::kReuseIdentifier, ip));
    int row = ip.item();
    if (row >= static_cast<int>(listArray_.size())) return cell;
    const auto& entry = listArray_[row];
    // The entry's model type chooses how the card is filled; an entry of none of the three leaves
    // the dequeued cell as it was.
    if (auto watched = std::dynamic_pointer_cast<NewRecentlyWatchModel>(entry)) {
        cell->setRecentlyRoomInfoModel(*watched);
    } else if (auto sub = std::dynamic_pointer_cast<NewSubscribeListModel>(entry)) {
        // The row goes into the tag, and the card's button calls back with an index passed to
        // cancelSubscription.
        cell->setTag(row);
        cell->setButtonClickIsHidden(buttonClickIsHidden_);
        std::weak_ptr<QBGameListController> weak = self();
        cell->setButtonClickIndex([weak](int index) {
            if (auto s = weak.lock()) s->cancelSubscription(index);
        });
        cell->setSubscribeRoomInfoModel(*sub);
        auto cid = sub->roomId();
        // The cancel button is off while that room's request runs; a card with no room id keeps it
        // on.
        cell->cancleButton()->setEnabled(!cid || !cancelling_.count(*cid));
    } else if (auto room = std::dynamic_pointer_cast<NewRoomListModel>(entry)) {
        cell->setRoomInfoModel(*room);
    }
    return cell;
}

void QBGameListController::cancelSubscription(int row)
{
    // A row that has since gone out of range is ignored.
    if (row < 0 || row >= static_cast<int>(listArray_.size())) return;
    auto entry = std::dynamic_pointer_cast<NewSubscribeListModel>(listArray_[row]);
    if (!entry) return;
    auto cid = entry->roomId();
    // Without a room id or uid, no request is made and a failure hint is shown.
    if (!cid || entry->uid.is_null()) {
        toast("退订失败");
        return;
    }
    // A second tap while the same room's request runs is ignored.
    if (cancelling_.count(*cid)) return;
    cancelling_.insert(*cid);
    // The reload disables this card's cancel button through cellForItemAtIndexPath.
    collectionView()->reloadData();
    std::weak_ptr<QBGameListController> weak = self();
    std::string room = *cid;
    QBHttpManager::getDoSubscribeWithCid(base::Value(room), entry->uid, [weak, room](const base::Value& reply,
                                                                                     const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        if (!s) return;
        // Cleared on every reply; after a failure the reload turns the button back on and the row
        // stays.
        s->cancelling_.erase(room);
        if (!succeeded(reply, error)) {
            s->collectionView()->reloadData();
            return;
        }
        const base::Value& message = base::member(reply, "message");
        if (message.is_string()) toast(message.get<std::string>());
        // The entry is found again by its room: rows may have moved or gone meanwhile.
        auto grid = s->collectionView();
        // The entry is removed from listArray_ and its item is deleted in the same batch, so the
        // item count matches the list.
        grid->performBatchUpdates([&] {
            for (size_t i = 0; i < s->listArray_.size(); ++i) {
                auto id = s->listArray_[i]->roomId();
                if (id && *id == room) {
                    s->listArray_.erase(s->listArray_.begin() + static_cast<long>(i));
                    grid->deleteItemsAtIndexPaths({ui::IndexPath::forItem(static_cast<int>(i), 0)});
                    break;
                }
            }
        }, [weak](bool) {
            // A full reload after the batch sets each card's tag back to its new row.
            if (auto again = weak.lock()) again->collectionView()->reloadData();
        });
    });
}

void QBGameListController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip)
{
    // Taps are ignored while editing.
    if (listArray_.empty() || buttonClickIsDone_) return;
    int row = ip.item();
    if (row >= static_cast<int>(listArray_.size())) return;
    auto entry = listArray_[row];
    std::weak_ptr<QBGameListController> weak = self();
    // The entry is captured by shared_ptr, so it still opens if the list changes before the
    // confirmation.
    roomopening::confirmOnCellular(roomopening::kCellularMessage, [weak, entry] {
        if (auto s = weak.lock()) s->pushViewController(entry);
    });
}

void QBGameListController::pushViewController(const std::shared_ptr<RoomListEntry>& entry)
{
    if (entry) roomopening::openEntry(*this, *entry);
}

void QBGameListController::goOutLivePlayerRoomWithScreenType(long long screenType, const std::string& cid)
{
    roomopening::goOutLivePlayerRoomWithScreenType(*this, screenType, cid);
}

void QBGameListController::goPlayerRoomWithCid(const std::string& cid) { roomopening::goPlayerRoomWithCid(*this, cid); }
