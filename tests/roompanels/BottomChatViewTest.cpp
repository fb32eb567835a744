// The chat page of the lower half: the input bar's three places, sending, the panels, taps, and the box.
#include "PanelsTestSupport.h"

#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "room/PlayManager.h"
#include "roompanels/QBPlayerLiveBottomChatView.h"
#include "roompanels/QBPlayerLiveBoxClaim.h"
#include "roompanels/QBPlayerLiveBoxTimeModel.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "service/UserManager.h"

namespace {

namespace t = ui::testing;

// Host stands in for the room and records what the page reports: each sent message, plus the field
// text and system keyboard visibility at the moment of sending, and each panel request by button
// type.
struct Host : QBPlayerLiveBottomChatViewDelegate {
    std::vector<std::string> sent;
    std::vector<int> panels;
    std::string fieldWhenSent;
    bool keyboardUpWhenSent = false;
    std::shared_ptr<QBPlayerLiveKeyboardView> bar;
    // Send callback. The type must be 0 in these tests. The field text and keyboard state are read
    // inside the call, so a test can check that the page cleared the field and dismissed the
    // keyboard before it notified the host.
    void playerLiveBottomChatView(QBPlayerLiveBottomChatView&, int type, const std::string& message) override {
        EXPECT_EQ(type, 0);
        sent.push_back(message);
        // bar is set by the fixture before any tap, so this read reaches the page's own keyboard
        // view.
        fieldWhenSent = bar->textField()->text();
        keyboardUpWhenSent = ui::Keyboard::shared().isVisible();
    }
    // Panel callback: GiftAndBeanButtonsAskForThePanels expects 1 from the gift button and 2 from
    // the bean button at rest.
    void playerLiveBottomChatView(QBPlayerLiveBottomChatView&, int buttonType) override { panels.push_back(buttonType); }
};

class BottomChatViewTest : public PanelsTest {
protected:
    // Page height. The bar shows 40 points at the page's foot, so its resting y is H - 40 = 260.
    static constexpr double H = 300;
    BottomChatViewTest() {
        // The box countdown model is a shared singleton, so it is reset on both setup and teardown
        // to keep one test's timer out of the next.
        QBPlayerLiveBoxTimeModel::sharedInstance().reset();
        // A non-empty uid counts as signed in, which the box needs in order to show.
        UserManager::setUid("10001");
        page = std::make_shared<QBPlayerLiveBottomChatView>(ui::Rect{0, 367, 375, H});
        // host->bar is set before the delegate is attached, so the send callback can read the
        // field from the first send on.
        host->bar = page->keyboardView();
        page->chatDelegate = host;
        window->addSubview(page);
    }
    ~BottomChatViewTest() override { QBPlayerLiveBoxTimeModel::sharedInstance().reset(); }
    // barY is measured in page coordinates: 260 at rest, H - 190 = 110 with the emoji keyboard up,
    // and H - kb - 40 above the system keyboard.
    double barY() const { return page->keyboardView()->y(); }
    // The right button's image tells its role: "chat_delete" while typing and "playlive_bean" at
    // rest.
    std::string rightImage() const { return page->keyboardView()->beanButton()->currentImage().name; }
    std::string toggleImage() const { return page->keyboardView()->faceButton()->currentImage().name; }
    // The newest toast on the key window.
    std::string toast() const {
        auto hud = kits::HintView::HUDForView(window.get());
        // With no HUD on the window there is no toast, and an empty string is returned.
        return hud ? hud->labelText() : std::string();
    }

