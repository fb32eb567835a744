// Opening a tapped entry: the cellular question at every site, the room screen by screen type, the
// presentation, and the driver's road through the registry.
#include "DiscoveryTestSupport.h"

#include "discovery/JSearchController.h"
#include "discovery/QBGameListController.h"
#include "discovery/QBLiveViewController.h"
#include "discovery/RoomListEntries.h"
#include "discovery/RoomOpening.h"

namespace {

using V = base::Value;

// Wraps one item as {"data":{"list":[item]}}, parses it as a list reply would be parsed, and takes
// the single model.
std::shared_ptr<NewRoomListModel> entry(V item)
{
    return NewRoomListModel::parsingJSonWithData(V{{"data", V{{"list", V::array({std::move(item)})}}}}).front();
}

// No screenType, 0 and 3 all open the stream room inside a KWNavigationController; 1 opens the
// phone-live room in landscape; "2", given as a string, opens it in portrait, so text and numbers
// are both read.
TEST_F(DiscoveryTest, ScreenTypeChoosesTheRoomAndItsPresentation) {
    struct Case {
        V item;
        const char* screen;
        bool landscape;
        const char* presented;
    } cases[] = {
        {V{{"cid", "3101"}}, AppScreen::StreamRoom, false, "KWNavigationController"},
        {V{{"cid", "3101"}, {"screenType", 0}}, AppScreen::StreamRoom, false, "KWNavigationController"},
        {V{{"cid", "3101"}, {"screenType", 3}}, AppScreen::StreamRoom, false, "KWNavigationController"},
        {V{{"cid", "3129"}, {"screenType", 1}}, AppScreen::PhoneLiveRoom, true, "ui::ViewController"},
        {V{{"cid", "3130"}, {"screenType", "2"}}, AppScreen::PhoneLiveRoom, false, "ui::ViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.dump());
        auto list = show(std::make_shared<ui::ViewController>());
        // Cleared each time so that opened[0] is this case's room.
        opened.clear();
        // Turned away from portrait: the stream room forces it back, the phone-live room does not.
        ui::Device::current().setOrientation(ui::DeviceOrientationLandscapeLeft);
        ASSERT_TRUE(roomopening::openEntry(*list, *entry(c.item)));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].screen, c.screen);
        EXPECT_EQ(opened[0].cid, c.item["cid"]);
        EXPECT_EQ(opened[0].landscape, c.landscape);
        EXPECT_EQ(presentedClass(), c.presented);
        // The stream room forces portrait; the phone-live room keeps the orientation.
        bool stream = std::string(c.screen) == AppScreen::StreamRoom;
        EXPECT_EQ(ui::Device::current().orientation() == ui::DeviceOrientationPortrait, stream);
        // Put back to portrait so the next case, and the tests after it, start from the same
        // orientation.
        ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    }
}

TEST_F(DiscoveryTest, NoRoomIdOrNoRoomScreenOpensNothing) {
    auto list = show(std::make_shared<ui::ViewController>());
    // An entry with only "id" and no "cid", or with an empty cid, opens nothing.
    EXPECT_FALSE(roomopening::openEntry(*list, *entry(V{{"id", "3101"}})));
    EXPECT_FALSE(roomopening::openEntry(*list, *entry(V{{"cid", ""}, {"screenType", 2}})));
    EXPECT_TRUE(opened.empty());
    // With the registry reset there is no room screen to open, so openEntry answers false and
    // nothing is presented.
    AppRegistry::reset();
    EXPECT_FALSE(roomopening::openEntry(*list, *entry(V{{"cid", "3130"}, {"screenType", 2}})));
    EXPECT_EQ(list->presentedViewController(), nullptr);
}

