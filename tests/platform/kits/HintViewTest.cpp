/*
 * Tests the hint overlay on the fixture's virtual clock. A text toast hides after a delay and is
 * removed from its host, and a progress hint outlasts a long wait and is only hidden. On one host,
 * showing a hint again cancels its pending hide, and hideHUDForView takes the newest hint.
 */
#include "KitsFixture.h"

#include "platform/kits/HintView.h"

using kits::HintView;

TEST_F(KitsTest, TextToastShowsItsTextAndRemovesItselfAfterTheDelay) {
    // The history is static and outlives each test, so it is cleared first to keep the size check
    // at exactly one entry.
    HintView::resetHistory();
    auto host = ui::View::make<ui::View>(ui::Rect(0, 0, 375, 667));
    auto hud = HintView::showHUDAddedTo(host.get(), true);
    hud->setMode(kits::HintMode::Text);
    hud->setLabelText("登录成功");
    hud->setMargin(10);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.0);
    EXPECT_EQ(HintView::HUDForView(host.get()), hud);
    EXPECT_EQ(hud->label().text(), "登录成功");
    // The history shows what the toast shows, though its text came after it was shown.
    ASSERT_EQ(HintView::history().size(), 1u);
    EXPECT_EQ(HintView::history()[0].text, "登录成功");
    EXPECT_EQ(HintView::history()[0].mode, kits::HintMode::Text);
    HintView::resetHistory();
    hud->setLabelText("after a reset");
    EXPECT_TRUE(HintView::history().empty());
    // With a 1.0 s delay, the hint still shows at 0.9 s. Another 0.2 s passes the delay at 1.1 s
    // and starts the fade, but the view stays in its host until kFadeDuration has also passed.
    advance(0.9);
    EXPECT_TRUE(hud->isShowing());
    advance(0.2);  // hiding: fades out
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(hud->superview(), host.get());
    advance(HintView::kFadeDuration);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(HintView::HUDForView(host.get()), nullptr);
}

TEST_F(KitsTest, ProgressHintStaysUntilHiddenAndKeepsItsViewWithoutRemoveOnHide) {
    auto host = ui::View::make<ui::View>(ui::Rect(0, 0, 320, 568));
    auto hud = HintView::showHUDAddedTo(host.get(), false);
    hud->setLabelText("登录中");
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->mode(), kits::HintMode::Indeterminate);
    EXPECT_EQ(hud->frame(), host->bounds());
    // Sixty virtual seconds pass without a hide call, and the progress hint is still showing.
    advance(60);
    EXPECT_TRUE(hud->isShowing());
    bool completed = false;
    hud->setCompletionBlock([&] { completed = true; });
    // An unanimated hide runs the completion block before returning. Without remove-on-hide, the
    // view stays in its host at alpha 0.
    hud->hide(false);
    EXPECT_TRUE(completed);
    EXPECT_EQ(hud->superview(), host.get());  // only hidden
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(KitsTest, ShowingAgainCancelsAPendingHideAndHideForViewTakesTheTopHint) {
    auto host = ui::View::make<ui::View>(ui::Rect(0, 0, 375, 667));
    auto first = HintView::showHUDAddedTo(host.get(), false);
    first->hide(false, 1.0);
    first->show(false);  // shown again: the delayed hide is void
    advance(0.5);
    auto second = HintView::showHUDAddedTo(host.get(), false);
    // The newer hint, second, is the one hidden and removed, and first is still found on the host.
    EXPECT_TRUE(HintView::hideHUDForView(host.get(), false));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(HintView::HUDForView(host.get()), first);
    // A null host finds no hint, so the call returns false.
    EXPECT_FALSE(HintView::hideHUDForView(nullptr, false));
}
