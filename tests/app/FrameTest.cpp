/*
 * Launches the whole application through AppDelegate and checks the frame it builds: four tab
 * navigation stacks with titles and images, and the settings and globals the launch resets. It
 * also covers analytics and social channel setup, reachability alerts, remote notifications,
 * orientation rules, swipe-back gating, and the saving of settings on background and exit. The
 * launch helper registers the tab roots first, because the tab bar is built from them. The last
 * test forks and re-executes this binary with a filter so AppMain runs to process exit in a child,
 * while the parent checks the child's exit status and captured stderr.
 */
#include "AppTestSupport.h"

#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/AppGlobals.h"
#include "app/CustomNavigationController.h"
#include "app/KWNavigationController.h"
#include "app/OutLiveShowScreen.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

class FrameTest : public AppTest {
protected:
    // Registers the tab roots before launching; unregistered tabs would still get a screen, but
    // not the named root classes checked below.
    std::shared_ptr<AppDelegate> launch()
    {
        registerRoots();
        auto delegate = std::make_shared<AppDelegate>();
        // EXPECT rather than ASSERT, because ASSERT needs a void function; a failed launch is
        // recorded and the delegate is still returned.
        EXPECT_TRUE(ui::Application::shared().launch(delegate));
        return delegate;
    }
};

TEST_F(FrameTest, LaunchBuildsTheFourTabFrame)
{
    // Seeds a setting and two globals with values the launch is expected to replace, so the checks
    // after launch show that the launch wrote them.
    base::UserDefaults::standard().setObject("30", "xiumian");
    freeBeanCountdown = 12;
    allowAutorotate = true;
    auto delegate = launch();

    auto key = ui::Application::shared().keyWindow();
    ASSERT_TRUE(key);
    EXPECT_EQ(key, delegate->window());
    EXPECT_EQ(key->backgroundColor(), ui::Color::white());
    ASSERT_EQ(key->rootViewController(), delegate->tabBarVC());
    EXPECT_EQ(CustomTabBarController::share(), delegate->tabBarVC());

    const auto& tabs = delegate->tabBarVC()->viewControllers();
    ASSERT_EQ(tabs.size(), 4u);
    // Parallel arrays indexed by tab position: title, unselected image, selected image and root
    // class for each of the four tabs.
    const char* titles[] = {"首页", "直播", "分类", "我的"};
    const char* images[] = {"tab_home_un", "tab_live", "tab_list", "tab_me"};
    const char* selected[] = {"tab_home_on", "tab_live_on", "tab_list_on", "tab_me_on"};
    const char* roots[] = {"QBHomeViewController", "QBLiveViewController", "QBAllGamesController", "MeViewController"};
    for (size_t i = 0; i < 4; ++i) {
        // Each tab must be wrapped in the app's navigation controller subclass; otherwise the cast
        // yields null and the ASSERT prints the tab index.
        auto nav = std::dynamic_pointer_cast<CustomNavigationController>(tabs[i]);
        ASSERT_TRUE(nav) << i;
        EXPECT_TRUE(nav->isNavigationBarHidden());
        auto root = nav->viewControllers().front();
        EXPECT_EQ(root->className(), roots[i]);
        EXPECT_EQ(root->tabBarItem().title, titles[i]);
        EXPECT_EQ(root->tabBarItem().image.name, images[i]);
        EXPECT_EQ(root->tabBarItem().selectedImage.name, selected[i]);
    }
    // The me tab's root hides the custom navigation view, and the home root's left button carries
    // no image.
    auto me = std::dynamic_pointer_cast<CustomViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(tabs[3])->viewControllers().front());
    EXPECT_TRUE(me->navView()->isHidden());
    auto home = std::dynamic_pointer_cast<CustomViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(tabs[0])->viewControllers().front());
    EXPECT_TRUE(home->navLeftButton()->currentImage().isNull());

    // The launch removes the seeded key, sets the countdown to 300 and turns autorotation off.
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey("xiumian").is_null());
    EXPECT_EQ(freeBeanCountdown, 300);
    EXPECT_FALSE(allowAutorotate);
    EXPECT_TRUE(kits::Analytics::isStarted());
    EXPECT_EQ(kits::Analytics::reportPolicy(), 1);
    EXPECT_EQ(kits::Analytics::channelId(), "App Store");
    EXPECT_EQ(kits::Analytics::appVersion(), "1.4.0");
    // The reachability monitor is notifying, yet right after launch it reports no connection.
    ASSERT_TRUE(delegate->hostReach());
    EXPECT_TRUE(delegate->hostReach()->isNotifying());
    EXPECT_FALSE(delegate->isReachable());
    EXPECT_EQ(kits::SocialKit::channels().size(), 5u);
    // The home tab comes first; its page begin is reported under its class name.
    EXPECT_EQ(delegate->tabBarVC()->selectedIndex(), 0u);
}

