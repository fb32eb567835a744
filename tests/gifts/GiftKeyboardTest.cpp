// The gift panel's bottom bar following the system keyboard as a viewer types a count: raised by a tap on
// the count field, lowered by a tap beside the panel, in portrait and in landscape.
#include "GiftTestSupport.h"

#include "gifts/QBGiftImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

namespace {

namespace t = ui::testing;

class GiftKeyboardTest : public GiftTest {
protected:
    GiftKeyboardTest() { useVirtualClock(); }
    static bool keyboardUp() { return ui::Keyboard::shared().isVisible(); }
    // Past the keyboard's animation: views take no touches while they move.
    void settle() { advance(0.3); }
};

TEST_F(GiftKeyboardTest, TheCountBarRidesTheKeyboardAndSendsFromThere) {
    UserManager::setUid("10001");
    auto panel = open({"3002", "20002"});
    ASSERT_FALSE(panel->giftDetailView()->tiles().empty());
    auto bar = panel->giftBottomView();
    const double H = panel->height(), resting = H - 44;
    ASSERT_DOUBLE_EQ(bar->frame().y(), resting);
    ASSERT_TRUE(t::tap(panel->giftDetailView()->tiles()[0]->imgSelectBtn().get()));

    ASSERT_TRUE(t::tap(bar->tfNum().get()));
    ASSERT_TRUE(keyboardUp());
    settle();
    EXPECT_TRUE(panel->keyBoardIsShow());
    EXPECT_DOUBLE_EQ(bar->frame().y(), H - 216 - 44);
    t::setKeyboardHeight(260);  // a taller keyboard lifts the bar with it
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y(), H - 260 - 44);

    ASSERT_TRUE(t::backspace());
    ASSERT_TRUE(t::type("3"));
    sandbox_->clearRequests();
    ASSERT_TRUE(t::tap(bar->btnSend().get()));
    ASSERT_TRUE(waitFor([&] { return !sentCounts().empty(); }));
    EXPECT_EQ(sentCounts(), (std::vector<std::string>{"3"}));

    // Beside the panel: the first tap only lowers the keyboard, the second closes the panel.
    ASSERT_TRUE(waitFor([] { return t::findText("赠送成功") != nullptr; }));
    advance(2);  // the toast goes
    ASSERT_TRUE(t::tap(panel->buttonTopView().get()));
    EXPECT_FALSE(keyboardUp());
    settle();
    EXPECT_FALSE(panel->keyBoardIsShow());
    EXPECT_DOUBLE_EQ(bar->frame().y(), resting);
    EXPECT_TRUE(panel->superview());
    ASSERT_TRUE(t::tap(panel->buttonTopView().get()));
    advance(0.31);
    EXPECT_FALSE(panel->superview());

    // A closed panel hears no keyboard.
    std::weak_ptr<QBGiftView> gone = panel;
    panel.reset();
    bar.reset();
    EXPECT_TRUE(gone.expired());
    t::raiseKeyboard();
    t::lowerKeyboard();
}

TEST_F(GiftKeyboardTest, LandscapeBarsRiseTogetherAndComeBackToTheGrid) {
    ui::Screen::mainScreen().setLandscape(true);
    window = t::showInKeyWindow(std::make_shared<ui::ViewController>());
    UserManager::setUid("10001");
    auto panel = open({"3002", "20002"}, true, true);
    const double H = panel->height(), W = panel->width();
    const double resting = panel->giftDetailView()->frame().maxY();
    EXPECT_DOUBLE_EQ(resting, H - 44);

    ASSERT_TRUE(t::tap(panel->giftBottomView()->tfNum().get()));
    settle();
    for (const auto& bar : {std::static_pointer_cast<ui::View>(panel->giftTopView()),
                            std::static_pointer_cast<ui::View>(panel->giftBottomView())})
        EXPECT_DOUBLE_EQ(bar->frame().y(), H - 216 - 44);
    EXPECT_DOUBLE_EQ(panel->giftBottomView()->frame().x(), W / 2);

    t::lowerKeyboard();
    settle();
    EXPECT_DOUBLE_EQ(panel->giftTopView()->frame().y(), resting);
    EXPECT_DOUBLE_EQ(panel->giftBottomView()->frame().y(), resting);
}

} // namespace
