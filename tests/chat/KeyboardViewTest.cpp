// The chat input bar and its emoji pages: events, login prompts, the delete key and the page dots.
#include "chat/ChatEmojiText.h"
#include "chat/FaceButton.h"
#include "chat/FacialView.h"
#include "chat/QBPlayerLiveKeyboardView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "room/LiveRoomAlertView.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

namespace {

namespace t = ui::testing;

// Records each delegate call in order: the event type, the text passed and the control that sent
// it.
struct Events : QBPlayerLiveKeyboardViewDelegate {
    struct Event {
        int type;
        std::string text;
        ui::View* control;
    };
    std::vector<Event> got;
    void playerLiveKeyboardView(QBPlayerLiveKeyboardView&, int type, const std::string& message,
                                ui::View* controls) override {
        got.push_back({type, message, controls});
    }
};

// deleteBackward removes a trailing code whole only when it equals a list entry exactly; otherwise
// it removes one character. That character is a whole code point, as the emoji case shows. A code
// at the front is left alone when text follows it, and empty text stays empty.
TEST(ChatDeleteKey, RemovesAKnownCodeWholeElseOneCharacter) {
    const std::vector<std::string> known{"[f:1]", "[f:12]"};
    struct Case {
        const char* text;
        const char* after;
    } cases[] = {
        {"好[f:12]", "好"},
        {"好[F:12]", "好[F:12"},  // the list knows only the lower-case form
        {"好[f:999]", "好[f:999"},
        {"[f:1]好", "[f:1]"},
        {"ab", "a"},
        {"", ""},
        {"[f:1]", ""},
        {"a😀", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChatEmojiText::deleteBackward(c.text, known), c.after) << c.text;
}

class KeyboardViewTest : public ::testing::Test {
protected:
    // Each test gets a fresh key window holding a view controller and a signed-in user (uid "42").
    // The bar is 190 points high at y 300 and reports to events. The virtual clock keeps toasts
    // and animations under the test's control.
    KeyboardViewTest() {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        t::resetControllers();
        kits::HintView::resetHistory();
        window = t::showInKeyWindow(std::make_shared<ui::ViewController>());
        UserManager::setUid("42");
        bar = std::make_shared<QBPlayerLiveKeyboardView>(ui::Rect{0, 300, 375, 190});
        bar->keyboardDelegate = events;
        window->addSubview(bar);
    }
    ~KeyboardViewTest() override {
        t::resetControllers();
        base::NotificationCenter::defaultCenter().removeAllObservers();
        base::RunLoop::main().reset();
        // The screen is reset because one test changes its size.
        ui::Screen::mainScreen().reset();
    }
    // The toast the bar shows in itself.
    std::string toast() const {
        auto hud = kits::HintView::HUDForView(bar.get());
        // Empty when the bar shows no toast.
        return hud ? hud->labelText() : std::string();
    }
    FaceButton* face(int page, int index) {
        // A page's subviews are its keys in order; the cast gives null for a view that is not a
        // FaceButton.
        auto& buttons = bar->facialViews()[size_t(page)]->subviews();
        return dynamic_cast<FaceButton*>(buttons[size_t(index)].get());
    }

    base::testing::ScopedHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::shared_ptr<QBPlayerLiveKeyboardView> bar;
};

TEST_F(KeyboardViewTest, BuildsTheBarAndFivePagesFromTheEmojiList) {
    EXPECT_EQ(bar->topView()->frame(), (ui::Rect{0, 0, 375, 40}));
    EXPECT_EQ(bar->bottomView()->frame(), (ui::Rect{0, 40, 375, 150}));
    // The field runs from 40 to 305. The 20-point gift and bean buttons follow at 315 and 345,
    // each after a 10-point gap.
    EXPECT_EQ(bar->textField()->frame(), (ui::Rect{40, 4, 265, 32}));
    EXPECT_EQ(bar->giftButton()->frame(), (ui::Rect{315, 10, 20, 20}));
    EXPECT_EQ(bar->beanButton()->frame(), (ui::Rect{345, 10, 20, 20}));
    EXPECT_EQ(bar->beanButton()->superview(), bar.get());
    EXPECT_EQ(bar->textField()->placeholder(), "赶紧来发弹幕吧...");
    EXPECT_EQ(bar->textField()->font().size, 15);
    // Five pages side by side, each as wide as the 375-point bar.
    EXPECT_EQ(bar->scrollView()->contentSize(), (ui::Size{5 * 375, 150}));
    EXPECT_EQ(bar->expressionArray.size(), 104u);
    EXPECT_EQ(bar->expressionArray.front(), "[f:1]");
    ASSERT_EQ(bar->facialViews().size(), 5u);
    EXPECT_EQ(bar->pageControl()->numberOfPages(), 5);
    EXPECT_EQ(bar->pageControl()->center(), (ui::Point{187.5, 140}));
    // Page 2 holds entries 40 to 59; the 21st key deletes.
    double g = (375 - 210) / 8.0, h = (150 - 90) / 4.0;
    // Entry 40, counting from zero, carries the code [f:41] and the image a41.
    EXPECT_EQ(face(2, 0)->imageText, "[f:41]");
    EXPECT_EQ(face(2, 0)->headerImage.name, "a41");
    EXPECT_EQ(face(2, 8)->frame(), (ui::Rect{g + (g + 30), h + (h + 30), 30, 30}));
    EXPECT_EQ(face(2, 20)->tag(), FacialView::kDeleteTag);
    EXPECT_EQ(face(2, 20)->currentImage().name, "keyboard_del_pressed");
    // Twenty faces plus the delete key make 21 keys, three full rows of seven.
    EXPECT_EQ(bar->facialViews()[2]->count, 21);
}

TEST_F(KeyboardViewTest, FieldFontIsLargerOnTheTallScreen) {
    // On a 414 by 736 screen the field's font is 17, against 15 on the 375-point screen.
    ui::Screen::mainScreen().setSize(414, 736);
    QBPlayerLiveKeyboardView tall(ui::Rect{0, 0, 414, 190});
    EXPECT_EQ(tall.textField()->font().size, 17);
}

TEST_F(KeyboardViewTest, FacesGoAtTheEndAndTheDeleteKeyUsesTheList) {
    bar->textField()->setText("你好");
    // A face tap appends its code at the end of the field. Delete removes the list code [f:3]
    // whole, then a single character, and does nothing on an empty field.
    ASSERT_TRUE(t::tap(face(0, 2)));
    EXPECT_EQ(bar->textField()->text(), "你好[f:3]");
    ASSERT_TRUE(t::tap(face(0, 20)));
    EXPECT_EQ(bar->textField()->text(), "你好");
    ASSERT_TRUE(t::tap(face(0, 20)));
    EXPECT_EQ(bar->textField()->text(), "你");
    bar->textField()->setText("");
    ASSERT_TRUE(t::tap(face(0, 20)));
    EXPECT_EQ(bar->textField()->text(), "");
    // Face and delete keys send nothing to the delegate.
    EXPECT_TRUE(events->got.empty());
}

TEST_F(KeyboardViewTest, ButtonsReportTypedEvents) {
    bar->textField()->setText("hi");
    // Each button reports its own type, the field's text and itself as the control: face 0, gift
    // 1, bean 2.
    ASSERT_TRUE(t::tap(bar->faceButton().get()));
    ASSERT_TRUE(t::tap(bar->giftButton().get()));
    ASSERT_TRUE(t::tap(bar->beanButton().get()));
    // With isBeanButtonImg false, the same button reports as send, type 3.
    bar->isBeanButtonImg = false;
    bar->textField()->setText("");
    ASSERT_TRUE(t::tap(bar->beanButton().get()));  // the send button reports an empty text too
    ASSERT_EQ(events->got.size(), 4u);
    EXPECT_EQ(events->got[0].type, 0);
    EXPECT_EQ(events->got[0].text, "hi");
    EXPECT_EQ(events->got[0].control, bar->faceButton().get());
    EXPECT_EQ(events->got[1].type, 1);
    EXPECT_EQ(events->got[1].control, bar->giftButton().get());
    EXPECT_EQ(events->got[2].type, 2);
    EXPECT_EQ(events->got[3].type, 3);
    EXPECT_EQ(events->got[3].text, "");
}

TEST_F(KeyboardViewTest, ReturnKeyRefusesAnEmptyText) {
    // The return key acts only while the field is editing, so the field is tapped first.
    ASSERT_TRUE(t::tap(bar->textField().get()));
    ASSERT_TRUE(bar->textField()->isEditing());
    t::pressReturn();
    EXPECT_TRUE(events->got.empty());
    // An empty text is refused with a toast inside the bar, and no event is sent.
    EXPECT_EQ(toast(), "发言不能为空");
    t::type("上分");
    t::pressReturn();
    ASSERT_EQ(events->got.size(), 1u);
    EXPECT_EQ(events->got[0].type, 3);
    EXPECT_EQ(events->got[0].text, "上分");
    EXPECT_EQ(events->got[0].control, bar->textField().get());
}

TEST_F(KeyboardViewTest, SignedOutViewerGetsTheLoginPromptInstead) {
    // With an empty uid, each action opens an alert instead of doing its work.
    UserManager::setUid("");
    struct Case {
        std::function<void()> act;
        const char* title;
    } cases[] = {
        {[&] { t::tap(bar->giftButton().get()); }, "登录后才能送礼物"},
        {[&] { t::tap(bar->beanButton().get()); }, "登录后才能送仙豆"},
        {[&] { t::tap(bar->faceButton().get()); }, "登录后才能发言"},
        {[&] { t::tap(bar->textField().get()); }, "登录后才能发言"},
    };
    for (const auto& c : cases) {
        c.act();
        auto alert = t::topAlert();
        ASSERT_NE(alert, nullptr) << c.title;
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
        // Button 0 dismisses the alert, so the next case starts with no alert on top.
        t::pressAlertButton(0);
    }
    // Tapping the field while signed out does not start editing.
    EXPECT_FALSE(bar->textField()->isEditing());
    EXPECT_TRUE(events->got.empty());
}

TEST_F(KeyboardViewTest, PanningAcrossThePagesMovesTheDots) {
    // The pan starts at the middle of the scroll view, converted into window coordinates.
    ui::Point mid = bar->scrollView()->convertPointTo({187, 75}, nullptr);
    for (int i = 0; i < 2; ++i) t::pan(mid, {mid.x - 300, mid.y}, nullptr, 6, 0.2);
    // Each 300-point pan settles on the next page, so two pans end at page 2, offset 2 × 375 =
    // 750.
    EXPECT_EQ(bar->scrollView()->contentOffset().x, 750);
    EXPECT_EQ(bar->pageControl()->currentPage(), 2);
}

TEST(FacialPage, ShortListFillsOnlyThePlacesItHas) {
    base::testing::ScopedHome home;
    base::Value list = base::Value::array();
    // Each entry pairs the code under chs with the image name under png.
    for (int i = 1; i <= 5; ++i) list.push_back(base::Value{{"chs", "[f:" + std::to_string(i) + "]"}, {"png", "a" + std::to_string(i)}});
    FacialView first(ui::Rect{0, 0, 375, 150}), second(ui::Rect{375, 0, 375, 150});
    first.loadFacialView(0, list);
    second.loadFacialView(20, list);
    // A page takes faces from its start index onward, and only as many as remain. The delete key
    // is added in both cases, even when no face remains.
    EXPECT_EQ(first.subviews().size(), 6u);  // five faces and the delete key
    EXPECT_EQ(first.subviews().back()->tag(), FacialView::kDeleteTag);
    EXPECT_EQ(second.subviews().size(), 1u);
}

} // namespace
