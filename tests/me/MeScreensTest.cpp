// The personal centre page and the screens it opens, against the sandbox.
#include "WalletTestSupport.h"

#include "account/ChangeInfoViewController.h"
#include "app/AppRegistry.h"
#include "app/CustomViewController.h"
#include "discovery/QBGameListController.h"
#include "me/AboutUsViewController.h"
#include "me/MeViewController.h"
#include "me/OutLiveFactory.h"
#include "me/SettingViewController.h"
#include "me/UserRulesViewController.h"
#include "platform/ui/NavigationController.h"
#include "room/PlayManager.h"

namespace {

// Stands in for the screens of other folders, named so a test can see which opened.
class NamedScreen : public CustomViewController {
public:
    // The name becomes the navigation title in viewDidLoad and is what topTitle reports, so a test
    // tells which screen opened by this string alone.
    explicit NamedScreen(std::string name, base::Value args = {}) : name(std::move(name)), args(std::move(args)) {}
    void viewDidLoad() override {
        CustomViewController::viewDidLoad();
        navTitle()->setText(name);
    }
    std::string name;
    base::Value args;
};

// Keeps a copy of the last userData handed to makeOutLiveController and returns a NamedScreen with
// the go-live title, so a test can check both what the page sent and that the screen appeared. The
// streamer test installs it with OutLiveFactory::setShared, and the fixture destructor removes it.
struct RecordingOutLiveFactory : OutLiveFactory {
    base::Value received;
    std::shared_ptr<ui::ViewController> makeOutLiveController(const base::Value& userData) override {
        received = userData;
        return std::make_shared<NamedScreen>("开播设置");
    }
};

class MeScreensTest : public WalletTest {
protected:
    // Each test starts from an empty registry with only the login screen registered, as a
    // NamedScreen with the login title, so any entry routed to AppScreen::Login shows up in
    // topTitle().
    MeScreensTest() {
        AppRegistry::reset();
        AppRegistry::setScreen(AppScreen::Login, [](const base::Value&) { return std::make_shared<NamedScreen>("登录页"); });
    }
    // Resets the registry again and clears the shared go-live factory, so a factory one test
    // installed is never seen by the next.
    ~MeScreensTest() override {
        AppRegistry::reset();
        OutLiveFactory::setShared(nullptr);
    }
    // The navigation controller and the window are kept in fixture fields so they stay alive after
    // this returns; the page is shown in the key window, where the tap helpers look.
    std::shared_ptr<MeViewController> openMe() {
        auto me = std::make_shared<MeViewController>();
        nav = std::make_shared<ui::NavigationController>(me);
        window = ui::testing::showInKeyWindow(nav);
        return me;
    }
    // Gives the NamedScreen name when one is on top, otherwise the top controller's class name,
    // and an empty string when nothing is on top.
    std::string topTitle() {
        auto top = ui::testing::topViewController();
        auto named = std::dynamic_pointer_cast<NamedScreen>(top);
        return named ? named->name : top ? top->className() : "";
    }
    // Section 1 holds the seven menu rows for a signed-out user; when the page adds a streamer
    // section they move to section 2.
    void tapRow(MeViewController& me, int section, int row) { me.tableView()->tapRowAtIndexPath({section, row}); }
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(MeScreensTest, SignedOutMostEntriesOpenTheLoginScreen)
{
    // Signed out, rows 0 to 5 all route to login, row 6 opens settings, the subscriptions entry
    // needs login, and the watch history entry opens its list without it.
    auto me = openMe();
    EXPECT_TRUE(onScreen("未登录"));
    EXPECT_EQ(me->tableView()->numberOfSections(), 2);
    for (int row = 0; row < 6; ++row) {
        tapRow(*me, 1, row);
        ASSERT_TRUE(waitFor([&] { return topTitle() == "登录页"; })) << row;
        // Going back without animation and settling briefly puts the page on top again before the
        // next row is tapped.
        ui::testing::back(false);
        settle(0.1);
    }
    ASSERT_TRUE(ui::testing::tapText("我的订阅"));
    EXPECT_TRUE(waitFor([&] { return topTitle() == "登录页"; }));
    ui::testing::back(false);
    ASSERT_TRUE(ui::testing::tapText("观看记录"));
    // The push is awaited rather than checked at once, then the pushed list must be in
    // recent-watch mode.
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() != me; }));
    auto list = std::dynamic_pointer_cast<QBGameListController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isRecentWatch());
    // Popping without animation makes the page the top again, so the check after tapping row 6
    // sees only what that tap pushed.
    nav->popViewControllerAnimated(false);
    tapRow(*me, 1, 6);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingViewController>(nav->topViewController()));
}