TEST_F(FrameTest, SocialKeysComeFromSettings)
{
    // Both variables must be set before launch, which reads them while registering the five social
    // channels. They are removed right after, so later tests see neither.
    setenv("QUIBRA_QQ_APP_ID", "100200300", 1);
    setenv("QUIBRA_WEIBO_APP_SECRET", "s3cr3t", 1);
    launch();
    unsetenv("QUIBRA_QQ_APP_ID");
    unsetenv("QUIBRA_WEIBO_APP_SECRET");
    const auto& channels = kits::SocialKit::channels();
    ASSERT_EQ(channels.size(), 5u);
    EXPECT_EQ(channels[0].name, "sinaweibo");
    EXPECT_EQ(channels[0].appSecret, "s3cr3t");
    EXPECT_EQ(channels[1].name, "wechat_session");
    EXPECT_EQ(channels[2].name, "wechat_timeline");
    EXPECT_EQ(channels[3].name, "qq");
    EXPECT_EQ(channels[3].appKey, "100200300");
    EXPECT_EQ(channels[4].name, "qzone");
    // The URL handler accepts the scheme built from the app id set above and rejects an unrelated
    // scheme.
    EXPECT_TRUE(ui::Application::shared().handOpenURL("tencent100200300://qzapp/mqzone/0"));
    EXPECT_FALSE(ui::Application::shared().handOpenURL("other://x"));
}

// Counts exitLiveRoom calls, so the test can see that losing the network ends a live broadcast.
class OnAirScreen : public OutLiveShowScreen {
public:
    void exitLiveRoom() override { ++exits; }
    int exits = 0;
};

TEST_F(FrameTest, NetworkReports)
{
    auto delegate = launch();
    // Drains the launch-time events and clears alerts, so only alerts caused by the status changes
    // below are counted.
    base::RunLoop::main().drain();
    ui::AlertView::reset();

    kits::Reachability::setSimulatedStatus(kits::NetworkStatus::ReachableViaWWAN);
    base::RunLoop::main().drain();
    EXPECT_TRUE(delegate->isReachable());
    EXPECT_TRUE(isCellularNetwork);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "no room on screen: no alert";

    auto room = std::make_shared<CustomViewController>();
    delegate->setPlayVC(room);
    // Switching to WiFi and back makes a fresh change to cellular while a play screen is set; the
    // alert is checked after the drain delivers both notifications.
    kits::Reachability::setSimulatedStatus(kits::NetworkStatus::ReachableViaWiFi);
    kits::Reachability::setSimulatedStatus(kits::NetworkStatus::ReachableViaWWAN);
    base::RunLoop::main().drain();
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->message(), "当前网络为3G网络，您确定继续播放吗?");
    EXPECT_EQ(ui::AlertView::topAlert()->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(ui::AlertView::topAlert()->buttonTitleAtIndex(1), "确定");
    // Dismisses the cellular alert with its first button, so the next topAlert is the one for
    // losing the network.
    ui::testing::pressAlertButton(0);

    auto onAir = std::make_shared<OnAirScreen>();
    delegate->setLiveShowController(onAir);
    kits::Reachability::setSimulatedStatus(kits::NetworkStatus::NotReachable);
    base::RunLoop::main().drain();
    EXPECT_FALSE(delegate->isReachable());
    EXPECT_FALSE(isCellularNetwork);
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->message(), "当前没有可用网络");
    // Losing the network both raises an alert and asks the live show screen to leave, exactly
    // once.
    EXPECT_EQ(onAir->exits, 1);
}

TEST_F(FrameTest, RemoteNotificationShowsItsAlertText)
{
    launch();
    // The payload's aps.alert text becomes the message of a two-button alert with a fixed title.
    ui::Application::shared().receiveRemoteNotification({{"aps", {{"alert", "主播开播了"}}}});
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "提示");
    EXPECT_EQ(ui::AlertView::topAlert()->message(), "主播开播了");
    EXPECT_EQ(ui::AlertView::topAlert()->numberOfButtons(), 2);
}

TEST_F(FrameTest, UncaughtExceptionReport)
{
    auto text = AppDelegate::exceptionReport("std::runtime_error", "boom", {"0 quibra", "1 libc"});
    EXPECT_EQ(text, "========异常错误报告========\nname:std::runtime_error\nreason:\nboom\ncallStackSymbols:\n0 quibra\n1 libc");
}

TEST_F(FrameTest, OrientationAnswers)
{
    // The tab bar frame allows autorotation but supports only portrait and refuses landscape-left.
    CustomTabBarController frame;
    EXPECT_TRUE(frame.shouldAutorotate());
    EXPECT_EQ(frame.supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
    EXPECT_FALSE(frame.shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientationLandscapeLeft));

    KWNavigationController modal(std::make_shared<CustomViewController>());
    // The modal navigation controller's shouldAutorotate follows the allowAutorotate global as
    // read at call time.
    allowAutorotate = false;
    EXPECT_FALSE(modal.shouldAutorotate());
    allowAutorotate = true;
    EXPECT_TRUE(modal.shouldAutorotate());
    allowAutorotate = false;
    // Landscape-left is in the supported mask until the device reports system version 7.1; after
    // that only landscape-right of the two remains, and the preferred presentation stays portrait.
    EXPECT_TRUE(modal.supportedInterfaceOrientations() & ui::InterfaceOrientationMaskLandscapeLeft);
    ui::Device::current().setSystemVersion("7.1");
    EXPECT_FALSE(modal.supportedInterfaceOrientations() & ui::InterfaceOrientationMaskLandscapeLeft);
    EXPECT_TRUE(modal.supportedInterfaceOrientations() & ui::InterfaceOrientationMaskLandscapeRight);
    EXPECT_EQ(modal.preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientationPortrait);
}

