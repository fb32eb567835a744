/*
 * Shows every game as a card in a three-column grid and opens a game's room list when a card is
 * tapped. viewDidLoad installs the bar and calls prepareData, which attaches a pull-down header
 * and starts it. The header's action calls getGamelistData, whose good reply replaces listArray_
 * and reloads the grid. The cell type fills a thumbnail and a caption from one QBModelGamelist.
 */
#include "discovery/QBAllGamesController.h"

#include "app/QuibraTools.h"
#include "discovery/DiscoveryNavBar.h"
#include "discovery/QBGameListController.h"
#include "discovery/RoomListEntries.h"
#include "platform/kits/ImageCache.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"

GameListCollectionCell::GameListCollectionCell(const ui::Rect& frame) : ui::CollectionViewCell(frame)
{
    // The thumbnail fills the whole cell, and the caption is a 20-point band laid over its bottom
    // edge.
    double w = frame.size.width, h = frame.size.height;
    thumb = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    thumb->setImage(ui::Image::named("quibra_default_Ver"));
    contentView()->addSubview(thumb);
    labChannel = std::make_shared<ui::Label>(ui::Rect(0, h - 20, w, 20));
    labChannel->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
    labChannel->setTextColor(ui::Color::white());
    labChannel->setTextAlignment(ui::TextAlignment::Center);
    labChannel->setFont(ui::Font::system(13));
    contentView()->addSubview(labChannel);
}

void GameListCollectionCell::getGameListCollectionCellWithModel(const QBModelGamelist& game)
{
    // Only string fields are applied; any other value leaves that view as it was.
    if (game.images.is_string())
        kits::ImageCache::setImageWithURL(*thumb, pictureURL(game.images.get<std::string>()),
                                          ui::Image::named("quibra_default_Ver"));
    if (game.cname.is_string()) labChannel->setText(game.cname.get<std::string>());
}

void QBAllGamesController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initNav();
    prepareData();
}

void QBAllGamesController::initNav() { discoverybar::install(*this); }

std::shared_ptr<ui::CollectionView> QBAllGamesController::collectionView()
{
    // Built once on first call and added to the view; every later call returns the same grid.
    if (collectionView_) return collectionView_;
    auto& screen = ui::Screen::mainScreen();
    double W = screen.width(), H = screen.height();
    // Three items plus two 5-point insets and two 5-point gaps take 3w + 20, so W - 24 leaves 4
    // points of slack. At W = 375, w = 117 and the height is about 159.
    double w = (W - 24) / 3;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->sectionInset = {5, 5, 5, 5};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    layout->itemSize = {w, w * 1.36};
    // Starts 64 points down and is 113 points shorter than the screen.
    collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 64, W, H - 64 - 49), layout);
    collectionView_->setBackgroundColor(ui::Color::white());
    collectionView_->setShowsVerticalScrollIndicator(false);
    // The controller itself is data source and delegate, so it must already be owned by a
    // shared_ptr when this first runs.
    auto self = std::static_pointer_cast<QBAllGamesController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    // Cells are built with the same size as the layout's itemSize, using the captured w.
    collectionView_->registerCell(GameListCollectionCell::kReuseIdentifier, [w](const std::string&) {
        return std::make_shared<GameListCollectionCell>(ui::Rect(0, 0, w, w * 1.36));
    });
    view()->addSubview(collectionView_);
    return collectionView_;
}

void QBAllGamesController::prepareData()
{
    // Held weakly so the header, which lives on the grid the controller owns, does not keep the
    // controller alive.
    std::weak_ptr<QBAllGamesController> weak = std::static_pointer_cast<QBAllGamesController>(shared_from_this());
    auto header = kits::RefreshHeader::attach(*collectionView(), [weak] {
        if (auto s = weak.lock()) s->getGamelistData();
    });
    header->setLastUpdatedTimeLabelHidden(true);
    // Starting the header runs its action, which makes the first load.
    header->beginRefreshing();
}

void QBAllGamesController::getGamelistData()
{
    // The strong capture keeps the controller alive until the reply arrives.
    auto keep = std::static_pointer_cast<QBAllGamesController>(shared_from_this());
    QBHttpManager::getGameList([keep](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (!error) {
            // Any reply without an error decides the grid, even one without games.
            keep->listArray_ = QBModelGamelist::parseJsonWithDictionary(reply);
            keep->collectionView()->reloadData();
        }
        // Ends on errors too; on an error the grid keeps its previous games.
        if (auto header = kits::RefreshHeader::of(*keep->collectionView())) header->endRefreshing();
    });
}

void QBAllGamesController::gotoHistory() { discoverybar::pushHistory(*this); }

void QBAllGamesController::onClickButtonToSearch() { discoverybar::pushSearch(*this); }

int QBAllGamesController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(listArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> QBAllGamesController::cellForItemAtIndexPath(ui::CollectionView& c,
                                                                                     const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<GameListCollectionCell>(c.dequeueReusableCell(GameListCollectionCell::kReuseIdentifier, ip));
    // An index past the list leaves the dequeued cell as it was.
    if (ip.item() < static_cast<int>(listArray_.size())) cell->getGameListCollectionCellWithModel(*listArray_[ip.item()]);
    return cell;
}

void QBAllGamesController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip)
{
    if (ip.item() >= static_cast<int>(listArray_.size())) return;
    const auto& game = *listArray_[ip.item()];
    auto list = std::make_shared<QBGameListController>();
    list->setGid(base::describe(game.gid));
    // A name that is not a string is shown as its described value.
    list->setTitleName(game.cname.is_string() ? game.cname.get<std::string>() : base::describe(game.cname));
    // Nothing is pushed when there is no navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
