/*
 * Shows the live rooms as a grid of tiles and opens a room's player when one is tapped.
 * QBLiveCollectionCell lays out a thumbnail, viewer count, nickname, a resting overlay and the
 * channel name, and setRoomInfoModel fills them from one QBModelChannelPage. The controller is the
 * grid's data source and delegate over listArray_. The refresh header reloads page 1 and the
 * footer asks for the next page, each through paging_, whose ticket decides in load whether a
 * reply still counts. Page 1 replaces the list, later pages append to it, and then the grid is
 * reloaded.
 */
#include "discovery/QBLiveViewController.h"

#include "app/Buttons.h"
#include "app/QuibraTools.h"
#include "discovery/DiscoveryNavBar.h"
#include "discovery/RoomListEntries.h"
#include "discovery/RoomOpening.h"
#include "platform/kits/ImageCache.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

namespace {
// Shown at once and kept while a thumbnail URL loads.
const char* kPlaceholder = "quibra_default_Heng";
// Without a page size in the request, a full page is judged by the number of rooms a reply holds.
constexpr size_t kFirstPageFull = 10;
// A first page of 11 rooms shows the footer and 10 hides it; a later page of 10 keeps the footer
// open, and 9 ends it with no more data.
constexpr size_t kNextPageFull = 9;
} // namespace

QBLiveCollectionCell::QBLiveCollectionCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), w_(frame.size.width), h_(frame.size.height)
{
    // Font sizes depend on screen height: 568 gets smaller text, and 736 a larger status label.
    double H = ui::Screen::mainScreen().height();
    // The bottom 20 points of the cell are left for the channel label under the rounded, clipped
    // thumbnail area.
    thumbView = std::make_shared<ui::View>(ui::Rect(0, 0, w_, h_ - 20));
    thumbView->setBackgroundColor(ui::Color::clear());
    thumbView->layer().cornerRadius = 10;
    thumbView->setClipsToBounds(true);
    contentView()->addSubview(thumbView);
    thumb = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w_, h_ - 20));
    thumb->setImage(ui::Image::named(kPlaceholder));
    auto shade = std::make_shared<ui::ImageView>(ui::Image::named("home_shadow"));
    // Shade over the thumbnail's bottom 20 points, under the count and nickname.
    shade->setFrame(ui::Rect(0, h_ - 40, w_, 20));
    thumb->addSubview(shade);
    thumbView->addSubview(thumb);
    // The count button starts 100 wide, 2 points from the right edge; setRoomInfoModel re-aligns
    // it.
    btnnums = std::make_shared<ButtonImageLeft>(ui::Rect(w_ - 102, h_ - 40, 100, 20));
    btnnums->setImage(ui::Image::named("button_num"));
    btnnums->titleLabel()->setFont(ui::Font::system(H == 568 ? 11 : 12));
    thumbView->addSubview(btnnums);
    labnickname = std::make_shared<ui::Label>(ui::Rect(2, h_ - 40, w_ / 2, 20));
    labnickname->setTextColor(ui::Color::white());
    labnickname->setFont(ui::Font::system(H == 568 ? 11 : 12));
    thumbView->addSubview(labnickname);
    // Covers the whole thumbnail with a dim layer and is hidden only for live rooms.
    labStatus = std::make_shared<ui::Label>(ui::Rect(0, 0, w_, h_ - 20));
    labStatus->setText("主播正在休息～");
    labStatus->setTextColor(ui::Color::white());
    labStatus->setTextAlignment(ui::TextAlignment::Center);
    labStatus->setFont(ui::Font::system(H == 736 ? 17 : 15));
    labStatus->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
    thumbView->addSubview(labStatus);
    labChannel = std::make_shared<ui::Label>(ui::Rect(0, h_ - 20, w_, 20));
    labChannel->setBackgroundColor(ui::Color::clear());
    labChannel->setFont(ui::Font::system(H == 568 ? 12 : 13));
    contentView()->addSubview(labChannel);
}

void QBLiveCollectionCell::setRoomInfoModel(const QBModelChannelPage& e)
{
    // Only string fields are applied; any other field leaves what the reused cell showed before.
    if (e.img.is_string())
        kits::ImageCache::setImageWithURL(*thumb, pictureURL(e.img.get<std::string>()),
                                          ui::Image::named(kPlaceholder));
    if (e.views.is_string()) {
        btnnums->setTitle(e.views.get<std::string>());
        // Re-framed with its current width, so its right edge stays 2 points in.
        double bw = btnnums->width();
        btnnums->setFrame(ui::Rect(w_ - bw - 2, h_ - 40, bw, 20));
    }
    if (e.username.is_string()) labnickname->setText(e.username.get<std::string>());
    if (e.channel.is_string()) labChannel->setText(e.channel.get<std::string>());
    // An is_live of "1" hides the resting overlay; any other string shows it.
    if (e.is_live.is_string()) labStatus->setHidden(base::intValue(e.is_live) == 1);
}

void QBLiveViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    // Navigation bar, then the grid, then the refresh controls, which need the grid to exist.
    initNav();
    initCollectionView();
    prepareData();
}

void QBLiveViewController::initNav() { discoverybar::install(*this); }

