/*
 * Tests the view controller lifecycle: lazy view loading, appearance callbacks when a window's
 * root changes, modal presentation and dismissal, transitions that end when the main run loop's
 * clock passes ui::kTransitionDuration, containment in navigation and tab controllers, and
 * orientation rules. Each test compares the expected lifecycle entries in order; the entries with
 * a "+" suffix appear only in the animated transitions here. Presentation state is shared between
 * presenter and presented, and dismissing from a presenter removes everything above it.
 */
#include "ControllerTestSupport.h"

#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"

using namespace uitest;
using ui::testing::settle;

// The view loads on first access only, so a second view() call returns the same view and logs no
// second load; it fills the 375 by 667 screen and passes responder events to its controller.
TEST_F(ControllerTest, ViewLoadsOnceOnFirstAccessAndFillsTheScreen) {
    auto a = vc("a");
    EXPECT_FALSE(a->isViewLoaded());
    auto v = a->view();
    EXPECT_EQ(a->view(), v);
    EXPECT_EQ(take(), (Log{"a.load"}));
    EXPECT_EQ(v->frame(), ui::Rect(0, 0, 375, 667));
    EXPECT_EQ(v->nextResponder(), a.get());
}

// A hidden window's root loads its view but gets no appearance calls until makeKeyAndVisible;
// replacing the root makes the old one disappear before the new one loads and appears.
TEST_F(ControllerTest, WindowRootAppearsWhenShownAndDisappearsWhenReplaced) {
    auto a = vc("a"), b = vc("b");
    auto w = std::make_shared<ui::Window>();
    w->setRootViewController(a);
    EXPECT_EQ(take(), (Log{"a.load"}));  // a hidden window shows nothing yet
    w->makeKeyAndVisible();
    EXPECT_TRUE(w->isKeyWindow());
    EXPECT_EQ(ui::Application::shared().keyWindow(), w);
    EXPECT_EQ(take(), (Log{"a.willAppear", "a.didAppear"}));
    w->setRootViewController(b);
    EXPECT_EQ(take(), (Log{"a.willDisappear", "a.didDisappear", "b.load", "b.willAppear", "b.didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), w.get());
}

TEST_F(ControllerTest, PresentingHidesThePresenterAndDismissingBringsItBack) {
    auto a = vc("a"), b = vc("b");
    auto w = ui::testing::showInKeyWindow(a);
    take();
    bool presented = false;
    // Animated: the load and both will-calls happen at once, while the did-calls and the
    // completion wait until the transition time has passed.
    a->presentViewController(b, true, [&] { presented = true; });
    EXPECT_EQ(take(), (Log{"b.load", "a.willDisappear+", "b.willAppear+"}));
    EXPECT_FALSE(presented);  // the completion waits for the animation
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    // Advancing a little past kTransitionDuration makes sure the transition's end has been
    // reached.
    base::RunLoop::main().advance(ui::kTransitionDuration + 0.01);
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(), (Log{"a.didDisappear+", "b.didAppear+"}));
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(b->view()->window(), w.get());

    bool dismissed = false;
    // Dismissal mirrors presentation: b's willDisappear comes before a's willAppear, and settle
    // finishes the animation and runs the completion.
    b->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_EQ(take(), (Log{"b.willDisappear+", "a.willAppear+"}));
    EXPECT_FALSE(dismissed);
    settle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(take(), (Log{"b.didDisappear+", "a.didAppear+"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), w.get());
    EXPECT_EQ(b->view()->superview(), nullptr);
}

// With nav as the window's root, a child's presentation is made by nav, yet the child a still
// reports b as its presented controller.
TEST_F(ControllerTest, PresentingFromAChildUsesTheRootAndDismissingAChainRemovesAll) {
    auto a = vc("a"), b = vc("b"), c = vc("c");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto w = ui::testing::showInKeyWindow(nav);
    a->presentViewController(b, false);
    EXPECT_EQ(b->presentingViewController(), nav);
    EXPECT_EQ(a->presentedViewController(), b);  // children see their root's presentation
    b->presentViewController(c, false);
    take();
    // Dismissing from the bottom of the chain takes everything above the presenter away at once.
    nav->dismissViewControllerAnimated(false);
    // Only c, the visible top, and a, which comes back, get callbacks; b, already covered by c,
    // gets none.
    EXPECT_EQ(take(), (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(w->topViewController(), a);
}

TEST_F(ControllerTest, PresentingTwiceOrDismissingNothingIsHarmless) {
    auto a = vc("a"), b = vc("b"), c = vc("c");
    auto w = ui::testing::showInKeyWindow(a);
    a->presentViewController(b, false);
    bool ran = false;
    // A presenter already presenting refuses a second presentation, and that call's completion
    // never runs.
    a->presentViewController(c, false, [&] { ran = true; });  // already presenting: refused
    EXPECT_FALSE(ran);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    b->dismissViewControllerAnimated(false);
    bool completed = false;
    // Even with nothing presented, the completion runs; the test checks it after draining the run
    // loop.
    a->dismissViewControllerAnimated(false, [&] { completed = true; });  // nothing presented
    base::RunLoop::main().drain();
    EXPECT_TRUE(completed);
}

// Dismissing while the presentation is still animating finishes that presentation first, so its
// completion has already run (1 completion); settle then ends the dismissal (2) and leaves no
// pending transitions.
TEST_F(ControllerTest, StartingATransitionFinishesTheOneInFlight) {
    auto a = vc("a"), b = vc("b");
    auto w = ui::testing::showInKeyWindow(a);
    int completions = 0;
    a->presentViewController(b, true, [&] { ++completions; });
    b->dismissViewControllerAnimated(true, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::Appeared);
    EXPECT_EQ(b->appearanceState(), ui::AppearanceState::Disappeared);
    EXPECT_EQ(ui::Presentation::pendingCount(), 0u);
}

// Containment is set up before any window exists; navigationController and tabBarController are
// found through the chain of containers.
TEST_F(ControllerTest, ChildControllersKnowTheirContainers) {
    auto a = vc("a"), child = vc("child");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav});
    a->addChildViewController(child);
    a->view()->addSubview(child->view());
    child->didMoveToParentViewController(a.get());
    EXPECT_EQ(child->parentViewController(), a.get());
    EXPECT_EQ(child->navigationController(), nav);
    EXPECT_EQ(child->tabBarController(), tabs);
    take();
    auto w = ui::testing::showInKeyWindow(tabs);
    // Appearance reaches the child whose view is in its parent's view.
    EXPECT_EQ(take(), (Log{"a.willAppear", "child.willAppear", "a.didAppear", "child.didAppear"}));
    // Removal clears the parent link, and with it the navigation controller found through that
    // parent.
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(child->navigationController(), nullptr);
}

namespace {
// The test flips allow while the controller is shown, to refuse or permit a turn at runtime.
class Landscape : public ui::ViewController {
public:
    bool allow = true;
    bool shouldAutorotate() const override { return allow; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAllButUpsideDown; }
};
class PortraitOnly : public ui::ViewController {
public:
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
};
} // namespace

// The change notification is posted even when the turn is refused; only the status bar
// orientation, screen width and frames show whether it took place.
TEST_F(ControllerTest, ForcedDeviceOrientationTurnsOnlyControllersThatAllowIt) {
    auto root = std::make_shared<PortraitOnly>();
    auto room = std::make_shared<Landscape>();
    auto w = ui::testing::showInKeyWindow(root);
    int changes = 0;
    base::NotificationCenter::defaultCenter().addObserver(this, ui::DeviceOrientationDidChangeNotification,
                                                          [&](const base::Notification&) { ++changes; });
    auto& app = ui::Application::shared();
    auto& screen = ui::Screen::mainScreen();

    ui::Device::current().setOrientation(3);  // the portrait-only frame refuses
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(app.statusBarOrientation(), 1);
    EXPECT_EQ(screen.width(), 375);

    ui::Device::current().setOrientation(1);
    root->presentViewController(room, false);
    room->allow = false;
    ui::Device::current().setOrientation(3);
    EXPECT_EQ(app.statusBarOrientation(), 1);  // not while it says no
    room->allow = true;
    // Going back to 1 before asking for 3 again makes the request a new change now that allow is
    // true.
    ui::Device::current().setOrientation(1);
    ui::Device::current().setOrientation(3);
    EXPECT_EQ(app.statusBarOrientation(), 3);
    // After the turn, width and height are swapped: the screen is 667 wide and the presented
    // view's frame is 667 by 375.
    EXPECT_EQ(screen.width(), 667);
    EXPECT_EQ(room->view()->frame(), ui::Rect(0, 0, 667, 375));

    // Back to a portrait-only presenter: the screen turns back.
    room->dismissViewControllerAnimated(false);
    EXPECT_EQ(app.statusBarOrientation(), 1);
    EXPECT_EQ(root->view()->frame(), ui::Rect(0, 0, 375, 667));
}

// A new screen size applies to windows and controller views made after it; the loop ends on 375 by
// 667, the size the other tests expect.
TEST_F(ControllerTest, ScreenSizesAndBrightness) {
    auto& s = ui::Screen::mainScreen();
    for (auto [w, h] : {std::pair{320.0, 568.0}, {414.0, 736.0}, {375.0, 667.0}}) {
        s.setSize(w, h);
        auto win = std::make_shared<ui::Window>();
        EXPECT_EQ(win->frame(), ui::Rect(0, 0, w, h));
        auto a = vc("a");
        EXPECT_EQ(a->view()->frame(), ui::Rect(0, 0, w, h));
    }
    // Brightness is clamped to the range 0 to 1: 1.7 reads back as 1.0 and -1 as 0.0.
    s.setBrightness(1.7);
    EXPECT_EQ(s.brightness(), 1.0);
    s.setBrightness(-1);
    EXPECT_EQ(s.brightness(), 0.0);
}
