// The on-air overlay, the timer pill, the viewer-count button and the live-ended view, without the facade.
#include "GoLiveFixture.h"

#include "phonelive/ButtonPeople.h"
#include "phonelive/JLivingView.h"
#include "phonelive/JliveEndView.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/TextMetrics.h"

// Each overlay is laid out from its frame's width W and height H. In portrait, 375 by 667, the
// pill sits at x 260, y 634, and the start button sits at 60, 206, centred as (375 − 255) / 2 and
// (667 − 255) / 2.
TEST_F(GoLiveTest, OverlayFramesFollowTheOrientation) {
    struct Case {
        bool horizontal;
        ui::Rect frame, list;
    };
    // The chat list's frame depends on the orientation: in portrait it starts at y 333.5, half of
    // 667, and in landscape at 5, 49.
    for (const Case& c : {Case{false, {0, 0, 375, 667}, {10, 333.5, 200, 323.5}},
                          Case{true, {0, 0, 667, 375}, {5, 49, 200, 311}}}) {
        auto overlay = std::make_shared<JLivingView>(c.frame, c.horizontal);
        EXPECT_EQ(overlay->tableView->frame(), c.list) << c.horizontal;
        double W = c.frame.width(), H = c.frame.height();
        EXPECT_EQ(overlay->timeLabel->frame(), (ui::Rect{W - 115, H - 33, 110, 28}));
        EXPECT_EQ(overlay->magicButton->frame(), (ui::Rect{W - 186, 0, 44, 44}));
        EXPECT_EQ(overlay->dmButton->frame(), (ui::Rect{W - 54, 0, 44, 44}));
        EXPECT_EQ(overlay->startBg->frame(), c.frame);
        EXPECT_EQ(overlay->startButton->frame(), (ui::Rect{(W - 255) / 2, (H - 255) / 2, 255, 255}));
        // A new overlay shows the state before any connection: no spinner, "未连接", a zero time and
        // a light gray pill.
        EXPECT_FALSE(overlay->indicatorView->isAnimating());
        EXPECT_EQ(overlay->timeLabel->stateView->text(), "未连接");
        EXPECT_EQ(overlay->timeLabel->timeLabel->text(), "00:00:00");
        EXPECT_EQ(overlay->timeLabel->onView->backgroundColor(), ui::Color::lightGray());
        overlay->tableView->timeInvalied();
    }
}

// While the start cover is shown, only the start button takes a tap. Once the cover is hidden, the
// controls under it take taps.
TEST_F(GoLiveTest, OverlayStartCoverTakesEveryTouchBeforeTheLive) {
    auto overlay = std::make_shared<JLivingView>(ui::Rect{0, 0, 375, 667}, false);
    window->addSubview(overlay);
    EXPECT_FALSE(ui::testing::tap(overlay->exitButton.get()));
    EXPECT_FALSE(ui::testing::tap(overlay->magicButton.get()));
    EXPECT_TRUE(ui::testing::tap(overlay->startButton.get()));
    overlay->startBg->setHidden(true);
    EXPECT_TRUE(ui::testing::tap(overlay->magicButton.get()));
    // Taken off the fixture's window so the window does not keep it after this test.
    overlay->removeFromSuperview();
}

TEST_F(GoLiveTest, ViewerCountButtonFitsItsTitle) {
    for (const char* title : {"00", "12345", "观众"}) {
        auto b = std::make_shared<ButtonPeople>(ui::Rect{10, 100, 300, 20});
        b->setTitle(title);
        // The button's width follows its title: the title's width in the 12-point system font,
        // plus 29.
        EXPECT_DOUBLE_EQ(b->frame().width(), ui::TextMetrics::width(title, ui::Font::system(12)) + 29) << title;
        EXPECT_EQ(b->imageRectForContentRect(b->bounds()), (ui::Rect{2, 0, 20, 20}));
    }
    auto overlay = std::make_shared<JLivingView>(ui::Rect{0, 0, 375, 667}, false);
    auto people = overlay->peoButton();
    // peoButton gives back the same button on each call. Its y of 642 is 25 above the overlay's
    // bottom.
    EXPECT_EQ(people, overlay->peoButton());
    EXPECT_EQ(people->currentTitle(), "00");
    EXPECT_EQ(people->frame().y(), 667 - 25);
    EXPECT_EQ(people->superview(), nullptr);  // never shown
    overlay->tableView->timeInvalied();
}

TEST_F(GoLiveTest, EndViewWithoutAvatarStaysWhiteAndOnlyReportsItsClose) {
    struct Delegate : JliveEndViewDelegate {
        int closes = 0;
        void jliveEndViewDidExitButton() override { ++closes; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto end = std::make_shared<JliveEndView>(ui::Rect{0, 0, 375, 667}, false);
    EXPECT_EQ(end->background->image().effect, ui::ImageEffects::kTintBlack);
    // With no duration set, the label shows six zeros after its prefix.
    EXPECT_EQ(end->labTime->text(), "直播时长：000000");
    // The title's y comes from the frame's height: (667 − 120) / 2 − 54 = 219.5.
    EXPECT_EQ(end->labTitle->frame().y(), (667 - 120) / 2.0 - 54);
    EXPECT_TRUE(end->imageAvatar->image().isNull());  // nothing stored: the circle stays white
    end->delegate = delegate;
    window->addSubview(end);
    // Tapping exit calls the delegate exactly once, and the view does not hide itself.
    ASSERT_TRUE(ui::testing::tap(end->exitButton.get()));
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_FALSE(end->isHidden());
    end->removeFromSuperview();
}
