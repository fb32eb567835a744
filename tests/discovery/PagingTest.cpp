// Paging against a service that really reorders and grows: a next page's reply held back until a pull-down
// has answered, pull-downs that fail, and a thousand rooms paged by scrolling the grid to its end page after page.
#include "DiscoveryTestSupport.h"

#include "discovery/LiveRemindController.h"
#include "discovery/MainCollectionCell.h"
#include "discovery/QBHomeSubcribeView.h"
#include "discovery/QBLiveViewController.h"
#include "discovery/RoomListEntries.h"
#include "service/QuibraNetClient.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using V = base::Value;

// Every room once, in the service's order (room ids rise).
bool inOrderOnce(const std::vector<std::string>& list)
{
    std::set<std::string> seen(list.begin(), list.end());
    return seen.size() == list.size() &&
           std::is_sorted(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
               return std::stoll(a) < std::stoll(b);
           });
}

// A paged screen, shown: the path of its pages, its list view, and the room ids it lists.
struct PagedScreen {
    std::string path;
    std::shared_ptr<ui::View> list;
    std::function<std::vector<std::string>()> rooms;
    std::shared_ptr<void> keep;
};

// The five paged screens, with the rooms of their first page and of two pages.
struct PagedCase {
    const char* name;
    std::function<PagedScreen()> open;
    size_t firstPage, twoPages;
};

class PagingTest : public DiscoveryTest {
protected:
    sandbox::SandboxState& service() { return sandbox_->state(); }
    // The next reply of `path` waits until released.
    void holdNext(const std::string& path) { sandbox::scriptFault(service(), path, "hold"); }
    bool waitHeld(int count) {
        return waitFor([&] { return sandbox::heldReplies(service()) == count; }, 20);
    }
    // Lets the held reply go and waits until the client has handled it (and everything else it asked for).
    bool releaseAndSettle() {
        sandbox::releaseHeld(service());
        return waitFor([&] {
            return sandbox::heldReplies(service()) == 0 && QuibraNetClient::sharedClient().session().pendingCount() == 0;
        }, 20);
    }
    static bool pageDone(kits::RefreshFooter& footer) {
        return base::RunLoop::main().runUntil([&] { return !footer.isRefreshing(); }, 20);
    }
    // Each case's `open` shows the screen and waits for its first page.
    std::vector<PagedCase> pagedScreens() {
        signIn();
        {
            // Fourteen followed rooms: a page of ten and one of four.
            std::lock_guard<std::mutex> lock(service().mu);
            auto& subs = service().subscriptions["10001"];
            subs = V::array();
            for (int cid = 3101; cid <= 3114; ++cid) subs.push_back(std::to_string(cid));
        }
        auto gameList = [this](bool subscriptions) {
            auto list = std::make_shared<QBGameListController>();
            list->setGid("23");
            list->setIsSubscribeList(subscriptions);
            show(list);
            return PagedScreen{subscriptions ? "/user/getUsersSubscribe" : "/channels/channelpage", list->collectionView(),
                               [list] { return ids(list->listArray()); }, list};
        };
        std::vector<PagedCase> cases{
            {"live tab", [this] {
                 auto live = show(std::make_shared<QBLiveViewController>());
                 return PagedScreen{"/channels/channelpage", live->collectionView(), [live] { return ids(live->listArray()); }, live};
             }, 12, 24},
            {"game list", [gameList] { return gameList(false); }, 12, 14},
            {"subscriptions", [gameList] { return gameList(true); }, 10, 14},
            {"home game page", [this] {
                 auto page = QBHomeSubcribeView::initWithFrame({0, 0, 375, 514}, "DOTA2", "23");
                 window->addSubview(page);
                 return PagedScreen{"/channels/channelpage", page->collectionView(), [page] { return ids(page->listArray()); }, page};
             }, 12, 14},
            {"reminders", [this] {
                 auto remind = show(std::make_shared<LiveRemindController>());
                 return PagedScreen{"/user/getGuanzhu", remind->tableView(), [remind] {
                                        std::vector<std::string> out;
                                        for (auto& m : remind->messages()) out.push_back(base::describe(m->roomID));
                                        return out;
                                    }, remind};
             }, 10, 14},
        };
        for (auto& c : cases) {
            c.open = [this, open = c.open, rooms = c.firstPage] {
                auto screen = open();
                EXPECT_TRUE(loaded(*screen.list));
                EXPECT_EQ(screen.rooms().size(), rooms);
                return screen;
            };
        }
        return cases;
    }
};

