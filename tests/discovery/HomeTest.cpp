// The home screen: its channel tabs, the channel editor (seeding, taps, drags, hit areas, saving) and the
// recommend page's sections.
#include "DiscoveryTestSupport.h"

#include "discovery/HomeRecommendModels.h"
#include "discovery/OrderViewController.h"
#include "discovery/QBGameListController.h"
#include "discovery/RoomOpening.h"
#include "discovery/QBHomeViewController.h"
#include "discovery/TouchViewModel.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Presentation.h"
#include "support/NoFreeDescriptors.h"

#include <filesystem>

namespace {

std::vector<std::string> titles(const ChannelList& list)
{
    std::vector<std::string> out;
    for (auto& m : list) out.push_back(m->title);
    return out;
}

std::vector<std::string> tiles(const TileList& list)
{
    std::vector<std::string> out;
    for (auto& t : list) out.push_back(t->touchViewModel()->title);
    return out;
}

class HomeTest : public DiscoveryTest {
protected:
    std::shared_ptr<QBHomeViewController> open() {
        auto home = show(std::make_shared<QBHomeViewController>());
        EXPECT_TRUE(loaded(*home->recommandView->gameTableView));
        return home;
    }
    std::shared_ptr<OrderViewController> openEditor(QBHomeViewController& home) {
        home.orderViewOut();
        auto editor = home.orderViewController();
        EXPECT_TRUE(waitFor([&] { return editor->isFilled(); }, 20));
        return editor;
    }
    void close(QBHomeViewController& home) {
        home.onClickBackAction();
        waitFor([&] { return home.orderViewController() == nullptr; }, 5);
    }
    // A finger on a tile: down at its centre, moved to `to` (container points), up.
    static void drag(TouchView& tile, ui::Point to) {
        ui::Touch t;
        ui::Point centre{tile.frame().midX(), tile.frame().midY()};
        auto* container = tile.superview();
        auto window = [&](ui::Point p) { return container->convertPointTo(p, nullptr); };
        t.location = window(centre);
        tile.touchesBegan({t});
        t.location = window(to);
        tile.touchesMoved({t});
        tile.touchesEnded({t});
    }
    static void tap(TouchView& tile) {
        ui::Touch t;
        t.location = tile.superview()->convertPointTo({tile.frame().midX(), tile.frame().midY()}, nullptr);
        tile.touchesBegan({t});
        tile.touchesEnded({t});
    }
};

TEST_F(HomeTest, BuiltInTabsUntilAChannelFileHoldsTabs) {
    auto home = open();
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟", "CS:GO"}));
    ASSERT_EQ(home->btnArr.size(), 4u);
    EXPECT_DOUBLE_EQ(home->btnArr[1]->frame().width(), (375 - 34) / 4.0);
    EXPECT_EQ(home->selectedButton, home->btnArr[0].get());
    auto page = std::dynamic_pointer_cast<QBHomeSubcribeView>(home->vcArr[1]);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->gid(), "23");
    EXPECT_FALSE(std::filesystem::exists(channelfiles::inUsePath()));
    // Tapping a title shows its page.
    home->onClickButtonTitle(*home->btnArr[2]);
    EXPECT_DOUBLE_EQ(home->contentScrollView->contentOffset().x, 2 * 375.0);

    channelfiles::write({TouchViewModel::initWithTitle("推荐", "0")}, channelfiles::inUsePath());
    auto single = open();
    ASSERT_EQ(single->btnArr.size(), 1u);
    EXPECT_DOUBLE_EQ(single->btnArr[0]->bounds().size.width, 375 - 34.0);
    EXPECT_EQ(single->vcArr.size(), 1u);
}

