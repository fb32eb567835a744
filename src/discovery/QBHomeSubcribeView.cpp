/*
 * Shows one game's rooms as a grid, filled page by page from the channel-page request.
 * initWithFrame constructs the view and then calls setUp, which uses shared_from_this and so
 * cannot run inside the constructor. setUp builds the grid, attaches a pull-down header and a
 * load-more footer, and starts the header refreshing. Both controls and loadGameListDataWithGid go
 * through request with a PagedList ticket, and paging_ decides whether each reply still counts. A
 * page-1 reply replaces listArray_, a later page appends to it, and the grid reloads after every
 * accepted reply.
 */
#include "discovery/QBHomeSubcribeView.h"

#include "app/ContentManager.h"
#include "discovery/MainCollectionCell.h"
#include "discovery/RoomListEntries.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

namespace {
// Lays out MainCollectionCell-sized items with 5 points on every edge, between items and between
// lines.
std::shared_ptr<ui::CollectionViewFlowLayout> roomGridLayout()
{
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->sectionInset = {5, 5, 5, 5};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    layout->itemSize = MainCollectionCell::itemSize();
    return layout;
}
} // namespace

// The second argument is ignored and the third is taken as the game id.
std::shared_ptr<QBHomeSubcribeView> QBHomeSubcribeView::initWithFrame(const ui::Rect& frame, const std::string&,
                                                                      const std::string& urlString)
{
    auto view = std::make_shared<QBHomeSubcribeView>(frame, urlString);
    view->setUp();
    return view;
}

QBHomeSubcribeView::QBHomeSubcribeView(const ui::Rect& frame, std::string gid) : ui::View(frame), gid_(std::move(gid))
{
    setBackgroundColor(ui::Color::white());
}

void QBHomeSubcribeView::setUp()
{
    collectionView_ = std::make_shared<ui::CollectionView>(bounds(), roomGridLayout());
    collectionView_->setBackgroundColor(ui::Color::white());
    collectionView_->setDataSource(std::static_pointer_cast<QBHomeSubcribeView>(shared_from_this()));
    collectionView_->setDelegate(std::static_pointer_cast<QBHomeSubcribeView>(shared_from_this()));
    MainCollectionCell::registerIn(*collectionView_);
    addSubview(collectionView_);

    // Captured weakly so the refresh closures do not keep the view alive, and each closure does
    // nothing once the view is gone.
    std::weak_ptr<QBHomeSubcribeView> weak = std::static_pointer_cast<QBHomeSubcribeView>(shared_from_this());
    auto header = kits::RefreshHeader::attach(*collectionView_, [weak] {
        // A pull-down asks paging_ for a reload ticket, handing it the footer, and then requests
        // that ticket's page.
        if (auto self = weak.lock()) self->request(self->paging_.reload(kits::RefreshFooter::of(*self->collectionView_).get()));
    });
    auto footer = kits::RefreshFooter::attach(*collectionView_, [weak] {
        if (auto self = weak.lock()) self->request(self->paging_.nextPage());
    });
    // The footer starts hidden. After this point only paging_ is given it, in reload, applyPages
    // and failed.
    footer->setHidden(true);
    header->setLastUpdatedTimeLabelHidden(true);
    // Starts the header refreshing right away, and endRefreshing in request is what later ends it.
    header->beginRefreshing();
}

void QBHomeSubcribeView::loadGameListDataWithGid(const std::string& gid)
{
    if (gid != gid_) gid_ = gid;
    // Asks for the current ticket, not a reload. The list is replaced only if that ticket's page
    // is 1; if it is for page 3, for example, the new game's rooms are appended after the old
    // ones.
    request(paging_.current());
}

void QBHomeSubcribeView::request(PagedList::Ticket ticket)
{
    std::weak_ptr<QBHomeSubcribeView> weak = std::static_pointer_cast<QBHomeSubcribeView>(shared_from_this());
    QBHttpManager::getChannelpageWithGid(base::Value(gid_), ticket.page,
                                         [weak, ticket](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto self = weak.lock();
        // Returns with no reload and no header change when the view is gone or paging_ no longer
        // accepts this ticket. This way paging_ alone decides whether a late reply may touch the
        // list.
        if (!self || !self->paging_.accept(ticket)) return;
        auto footer = kits::RefreshFooter::of(*self->collectionView_);
        // Counts as success only with no error and a status of 1. Anything else goes to
        // paging_.failed, and listArray_ stays as it was.
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            long long pages = base::intValue(base::member(base::member(reply, "data"), "allPage"));
            auto entries = NewRoomListModel::parsingJSonWithData(reply);
            // Page 1 replaces the list. For example, a reload that returns 0 entries empties the
            // grid and shows the hint, while page 2 with 20 entries after 20 already shown gives
            // 40.
            if (ticket.page == 1) {
                self->listArray_ = std::move(entries);
                if (self->listArray_.empty())
                    ContentManager::showHint(std::string("无更多数据"), ui::Application::shared().keyWindow());
            } else {
                self->listArray_.insert(self->listArray_.end(), entries.begin(), entries.end());
            }
            self->paging_.applyPages(footer.get(), ticket, pages);
        } else {
            self->paging_.failed(ticket, footer.get());
        }
        // Runs on both outcomes, so the header's refreshing is ended after every accepted reply.
        self->collectionView_->reloadData();
        if (auto header = kits::RefreshHeader::of(*self->collectionView_)) header->endRefreshing();
    });
}

int QBHomeSubcribeView::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(listArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> QBHomeSubcribeView::cellForItemAtIndexPath(ui::CollectionView& c,
                                                                                   const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<MainCollectionCell>(c.dequeueReusableCell(MainCollectionCell::kReuseIdentifier, ip));
    // Guards against an index past the list, in which case the dequeued cell keeps whatever it
    // showed before.
    if (ip.item() < static_cast<int>(listArray_.size())) cell->setRoomInfoModel(*listArray_[ip.item()]);
    return cell;
}

void QBHomeSubcribeView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip)
{
    // Ignores a tap on an index past the list instead of reading beyond it.
    if (ip.item() >= static_cast<int>(listArray_.size())) return;
    if (auto d = delegate.get()) d->goLiveRoom(listArray_[ip.item()]);
}
