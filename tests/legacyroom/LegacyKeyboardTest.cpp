// The earlier room's two chat bars and the system keyboard, driven by taps and typing on the virtual
// clock: the half-screen input bar with its emoji keyboard, and the full-screen bar riding on the keyboard.
#include "support/SandboxScreenTest.h"

#include "chat/SocketChatModel.h"
#include "legacyroom/FaceToolbar.h"
#include "legacyroom/FullScreenToolView.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PageControl.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

namespace {

namespace t = ui::testing;

class LegacyKeyboardTest : public testsupport::SandboxScreenTest {
protected:
    LegacyKeyboardTest() {
        useVirtualClock();
        UserManager::setUid("10001");
        base::UserDefaults::standard().setObject(base::Value("1"), kDmIsConnectedKey);
    }
    static bool keyboardUp() { return ui::Keyboard::shared().isVisible(); }
    // Past the keyboard's and the bars' animations: views take no touches while they move.
    void settle() { advance(0.3); }
};

struct ToolbarOwner : FaceToolBarDelegate {
    std::vector<std::string> calls;
    void sendTextAction(const std::string& text, bool isBeans) override {
        calls.push_back(std::string(isBeans ? "beans " : "text ") + text);
    }
    void faceboardisShow() override { calls.push_back("shown"); }
    void faceboardisHidden() override { calls.push_back("hidden"); }
    void giftViewGotoChongZhiController() override {}
};

// The chat page of the half-screen tabs: the lower 400 points of the portrait screen, the bar at its foot.
class ChatBarTest : public LegacyKeyboardTest {
protected:
    ChatBarTest() {
        page = ui::View::make(ui::Rect{0, 667 - H, 375, H});
        window->rootViewController()->view()->addSubview(page);
        bar = std::make_shared<FaceToolbar>(ui::Rect{0, H - 48, 375, 48}, page);
        bar->isFullScreen = false;
        bar->toolbarDelegate = owner;
        page->addSubview(bar);
    }
    double barY() const { return bar->frame().y(); }
    double emojiY() const { return bar->scroller->frame().y(); }

    static constexpr double H = 400;
    std::shared_ptr<ui::View> page;
    std::shared_ptr<FaceToolbar> bar;
    std::shared_ptr<ToolbarOwner> owner = std::make_shared<ToolbarOwner>();
};

TEST_F(ChatBarTest, TypingRaisesTheBarAndSendingPutsItBack) {
    ASSERT_TRUE(t::tap(bar->textView.get()));
    ASSERT_TRUE(keyboardUp());
    settle();
    EXPECT_DOUBLE_EQ(barY(), H - (216 + 40));
    EXPECT_DOUBLE_EQ(emojiY(), H - 216) << "the emoji keyboard waits behind the system one";
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Typing);
    EXPECT_EQ(bar->sendGift->currentImage().name, "chat_delete");

    ASSERT_TRUE(t::type("晚上好"));
    ASSERT_TRUE(t::pressReturn());
    settle();
    EXPECT_FALSE(keyboardUp());
    EXPECT_EQ(bar->textView->text(), "");
    EXPECT_DOUBLE_EQ(barY(), H - 40);
    EXPECT_DOUBLE_EQ(emojiY(), H);
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Resting);
    EXPECT_EQ(bar->sendGift->currentImage().name, "playlive_bean");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"shown", "text 晚上好", "hidden"}));
}

TEST_F(ChatBarTest, EmojiAndSystemKeyboardsHandTheBarOver) {
    // From typing to emoji: the system keyboard leaves, the bar stays on the emoji keyboard.
    ASSERT_TRUE(t::tap(bar->textView.get()));
    settle();
    ASSERT_TRUE(t::tap(bar->faceButton.get()));
    EXPECT_FALSE(keyboardUp());
    settle();
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Emoji);
    EXPECT_DOUBLE_EQ(barY(), H - 190);
    EXPECT_DOUBLE_EQ(emojiY(), H - 150);
    EXPECT_FALSE(bar->pageCtrl->isHidden());
    EXPECT_EQ(bar->faceButton->currentImage().name, "keyboard");

    // Back to typing: the system keyboard comes up over the emoji one and the bar rides it again.
    ASSERT_TRUE(t::tap(bar->faceButton.get()));
    EXPECT_TRUE(keyboardUp());
    settle();
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Typing);
    EXPECT_DOUBLE_EQ(barY(), H - 256);
    EXPECT_TRUE(bar->pageCtrl->isHidden());

    // A taller keyboard lifts the bar; the owner's close puts everything back.
    t::setKeyboardHeight(260);
    settle();
    EXPECT_DOUBLE_EQ(barY(), H - 300);
    bar->dismissKeyBoard();
    settle();
    EXPECT_FALSE(keyboardUp());
    EXPECT_DOUBLE_EQ(barY(), H - 40);
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Resting);
}