// A channel file that cannot be read holds the user's tab order: it is kept aside as it was and said once,
// and the screens go on as on a first launch (built-in tabs, the editor seeds new files).
TEST_F(HomeTest, ADamagedChannelFileIsKeptAsideAndTheScreensStartAsOnAFirstLaunch) {
    const std::string folder = std::filesystem::path(channelfiles::inUsePath()).parent_path().string();
    std::filesystem::create_directories(folder);
    const std::string damaged = base::PropertyList::archiveObject(
        base::Value::array({base::Value{{"title", "推荐"}, {"urlString", "0"}}}), channelfiles::kClassTag).substr(0, 60);
    std::ofstream(channelfiles::inUsePath(), std::ios::binary) << damaged;
    // A killed write left half a file beside the other one.
    const std::string leftover = channelfiles::otherPath() + ".tmp-Ab12Cd";
    std::ofstream(leftover) << "half";
    base::LogCapture log;
    auto home = open();
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟", "CS:GO"}));
    std::string aside;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("modelArray0.swh.unreadable-", 0) == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(base::readFileBytes(aside), damaged);
    EXPECT_TRUE(log.contains("cannot be read; moved to " + aside)) << log.joined();
    auto editor = openEditor(*home);
    EXPECT_EQ(tiles(editor->viewArr1), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟", "CS:GO"}));
    EXPECT_EQ(titles(channelfiles::read(channelfiles::inUsePath())).size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(base::readFileBytes(aside), damaged);
    size_t said = 0;
    for (auto& line : log.lines()) said += line.find("cannot be read") != std::string::npos;
    EXPECT_EQ(said, 1u) << log.joined();
}

// Channel files that cannot be opened (no descriptor left) may hold the user's order: the editor then has no
// lists, and closing it writes nothing over them.
TEST_F(HomeTest, ChannelFilesThatCannotBeOpenedAreNotWrittenOverByTheEditor) {
    auto home = open();
    auto editor = openEditor(*home);
    channelfiles::write({TouchViewModel::initWithTitle("推荐", "0"), TouchViewModel::initWithTitle("CS:GO", "2")},
                        channelfiles::inUsePath());
    channelfiles::write({TouchViewModel::initWithTitle("DOTA2", "23")}, channelfiles::otherPath());
    const auto inUse = base::readFileBytes(channelfiles::inUsePath());
    const auto others = base::readFileBytes(channelfiles::otherPath());
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        editor->setSubViewsWithTitleAry({"推荐", "DOTA2", "英雄联盟", "CS:GO"}, {"0", "23", "1", "2"});
    }
    EXPECT_FALSE(editor->isFilled());
    close(*home);
    EXPECT_EQ(base::readFileBytes(channelfiles::inUsePath()), inUse);
    EXPECT_EQ(base::readFileBytes(channelfiles::otherPath()), others);
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "CS:GO"}));
}

TEST_F(HomeTest, SwipeHalfwayBlendsBothTitles) {
    auto home = open();
    home->contentScrollView->setContentOffset({1.5 * 375, 0});
    home->scrollViewDidScroll(*home->contentScrollView);
    EXPECT_NEAR(home->btnArr[1]->transform().a, 1.05, 1e-9);
    EXPECT_NEAR(home->btnArr[2]->transform().a, 1.05, 1e-9);
    EXPECT_EQ(home->selectedButton, nullptr);
}

TEST_F(HomeTest, EditorSeedsTheFilesAndTapsMoveTiles) {
    auto home = open();
    auto editor = openEditor(*home);
    // Signed out: the reply's games seed the files, the first four in use.
    EXPECT_EQ(tiles(editor->viewArr1), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟", "CS:GO"}));
    ASSERT_GE(editor->viewArr2.size(), 4u);
    EXPECT_EQ(titles(channelfiles::read(channelfiles::inUsePath())).size(), 4u);
    std::string first = editor->viewArr2[0]->touchViewModel()->title;
    // "推荐" never moves.
    tap(*editor->viewArr1[0]);
    EXPECT_EQ(editor->viewArr1[0]->touchViewModel()->title, "推荐");
    // A tile of the other list joins the list in use at its end; one in use goes to the end of the other.
    tap(*editor->viewArr2[0]);
    EXPECT_EQ(editor->viewArr1.back()->touchViewModel()->title, first);
    tap(*editor->viewArr1[1]);
    EXPECT_EQ(editor->viewArr2.back()->touchViewModel()->title, "DOTA2");
    // Six in use: a seventh is refused with the notice.
    tap(*editor->viewArr2[0]);
    tap(*editor->viewArr2[0]);
    ASSERT_EQ(editor->viewArr1.size(), 6u);
    tap(*editor->viewArr2[0]);
    EXPECT_EQ(editor->viewArr1.size(), 6u);
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "最多可以订阅六个频道");
    auto inUse = tiles(editor->viewArr1);
    close(*home);
    EXPECT_EQ(titles(channelfiles::read(channelfiles::inUsePath())), inUse);
    EXPECT_EQ(titles(home->titleArr), inUse);
    ASSERT_EQ(home->btnArr.size(), 6u);
    EXPECT_DOUBLE_EQ(home->btnArr[0]->frame().width() / 1.1, (375 - 34) / 4.0);
}

