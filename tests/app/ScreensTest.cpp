/*
 * Exercises the shared screen base class and its helpers inside a key window: the custom
 * navigation bar layout and page begin and end analytics on push and pop. It also covers
 * short-lived text hints, progress hints kept one per controller, self-dismissing alerts, the
 * custom confirm dialog, and AppMain's text command loop. Most tests switch to a virtual clock and
 * use advance to cross hide delays, and hintsIn collects hint views from a subtree so counts can
 * be checked after each step.
 */
#include "AppTestSupport.h"

#include "app/AppMain.h"
#include "app/ContentManager.h"
#include "app/CustomDialogView.h"
#include "app/UIViewControllerHUD.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/Driver.h"

#include <sstream>

namespace {

class ScreensTest : public AppTest {
protected:
    // Installs the controller as root of a new key window and returns that window.
    std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::ViewController>& root)
    {
        return ui::testing::showInKeyWindow(root);
    }
};

// Collects the hint views findAllOf reports under root as raw pointers, valid only while those
// views stay alive.
std::vector<kits::HintView*> hintsIn(ui::View* root)
{
    std::vector<kits::HintView*> out;
    for (auto* v : ui::testing::findAllOf<kits::HintView>({root, true})) out.push_back(v);
    return out;
}

TEST_F(ScreensTest, BaseBarOnANarrowScreen)
{
    ui::Screen::mainScreen().setSize(320, 568);
    auto screen = std::make_shared<CustomViewController>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    show(nav);
    // The base screen hides the system bar and draws its own. On a 320-wide screen it is 64 tall,
    // the title spans x 80 to 240, the buttons are 65 wide at x 10 and 255 (320 - 65), and a
    // half-point divider sits at y 63.5.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->navView()->frame(), ui::Rect(0, 0, 320, 64));
    EXPECT_EQ(screen->navView()->backgroundColor(), ui::Color::rgb(255, 53, 28));
    EXPECT_EQ(screen->navTitle()->frame(), ui::Rect(80, 20, 160, 44));
    EXPECT_EQ(screen->navTitle()->font(), ui::Font::boldSystem(18));
    EXPECT_EQ(screen->navRightButton()->frame(), ui::Rect(255, 20, 65, 44));
    EXPECT_EQ(screen->navLeftButton()->frame(), ui::Rect(10, 20, 65, 44));
    EXPECT_EQ(screen->navLeftButton()->currentImage().name, "whiteBack");
    EXPECT_EQ(screen->navDividingLine()->frame(), ui::Rect(0, 63.5, 320, 0.5));
    auto indicator = screen->indicatorView();
    EXPECT_EQ(indicator->frame().size, (ui::Size{44, 44}));
    EXPECT_FALSE(indicator->isAnimating());
    // The 44-point indicator animates only between showIndicatorView and hideIndicatorView.
    screen->showIndicatorView();
    EXPECT_TRUE(indicator->isAnimating());
    screen->hideIndicatorView();
    EXPECT_FALSE(indicator->isAnimating());
}