    std::shared_ptr<QBPlayerLiveBottomChatView> page;
    // The default member initializer runs before the constructor body, so host already exists when
    // the body sets host->bar.
    std::shared_ptr<Host> host = std::make_shared<Host>();
};

TEST_F(BottomChatViewTest, BuildsListBoxAndBarInOrder) {
    // The order is list, box, bar, so the bar is drawn above the others. The bar is 190 tall from
    // y 260, which leaves 150 points below the page for the emoji keyboard.
    ASSERT_EQ(page->subviews().size(), 3u);
    EXPECT_EQ(page->subviews()[0], page->chatTableView());
    EXPECT_EQ(page->subviews()[1], page->boxView());
    EXPECT_EQ(page->subviews()[2], page->keyboardView());
    EXPECT_EQ(page->chatTableView()->frame(), (ui::Rect{0, 0, 375, H - 40}));
    EXPECT_EQ(page->keyboardView()->frame(), (ui::Rect{0, H - 40, 375, 190}));
    EXPECT_EQ(page->boxView()->frame(), (ui::Rect{315, H - 130, 55, 75}));
    EXPECT_TRUE(page->boxView()->isHidden());
    EXPECT_EQ(page->chatTableView()->backgroundColor(), ui::Color::white());
}

// A load with an empty uid keeps the box hidden, and a null model keeps the earlier cid. Once
// signed in, next_times "65" shows as 1:05 on the label and starts the box's timer.
TEST_F(BottomChatViewTest, BoxShowsOnlyForASignedInViewer) {
    UserManager::setUid("");
    page->loadChatViewDataWithModel(model({{"cid", "3002"}}));
    EXPECT_TRUE(page->boxView()->isHidden());
    page->loadChatViewDataWithModel(nullptr);
    EXPECT_EQ(page->liveModel->cid, "3002");
    UserManager::setUid("10001");
    PlayManager::setLivingRoomBoxKey(base::Value{{"next_key", "2"}, {"next_times", "65"}});
    page->loadChatViewDataWithModel(model({{"cid", "3002"}}));
    EXPECT_FALSE(page->boxView()->isHidden());
    EXPECT_EQ(page->boxView()->timeLabel()->text(), "1:05");
    EXPECT_TRUE(page->boxView()->holdsTimer());
}

// Tapping the field raises the system keyboard and lifts the bar above it. The toggle then drops
// the system keyboard and sets the bar at 110, where 110 + 190 = 300 puts the whole emoji area
// inside the page.
TEST_F(BottomChatViewTest, ToggleWhileTypingSwitchesToTheEmojiKeyboard) {
    useVirtualClock();
    ASSERT_TRUE(t::tap(page->keyboardView()->textField().get()));
    advance(0.25);  // a moving bar takes no touches
    double kb = ui::Keyboard::shared().height();
    EXPECT_TRUE(page->keyboardIsShow);
    EXPECT_EQ(barY(), H - kb - 40);
    EXPECT_EQ(rightImage(), "chat_delete");
    EXPECT_FALSE(page->keyboardView()->isBeanButtonImg);

    ASSERT_TRUE(t::tap(page->keyboardView()->faceButton().get()));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(barY(), H - 190);
    EXPECT_EQ(toggleImage(), "outlive_keyboard");
    advance(0.25);
    // Both flags read false once the slide has finished, while the emoji keyboard is up.
    EXPECT_FALSE(page->isFaceButtonState);
    EXPECT_FALSE(page->isClickFaceButton);

    // And back: the toggle brings the system keyboard up and the bar above it.
    ASSERT_TRUE(t::tap(page->keyboardView()->faceButton().get()));
    // Tapping the toggle again brings back the system keyboard and the "chat_smile" image, and the
    // right button keeps sending.
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(barY(), H - kb - 40);
    EXPECT_EQ(toggleImage(), "chat_smile");
    EXPECT_EQ(rightImage(), "chat_delete");
}

// The delegate sees an empty field and no system keyboard, so the page clears and dismisses before
// it reports. After a second the bar is back at 260 with the bean image.
TEST_F(BottomChatViewTest, SendFromAboveTheKeyboardClosesItFirst) {
    useVirtualClock();
    ASSERT_TRUE(t::tap(page->keyboardView()->textField().get()));
    advance(0.25);
    t::type("666");
    // While text is being typed, the right button sends rather than asking for the bean panel.
    ASSERT_TRUE(t::tap(page->keyboardView()->beanButton().get()));
    ASSERT_EQ(host->sent, std::vector<std::string>{"666"});
    EXPECT_EQ(host->fieldWhenSent, "");
    EXPECT_FALSE(host->keyboardUpWhenSent);
    advance(1);
    EXPECT_EQ(barY(), H - 40);
    EXPECT_EQ(rightImage(), "playlive_bean");
    EXPECT_TRUE(page->keyboardView()->isBeanButtonImg);
    EXPECT_TRUE(page->isFaceButtonState);
}

// Sending from the emoji keyboard clears the field but leaves the bar at 110, so the emoji
// keyboard stays up.
TEST_F(BottomChatViewTest, SendWithTheEmojiKeyboardUpKeepsItUp) {
    useVirtualClock();
    ASSERT_TRUE(t::tap(page->keyboardView()->faceButton().get()));
    advance(0.25);
    ASSERT_EQ(barY(), H - 190);
    // The face code becomes the message exactly as given.
    page->keyboardView()->selectedFacialView("[f:5]");
    ASSERT_TRUE(t::tap(page->keyboardView()->beanButton().get()));
    EXPECT_EQ(host->sent, std::vector<std::string>{"[f:5]"});
    EXPECT_EQ(page->keyboardView()->textField()->text(), "");
    advance(1);
    EXPECT_EQ(barY(), H - 190);
}

TEST_F(BottomChatViewTest, TapOnTheListCollapsesButATapInsideTheBarDoesNot) {
    useVirtualClock();
    ASSERT_TRUE(t::tap(page->keyboardView()->faceButton().get()));
    advance(0.25);
    // A tap on the bar's empty space at (310, 20) must not collapse it.
    t::tapPoint(page->keyboardView()->convertPointTo({310, 20}, nullptr));  // the bar, between its controls
    EXPECT_EQ(barY(), H - 190);
    // tapPoint returns the view that took the touch, so this also proves the list receives it. The
    // bar drops to 260 at once, and the flags settle after the 0.25 s slide.
    ASSERT_EQ(t::tapPoint(page->chatTableView()->convertPointTo({100, 60}, nullptr)), page->chatTableView().get());
    EXPECT_EQ(barY(), H - 40);
    EXPECT_EQ(toggleImage(), "chat_smile");
    advance(0.25);
    EXPECT_TRUE(page->isFaceButtonState);
    EXPECT_EQ(rightImage(), "playlive_bean");
}

TEST_F(BottomChatViewTest, GiftAndBeanButtonsAskForThePanels) {
    ASSERT_TRUE(t::tap(page->keyboardView()->giftButton().get()));
    ASSERT_TRUE(t::tap(page->keyboardView()->beanButton().get()));
    // At rest the bean button opens a panel instead of sending, so nothing reaches sent.
    EXPECT_EQ(host->panels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(host->sent.empty());
}

TEST_F(BottomChatViewTest, ClaimAgainstTheServiceShowsTheRewardFading) {
    {
        // Sandbox state is shared with the service thread, so it is changed only under its mutex,
        // which the block's end releases.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        auto& u = sandbox_->state().users["10001"];
        u["boxes_taken"] = 0;
    }
    // next_times "0" makes the box claimable at once. A claim with next_key 1 is expected to store
    // the service's next key, 2.
    PlayManager::setLivingRoomBoxKey(base::Value{{"next_key", "1"}, {"next_times", "0"}});
    page->loadChatViewDataWithModel(model({{"cid", "3002"}}));
    auto box = page->boxView();
    ASSERT_TRUE(t::tap(box->boxButton().get()));
    // rfind at position 0 is a starts-with test. waitFor polls until the reply has been applied.
    ASSERT_TRUE(waitFor([&] { return box->successLabel()->text().rfind("仙豆+", 0) == 0; }));
    EXPECT_EQ(box->successLabel()->alpha(), 0);  // faded out over one second
    EXPECT_EQ(UserManager::getUserLeftFreeBean(),
              base::describe(sandbox_->state().users["10001"]["ye"]));
    EXPECT_EQ(base::describe(base::member(PlayManager::getLivingRoomBoxKey(), "next_key")), "2");
}

TEST_F(BottomChatViewTest, AllClaimedRemovesTheBoxAndOtherStatusesShowMsg) {
    page->loadChatViewDataWithModel(model({{"cid", "3002"}}));
    auto box = page->boxView();
    // A status other than 0 shows "msg" as a toast and leaves the box in place.
    QBPlayerLiveBoxClaim::applyReply(box, base::Value{{"status", 2}, {"msg", "稍后再试"}});
    EXPECT_EQ(toast(), "稍后再试");
    EXPECT_EQ(page->boxView(), box);
    // Status 0 shows "message", stores data.next_key (7 here), and takes the box off the page and
    // out of the view tree. A later load does not bring it back.
    QBPlayerLiveBoxClaim::applyReply(box, base::Value{{"status", 0}, {"message", "宝箱领取完成"},
                                                     {"data", {{"next_key", 7}, {"next_times", "0"}}}});
    EXPECT_EQ(toast(), "宝箱领取完成");
    EXPECT_EQ(page->boxView(), nullptr);
    EXPECT_EQ(box->superview(), nullptr);
    EXPECT_EQ(base::describe(base::member(PlayManager::getLivingRoomBoxKey(), "next_key")), "7");
    page->loadChatViewDataWithModel(model({{"cid", "3002"}}));
    EXPECT_EQ(page->boxView(), nullptr);
}

TEST_F(BottomChatViewTest, ReleasingThePageStopsObservingTheKeyboard) {
    // The count drops by exactly one on release, so the page holds one keyboard-will-show observer
    // and drops it when destroyed.
    size_t before = base::NotificationCenter::defaultCenter().observerCount(ui::KeyboardWillShowNotification);
    page->removeFromSuperview();
    page.reset();
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount(ui::KeyboardWillShowNotification), before - 1);
}

} // namespace