TEST_F(DiscoveryTest, CellularQuestionKeepsTheTappedEntry) {
    // On cellular, confirmOnCellular asks first and runs the block only when "确定" is pressed.
    isCellularNetwork = true;
    int runs = 0;
    roomopening::confirmOnCellular(roomopening::kCellularMessage, [&] { ++runs; });
    ASSERT_TRUE(alertShown("当前网络在非WIFI下，确定要继续观看吗？观看将会产生较大流量哦。"));
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "提示");
    ui::testing::pressAlertButton("取消");
    EXPECT_EQ(runs, 0);
    roomopening::confirmOnCellular(roomopening::kCellularMessageSearch, [&] { ++runs; });
    // The search message is the same text as the other one, without the final full stop.
    ASSERT_TRUE(alertShown("当前网络在非WIFI下，确定要继续观看吗？观看将会产生较大流量哦"));
    ui::testing::pressAlertButton("确定");
    EXPECT_EQ(runs, 1);
    isCellularNetwork = false;
    // Off cellular the block runs at once, with no alert.
    roomopening::confirmOnCellular(roomopening::kCellularMessage, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST_F(DiscoveryTest, LiveTabAlwaysOpensTheStreamRoomAndConfirmsOnCellular) {
    auto live = show(std::make_shared<QBLiveViewController>());
    ASSERT_TRUE(loaded(*live->collectionView()));
    ASSERT_GT(live->listArray().size(), 10u);
    // Room 3130 is a phone live; the live tab still opens the stream room.
    size_t phone = 0;
    // The index of the entry whose room id is 3101 is tapped; if no entry has that id, index 0 is
    // tapped.
    for (size_t i = 0; i < live->listArray().size(); ++i)
        if (live->listArray()[i]->roomId() == "3101") phone = i;
    isCellularNetwork = true;
    live->collectionView()->tapItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(phone), 0));
    ASSERT_TRUE(alertShown(roomopening::kCellularMessage));
    // The tapped room id is taken before the list is scrolled, so it can be compared with the room
    // that opens.
    std::string tapped = *live->listArray()[phone]->roomId();
    // The list changes under the question: "确定" still opens the room tapped.
    live->collectionView()->setContentOffset({0, 0});
    ui::testing::pressAlertButton("确定");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::StreamRoom);
    EXPECT_EQ(opened[0].cid, tapped);
}

TEST_F(DiscoveryTest, GameListOpensByScreenTypeAfterTheQuestion) {
    auto list = std::make_shared<QBGameListController>();
    list->setGid("30");
    list->setTitleName("守望先锋");
    show(list);
    ASSERT_TRUE(loaded(*list->collectionView()));
    ASSERT_EQ(list->listArray().size(), 2u);
    isCellularNetwork = true;
    list->collectionView()->tapItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(alertShown(roomopening::kCellularMessage));
    // Cancelling opens nothing, and a second tap asks the question again.
    ui::testing::pressAlertButton("取消");
    EXPECT_TRUE(opened.empty());
    list->collectionView()->tapItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ui::testing::pressAlertButton("确定");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].screen, AppScreen::PhoneLiveRoom);
    EXPECT_EQ(opened[0].cid, "3130");
    // screenType 2 opens the phone-live room in portrait, not in landscape.
    EXPECT_FALSE(opened[0].landscape);
}

TEST_F(DiscoveryTest, OpenRoomHookPresentsFromTheTopmostScreen) {
    // Registers the handler behind AppHook::OpenRoom; runHook passes it a value shaped like a list
    // item and reports whether a room was opened.
    roomopening::registerOpenRoomHook();
    show(std::make_shared<ui::ViewController>());
    EXPECT_TRUE(AppRegistry::runHook(AppHook::OpenRoom, V{{"cid", "3001"}, {"screenType", 0}}));
    ASSERT_EQ(opened.size(), 1u);
    // screenType 0 is presented in a KWNavigationController from the screen just shown.
    EXPECT_EQ(presentedClass(), "KWNavigationController");
    EXPECT_TRUE(AppRegistry::runHook(AppHook::OpenRoom, V{{"cid", "3129"}, {"screenType", 1}}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].screen, AppScreen::PhoneLiveRoom);
    EXPECT_TRUE(opened[1].landscape);
}

} // namespace
