/*
 * Exercises navigation and tab bar controllers shown in a key window and checks the order of
 * life-cycle and delegate calls. Controllers made by vc write their calls to the shared log, and
 * take() returns what has been logged since its last call, so each test clears the log before the
 * step it checks. Entries from animated transitions end with a +. Calling settle lets an animated
 * transition finish, and the did-calls arrive only then. Gesture, back and tap helpers from the
 * testing driver stand in for user input.
 */
#include "ControllerTestSupport.h"

using namespace uitest;
using ui::testing::settle;

namespace {
// Logs the navigation delegate's will-show and did-show calls. The cast assumes every controller
// shown is a RecVC.
struct NavDelegate : ui::NavigationControllerDelegate {
    Log* log;
    explicit NavDelegate(Log* l) : log(l) {}
    void willShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
        log->push_back("willShow " + static_cast<RecVC&>(vc).name());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
        log->push_back("didShow " + static_cast<RecVC&>(vc).name());
    }
};

// Records each should and did call by title; allow decides whether a user's selection goes ahead.
struct TabDelegate : ui::TabBarControllerDelegate {
    bool allow = true;
    std::vector<std::string> seen;
    bool shouldSelectViewController(ui::TabBarController&, ui::ViewController& vc) override {
        seen.push_back("should " + vc.title());
        return allow;
    }
    void didSelectViewController(ui::TabBarController&, ui::ViewController& vc) override {
        seen.push_back("did " + vc.title());
    }
};
} // namespace

TEST_F(ControllerTest, PushAndPopRunTheLifeCycleInOrder) {
    auto a = vc("a"), b = vc("b");
    auto nav = std::make_shared<ui::NavigationController>(a);
    NavDelegate d(&log);
    nav->setDelegate(&d);
    auto w = ui::testing::showInKeyWindow(nav);
    take();
    nav->pushViewController(b, true);
    // An animated push loads b, tells the delegate, and sends only the will-calls for now; the
    // did-calls wait for the animation.
    EXPECT_EQ(take(), (Log{"b.load", "willShow b", "a.willDisappear+", "b.willAppear+"}));
    EXPECT_EQ(b->navigationController(), nav);
    settle();
    EXPECT_EQ(take(), (Log{"a.didDisappear+", "b.didAppear+", "didShow b"}));
    // Once the push has settled, a's view is taken out of the hierarchy.
    EXPECT_EQ(a->view()->superview(), nullptr);

    EXPECT_EQ(nav->popViewControllerAnimated(true), b);
    EXPECT_EQ(b->navigationController(), nav);  // still its parent while it leaves
    settle();
    EXPECT_EQ(take(), (Log{"willShow a", "b.willDisappear+", "a.willAppear+", "b.didDisappear+", "a.didAppear+",
                           "didShow a"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // never pops the root
    nav->pushViewController(a, false);                           // already in the stack
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerTest, PopToRootOnlyTheTopSeesTheLifeCycle) {
    auto a = vc("a"), b = vc("b"), c = vc("c");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto w = ui::testing::showInKeyWindow(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The popped controllers come back from bottom to top: b, then c.
    EXPECT_EQ(popped, (std::vector<ui::ViewController::Ptr>{b, c}));
    // Only the leaving top controller and the arriving root get life-cycle calls; b, in the
    // middle, gets none. No entry has a + because the pop was not animated.
    EXPECT_EQ(take(), (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->childViewControllers().size(), 1u);
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).empty());
}

TEST_F(ControllerTest, NavigationBarHiddenAndTitle) {
    auto a = vc("a");
    a->setTitle("首页");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto w = ui::testing::showInKeyWindow(nav);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->navigationBar()->topTitle(), "首页");
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isHidden());
}

namespace {
// Refuses the swipe at the root, as an application's navigation controller does.
struct GuardedNav : ui::NavigationController, ui::GestureRecognizerDelegate {
    using ui::NavigationController::NavigationController;
    int asked = 0;
    // Counts every time it is asked, and lets the swipe begin only when more than the root is on
    // the stack.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
        ++asked;
        return viewControllers().size() > 1;
    }
};
} // namespace