TEST_F(HomeTest, EditorSlidesOverTheStatusBarAndTheStripFollowsWhenItHasGone) {
    useVirtualClock();
    auto home = open();
    auto editor = openEditor(*home);
    // Open: over the whole screen at once (the slide's end state), dark status bar text.
    EXPECT_EQ(editor->view()->frame(), ui::Rect(0, 0, 375, 667));
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    tap(*editor->viewArr1[3]);
    home->onClickBackAction();
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_DOUBLE_EQ(editor->view()->frame().origin.y, -home->view()->bounds().size.height);
    // The half-second slide out ends before the editor goes and the strip is rebuilt.
    advance(0.49);
    EXPECT_EQ(home->orderViewController(), editor);
    EXPECT_EQ(home->btnArr.size(), 4u);
    advance(0.02);
    EXPECT_EQ(home->orderViewController(), nullptr);
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟"}));
    EXPECT_EQ(home->btnArr.size(), 3u);
}

TEST_F(HomeTest, DragsReorderAndCrossLists) {
    auto home = open();
    auto editor = openEditor(*home);
    auto geo = OrderGeometry::current();
    auto slot = [&](ui::Point p) { return ui::Point{p.x + geo.w / 2, p.y + geo.t / 2}; };
    // CS:GO onto the second slot of the list in use: inserted at index 1.
    drag(*editor->viewArr1[3], slot(geo.slotInUse(1)));
    EXPECT_EQ(tiles(editor->viewArr1), (std::vector<std::string>{"推荐", "CS:GO", "DOTA2", "英雄联盟"}));
    // Onto the first slot ("推荐"): nothing moves.
    drag(*editor->viewArr1[2], slot(geo.slotInUse(0)));
    EXPECT_EQ(tiles(editor->viewArr1), (std::vector<std::string>{"推荐", "CS:GO", "DOTA2", "英雄联盟"}));
    // Into the other list's first slot, where that list is drawn.
    std::string other0 = editor->viewArr2[0]->touchViewModel()->title;
    drag(*editor->viewArr1[1], slot(geo.slotOther(0)));
    EXPECT_EQ(editor->viewArr2[0]->touchViewModel()->title, "CS:GO");
    EXPECT_EQ(editor->viewArr2[1]->touchViewModel()->title, other0);
    // Every tile sits at its slot again after the drag.
    for (size_t i = 0; i < editor->viewArr2.size(); ++i) EXPECT_EQ(editor->viewArr2[i]->frame().origin, geo.slotOther(i));
}

TEST_F(HomeTest, ClosingBeforeTheListsArriveKeepsTheStoredOrder) {
    channelfiles::write({TouchViewModel::initWithTitle("推荐", "0"), TouchViewModel::initWithTitle("CS:GO", "20")},
                        channelfiles::inUsePath());
    auto home = open();
    home->orderViewOut();
    // Closed at once: the reply still on its way is dropped, nothing is written.
    home->onClickBackAction();
    settle(1.0);
    EXPECT_EQ(titles(channelfiles::read(channelfiles::inUsePath())), (std::vector<std::string>{"推荐", "CS:GO"}));
    EXPECT_FALSE(std::filesystem::exists(channelfiles::otherPath()));
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "CS:GO"}));
    EXPECT_EQ(home->orderViewController(), nullptr);
}

TEST_F(HomeTest, SignedInTabsFollowTheServiceAndClosingSendsThem) {
    signIn();
    auto home = open();
    auto editor = openEditor(*home);
    EXPECT_EQ(titles(home->titleArr), (std::vector<std::string>{"推荐", "DOTA2", "英雄联盟", "CS:GO"}));
    tap(*editor->viewArr1[3]);
    sandbox_->clearRequests();
    close(*home);
    std::string gids;
    waitFor([&] {
        for (auto& r : sandbox_->requests())
            for (auto& [k, v] : r.query)
                if (r.path == "/User/setSubGame" && k == "gids") gids = v;
        return !gids.empty();
    });
    EXPECT_EQ(gids, "0,23,17");
}

TEST_F(HomeTest, RecommendPageSectionsAndTaps) {
    auto home = open();
    auto table = home->recommandView->gameTableView;
    ASSERT_EQ(table->data.size(), 4u);
    EXPECT_EQ(home->recommandView->bannerArr.size(), 3u);
    EXPECT_EQ(home->recommandView->bannerImages.size(), 3u);
    EXPECT_EQ(home->recommandView->hotView->btnTitle->titleLabel()->text(), "热门直播");
    EXPECT_NEAR(GameTableView::headerHeight(), 60.3, 0.05);
    EXPECT_NEAR(GameTableView::rowHeight(), 251.3, 0.05);
    // The fourth section has two rooms: a tap on card 2 shows "视频不存在".
    ASSERT_EQ(table->data[3]->data.size(), 2u);
    auto cell = std::make_shared<GameTableViewCell>();
    cell->setFrame({0, 0, 375, GameTableView::rowHeight()});
    window->addSubview(cell);
    cell->loadDataWithModel(table->data[3]);
    int taps = 0;
    cell->onTapCellBlock = [&](const std::shared_ptr<MainPageCellModel>&) { ++taps; };
    ui::testing::tap(cell->cards[1].get());
    EXPECT_EQ(taps, 1);
    ui::testing::tap(cell->cards[2].get());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(onScreen("视频不存在"));
    // A banner of a phone live in portrait opens the phone-live room with its img_url.
    home->goLiveRoom(home->recommandView->bannerArr[2]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::PhoneLiveRoom);
    EXPECT_EQ(opened[0].cid, "3130");
    EXPECT_FALSE(opened[0].landscape);
    // A section header hands its game to the full list.
    home->goMoreGameListWithGid("17", "英雄联盟");
    ui::testing::settle();
    auto pushed = std::dynamic_pointer_cast<QBGameListController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->gid(), "17");
}