TEST_F(ChatBarTest, SignedOutOrInFullScreenTheKeyboardLeavesTheBarAlone) {
    UserManager::setUid("");
    ASSERT_TRUE(t::tap(bar->textView.get()));
    EXPECT_FALSE(keyboardUp());
    auto alert = t::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录后才能发言");
    ASSERT_TRUE(t::pressAlertButton("取消"));
    EXPECT_DOUBLE_EQ(barY(), H - 48);

    bar->isFullScreen = true;
    t::raiseKeyboard();
    settle();
    EXPECT_DOUBLE_EQ(barY(), H - 48);
    EXPECT_EQ(bar->look(), FaceToolbar::Look::Resting);
    EXPECT_TRUE(owner->calls.empty());
}

// --- the full-screen bar

struct FullScreenOwner : ui::Responder, FullScreenToolViewProtocal {
    std::vector<std::string> sent;
    int beans = 0;
    void fullScreenSendAction(const std::string& text) override { sent.push_back(text); }
    void fullScreenSendGiftAction() override { ++beans; }
    void fullScreenRefreshAction() override {}
    void hideToolViewAndTitle() override {}
    void showReCiView() override {}
    void fullScreenPauseOrPlayAction(ui::Button&) override {}
};

// The landscape room: the bar along the bottom of a video area that starts below a 20-point strip, so the
// keyboard's frame has to be taken into the bar's superview.
class FullScreenBarTest : public LegacyKeyboardTest {
protected:
    FullScreenBarTest() {
        ui::Screen::mainScreen().setLandscape(true);
        window = t::showInKeyWindow(std::make_shared<ui::ViewController>());
        video = ui::View::make(ui::Rect{0, 20, 667, 355});
        window->rootViewController()->view()->addSubview(video);
    }
    std::shared_ptr<FullScreenToolView> makeBar() {
        auto bar = std::make_shared<FullScreenToolView>(ui::Rect{0, 315, 667, 40});
        bar->delgate = owner;
        bar->setTimerPause([this] { timers.push_back("pause"); });
        bar->setTimerStart([this] { timers.push_back("start"); });
        video->addSubview(bar);
        bar->setIsFullScreen(true);
        bar->layoutIfNeeded();
        return bar;
    }

    std::shared_ptr<ui::View> video;
    std::shared_ptr<FullScreenOwner> owner = std::make_shared<FullScreenOwner>();
    std::vector<std::string> timers;
};

TEST_F(FullScreenBarTest, TheBarRidesTheKeyboardWhileInFullScreen) {
    auto bar = makeBar();
    ASSERT_TRUE(t::tap(bar->textField.get()));
    ASSERT_TRUE(keyboardUp());
    settle();
    const double keyboardTop = 375 - 216 - 20;  // in the video area
    EXPECT_DOUBLE_EQ(bar->frame().y(), keyboardTop - 40);
    EXPECT_DOUBLE_EQ(bar->frame().width(), 667);

    // Without the chat, beans only say so and the typing goes on.
    base::UserDefaults::standard().removeObjectForKey(kDmIsConnectedKey);
    ASSERT_TRUE(t::tap(bar->sendButton.get()));
    EXPECT_TRUE(onScreen("弹幕正在连接中"));
    EXPECT_EQ(owner->beans, 0);
    EXPECT_TRUE(keyboardUp());

    ASSERT_TRUE(t::type("666"));
    ASSERT_TRUE(t::pressReturn());
    settle();
    EXPECT_EQ(owner->sent, (std::vector<std::string>{"666"}));
    EXPECT_EQ(bar->textField->text(), "");
    EXPECT_FALSE(keyboardUp());
    EXPECT_DOUBLE_EQ(bar->frame().y(), 355 - 40) << "back at the bottom edge";
    EXPECT_EQ(timers, (std::vector<std::string>{"pause", "start"}));

    // Out of full screen the keyboard no longer moves it.
    bar->setIsFullScreen(false);
    bar->layoutIfNeeded();
    t::raiseKeyboard();
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y(), 315);
}

TEST_F(FullScreenBarTest, ABarBuiltUnderTheGiftSheetNeverFollowsTheKeyboard) {
    auto sheet = ui::View::make(ui::Rect{0, 0, 10, 10});
    sheet->setTag(legacyroom::kGiftSheetTag);
    window->addSubview(sheet);
    auto bar = makeBar();  // its layout pass takes the sheet away
    EXPECT_FALSE(bar->observesKeyboard());
    EXPECT_EQ(window->viewWithTag(legacyroom::kGiftSheetTag), nullptr);
    ASSERT_TRUE(t::tap(bar->textField.get()));
    ASSERT_TRUE(keyboardUp());
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().y(), 315);
}

} // namespace
