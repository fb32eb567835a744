// The room grids: paging by the pull controls, replies handled with their own page, the subscription
// list's edit mode and cancels, the watch history and the categories tab.
#include "DiscoveryTestSupport.h"

#include "app/Buttons.h"
#include "discovery/MainCollectionCell.h"
#include "discovery/PagedList.h"
#include "discovery/QBAllGamesController.h"
#include "discovery/QBGameListController.h"
#include "discovery/QBHomeSubcribeView.h"
#include "discovery/QBLiveViewController.h"
#include "discovery/RoomListEntries.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "room/PlayManager.h"

#include <set>

namespace {

using V = base::Value;

TEST(PagedListTest, RepliesKeepTheirPageAndStaleLoadsAreDropped) {
    PagedList paging;
    auto first = paging.reload();
    auto second = paging.nextPage();
    EXPECT_EQ(second.page, 2);
    auto third = paging.nextPage();
    EXPECT_EQ(paging.currentPage, 3);
    // Page 3 fails: the counter goes back so it can be asked for again.
    paging.failed(third);
    EXPECT_EQ(paging.currentPage, 2);
    EXPECT_TRUE(paging.isCurrent(second));
    // A pull-down replaces the load: replies of the old one no longer count.
    auto again = paging.reload();
    EXPECT_FALSE(paging.isCurrent(first));
    EXPECT_FALSE(paging.isCurrent(second));
    EXPECT_TRUE(paging.isCurrent(again));
    paging.failed(second);
    EXPECT_EQ(paging.currentPage, 1);
    paging.failed(again);  // page 1 has nothing to give back
    EXPECT_EQ(paging.currentPage, 1);
}

TEST(PagedListTest, PullUpControlFollowsThePageCount) {
    PagedList paging;
    auto footer = std::make_shared<kits::RefreshFooter>([] {});
    footer->setHidden(true);
    auto first = paging.reload(footer.get());
    paging.applyPages(footer.get(), first, 1);
    EXPECT_TRUE(footer->isHidden());
    first = paging.reload(footer.get());
    paging.applyPages(footer.get(), first, 3);
    EXPECT_FALSE(footer->isHidden());
    footer->beginRefreshing();
    paging.applyPages(footer.get(), paging.nextPage(), 3);
    EXPECT_EQ(footer->state(), kits::RefreshState::Idle);
    footer->beginRefreshing();
    paging.applyPages(footer.get(), paging.nextPage(), 3);
    EXPECT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    // A pull-down hides the control until page 1 answers; a single-page reply then leaves it as it was.
    auto again = paging.reload(footer.get());
    EXPECT_TRUE(footer->isHidden());
    EXPECT_FALSE(footer->pull());
    paging.applyPages(footer.get(), again, 1);
    EXPECT_FALSE(footer->isHidden());
    // A failed next page ends the refreshing; a pull-down gives up a next page still on its way.
    footer->resetNoMoreData();
    ASSERT_TRUE(footer->pull());
    paging.failed(paging.nextPage(), footer.get());
    EXPECT_FALSE(footer->isRefreshing());
    ASSERT_TRUE(footer->pull());
    paging.nextPage();
    auto replaced = paging.reload(footer.get());
    EXPECT_FALSE(footer->isRefreshing());
    // A failed page 1 shows the control again.
    paging.failed(replaced, footer.get());
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), kits::RefreshState::Idle);
}