TEST_F(HomeTest, CarouselTurnsOnItsOwnAndATapOpensTheBannerShown) {
    useVirtualClock();
    auto home = open();
    auto carousel = home->recommandView->scrollView;
    ASSERT_EQ(carousel->imageURLStringsGroup().size(), 3u);
    EXPECT_EQ(carousel->currentIndex(), 0);
    // Every five seconds the next banner, endlessly, its caption with it.
    advance(4.9);
    EXPECT_EQ(carousel->currentIndex(), 0);
    advance(0.2);
    EXPECT_EQ(carousel->currentIndex(), 1);
    auto caption = [&] { return carousel->titleLabel()->text(); };
    EXPECT_NE(caption().find("ZeririRO赛事专题"), std::string::npos);
    advance(5);
    EXPECT_EQ(carousel->currentIndex(), 2);
    advance(5);
    EXPECT_EQ(carousel->currentIndex(), 0);
    EXPECT_NE(caption().find(home->recommandView->bannerTitles[0]), std::string::npos);
    // A finger on the banner shown opens what it stands for: here the phone live in portrait.
    advance(10);
    ASSERT_EQ(carousel->currentIndex(), 2);
    ASSERT_TRUE(ui::testing::tap(carousel.get()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::PhoneLiveRoom);
    EXPECT_EQ(opened[0].cid, "3130");
    EXPECT_FALSE(opened[0].landscape);
}

TEST_F(HomeTest, HotStripTapOpensThatRoom) {
    auto home = open();
    auto strip = home->recommandView->hotView->hotCollectionView;
    ASSERT_GE(home->recommandView->hotliveArray.size(), 2u);
    std::string cid = home->recommandView->hotliveArray[1]->roomId().value_or("");
    strip->layoutIfNeeded();
    // On cellular data the question comes first; "确定" opens the card tapped, in a navigation stack of its own.
    isCellularNetwork = true;
    auto card = static_cast<ui::CollectionView&>(*strip).cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(card);
    ASSERT_TRUE(ui::testing::tap(card.get()));
    ASSERT_TRUE(alertShown(roomopening::kCellularMessage));
    EXPECT_TRUE(opened.empty());
    ui::testing::pressAlertButton("确定");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::StreamRoom);
    EXPECT_EQ(opened[0].cid, cid);
    EXPECT_EQ(presentedClass(), "KWNavigationController");
}

TEST_F(HomeTest, WebBannerAsksOnCellularThenOpensThePage) {
    auto home = open();
    isCellularNetwork = true;
    home->goLiveRoom(home->recommandView->bannerArr[1]);
    ASSERT_TRUE(alertShown(roomopening::kCellularMessage));
    ui::testing::pressAlertButton("确定");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(presentedClass(), "KWNavigationController");
}

TEST_F(HomeTest, ABannerOpensOnlyAWebAddressAsAPage) {
    auto home = open();
    struct Case {
        const char* address;
        bool opens;
    };
    for (const auto& c : {Case{"https://www.zeririro.com/notice/1", true}, Case{"HTTP://www.zeririro.com/a", true},
                          Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false},
                          Case{"data:text/html,<script>1</script>", false}, Case{"www.zeririro.com", false}}) {
        SCOPED_TRACE(c.address);
        auto banner = std::make_shared<ModelBanner>();
        banner->img_url = c.address;
        home->pushViewController(banner);
        auto shown = home->presentedViewController();
        EXPECT_EQ(shown != nullptr, c.opens);
        EXPECT_TRUE(opened.empty());
        if (shown) {
            EXPECT_EQ(shown->className(), "KWNavigationController");
            shown->dismissViewControllerAnimated(false);
            ui::Presentation::finishPending();
        }
    }
}

} // namespace
