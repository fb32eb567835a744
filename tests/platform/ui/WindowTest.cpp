/*
 * Exercises the shared Application object and its windows through the ControllerTest fixture. The
 * lifecycle tests check that state changes reach the delegate in a fixed order and post their
 * notifications once each. The URL tests check that a URL is accepted only with an installed or
 * known scheme, and that openedURLs records only accepted ones. The settings tests check the
 * status bar, the idle timer and the clamping of the system volume. The window tests check how the
 * key window is chosen and that VolumeView's slider stays in step with the system volume in both
 * directions.
 */
#include "ControllerTestSupport.h"

using namespace uitest;

namespace {
// Records each callback's name in call order, so one comparison checks the whole sequence.
struct AppDelegate : ui::ApplicationDelegate {
    std::vector<std::string> calls;
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationWillResignActive(ui::Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { calls.push_back("foreground"); }
    void applicationDidBecomeActive(ui::Application&) override { calls.push_back("active"); }
    bool handleOpenURL(ui::Application&, const std::string& url) override {
        calls.push_back("open " + url);
        return true;
    }
};
} // namespace

TEST_F(ControllerTest, ApplicationStatesPostNotificationsInPlatformOrder) {
    auto d = std::make_shared<AppDelegate>();
    auto& app = ui::Application::shared();
    std::vector<std::string> notes;
    // Only the background and foreground notifications are observed, so the list shows how often
    // each one was posted.
    for (const char* n : {ui::ApplicationDidEnterBackgroundNotification, ui::ApplicationWillEnterForegroundNotification})
        base::NotificationCenter::defaultCenter().addObserver(
            this, n, [&](const base::Notification& note) { notes.push_back(note.name); });
    EXPECT_TRUE(app.launch(d));
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Background);
    // This repeated call adds nothing: the expected call list and notification list each contain
    // the background step only once.
    app.enterBackground();  // already there
    app.enterForeground();
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
    // Going to the background passes through "resign" first, and coming back passes through
    // "foreground" before "active".
    EXPECT_EQ(d->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active"}));
    EXPECT_EQ(notes, (std::vector<std::string>{ui::ApplicationDidEnterBackgroundNotification,
                                               ui::ApplicationWillEnterForegroundNotification}));
    // The URL is forwarded to the delegate, which records it with an "open " prefix and returns
    // true.
    EXPECT_TRUE(app.handOpenURL("wx123://oauth"));
    EXPECT_EQ(d->calls.back(), "open wx123://oauth");
}

TEST_F(ControllerTest, OpenURLRecordsOnlyWhatCanBeOpened) {
    auto& app = ui::Application::shared();
    // A custom scheme counts as openable only after setInstalledScheme marks it installed.
    EXPECT_FALSE(app.canOpenURL("mqq://"));
    app.setInstalledScheme("mqq", true);
    EXPECT_TRUE(app.canOpenURL("mqq://"));
    // Only the accepted https URL is recorded; the javascript: string and the string with no
    // scheme are rejected and left out.
    EXPECT_TRUE(app.openURL("https://itunes.apple.com/app/id1"));
    EXPECT_FALSE(app.openURL("javascript:alert(1)"));
    EXPECT_FALSE(app.openURL("no scheme"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://itunes.apple.com/app/id1"}));
}

TEST_F(ControllerTest, StatusBarIdleTimerAndVolume) {
    auto& app = ui::Application::shared();
    app.setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.lastStatusBarAnimation(), ui::StatusBarAnimation::Fade);
    // A hidden status bar reports zero height.
    EXPECT_EQ(app.statusBarHeight(), 0);
    app.setIdleTimerDisabled(true);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    double heard = -1;
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::SystemVolumeDidChangeNotification,
        [&](const base::Notification& n) { heard = base::floatValue(base::member(n.userInfo, "volume")); });
    // 1.4 is out of range, so both the stored volume and the posted "volume" value are clamped to
    // 1.0.
    app.setSystemVolume(1.4);
    EXPECT_EQ(app.systemVolume(), 1.0);
    EXPECT_EQ(heard, 1.0);
}

TEST_F(ControllerTest, KeyWindowFollowsTheWindowsShown) {
    // Showing "a" in the key window loads it and makes it appear, which produces the log checked
    // below.
    auto first = ui::testing::showInKeyWindow(vc("a"));
    auto second = std::make_shared<ui::Window>();
    second->makeKeyAndVisible();
    EXPECT_EQ(ui::Application::shared().keyWindow(), second);
    EXPECT_EQ(ui::Application::shared().windows().size(), 2u);
    second->setHidden(true);
    // Hiding the key window hands key status back to the remaining visible window.
    EXPECT_EQ(ui::Application::shared().keyWindow(), first);
    // Changing the key window does not make "a" appear again, so the log holds only its first load
    // and appearance.
    EXPECT_EQ(take(), (Log{"a.load", "a.willAppear", "a.didAppear"}));
    first->setHidden(true);
    EXPECT_EQ(take(), (Log{"a.willDisappear", "a.didDisappear"}));
}

#include "platform/ui/VolumeView.h"

TEST_F(ControllerTest, TheVolumeViewSliderSetsTheSystemVolume) {
    auto& app = ui::Application::shared();
    app.setSystemVolume(0.25);
    auto volume = std::make_shared<ui::VolumeView>(ui::Rect(-1000, -100, 100, 100));
    std::shared_ptr<ui::Slider> slider;
    // The slider is found by its type among the subviews; if there were several matches, the last
    // one would be kept.
    for (auto& v : volume->subviews())
        if (auto s = std::dynamic_pointer_cast<ui::VolumeSlider>(v)) slider = s;
    ASSERT_TRUE(slider);
    // A new slider starts at the current system volume.
    EXPECT_EQ(slider->value(), 0.25);
    // The sync runs both ways: moving the slider sets the system volume, and a later system change
    // moves the slider.
    slider->setValue(0.8);
    EXPECT_EQ(app.systemVolume(), 0.8);
    app.setSystemVolume(0.1);
    EXPECT_EQ(slider->value(), 0.1);
}