TEST_F(PagingTest, EveryPagedListDropsANextPageThatAPullDownOvertook) {
    for (const auto& c : pagedScreens()) {
        SCOPED_TRACE(c.name);
        auto screen = c.open();
        auto footer = kits::RefreshFooter::of(*screen.list);
        // Page 2's reply is held by the service...
        holdNext(screen.path);
        ASSERT_TRUE(footer->pull());
        ASSERT_TRUE(waitHeld(1));
        // ...while a pull-down asks for page 1 again, which answers first.
        ASSERT_TRUE(kits::RefreshHeader::of(*screen.list)->pull());
        ASSERT_TRUE(loaded(*screen.list));
        // The page given up no longer keeps the pull-up control busy.
        EXPECT_FALSE(footer->isRefreshing());
        ASSERT_TRUE(releaseAndSettle());
        // The late page 2 is dropped: it belonged to the replaced list.
        EXPECT_EQ(screen.rooms().size(), c.firstPage);
        // The next pull-up asks for page 2 of the new list.
        ASSERT_TRUE(footer->pull());
        ASSERT_TRUE(pageDone(*footer));
        EXPECT_EQ(screen.rooms().size(), c.twoPages);
        EXPECT_TRUE(inOrderOnce(screen.rooms()));
        screen.list->removeFromSuperview();
    }
}

TEST_F(PagingTest, EveryPagedListComesBackAsItWasAfterAFailedPullDown) {
    for (const auto& c : pagedScreens()) {
        SCOPED_TRACE(c.name);
        auto screen = c.open();
        auto footer = kits::RefreshFooter::of(*screen.list);
        auto header = kits::RefreshHeader::of(*screen.list);
        ASSERT_TRUE(footer->pull());
        ASSERT_TRUE(pageDone(*footer));
        ASSERT_EQ(screen.rooms().size(), c.twoPages);
        auto state = footer->state();
        // A refusal, then a transport error, each answering a pull-down: the rooms and the pull-up control stay.
        for (const char* fault : {"refuse", "fail"}) {
            SCOPED_TRACE(fault);
            sandbox::scriptFault(service(), screen.path, fault);
            ASSERT_TRUE(header->pull());
            ASSERT_TRUE(loaded(*screen.list));
            EXPECT_EQ(screen.rooms().size(), c.twoPages);
            EXPECT_FALSE(footer->isHidden());
            EXPECT_EQ(footer->state(), state);
        }
        // Paging goes on after the pages listed; a list on its last page stays there.
        if (state == kits::RefreshState::Idle) {
            ASSERT_TRUE(footer->pull());
            ASSERT_TRUE(pageDone(*footer));
            EXPECT_GT(screen.rooms().size(), c.twoPages);
        } else {
            EXPECT_FALSE(footer->pull());
        }
        EXPECT_TRUE(inOrderOnce(screen.rooms()));
        screen.list->removeFromSuperview();
    }
}

TEST_F(PagingTest, GameListPullDownHoldsThePullUpUntilItsFirstPage) {
    auto list = showGameList("23", "DOTA2");
    auto grid = list->collectionView();
    auto footer = kits::RefreshFooter::of(*grid);
    auto header = kits::RefreshHeader::of(*grid);
    ASSERT_TRUE(footer->pull());
    ASSERT_TRUE(pageDone(*footer));
    ASSERT_EQ(list->listArray().size(), 14u);
    ASSERT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    // While the pull-down's page 1 is held, no page 2 of it can be asked for: it would land on the old list.
    holdNext("/channels/channelpage");
    ASSERT_TRUE(header->pull());
    ASSERT_TRUE(waitHeld(1));
    EXPECT_TRUE(footer->isHidden());
    EXPECT_FALSE(footer->pull());
    ASSERT_TRUE(releaseAndSettle());
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(list->listArray().size(), 12u);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), kits::RefreshState::Idle);
    // A pull-down that fails keeps the list and gives the pull-up back.
    sandbox::scriptFault(service(), "/channels/channelpage", "fail");
    ASSERT_TRUE(header->pull());
    ASSERT_TRUE(loaded(*grid));
    EXPECT_EQ(list->listArray().size(), 12u);
    EXPECT_FALSE(footer->isHidden());
    ASSERT_TRUE(footer->pull());
    ASSERT_TRUE(pageDone(*footer));
    EXPECT_EQ(list->listArray().size(), 14u);
    EXPECT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    EXPECT_TRUE(inOrderOnce(ids(list->listArray())));
}

TEST_F(PagingTest, FailedNextPageCanBePulledAgain) {
    auto live = show(std::make_shared<QBLiveViewController>());
    auto grid = live->collectionView();
    ASSERT_TRUE(loaded(*grid));
    auto footer = kits::RefreshFooter::of(*grid);
    sandbox::scriptFault(service(), "/channels/channelpage", "fail");
    ASSERT_TRUE(footer->pull());
    ASSERT_TRUE(pageDone(*footer));
    EXPECT_EQ(live->currentPage(), 1);
    EXPECT_EQ(live->listArray().size(), 12u);
    ASSERT_TRUE(footer->pull());
    ASSERT_TRUE(pageDone(*footer));
    EXPECT_EQ(live->currentPage(), 2);
    EXPECT_EQ(live->listArray().size(), 24u);
    EXPECT_TRUE(inOrderOnce(ids(live->listArray())));
}

