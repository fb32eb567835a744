/*
 * Tests alerts and action sheets: where they attach when shown, how their button indexes are
 * numbered, which delegate calls a press makes and in what order, and that a dismissed one leaves
 * the view tree. Recorder turns each delegate callback into a string with its index, so one
 * comparison checks a whole call sequence. texts walks the subview tree so a test can find the
 * message an alert shows. Presses go through the ui::testing helpers, by index or title, or
 * through a button found in the view tree.
 */
#include "ControllerTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace uitest;

namespace {
// Each callback appends its kind and index in the order it is called, so a single press that
// clicks and then dismisses reads as {"click 1", "will 1", "did 1"}.
struct Recorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    std::vector<std::string> calls;
    void alertView(ui::AlertView&, long i) override { calls.push_back("click " + std::to_string(i)); }
    void alertViewWillDismiss(ui::AlertView&, long i) override { calls.push_back("will " + std::to_string(i)); }
    void alertViewDidDismiss(ui::AlertView&, long i) override { calls.push_back("did " + std::to_string(i)); }
    void actionSheet(ui::ActionSheet&, long i) override { calls.push_back("sheet " + std::to_string(i)); }
};

// Texts of every label and button title below a view.
void texts(const ui::View& v, std::vector<std::string>& out) {
    // Depth-first, a view before its subviews; labels with empty text are skipped, so only visible
    // text is collected.
    if (auto* l = dynamic_cast<const ui::Label*>(&v); l && !l->text().empty()) out.push_back(l->text());
    for (auto& s : v.subviews()) texts(*s, out);
}
} // namespace

TEST_F(ControllerTest, AlertShowsOnTheKeyWindowAndReportsThePressedButton) {
    auto w = ui::testing::showInKeyWindow(vc("a"));
    Recorder r;
    // With a cancel title and one other title, cancel takes index 0 and the other button takes
    // index 1.
    auto alert = ui::AlertView::make("提示", "当前网络为3G网络，您确定继续播放吗?", &r, "取消", {"确定"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    EXPECT_EQ(alert->window(), w.get());
    EXPECT_EQ(w->subviews().back(), alert);
    std::vector<std::string> shown;
    texts(*alert, shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "当前网络为3G网络，您确定继续播放吗?"), shown.end());

    // Index 5 is past the two buttons, so the press is refused and adds nothing to r.calls, as the
    // next check of the calls shows.
    EXPECT_FALSE(ui::testing::pressAlertButton(5));
    EXPECT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"click 1", "will 1", "did 1"}));
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(ui::testing::topAlert(), nullptr);
    // Once the alert is dismissed no alert is on top, so a press by index has nothing to act on.
    EXPECT_FALSE(ui::testing::pressAlertButton(0));
}

TEST_F(ControllerTest, AlertBlockFormStackingAndDismissByCode) {
    auto w = ui::testing::showInKeyWindow(vc("a"));
    long pressed = -1;
    // An empty cancel title makes no cancel button, so its index is -1 and the only other button
    // takes index 0.
    auto first = ui::AlertView::make("提示", "当前没有可用网络", nullptr, "", {"确定"});
    EXPECT_EQ(first->cancelButtonIndex(), -1);
    first->showWithHandler([&](ui::AlertView&, long i) { pressed = i; });
    // Shown after the first, this alert goes on top of it, and presses reach the top one first.
    auto second = ui::AlertView::make("标题", "", nullptr, "");
    second->show();
    EXPECT_EQ(ui::testing::topAlert(), second);
    EXPECT_EQ(second->numberOfButtons(), 0);
    second->dismissWithClickedButtonIndex(0, true);  // a button-less alert goes by code
    EXPECT_EQ(ui::testing::topAlert(), first);
    EXPECT_EQ(pressed, -1);
    // With the second alert gone the first is on top again; pressing index 0 reaches the handler
    // given to showWithHandler.
    ui::testing::pressAlertButton(0);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), 2u);
}

TEST_F(ControllerTest, AlertButtonTapThroughTheViewTree) {
    auto w = ui::testing::showInKeyWindow(vc("a"));
    Recorder r;
    auto alert = ui::AlertView::make("提示", "x", &r, "取消", {"确定"});
    alert->show();
    std::shared_ptr<ui::Button> ok;
    // A std::function, so the lambda can call itself; it keeps the last matching button found in
    // the subtree.
    std::function<void(const ui::View&)> find = [&](const ui::View& v) {
        for (auto& s : v.subviews()) {
            if (auto b = std::dynamic_pointer_cast<ui::Button>(s); b && b->currentTitle() == "确定") ok = b;
            find(*s);
        }
    };
    find(*alert);
    ASSERT_TRUE(ok);
    // A touch-up-inside on the button reports the same click index to the delegate as
    // pressAlertButton does.
    ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(r.calls.front(), "click 1");
}

// No window is shown in this test, so show() leaves the alert invisible and no press finds it.
TEST_F(ControllerTest, AlertWithoutKeyWindowIsNotShown) {
    auto alert = ui::AlertView::make("提示", "x", nullptr, "确定");
    alert->show();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(ui::testing::pressAlertButton(0));
}

// The destructive button comes first (0), then the others (1, 2), then cancel last (3);
// addButtonWithTitle inserts before cancel, returns 3 and moves cancel to 4.
TEST_F(ControllerTest, ActionSheetIndexesDestructiveOthersThenCancel) {
    auto w = ui::testing::showInKeyWindow(vc("a"));
    Recorder r;
    auto sheet = ui::ActionSheet::make("举报", &r, "取消", "删除", {"色情", "政治"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->addButtonWithTitle("其他"), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet->showInView(w.get());
    EXPECT_EQ(ui::testing::topActionSheet(), sheet);
    EXPECT_TRUE(ui::testing::pressActionSheetButton("政治"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"sheet 2"}));
    EXPECT_EQ(sheet->superview(), nullptr);
}

// The delegate is held through ui::Weak; after d is reset the press still succeeds, but no D is
// left to count it.
TEST_F(ControllerTest, AGoneDelegateHearsNothing) {
    auto w = ui::testing::showInKeyWindow(vc("a"));
    auto owner = vc("owner");
    struct D : RecVC, ui::AlertViewDelegate {
        using RecVC::RecVC;
        int n = 0;
        void alertView(ui::AlertView&, long) override { ++n; }
    };
    auto d = std::make_shared<D>("d", &log);
    auto alert = ui::AlertView::make("t", "m", ui::Weak<ui::AlertViewDelegate>(d), "ok");
    alert->show();
    d.reset();
    EXPECT_TRUE(ui::testing::pressAlertButton(0));  // no crash, nobody called
}