TEST_F(FrameTest, AnimatedPushHidesTheTabBarAndSwipeBackNeverStartsAtTheRoot)
{
    useVirtualClock();
    auto delegate = launch();
    auto nav = std::dynamic_pointer_cast<CustomNavigationController>(delegate->tabBarVC()->viewControllers()[0]);
    // With only the root on the stack, the swipe-back gesture must not begin.
    auto gesture = nav->interactivePopGestureRecognizer();
    ASSERT_TRUE(gesture);
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(*gesture));

    auto screen = std::make_shared<CustomViewController>();
    // An animated push hides the tab bar for the pushed screen and disables the gesture during the
    // transition. After one virtual second the gesture is enabled again and may begin, since the
    // stack now holds two screens.
    nav->pushViewController(screen, true);
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_FALSE(gesture->isEnabled());
    advance(1);
    EXPECT_TRUE(gesture->isEnabled());
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(*gesture));

    auto plain = std::make_shared<CustomViewController>();
    // A push without animation leaves hidesBottomBarWhenPushed false.
    nav->pushViewController(plain, false);
    EXPECT_FALSE(plain->hidesBottomBarWhenPushed());
}

TEST_F(FrameTest, UnsavedSettingsAreWrittenOnGoingToTheBackgroundAndAtTheEnd)
{
    useVirtualClock(); // the store's own timer never fires here: only the application's events write
    auto delegate = launch();
    // Reads the settings file straight from disk and gives a null value when there is nothing to
    // read, so the checks see only what was written.
    auto onDisk = [] {
        auto v = base::PropertyList::readFile(base::UserDefaults::filePath());
        return v ? *v : base::Value();
    };
    base::UserDefaults::standard().setObject("1001", "kUserID");
    // Going to the background writes the pending change to disk at once.
    ui::Application::shared().enterBackground();
    EXPECT_EQ(base::member(onDisk(), "kUserID"), "1001");
    ui::Application::shared().enterForeground();

    base::UserDefaults::standard().removeObjectForKey("kUserID"); // sign-out's removals write nothing themselves
    // Terminating writes the removal, and afterwards the store has nothing left unsaved.
    ui::Application::shared().terminate();
    EXPECT_TRUE(base::member(onDisk(), "kUserID").is_null());
    EXPECT_FALSE(base::UserDefaults::standard().hasUnsavedChanges());
}

// The real entry, run to its end in a process of its own: "quit" and the destruction of static storage
// after it must not touch anything already gone (AddressSanitizer ends the process with an error if so).
constexpr const char* kExitChildHome = "QUIBRA_TEST_EXIT_CHILD_HOME";

// Runs only in the child started by QuitEndsTheProcessCleanly, which sets the home variable; in a
// normal run it is skipped.
TEST(AppExit, ChildQuitsAndEnds)
{
    const char* home = std::getenv(kExitChildHome);
    if (!home) GTEST_SKIP() << "runs as the child of QuitEndsTheProcessCleanly";
    // This plain TEST has no fixture, so the home folder and the tab roots are set up by hand.
    base::AppFolders::setHome(home);
    registerDiscoveryTabRoots();
    registerMeTabRoot();
    // The scripted input taps the me tab and then quits.
    std::istringstream in("tap 我的\nquit\n");
    std::ostringstream out;
    int code = AppMain(in, out);
    // std::exit runs the static destructors that this test is about. Exit code 0 means AppMain
    // returned 0 and printed the tap; otherwise the code is 3.
    std::exit(code == 0 && out.str().find("tapped 我的") != std::string::npos ? 0 : 3);
}

TEST_F(FrameTest, QuitEndsTheProcessCleanly)
{
    const std::string errPath = home.path() + "/child-stderr.txt";
    // The child sends stderr to a file in the temporary home and stdin and stdout to the null
    // device, then re-executes this binary running only the child test.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::setenv(kExitChildHome, home.path().c_str(), 1);
        ::setenv("QUIBRA_API_BASE", "http://127.0.0.1:9", 1); // nothing answers: the lists fail quietly
        ::execl("/proc/self/exe", "test_app", "--gtest_filter=AppExit.ChildQuitsAndEnds", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Waits for the child, then reads all it wrote to stderr for use in the failure messages.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::ifstream errFile(errPath);
    const std::string err((std::istreambuf_iterator<char>(errFile)), {});
    // Passes only on a normal exit with status 0 and with no sanitizer report in stderr.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err;
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
}

} // namespace
