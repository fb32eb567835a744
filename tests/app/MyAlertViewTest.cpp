/*
 * Tests MyAlertView in a key window on a virtual clock. show fades the view in at once and eases
 * its scale from 1.2 to identity, and the panel and button frames depend on the window size and
 * the button count. Taps reach a weakly held delegate as button indexes, and hide removes the view
 * after the same animation time.
 */
#include "app/MyAlertView.h"

#include "AppTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/Driver.h"

namespace {

// Delegate that records each tapped button index in order.
struct Recorder : MyAlertViewDelegate {
    std::vector<long> taps;
    void myAlertView(MyAlertView&, long buttonIndex) override { taps.push_back(buttonIndex); }
};

class MyAlertViewTest : public AppTest {
protected:
    MyAlertViewTest()
    {
        useVirtualClock();
        // Each test starts with a plain controller in the key window; show() uses that window as
        // the alert's superview.
        window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    }
    // Restores the main screen, whose size the one-button test changes.
    ~MyAlertViewTest() override { ui::Screen::mainScreen().reset(); }
    std::shared_ptr<ui::Window> window;
};

} // namespace

TEST_F(MyAlertViewTest, ShowsTapsAndHides)
{
    auto delegate = std::make_shared<Recorder>();
    auto alert = MyAlertView::initWithMessage("邀请好友得奖励", delegate, "取消", "去邀请");
    EXPECT_EQ(alert->alpha(), 0);

    alert->show();
    ASSERT_EQ(alert->superview(), window.get());
    EXPECT_EQ(alert->alpha(), 1);
    EXPECT_EQ(alert->transform(), ui::AffineTransform::makeScale(1.2, 1.2));
    // At 0.1 s the scale is still 1.2 and by 0.25 s it is identity, so the scale animation ends
    // between those times.
    advance(0.1);
    EXPECT_EQ(alert->transform(), ui::AffineTransform::makeScale(1.2, 1.2));
    advance(0.15);
    EXPECT_EQ(alert->transform(), ui::AffineTransform::identity());

    const double ws = window->bounds().width(), hs = window->bounds().height();
    // The two-button panel is 250 by 150, centred in the window. The buttons are 95 wide at x 20
    // and 135: 20 + 95 + a 20 gap = 135, leaving 250 - 230 = 20 on the right.
    EXPECT_EQ(alert->panel()->frame(), ui::Rect((ws - 250) / 2, (hs - 150) / 2, 250, 150));
    EXPECT_EQ(alert->line()->frame(), ui::Rect(10, 90, 230, 0.5));
    ASSERT_EQ(alert->buttons().size(), 2u);
    EXPECT_EQ(alert->buttons()[0]->frame(), ui::Rect(20, 104.5, 95, 32));
    EXPECT_EQ(alert->buttons()[1]->frame(), ui::Rect(135, 104.5, 95, 32));
    EXPECT_EQ(alert->picture()->frame().maxY(), hs / 2 - 41);

    ASSERT_TRUE(ui::testing::tapText("去邀请")) << ui::testing::dump();
    ASSERT_TRUE(ui::testing::tapText("取消"));
    // Taps report the button's index: right is 1, left is 0, recorded in tap order.
    EXPECT_EQ(delegate->taps, (std::vector<long>{1, 0}));

    alert->hide();
    EXPECT_EQ(alert->alpha(), 0);
    advance(0.1);
    EXPECT_EQ(alert->superview(), window.get());
    advance(0.15);
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(MyAlertViewTest, OneButtonLayoutFollowsTheWindow)
{
    ui::Screen::mainScreen().setSize(320, 568);
    window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    auto alert = MyAlertView::initWithMessage("奖励已到账", nullptr, "", "知道了");
    // One button on a 320-wide screen gives a 240 by 160 panel at x 40. The lone button is 175
    // wide at (240 - 175) / 2 = 32.5 and carries tag 1.
    EXPECT_EQ(alert->panel()->frame(), ui::Rect(40, (568 - 160) / 2.0, 240, 160));
    EXPECT_EQ(alert->messageLabel()->font().size, 15);
    ASSERT_EQ(alert->buttons().size(), 1u);
    EXPECT_EQ(alert->buttons()[0]->frame(), ui::Rect(32.5, 94.5 + 17, 175, 32));
    EXPECT_EQ(alert->buttons()[0]->tag(), 1);
    EXPECT_EQ(alert->picture()->frame(), ui::Rect(78, 568 / 2.0 - 97, 164, 34));
    alert->show();
    advance(0.2);
    EXPECT_TRUE(ui::testing::tapText("知道了")); // no delegate: nothing to tell
}

TEST_F(MyAlertViewTest, AGoneDelegateGetsNothing)
{
    auto delegate = std::make_shared<Recorder>();
    auto alert = MyAlertView::initWithMessage("邀请", delegate, "取消", "去邀请");
    alert->show();
    advance(0.2);
    delegate.reset();
    // After the last owner releases the delegate, delegate() is null and a tap reports to no one.
    EXPECT_EQ(alert->delegate(), nullptr);
    EXPECT_TRUE(ui::testing::tapText("去邀请"));
}