TEST(PagedListTest, AFailedPullDownGivesBackThePagesAndTheControlItFound) {
    PagedList paging;
    auto footer = std::make_shared<kits::RefreshFooter>([] {});
    footer->setHidden(true);
    // Page 1 answers through a screen that shows the control by its own rule and tells the list nothing more.
    auto first = paging.reload(footer.get());
    ASSERT_TRUE(paging.accept(first));
    footer->setHidden(false);
    ASSERT_TRUE(footer->pull());
    auto second = paging.nextPage();
    ASSERT_TRUE(paging.accept(second));
    footer->endRefreshing();
    // A pull-down answered with a failure, after a ticket whose reply is dropped: pages and control as before.
    auto failsOver = [&](const PagedList::Ticket& dropped, const PagedList::Ticket& pullDown) {
        EXPECT_FALSE(paging.accept(dropped));
        ASSERT_TRUE(paging.accept(pullDown));
        paging.failed(pullDown, footer.get());
        EXPECT_EQ(paging.currentPage, 2);
        EXPECT_FALSE(footer->isHidden());
        EXPECT_EQ(footer->state(), kits::RefreshState::Idle);
    };
    // Page 3 is on its way when the pull-down gives it up.
    ASSERT_TRUE(footer->pull());
    auto third = paging.nextPage();
    failsOver(third, paging.reload(footer.get()));
    // Pull-downs that fail one after the other keep what the first found.
    auto over = paging.reload(footer.get());
    failsOver(over, paging.reload(footer.get()));
    EXPECT_EQ(paging.nextPage().page, 3);
}

TEST_F(DiscoveryTest, LiveTabPagesByTheNumberOfRooms) {
    auto live = show(std::make_shared<QBLiveViewController>());
    auto grid = live->collectionView();
    ASSERT_TRUE(loaded(*grid));
    auto footer = kits::RefreshFooter::of(*grid);
    ASSERT_EQ(live->listArray().size(), 12u);
    EXPECT_FALSE(footer->isHidden());
    size_t total = 0;
    for (int page = 2; page <= 4 && footer->state() != kits::RefreshState::NoMoreData; ++page) {
        ASSERT_TRUE(footer->pull());
        ASSERT_TRUE(waitFor([&] { return !footer->isRefreshing(); }, 20));
        EXPECT_EQ(live->currentPage(), page);
        total = live->listArray().size();
    }
    // 38 rooms: 12 + 12 + 12 + 2; the short page ends the paging.
    EXPECT_EQ(total, 38u);
    EXPECT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    // A pull-down starts again from page 1 and replaces the list.
    kits::RefreshHeader::of(*grid)->pull();
    ASSERT_TRUE(loaded(*grid));
    EXPECT_EQ(live->currentPage(), 1);
    EXPECT_EQ(live->listArray().size(), 12u);
    // Cards are reused: no more than fit the grid plus a row exist.
    size_t cards = ui::testing::findAllOf<QBLiveCollectionCell>({grid.get(), true}).size();
    EXPECT_LE(cards, 14u);
}

TEST_F(DiscoveryTest, GamePagesReachTheLastPageAndReloadFromTheFirst) {
    auto list = showGameList("23", "DOTA2");
    auto grid = list->collectionView();
    EXPECT_EQ(list->navTitle()->text(), "DOTA2");
    ASSERT_EQ(list->listArray().size(), 12u);
    auto footer = kits::RefreshFooter::of(*grid);
    ASSERT_FALSE(footer->isHidden());
    ASSERT_TRUE(footer->pull());
    ASSERT_TRUE(waitFor([&] { return !footer->isRefreshing(); }, 20));
    EXPECT_EQ(list->listArray().size(), 14u);
    EXPECT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    EXPECT_EQ(ids(list->listArray()).front(), "3101");
    // A game with one page keeps the pull-up control hidden.
    auto small = showGameList("20", "CS:GO");
    EXPECT_EQ(small->listArray().size(), 6u);
    EXPECT_TRUE(kits::RefreshFooter::of(*small->collectionView())->isHidden());
}