TEST_F(MeScreensTest, SignedInTheHeaderShowsNameAndBalances)
{
    // A fresh sandbox user has 128.50 coins and 3000 beans; signed in, the header shows both, the
    // signed-out label is gone and subscriptions opens the list in subscribe mode instead of
    // login.
    signInFreshUser();
    auto me = openMe();
    EXPECT_TRUE(onScreen("晶币: 128.50"));
    EXPECT_TRUE(onScreen("晶豆: 3000"));
    EXPECT_FALSE(onScreen("未登录"));
    EXPECT_EQ(me->tableView()->numberOfSections(), 2);
    ASSERT_TRUE(ui::testing::tapText("我的订阅"));
    auto list = std::dynamic_pointer_cast<QBGameListController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isSubscribeList());
}

TEST_F(MeScreensTest, TopUpNeedsABoundMobile)
{
    signInFreshUser();
    // An empty mobile makes top-up stop at an alert whose button opens the profile editor for the
    // current user name.
    UserManager::setMobile("");
    openMe();
    ASSERT_TRUE(ui::testing::tapText("我要充值"));
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "先绑定手机再充值哦~");
    ASSERT_TRUE(ui::testing::pressAlertButton("去绑定"));
    auto profile = std::dynamic_pointer_cast<ChangeInfoViewController>(nav->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userName, UserManager::getUserName());

    // Once a mobile is set, the same entry opens the top-up screen instead of the alert.
    UserManager::setMobile("13800000001");
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(ui::testing::tapText("我要充值"));
    EXPECT_TRUE(waitFor([] { return onScreen("晶币充值"); }));
}

TEST_F(MeScreensTest, AStreamerRowOpensTheGoLiveScreenWithAFreshRecord)
{
    signInAs("10001");
    // A user with a cid is treated as a streamer here: the page builds three sections and the
    // go-live row is row 0 of section 1.
    UserManager::setUserCid("3001");
    auto factory = std::make_shared<RecordingOutLiveFactory>();
    OutLiveFactory::setShared(factory);
    base::LogCapture log;
    auto me = openMe();
    ASSERT_EQ(me->tableView()->numberOfSections(), 3);
    EXPECT_TRUE(onScreen("户外直播(测试版,仅限主播试用)"));
    tapRow(*me, 1, 0);
    ASSERT_TRUE(waitFor([] { return onScreen("开播设置"); }));
    // The factory must have received the signed-in uid and a non-empty stream_url.
    EXPECT_EQ(base::stringValue(factory->received["uid"]), "10001");
    EXPECT_FALSE(base::stringValue(factory->received["stream_url"]).empty());
    // The seven rows moved one section down.
    ui::testing::back(false);
    settle(0.1);
    // Row 6 of section 2 is settings, matching row 6 of section 1 in the signed-out layout.
    tapRow(*me, 2, 6);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingViewController>(nav->topViewController()));
}

TEST_F(MeScreensTest, ASessionThatIsNoLongerAStreamersSaysSo)
{
    signInAs("10001");
    UserManager::setUserCid("3001");
    auto me = openMe();
    // Clearing the cid after the page was built leaves the streamer row in place, so the tap
    // reaches the go-live check with a session that has no cid.
    UserManager::setUserCid("");
    tapRow(*me, 1, 0);
    EXPECT_TRUE(onScreen("开播失败,请重新登录!"));
    // The record is fetched again and the page follows it: a streamer again.
    EXPECT_TRUE(waitFor([&] { return UserManager::isAnhor(); }));
}

TEST_F(MeScreensTest, ADeepPullReloadsTheRecordAndTheLogMasksPrivateFields)
{
    // A pull only reloads past a depth between h / 2.5 − 10 and h / 2, where h is the screen
    // height: on an 800-point screen the first pull is 310 points and must not reload, and the
    // second is 400 and must.
    signInAs("10001", "1.00");
    auto me = openMe();
    base::LogCapture log;
    auto& table = *me->tableView();
    table.setContentOffset({0, -ui::Screen::mainScreen().height() / 2.5 + 10});
    me->scrollViewDidEndDragging(table, false);
    settle(0.5);
    // The profile log line is the sign of a reload, so it must be absent after the shallow pull.
    EXPECT_FALSE(log.contains("个人信息"));
    table.setContentOffset({0, -ui::Screen::mainScreen().height() / 2});
    // scrollViewDidScroll is called for the deep pull so the page resizes its background and hides
    // its status bar before the drag ends.
    me->scrollViewDidScroll(table);
    me->scrollViewDidEndDragging(table, false);
    ASSERT_TRUE(waitFor([] { return onScreen("晶币: 128.50"); }));
    EXPECT_TRUE(log.contains("个人信息"));
    // The reload is logged with the profile label, but without the user's mobile or any rtmp
    // stream address.
    EXPECT_FALSE(log.contains("13800000001"));
    EXPECT_FALSE(log.contains("rtmp://"));
    // The background stretches to the pull depth, h / 2, and the status bar stays hidden while the
    // page is pulled.
    EXPECT_DOUBLE_EQ(me->bg()->frame().height(), ui::Screen::mainScreen().height() / 2);
    EXPECT_EQ(me->statusBar()->alpha(), 0);
    table.setContentOffset({0, 0});
    me->scrollViewDidScroll(table);
    // Scrolling back to zero must bring the status bar back to full alpha within one second.
    EXPECT_TRUE(waitFor([&] { return me->statusBar()->alpha() == 1; }, 1));
}