void QBLiveViewController::initCollectionView()
{
    auto& screen = ui::Screen::mainScreen();
    double W = screen.width(), H = screen.height();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->sectionInset = {5, 5, 5, 5};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    // Two columns with 5-point insets and gaps. On a 375-wide screen each tile is 180 wide and 180
    // * 0.6 + 20 = 128 high, with the last 20 for the channel label.
    double w = (W - 15) / 2;
    layout->itemSize = {w, w * 0.6 + 20};
    // Starts 64 points down and is 113 points shorter than the screen.
    collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 64, W, H - 64 - 49), layout);
    collectionView_->setBackgroundColor(ui::Color::white());
    auto self = std::static_pointer_cast<QBLiveViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    // Cells are built with the same size as the layout's items.
    collectionView_->registerCell(QBLiveCollectionCell::kReuseIdentifier, [w](const std::string&) {
        return std::make_shared<QBLiveCollectionCell>(ui::Rect(0, 0, w, w * 0.6 + 20));
    });
    view()->addSubview(collectionView_);
}

void QBLiveViewController::prepareData()
{
    // Weak captures, since the refresh controls live on the grid the controller owns.
    std::weak_ptr<QBLiveViewController> weak = std::static_pointer_cast<QBLiveViewController>(shared_from_this());
    auto header = kits::RefreshHeader::attach(*collectionView_, [weak] {
        // A pull reloads through paging_, handing it the footer.
        if (auto s = weak.lock()) s->load(s->paging_.reload(kits::RefreshFooter::of(*s->collectionView_).get()));
    });
    auto footer = kits::RefreshFooter::attach(*collectionView_, [weak] {
        if (auto s = weak.lock()) s->load(s->paging_.nextPage());
    });
    // Starts the header refreshing, with the footer hidden until page 1 shows a full page.
    header->beginRefreshing();
    footer->setHidden(true);
    header->setLastUpdatedTimeLabelHidden(true);
    paging_.currentPage = 1;
}

void QBLiveViewController::loadChannelListData() { load(paging_.current()); }

void QBLiveViewController::load(PagedList::Ticket ticket)
{
    // Strong capture, so the controller stays alive until the reply arrives.
    auto keep = std::static_pointer_cast<QBLiveViewController>(shared_from_this());
    QBHttpManager::getChannelpage(ticket.page, [keep, ticket](const base::Value& reply, const std::optional<QBNetError>& error) {
        // A reply that paging_ no longer accepts is dropped whole, without reloading the grid or
        // ending the header.
        if (!keep->paging_.accept(ticket)) return;
        auto footer = kits::RefreshFooter::of(*keep->collectionView_);
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            auto entries = QBModelChannelPage::parseJsonWithDictionary(reply);
            if (ticket.page == 1) {
                keep->listArray_ = std::move(entries);
                footer->setHidden(true);
                if (keep->listArray_.size() > kFirstPageFull) {
                    footer->setHidden(false);
                    footer->resetNoMoreData();
                }
            } else {
                size_t count = entries.size();
                keep->listArray_.insert(keep->listArray_.end(), entries.begin(), entries.end());
                if (count > kNextPageFull) footer->endRefreshing();
                else footer->endRefreshingWithNoMoreData();
            }
        } else {
            // A failure goes to paging_ along with the footer, and the list keeps what it had.
            keep->paging_.failed(ticket, footer.get());
        }
        // The grid is reloaded and the header ended after success and failure alike.
        keep->collectionView_->reloadData();
        if (auto header = kits::RefreshHeader::of(*keep->collectionView_)) header->endRefreshing();
    });
}

int QBLiveViewController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(listArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> QBLiveViewController::cellForItemAtIndexPath(ui::CollectionView& c,
                                                                                     const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<QBLiveCollectionCell>(c.dequeueReusableCell(QBLiveCollectionCell::kReuseIdentifier, ip));
    // The index is checked, so a cell past the list stays as dequeued.
    if (ip.item() < static_cast<int>(listArray_.size())) cell->setRoomInfoModel(*listArray_[ip.item()]);
    return cell;
}

void QBLiveViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip)
{
    if (ip.item() >= static_cast<int>(listArray_.size())) return;
    // The tapped entry is captured, so the room that opens is the one tapped even if the list
    // reloads during the question.
    auto entry = listArray_[ip.item()];
    std::weak_ptr<QBLiveViewController> weak = std::static_pointer_cast<QBLiveViewController>(shared_from_this());
    roomopening::confirmOnCellular(roomopening::kCellularMessage, [weak, entry] {
        if (auto s = weak.lock()) s->pushPlayerViewController(entry);
    });
}

void QBLiveViewController::pushPlayerViewController(const std::shared_ptr<QBModelChannelPage>& entry)
{
    if (!entry) return;
    // Entries with no usable room id open nothing.
    if (auto cid = entry->roomId()) roomopening::goPlayerRoomWithCid(*this, *cid);
}

void QBLiveViewController::gotoHistory() { discoverybar::pushHistory(*this); }

void QBLiveViewController::onClickButtonToSearch() { discoverybar::pushSearch(*this); }