TEST_F(DiscoveryTest, HomeGamePageFillsCardsAndReportsEmptyPages) {
    struct Host : QBHomeSubcribeViewDelegate {
        std::vector<std::shared_ptr<BaseModel>> taps;
        void goLiveRoom(const std::shared_ptr<BaseModel>& e) override { taps.push_back(e); }
    };
    auto host = std::make_shared<Host>();
    auto page = QBHomeSubcribeView::initWithFrame({0, 0, 375, 514}, "DOTA2", "23");
    page->delegate = host;
    window->addSubview(page);
    ASSERT_TRUE(loaded(*page->collectionView()));
    ASSERT_EQ(page->listArray().size(), 12u);
    page->collectionView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<MainCollectionCell>(page->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labChannel->text(), "刀塔天梯局5");
    // Room 3105 is off the air.
    EXPECT_FALSE(cell->labStatus->isHidden());
    EXPECT_EQ(cell->labStatus->text(), "主播正在休息～");
    EXPECT_DOUBLE_EQ(cell->btnnums->frame().maxX(), cell->width() - 1);
    page->collectionView()->tapItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ASSERT_EQ(host->taps.size(), 1u);

    auto empty = QBHomeSubcribeView::initWithFrame({0, 0, 375, 514}, "无", "999");
    window->addSubview(empty);
    ASSERT_TRUE(loaded(*empty->collectionView()));
    EXPECT_TRUE(empty->listArray().empty());
    EXPECT_TRUE(onScreen("无更多数据"));
}

TEST_F(DiscoveryTest, CardsShowOnlyWhatTheEntryHas) {
    auto size = MainCollectionCell::itemSize();
    MainCollectionCell card({0, 0, size.width, size.height});
    auto first = NewRoomListModel::parsingJSonWithData(
        V{{"data", V{{"list", V::array({V{{"cid", "1"}, {"channel", "甲"}, {"username", "乙"}, {"views", "123456"}, {"is_live", "1"}}})}}}});
    card.setRoomInfoModel(*first[0]);
    EXPECT_TRUE(card.labStatus->isHidden());
    EXPECT_DOUBLE_EQ(card.btnnums->frame().maxX(), size.width - 1);
    auto second = NewRoomListModel::parsingJSonWithData(V{{"data", V{{"list", V::array({V{{"cid", "2"}, {"views", 7}}})}}}});
    card.setRoomInfoModel(*second[0]);
    EXPECT_EQ(card.labChannel->text(), "甲");
    EXPECT_EQ(card.btnnums->titleLabel()->text(), "7");
    EXPECT_FALSE(card.labStatus->isHidden());
    // A subscription without room or game is the placeholder card.
    auto placeholder = NewSubscribeListModel::parseJsonWithDictionary(V{{"data", V::array({V{{"channel", "x"}}})}});
    card.setSubscribeRoomInfoModel(*placeholder[0]);
    EXPECT_EQ(card.labnickname->text(), "Zeririro");
    EXPECT_EQ(card.labChannel->text(), "Zeririro_Channel");
    EXPECT_EQ(card.btnnums->titleLabel()->text(), "0");
    EXPECT_TRUE(card.cancleButton()->isHidden());
    int tapped = -1;
    card.setTag(4);
    card.setButtonClickIsHidden(false);
    card.setButtonClickIndex([&](int i) { tapped = i; });
    card.setSubscribeRoomInfoModel(*placeholder[0]);
    card.cancleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(tapped, 4);
}