TEST_F(MeScreensTest, SettingsClearTheCacheAndSwitchComments)
{
    // The comment switch is turned on first, so the settings switch must start on.
    PlayManager::setSwitch(true);
    auto settings = std::make_shared<SettingViewController>();
    window = ui::testing::showInKeyWindow(std::make_shared<ui::NavigationController>(settings));
    EXPECT_TRUE(onScreen("0.00M"));
    ASSERT_TRUE(ui::testing::tapText("清理缓存"));
    ASSERT_TRUE(ui::testing::topAlert());
    EXPECT_EQ(ui::testing::topAlert()->message(), "确定要清除缓存吗？");
    // The cached key is written after the alert opens but before it is confirmed, so its removal
    // can only come from the confirmation.
    base::UserDefaults::standard().setObject("x", "subs_cinfo_arr");
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_FALSE(onScreen("0.00M"));
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey("subs_cinfo_arr").is_null());
    auto* sw = ui::testing::findOf<ui::Switch>();
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isOn());
    ASSERT_TRUE(ui::testing::tap(sw));
    // Tapping the switch writes through to PlayManager.
    EXPECT_FALSE(PlayManager::getSwitch());
    ASSERT_TRUE(ui::testing::tapText("关于我们"));
    EXPECT_TRUE(waitFor([] { return onScreen("ZeririRO V1.4.0"); }));
}

TEST_F(MeScreensTest, SettingsStateButtonImagesFollowTheTable)
{
    struct Case {
        const char* state;
        bool sign, task;
        const char* image;
        bool enabled;
    };
    // Each case gives a state, the sign and task flags, and the expected button image and enabled
    // state; in state "2" the sign flag is checked before the task flag, and the unknown state "9"
    // gets no image but stays enabled.
    const Case cases[] = {{"4", true, false, "yiqiandao", false}, {"4", false, false, "yilingqu", false},
                          {"3", false, false, "lingqu", true},    {"2", true, false, "weiqiandao", true},
                          {"2", false, true, "zuorenwu", true},   {"2", false, false, "weiwanchen", false},
                          {"9", false, false, "", true}};
    for (const auto& c : cases) {
        auto item = KeltoSettingItem::itemWithIcon("", "任务", c.state, 0, 7, 0);
        item->isSign = c.sign;
        item->isSettingIcon = c.task;
        KeltoSettingCell cell;
        cell.setItem(item);
        ASSERT_TRUE(cell.stateButton);
        EXPECT_EQ(cell.stateButton->currentImage().name, c.image) << c.state;
        EXPECT_EQ(cell.stateButton->isEnabled(), c.enabled) << c.state;
    }
    // An item with an empty state and zeros gets a cell with none of the switch, detail label,
    // sign-out label or state button.
    auto plain = KeltoSettingItem::itemWithIcon("", "只有标题", "", 0, 0, 0);
    KeltoSettingCell cell;
    cell.setItem(plain);
    EXPECT_FALSE(cell.switchView || cell.detailLabel || cell.signOutLabel || cell.stateButton);
}

TEST_F(MeScreensTest, TheAgreementHasSevenSectionsAndCannotBeEdited)
{
    const auto& paragraphs = UserRulesViewController::paragraphs();
    EXPECT_EQ(paragraphs.size(), 48u);
    int sections = 0;
    // A paragraph without a '.' counts as a section heading: the bool adds 1 or 0.
    for (const auto& p : paragraphs) sections += p.find('.') == std::string::npos;
    EXPECT_EQ(sections, 7);
    auto rules = std::make_shared<UserRulesViewController>();
    window = ui::testing::showInKeyWindow(std::make_shared<ui::NavigationController>(rules));
    EXPECT_TRUE(onScreen("用户协议"));
    // The agreement is shown in a text view the user cannot edit.
    EXPECT_FALSE(rules->userRulesView->isEditable());
}

} // namespace
