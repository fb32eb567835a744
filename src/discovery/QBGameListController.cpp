#include "discovery/QBGameListController.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/BaseModel.h"

struct QBGameListController::Impl {};

QBGameListController::QBGameListController() = default;
QBGameListController::~QBGameListController() = default;

void QBGameListController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    currentPage_ = 1;
    prepareData();
}

void QBGameListController::prepareData()
{
    if (isRecentWatch_) navTitle()->setText("最近观看");
    else if (isSubscribeList_) navTitle()->setText("我的订阅");
    else navTitle()->setText(titleName_);
    collectionView();
}

void QBGameListController::loadRecentWatchData() {}
void QBGameListController::loadMySubscribeData() {}
void QBGameListController::loadGameListData() {}
void QBGameListController::cancleSubscribeList() {}
void QBGameListController::getRecentWatchRecordWithCidArr(const std::string&, ReplyBlock) {}
void QBGameListController::getGameChannelListDataWithGid(const std::string&, int, ReplyBlock) {}

std::shared_ptr<ui::CollectionView> QBGameListController::collectionView()
{
    if (collectionView_) return collectionView_;
    auto& screen = ui::Screen::mainScreen();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 64, screen.width(), screen.height() - 64), layout);
    collectionView_->setDataSource(this);
    collectionView_->setDelegate(this);
    view()->addSubview(collectionView_);
    return collectionView_;
}

int QBGameListController::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(listArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> QBGameListController::cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&)
{
    return std::make_shared<ui::CollectionViewCell>();
}

void QBGameListController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) {}
void QBGameListController::alertView(ui::AlertView&, long) {}
void QBGameListController::pushViewController(const std::shared_ptr<BaseModel>&) {}
void QBGameListController::goOutLivePlayerRoomWithScreenType(long long, const std::string&) {}
void QBGameListController::goPlayerRoomWithCid(const std::string&) {}