TEST_F(DiscoveryTest, SubscriptionEditModeCancelsByRoom) {
    signIn();
    auto list = std::make_shared<QBGameListController>();
    list->setIsSubscribeList(true);
    list->setGid("23");  // subscriptions win over a game
    show(list);
    auto grid = list->collectionView();
    ASSERT_TRUE(loaded(*grid));
    EXPECT_EQ(list->navTitle()->text(), "我的订阅");
    auto before = ids(list->listArray());
    ASSERT_GE(before.size(), 3u);
    EXPECT_EQ(list->navRightButton()->titleLabel()->text(), "编辑");

    ASSERT_TRUE(ui::testing::tapText("编辑"));
    EXPECT_EQ(list->navRightButton()->titleLabel()->text(), "完成");
    grid->layoutIfNeeded();
    for (auto& cell : grid->visibleCells())
        EXPECT_FALSE(std::static_pointer_cast<MainCollectionCell>(cell)->cancleButton()->isHidden());
    // Taps open nothing while editing.
    grid->tapItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    EXPECT_TRUE(opened.empty());

    // Cancel the second card; its button is off while the request runs.
    auto card = std::static_pointer_cast<MainCollectionCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(card);
    card->cancleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    card = std::static_pointer_cast<MainCollectionCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    EXPECT_FALSE(card->cancleButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return list->listArray().size() == before.size() - 1; }));
    auto after = ids(list->listArray());
    EXPECT_EQ(std::count(after.begin(), after.end(), before[1]), 0);
    EXPECT_TRUE(onScreen("取消订阅成功"));

    // A reload leaves the edit mode fully.
    kits::RefreshHeader::of(*grid)->pull();
    ASSERT_TRUE(loaded(*grid));
    EXPECT_EQ(list->navRightButton()->titleLabel()->text(), "编辑");
    EXPECT_FALSE(list->buttonClickIsDone());
    grid->tapItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DiscoveryTest, SubscriptionWithoutStreamerCannotBeCancelled) {
    signIn();
    auto list = std::make_shared<QBGameListController>();
    list->setIsSubscribeList(true);
    show(list);
    ASSERT_TRUE(loaded(*list->collectionView()));
    auto entry = std::dynamic_pointer_cast<NewSubscribeListModel>(list->listArray().front());
    entry->uid = V();
    list->cancleSubscribeList();
    list->collectionView()->reloadData();
    list->collectionView()->layoutIfNeeded();
    auto card = std::static_pointer_cast<MainCollectionCell>(list->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    card->cancleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(onScreen("退订失败"));
    settle();
    EXPECT_EQ(list->listArray().front(), entry);
}

TEST_F(DiscoveryTest, SignedOutSubscriptionsToastTheRefusal) {
    auto list = std::make_shared<QBGameListController>();
    list->setIsSubscribeList(true);
    show(list);
    ASSERT_TRUE(loaded(*list->collectionView()));
    EXPECT_TRUE(list->listArray().empty());
    EXPECT_TRUE(onScreen("请先登录"));
}

TEST_F(DiscoveryTest, WatchHistoryListsRoomsInTheServiceOrder) {
    auto empty = std::make_shared<QBGameListController>();
    empty->setIsRecentWatch(true);
    empty->setIsSubscribeList(true);
    show(empty);
    ASSERT_TRUE(loaded(*empty->collectionView()));
    EXPECT_EQ(empty->navTitle()->text(), "最近观看");
    EXPECT_TRUE(empty->listArray().empty());

    for (const char* cid : {"3102", "99999", "3001"}) PlayManager::addWatchingLivingRoomCid(V(cid));
    sandbox_->clearRequests();
    auto list = std::make_shared<QBGameListController>();
    list->setIsRecentWatch(true);
    show(list);
    ASSERT_TRUE(loaded(*list->collectionView()));
    // Newest first; the room the service does not know is left out.
    EXPECT_EQ(ids(list->listArray()), (std::vector<std::string>{"3001", "3102"}));
    EXPECT_TRUE(kits::RefreshFooter::of(*list->collectionView()) == nullptr);
}

TEST_F(DiscoveryTest, CategoriesOpenTheGameList) {
    auto games = show(std::make_shared<QBAllGamesController>());
    ASSERT_TRUE(loaded(*games->collectionView()));
    ASSERT_GE(games->listArray().size(), 4u);
    EXPECT_EQ(games->listArray()[0]->cname, "DOTA2");
    games->collectionView()->tapItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ui::testing::settle();
    auto pushed = std::dynamic_pointer_cast<QBGameListController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->gid(), "23");
    EXPECT_EQ(pushed->titleName(), "DOTA2");
    double w = (375 - 24) / 3.0;
    EXPECT_DOUBLE_EQ(games->collectionView()->layout().itemSize.width, w);
    EXPECT_DOUBLE_EQ(games->collectionView()->layout().itemSize.height, w * 1.36);
}

} // namespace