TEST_F(ScreensTest, PushAndPopReportOnePageBeginAndEnd)
{
    useVirtualClock();
    auto root = std::make_shared<CustomViewController>();
    auto nav = std::make_shared<ui::NavigationController>(root);
    show(nav);
    // Settles the first appearance and then clears analytics, so only the pushed screen's events
    // are counted.
    ui::testing::settle();
    kits::Analytics::reset();
    auto screen = std::make_shared<QBLiveViewController>();
    nav->pushViewController(screen, true);
    advance(1);
    // Tapping the bar's left button pops the screen. Filtering by class name then leaves exactly
    // one beginPage followed by one endPage, and the stack is back to its root.
    ASSERT_TRUE(ui::testing::tap(screen->navLeftButton().get()));
    advance(1);
    std::vector<std::pair<std::string, std::string>> screenEvents;
    for (const auto& e : kits::Analytics::events())
        if (e.name == "QBLiveViewController") screenEvents.emplace_back(e.kind, e.name);
    ASSERT_EQ(screenEvents.size(), 2u);
    EXPECT_EQ(screenEvents[0].first, "beginPage");
    EXPECT_EQ(screenEvents[1].first, "endPage");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ScreensTest, ToastIgnoresEmptyTextAndGoesAfterOneSecond)
{
    useVirtualClock();
    auto window = show(std::make_shared<CustomViewController>());
    // Neither a missing nor an empty string shows a hint, but a single space does; that hint is
    // text-only with margin 10 and opacity 0.9.
    ContentManager::showHint(std::nullopt, window);
    ContentManager::showHint(std::string(), window);
    EXPECT_TRUE(hintsIn(window.get()).empty());
    ContentManager::showHint(std::string(" "), window);
    auto hints = hintsIn(window.get());
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]->mode(), kits::HintMode::Text);
    EXPECT_EQ(hints[0]->margin(), 10);
    EXPECT_DOUBLE_EQ(hints[0]->opacity(), 0.9);
    // Still shown at 0.9 s and gone by 1.9 s.
    advance(0.9);
    EXPECT_EQ(hintsIn(window.get()).size(), 1u);
    advance(1.0);
    EXPECT_TRUE(hintsIn(window.get()).empty());
}

TEST_F(ScreensTest, SecondProgressHintHidesTheFirst)
{
    useVirtualClock();
    auto screen = std::make_shared<CustomViewController>();
    show(screen);
    UIViewControllerHUD::hideHud(*screen); // nothing kept: nothing happens
    UIViewControllerHUD::showHudInView(*screen, screen->view(), "加载中");
    // Keeps the first progress hint, so its removal can be checked after the second call replaces
    // it.
    auto first = screen->HUD();
    UIViewControllerHUD::showHudInView(*screen, screen->view(), "再次加载");
    advance(1);
    // After a second the first hint has left its superview, and only the second, indeterminate one
    // remains.
    EXPECT_EQ(first->superview(), nullptr);
    auto hints = hintsIn(screen->view().get());
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]->labelText(), "再次加载");
    EXPECT_EQ(hints[0]->mode(), kits::HintMode::Indeterminate);
    UIViewControllerHUD::hideHud(*screen);
    advance(1);
    EXPECT_TRUE(hintsIn(screen->view().get()).empty());

    // Unlike ContentManager::showHint, this one shows even empty text; it is gone 1.5 s later.
    UIViewControllerHUD::showHint(*screen, "");
    EXPECT_EQ(hintsIn(screen->view().get()).size(), 1u) << "the controller's text hint shows any text";
    advance(1.5);
    EXPECT_TRUE(hintsIn(screen->view().get()).empty());
}

TEST_F(ScreensTest, AlertWithTitleGoesAfterOneSecond)
{
    useVirtualClock();
    auto screen = std::make_shared<CustomViewController>();
    auto window = show(screen);
    // A titled alert with no buttons closes itself; after 1.5 virtual seconds none is visible.
    screen->showAlertWithTitle("已复制");
    ASSERT_TRUE(ui::AlertView::topAlert());
    EXPECT_EQ(ui::AlertView::topAlert()->title(), "已复制");
    EXPECT_EQ(ui::AlertView::topAlert()->numberOfButtons(), 0);
    advance(1.5);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(ScreensTest, ConfirmDialog)
{
    useVirtualClock();
    auto window = show(std::make_shared<CustomViewController>());
    std::vector<long> taps;
    // The dialog covers the window and centres a 260-wide panel. Its two buttons split the width
    // around a 1-point gap: 0 to 129.5 and 130.5 to 260.
    auto dialog = CustomDialogView::initWithTitle("提示", "登录后才能发言", {"取消", "确定"});
    dialog->showWithCompletion([&](long index) { taps.push_back(index); });
    ASSERT_EQ(dialog->superview(), window.get());
    EXPECT_EQ(dialog->frame(), window->bounds());
    const auto& buttons = dialog->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->frame().width(), 129.5);
    EXPECT_EQ(buttons[1]->frame().x(), 130.5);
    EXPECT_EQ(buttons[0]->currentTitleColor(), ui::Color::rgb(100, 100, 100));
    EXPECT_EQ(buttons[1]->currentTitleColor(), ui::Color::rgb(181, 29, 35));
    auto panel = dialog->contentView()->frame();
    EXPECT_EQ(panel.width(), 260);
    EXPECT_DOUBLE_EQ(panel.midX(), window->bounds().midX());
    EXPECT_DOUBLE_EQ(panel.midY(), window->bounds().midY());

    // A second dialog on the same host is not shown and never reports.
    auto second = CustomDialogView::initWithTitle("提示", "确定退出直播吗?", {"取消", "确定"});
    bool secondCalled = false;
    second->showWithCompletion([&](long) { secondCalled = true; });
    EXPECT_EQ(second->superview(), nullptr);

    // Waits 0.3 s so the dialog has finished appearing before the tap.
    advance(0.3);
    ASSERT_TRUE(ui::testing::tapText("确定")) << ui::testing::dump();
    dialog->buttonAction(*buttons[1]); // a second tap while it fades out is not reported

    // Only the first tap is recorded and the dialog is gone 0.5 s later; the refused second dialog
    // never calls back.
    EXPECT_EQ(taps, std::vector<long>{1});
    advance(0.5);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_FALSE(secondCalled);
}