// A suite of its own: its sandbox holds a thousand rooms.
class ThousandRoomsTest : public PagingTest {
protected:
    static void setCrowd(const std::string& gid, int count) {
        httplib::Client control("127.0.0.1", sandbox_->port());
        // Making a thousand rooms takes the checked build a third of a second of CPU, and on a loaded machine as
        // long as the library's five-second wait for a reply.
        control.set_read_timeout(60);
        auto res = control.Get("/sandbox/discovery/crowd?gid=" + gid + "&count=" + std::to_string(count));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    // Every card ever shown, kept alive so a new card can never take a freed one's address.
    std::set<std::shared_ptr<ui::CollectionViewCell>> cards;
    int pages = 1;
    void look(ui::CollectionView& grid) {
        for (auto& c : grid.visibleCells()) cards.insert(c);
    }
    // A screen at a time down to the end of what is loaded, then the pull-up, until the last page.
    void pageToTheEnd(ui::CollectionView& grid) {
        auto footer = kits::RefreshFooter::of(grid);
        look(grid);
        while (footer->state() != kits::RefreshState::NoMoreData && pages < 100) {
            double end = grid.maximumContentOffset().y;
            for (double y = grid.contentOffset().y; y < end;) {
                y = std::min(y + grid.height(), end);
                grid.setContentOffset({0, y});
                look(grid);
            }
            if (!footer->pull() || !pageDone(*footer)) {
                ADD_FAILURE() << "no page after page " << pages;
                return;
            }
            ++pages;
            look(grid);
        }
        grid.setContentOffset(grid.maximumContentOffset());
        look(grid);
    }
    // The cards of the rows that fit the grid, plus one row.
    static size_t fitPlusRow(ui::CollectionView& grid) {
        const auto& layout = grid.layout();
        double across = grid.width() - layout.sectionInset.left - layout.sectionInset.right + layout.minimumInteritemSpacing;
        auto columns = static_cast<size_t>(std::floor(across / (layout.itemSize.width + layout.minimumInteritemSpacing)));
        double pitch = layout.itemSize.height + layout.minimumLineSpacing;
        return columns * (static_cast<size_t>(std::ceil(grid.height() / pitch)) + 1);
    }
};

TEST_F(ThousandRoomsTest, LiveTabPagesToAThousandRoomsOnCardsThatFitTheGrid) {
    // With the 38 seeded rooms the service lists exactly a thousand.
    setCrowd("30", 1000 - 38);
    auto live = show(std::make_shared<QBLiveViewController>());
    auto grid = live->collectionView();
    ASSERT_TRUE(loaded(*grid));
    pageToTheEnd(*grid);
    EXPECT_EQ(pages, 84);  // 83 pages of 12 and one of 4
    ASSERT_EQ(live->listArray().size(), 1000u);
    EXPECT_TRUE(inOrderOnce(ids(live->listArray())));
    EXPECT_EQ(ids(live->listArray()).back(), "60962");
    // The last rows are on screen, drawn by reused cards.
    auto last = std::dynamic_pointer_cast<QBLiveCollectionCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(999, 0)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->labChannel->text(), "人山人海962");
    EXPECT_EQ(fitPlusRow(*grid), 12u);
    EXPECT_EQ(fitPlusRow(*grid), 12u);
    EXPECT_LE(cards.size(), fitPlusRow(*grid));
    EXPECT_LE(ui::testing::findAllOf<QBLiveCollectionCell>({grid.get(), true}).size(), fitPlusRow(*grid));
}

TEST_F(ThousandRoomsTest, GameListPagesToAThousandRoomsByThePageCount) {
    setCrowd("99", 1000);
    auto list = showGameList("99", "人山人海");
    auto grid = list->collectionView();
    pageToTheEnd(*grid);
    // The reply's page count ends the paging on page 84.
    EXPECT_EQ(pages, 84);
    ASSERT_EQ(list->listArray().size(), 1000u);
    EXPECT_TRUE(inOrderOnce(ids(list->listArray())));
    EXPECT_EQ(ids(list->listArray()).front(), "60001");
    EXPECT_EQ(ids(list->listArray()).back(), "61000");
    auto last = std::dynamic_pointer_cast<MainCollectionCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(999, 0)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->labChannel->text(), "人山人海1000");
    EXPECT_EQ(fitPlusRow(*grid), 12u);
    EXPECT_LE(cards.size(), fitPlusRow(*grid));
}

} // namespace