TEST_F(ControllerTest, SwipeBackPopsUnlessDisabledOrRefused) {
    auto a = vc("a"), b = vc("b");
    auto nav = std::make_shared<GuardedNav>(a);
    auto w = ui::testing::showInKeyWindow(nav);
    // The recognizer's delegate is set to the controller itself through a Weak wrapper.
    nav->interactivePopGestureRecognizer()->setDelegate(ui::Weak<ui::GestureRecognizerDelegate>(nav.get()));
    EXPECT_FALSE(ui::testing::swipeBack());  // at the root the delegate refuses
    EXPECT_GE(nav->asked, 1);

    nav->pushViewController(b, false);
    // A disabled recognizer stops the swipe even with two controllers on the stack.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    EXPECT_FALSE(ui::testing::swipeBack());
    EXPECT_EQ(nav->topViewController(), b);

    nav->interactivePopGestureRecognizer()->setEnabled(true);
    EXPECT_TRUE(ui::testing::swipeBack());
    settle();
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ControllerTest, HidesBottomBarWhenPushedHidesTheTabBarUntilBackAtRoot) {
    auto home = vc("home"), live = vc("live"), detail = vc("detail");
    home->setTitle("首页");
    live->setTitle("直播");
    auto nav0 = std::make_shared<ui::NavigationController>(home);
    auto nav1 = std::make_shared<ui::NavigationController>(live);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->addChildViewController(nav0);
    tabs->addChildViewController(nav1);
    auto w = ui::testing::showInKeyWindow(tabs);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The tab bar hides as soon as the push starts, before settling, and comes back only when the
    // pop returns nav0 to its root.
    detail->setHidesBottomBarWhenPushed(true);
    nav0->pushViewController(detail, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    settle();
    nav0->popViewControllerAnimated(true);
    settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ControllerTest, TabsSelectByCodeWithoutDelegateAndByTapThroughIt) {
    auto a = vc("a"), b = vc("b");
    a->setTitle("首页");
    b->setTitle("直播");
    a->tabBarItem().title = "首页";
    a->tabBarItem().image = ui::Image::named("tab_home_un");
    a->tabBarItem().selectedImage = ui::Image::named("tab_home_on");
    b->tabBarItem().title = "直播";
    auto tabs = std::make_shared<ui::TabBarController>();
    TabDelegate d;
    tabs->setDelegate(&d);
    tabs->setViewControllers({a, b});
    auto w = ui::testing::showInKeyWindow(tabs);
    auto buttons = tabs->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->title(), "首页");
    // The first tab is selected, so its button shows the selected image; after the switch it shows
    // the plain one.
    EXPECT_EQ(buttons[0]->currentImage().name, "tab_home_on");
    EXPECT_EQ(buttons[0]->titleLabel()->text(), "首页");
    take();

    tabs->setSelectedIndex(1);
    // Selecting by code never consults the delegate, and b loads only when it is first selected.
    EXPECT_TRUE(d.seen.empty());
    EXPECT_EQ(take(), (Log{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(tabs->tabBar()->buttons()[0]->currentImage().name, "tab_home_un");

    d.allow = false;
    // A user's selection asks shouldSelect first. A refusal keeps index 1 and sends no did-call,
    // which is why seen holds two shoulds but only one did.
    EXPECT_FALSE(tabs->selectTabByUser(0));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    d.allow = true;
    EXPECT_TRUE(tabs->selectTabByUser(0));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(d.seen, (std::vector<std::string>{"should 首页", "should 首页", "did 首页"}));
    EXPECT_EQ(w->topViewController(), a);
    tabs->setSelectedIndex(7);  // out of range: ignored
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(ControllerTest, BackPopsThenDismisses) {
    auto a = vc("a"), b = vc("b"), room = vc("room");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto w = ui::testing::showInKeyWindow(nav);
    nav->pushViewController(b, false);
    auto modal = std::make_shared<ui::NavigationController>(room);
    b->presentViewController(modal, false);
    EXPECT_EQ(ui::testing::topViewController(), room);
    EXPECT_EQ(ui::testing::topPresentedViewController(), modal);
    // back dismisses the presented navigation controller before it pops b, and it returns false
    // once only the root remains.
    EXPECT_TRUE(ui::testing::back());
    EXPECT_EQ(ui::testing::topViewController(), b);
    EXPECT_TRUE(ui::testing::back());
    EXPECT_EQ(ui::testing::topViewController(), a);
    EXPECT_FALSE(ui::testing::back());
}

#include "platform/ui/testing/Driver.h"

TEST_F(ControllerTest, TappingTabsAndAlertButtonsThroughTheTouchDriver) {
    auto a = vc("a"), b = vc("b");
    a->tabBarItem().title = "首页";
    b->tabBarItem().title = "直播";
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    auto w = ui::testing::showInKeyWindow(tabs);
    EXPECT_TRUE(ui::testing::tapText("直播"));
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    long pressed = -1;
    ui::AlertView::make("提示", "当前没有可用网络", nullptr, "确定")->showWithHandler([&](ui::AlertView&, long i) {
        pressed = i;
    });
    EXPECT_NE(ui::testing::findText("当前没有可用网络"), nullptr);
    ui::testing::tapText("首页");  // the alert covers the tabs
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(ui::testing::tapText("确定"));
    // The alert's only button reports index 0 to the handler, and the alert is gone after the tap.
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(ui::testing::findText("当前没有可用网络"), nullptr);
}