TEST_F(ScreensTest, DialogWithOneButtonAndALongMessage)
{
    useVirtualClock();
    auto window = show(std::make_shared<CustomViewController>());
    auto shortDialog = CustomDialogView::initWithTitle("提示", "短", {"好"});
    auto longDialog = CustomDialogView::initWithTitle("提示", std::string(60, 'x') + "当前网络在非WIFI下，确定要继续直播吗？", {"好"});
    ASSERT_EQ(longDialog->buttons().size(), 1u);
    // A single button takes the full 260-point width, and the longer message makes the content
    // view taller.
    EXPECT_EQ(longDialog->buttons()[0]->frame().width(), 260);
    EXPECT_GT(longDialog->contentViewHeightConstraint(), shortDialog->contentViewHeightConstraint());
    longDialog->seriesAlert = true;
    shortDialog->showWithCompletion(nullptr);
    longDialog->showWithCompletion(nullptr);
    EXPECT_EQ(longDialog->superview(), window.get()) << "series dialogs stack";
    advance(0.3);
    ASSERT_TRUE(ui::testing::tap(longDialog->buttons()[0].get())); // no completion: it only closes
    advance(0.5);
    EXPECT_EQ(longDialog->superview(), nullptr);
    // Closing the top dialog leaves the one beneath it on screen.
    EXPECT_EQ(shortDialog->superview(), window.get());
}

TEST_F(ScreensTest, AppMainDrivesTheFrameFromCommands)
{
    registerRoots();
    // Points the API at a closed local port, so list requests fail without network access.
    setenv("QUIBRA_API_BASE", "http://127.0.0.1:9", 1);
    // tree prints the view tree, tap presses a visible text, echo prints a marker, and unknown
    // commands and missing targets are reported as output lines.
    std::istringstream in("tree\ntap 直播\necho --- after the tap\ntree\nfrobnicate\ntap 不存在\nquit\ntree\n");
    std::ostringstream out;
    EXPECT_EQ(AppMain(in, out), 0);
    unsetenv("QUIBRA_API_BASE");
    auto text = out.str();
    EXPECT_NE(text.find("首页"), std::string::npos) << text;
    EXPECT_NE(text.find("tapped 直播"), std::string::npos);
    EXPECT_NE(text.find("unknown command: frobnicate"), std::string::npos);
    EXPECT_NE(text.find("not found: 不存在"), std::string::npos);
    // The frame is gone once AppMain returns (it releases the delegate before static teardown): the tab
    // chosen shows in the tree printed after the tap.
    auto afterTap = text.substr(text.find("--- after the tap"));
    // item=1 selected in the tree printed after the marker shows the second tab was chosen by the
    // tap.
    EXPECT_NE(afterTap.find("item=1 selected"), std::string::npos) << afterTap;
    EXPECT_FALSE(CustomTabBarController::share());
}

} // namespace
