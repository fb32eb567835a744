// The earlier room's sheets on their own: bean sheet, gift sheet, line chooser, settings sheet, hot words,
// recommended rooms and the full-screen bar, found and removed by their tags.
#include "support/SandboxScreenTest.h"

#include "app/AppGlobals.h"
#include "chat/SocketChatModel.h"
#include "legacyroom/ActionSheetView.h"
#include "legacyroom/ChangeAlertView.h"
#include "legacyroom/FullScreenPopView.h"
#include "legacyroom/FullScreenToolView.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/QBLiveRoomReCi.h"
#include "legacyroom/QBLiveRoomRecomandView.h"
#include "legacyroom/giftView.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

namespace {

using Json = base::Value;
namespace t = ui::testing;

// Fixture for the legacy-room sheets on the sandbox screen; its helpers read attributed label
// colours and the shared user defaults, which several tests write before building a sheet.
class SheetsTest : public testsupport::SandboxScreenTest {
protected:
    // With the virtual clock, advance(n) moves time by n seconds at once, so dismiss animations
    // and the sleep countdown are checked at exact instants instead of by waiting.
    SheetsTest() { useVirtualClock(); }
    // Collects the indices of characters whose colour attribute is exactly red; a character with
    // no colour attribute compares unequal to the engaged optional and is skipped. For "剩余仙豆:37"
    // the result is {5, 6}, the two appended digits.
    static std::vector<size_t> redRun(const ui::Label& l) {
        std::vector<size_t> out;
        auto s = l.attributedText();
        for (size_t i = 0; i < s.length(); ++i)
            if (s.attributesAt(i).color == std::optional<ui::Color>(ui::Color::red())) out.push_back(i);
        return out;
    }
    // The standard store, shared by every sheet here; values written earlier in a test are read by
    // sheets built later in it, such as the stored balance and the sleep duration.
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
};

// --- bean sheet

TEST_F(SheetsTest, BeanSheetTextsColourTheirNumbers) {
    auto sheet = ActionSheetView::initWidth(375, 140, false);
    // The red run covers the number plus the three characters after it: 0 gives indices 5..8 (four
    // characters) and, below, 1250 gives 5..11 (seven). An empty own-balance string leaves that
    // label uncoloured.
    sheet->initData(0, "");
    EXPECT_EQ(sheet->messageLabel->text(), "再送给主播0仙豆就能升级了哦~");
    EXPECT_EQ(redRun(*sheet->messageLabel), (std::vector<size_t>{5, 6, 7, 8}));
    EXPECT_EQ(sheet->ownDou->text(), "剩余仙豆:");
    EXPECT_TRUE(redRun(*sheet->ownDou).empty());
    sheet->initData(1250, "37");
    EXPECT_EQ(redRun(*sheet->messageLabel), (std::vector<size_t>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(redRun(*sheet->ownDou), (std::vector<size_t>{5, 6}));
    // The one-argument form uses other wording and colours only indices 5..8, which here are
    // exactly the four digits of 1250.
    sheet->initData(1250);
    EXPECT_EQ(sheet->messageLabel->text(), "再送给主播1250仙豆就升级了");
    EXPECT_EQ(redRun(*sheet->messageLabel), (std::vector<size_t>{5, 6, 7, 8}));
}

TEST_F(SheetsTest, BeanSheetFormsAndDismissal) {
    auto portrait = ActionSheetView::initWidth(375, 140, false);
    portrait->setTag(legacyroom::kBeanSheetTag);
    portrait->showInView();
    // Portrait form: the panel sits on the bottom edge, y = 667 - 140 = 527, while the sheet
    // itself covers the whole 375x667 screen so it can catch taps.
    EXPECT_EQ(portrait->actionSheetView->frame(), ui::Rect(0, 667 - 140, 375, 140));
    EXPECT_EQ(portrait->frame(), ui::Rect(0, 0, 375, 667));

    auto full = ActionSheetView::initWidth(350, 140, true);
    // The full-screen form centres the panel: x = (375 - 350) / 2 = 12.5, y = (667 - 140) / 2 =
    // 263.5.
    EXPECT_EQ(full->actionSheetView->frame(), ui::Rect((375 - 350) / 2.0, (667 - 140) / 2.0, 350, 140));
    const ui::LayerAnimation* pop = full->actionSheetView->layer().animation("keyanimation");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->keyPath, "transform.scale");
    // Scale rises from 0.1 to 1.3 in the first half and settles at 1.0; at fraction 0.25 the value
    // lies halfway between the first two keys, 0.1 + (1.3 - 0.1) / 2 = 0.7.
    EXPECT_EQ(pop->values, (std::vector<double>{0.1, 1.3, 1.0}));
    EXPECT_EQ(pop->keyTimes, (std::vector<double>{0, 0.5, 1.0}));
    EXPECT_DOUBLE_EQ(pop->valueAtFraction(0.25), 0.7);
    advance(1);
    EXPECT_TRUE(full->actionSheetView->layer().animation("keyanimation")) << "kept after completion";

    // A tap on the panel itself dismisses too.
    int gave = 0;
    portrait->setButtonTarget([&] { ++gave; });
    // The point (20, 657) lies inside the panel, whose frame spans y 527 to 667, yet dismissal
    // still happens and the button target is not run.
    t::tapPoint({20, 667 - 10});
    // 0.3 seconds is past the dismiss animation, after which the sheet can no longer be found in
    // the window by its tag.
    advance(0.3);
    EXPECT_EQ(window->viewWithTag(legacyroom::kBeanSheetTag), nullptr);
    EXPECT_EQ(gave, 0);
}

// --- gift sheet

TEST_F(SheetsTest, GiftBalancesAndPrices) {
    struct B {
        Json value;
        std::string shown;
    };
    // Values under 100000 keep their digits ("99999"), though "123.45" loses its fraction while
    // "12.50" keeps it. From 100000 up the value is shown in units of 10000 with the fraction cut,
    // so 1234567.8 gives "123万". Empty and null values give "0", and a 14-digit value still
    // divides cleanly into "9876543210万".
    const B balances[] = {{Json("12.50"), "12.50"}, {Json("123.45"), "123"}, {Json("123456"), "12万"},
                          {Json("1234567.8"), "123万"}, {Json("99999"), "99999"}, {Json("100000"), "10万"},
                          {Json(""), "0"}, {Json(), "0"}, {Json("98765432109876"), "9876543210万"}};
    for (const auto& b : balances)
        EXPECT_EQ(giftView::balanceText(Json{{"money_one_get", b.value}}, "money_one_get"), b.shown) << b.value.dump();
    // A key absent from the object also reads as "0".
    EXPECT_EQ(giftView::balanceText(Json::object(), "money_two_get"), "0");

    auto gift = [](const char* p1, const char* p2, const char* p3) {
        return Json{{"id", "1"}, {"name", "g"}, {"price1", p1}, {"price2", p2}, {"price3", p3}};
    };
    // Large puts a space before the bean unit and Compact does not; a zero price drops its part,
    // and with both zero the text falls back to "0晶币". A second argument of 5 shows price3 in 仙豆
    // alone, ignoring the other two prices.
    EXPECT_EQ(giftView::priceText(gift("1", "2", "3"), 0, giftView::Form::Large), "1晶币/2 晶豆");
    EXPECT_EQ(giftView::priceText(gift("1", "2", "3"), 0, giftView::Form::Compact), "1晶币/2晶豆");
    EXPECT_EQ(giftView::priceText(gift("0", "2", "3"), 0, giftView::Form::FullScreen), "2晶豆");
    EXPECT_EQ(giftView::priceText(gift("1", "0", "3"), 0, giftView::Form::Compact), "1晶币");
    EXPECT_EQ(giftView::priceText(gift("0", "0", "3"), 0, giftView::Form::Compact), "0晶币");
    EXPECT_EQ(giftView::priceText(gift("1", "2", "30"), 5, giftView::Form::Large), "30仙豆");
}

TEST_F(SheetsTest, GiftSheetLayoutsByScreen) {
    Json gifts = Json::array();
    // Seven gifts with ids 20 to 26, one tile each.
    for (int i = 0; i < 7; ++i)
        gifts.push_back(Json{{"id", std::to_string(20 + i)}, {"name", "g"}, {"price1", "1"}, {"price2", "2"}, {"price3", "3"}});
    struct Case {
        double w, h;
        giftView::Form form;
        double panelHeight, tile;
    };
    // The form follows the screen size at construction: 414x736 and 430x800 give Large (335-high
    // panel, 80-wide tiles), while 375x667 and 320x568 give Compact (240, 60).
    const Case cases[] = {{414, 736, giftView::Form::Large, 335, 80},
                          {375, 667, giftView::Form::Compact, 240, 60},
                          {320, 568, giftView::Form::Compact, 240, 60},
                          {430, 800, giftView::Form::Large, 335, 80}};
    for (const auto& c : cases) {
        // Set before each build, since the sheet reads the main screen when it is made.
        ui::Screen::mainScreen().setSize(c.w, c.h);
        auto sheet = giftView::initWithSmallScreen(gifts, Json{{"money_one_get", "5"}}, Json::array());
        EXPECT_EQ(sheet->form(), c.form) << c.h;
        EXPECT_EQ(sheet->actionSheetView->height(), c.panelHeight) << c.h;
        EXPECT_GT(sheet->frame().width(), 0) << c.h << ": never a zero-size sheet";
        ASSERT_EQ(sheet->tiles.size(), 7u);
        EXPECT_EQ(sheet->tiles[0]->width(), c.tile);
        // A new sheet starts with no gift chosen; tag 101 shows the passed money_one_get, and tag
        // 103 reads "0" because no second balance was given.
        EXPECT_EQ(sheet->tag, giftView::kNoGift);
        EXPECT_EQ(t::shownText(*sheet->viewWithTag(101)), "5");
        EXPECT_EQ(t::shownText(*sheet->viewWithTag(103)), "0");
    }
    // Back to the default size, so the full-screen build and later tests see 375x667.
    ui::Screen::mainScreen().setSize(375, 667);
    defaults().setObject(Json{{"money_one_get", "77"}}, "money");
    auto full = giftView::initWithFullScreen(gifts, Json{{"money_one_get", "5"}}, Json::array());
    EXPECT_EQ(t::shownText(*full->viewWithTag(101)), "77") << "the stored balances win";
    // Full-screen form: a 145-high panel with 70-wide tiles laid out in a single row.
    EXPECT_EQ(full->actionSheetView->height(), 145);
    EXPECT_EQ(full->tiles[0]->width(), 70);
    EXPECT_EQ(full->tiles[1]->frame().y(), full->tiles[0]->frame().y()) << "one row";
}

TEST_F(SheetsTest, GiftSheetChoiceCountsAndDismissal) {
    Json gifts = Json::array({Json{{"id", "31"}, {"name", "a"}}, Json{{"id", "32"}, {"name", "b"}}});
    // Two gifts without prices and a single image entry, enough to build tiles and quick-count
    // buttons.
    auto sheet = giftView::initWithSmallScreen(gifts, Json::object(), Json::array({"http://127.0.0.1:1/a.png"}));
    sheet->showInView();
    EXPECT_EQ(window->viewWithTag(giftView::kViewTag), sheet.get());
    // Quick count 1 writes "10" into the field; further down, quick count 0 writes "20".
    sheet->num(*sheet->quickCounts[1]);
    EXPECT_EQ(sheet->textField->text(), "10");
    // Choosing a tile sets the sheet's tag to that gift's id, 32 for the second tile.
    sheet->sendGift(*sheet->tiles[1]);
    EXPECT_EQ(sheet->tag, 32);
    EXPECT_EQ(sheet->textField->text(), "1") << "a new gift resets the count";
    sheet->num(*sheet->quickCounts[0]);
    sheet->sendGift(*sheet->tiles[1]);
    EXPECT_EQ(sheet->textField->text(), "20") << "the same tile keeps the count";
    // The selection marker is moved into the chosen tile, and the quick count used last is
    // highlighted red.
    ASSERT_TRUE(sheet->btnImage);
    EXPECT_EQ(sheet->btnImage->superview(), sheet->tiles[1].get());
    EXPECT_EQ(sheet->quickCounts[0]->backgroundColor(), ui::Color::red());
    sheet->textField->becomeFirstResponder();
    // Typing appends to the quick count, so "20" then "7" gives "207", and the highlight is
    // cleared.
    ASSERT_TRUE(t::type("7"));
    EXPECT_EQ(sheet->textField->text(), "207");
    EXPECT_EQ(sheet->quickCounts[0]->backgroundColor(), ui::Color::white()) << "typing drops the highlight";
    EXPECT_EQ(sheet->textField->keyboardType(), ui::KeyboardType::NumberPad);

    // With the keyboard up, cancel takes two steps: the first only lowers the keyboard, and the
    // second removes the sheet and resets its tag to kNoGift.
    t::raiseKeyboard();
    sheet->tappedCancel();
    advance(0.5);
    EXPECT_EQ(window->viewWithTag(giftView::kViewTag), sheet.get()) << "the first tap only closes the keyboard";
    sheet->tappedCancel();
    advance(0.5);
    EXPECT_EQ(window->viewWithTag(giftView::kViewTag), nullptr);
    EXPECT_EQ(sheet->tag, giftView::kNoGift);
}

// --- line chooser

TEST_F(SheetsTest, LineChooserDefaultSelection) {
    // Two lines, each offering both HD and SD.
    Json both = Json::array({Json{{"HD", "h0"}, {"SD", "s0"}}, Json{{"HD", "h1"}, {"SD", "s1"}}});
    struct Case {
        const char* name;
        Json lines;
        Json stored;
        bool cellular;
        long defaultLine;
        std::string selected;
    };
    // With no stored choice the network decides: wifi selects HD (超清) and cellular selects SD
    // (高清). A stored choice wins over the network either way. A default line past the end selects
    // nothing. When the first line lacks HD, no 超清 title is shown anywhere and SD is selected even
    // on wifi.
    const Case cases[] = {
        {"wifi, nothing stored", both, Json(), false, 1, "超清"},
        {"cellular, nothing stored", both, Json(), true, 1, "高清"},
        {"stored SD", both, Json("SD"), false, 1, "高清"},
        {"stored HD", both, Json("HD"), true, 0, "超清"},
        {"SD only", Json::array({Json{{"SD", "s"}}, Json{{"HD", "h"}, {"SD", "s"}}}), Json(), false, 1, "高清"},
        {"beyond the list", both, Json(), false, 5, ""},
    };
    for (const auto& c : cases) {
        // The stored stream type persists, so each case clears it before building to keep earlier
        // cases from leaking in.
        PlayManager::removeLiveStreamType();
        if (!c.stored.is_null()) PlayManager::setLiveStreamType(c.stored);
        // A global read at construction; it is reset after the loop so later tests see wifi.
        isCellularNetwork = c.cellular;
        auto chooser = std::make_shared<ChangeAlertView>(240, 100, c.lines, c.defaultLine);
        // A null selection is mapped to an empty title, which is the expected result for the
        // out-of-range case.
        std::string selected = chooser->selectedButton ? chooser->selectedButton->currentTitle() : "";
        EXPECT_EQ(selected, c.selected) << c.name;
        if (chooser->selectedButton) {
            // The selected button sits in the row view whose tag is the line index, and it carries
            // the selected border colour.
            EXPECT_EQ(chooser->selectedButton->superview()->tag(), c.defaultLine) << c.name;
            EXPECT_EQ(chooser->selectedButton->layer().borderColor, ChangeAlertView::kSelectedBorder) << c.name;
        }
        if (std::string(c.name) == "SD only") {
            EXPECT_TRUE(t::findAll([](ui::View& v) { return t::shownText(v) == "超清"; }, {chooser.get()}).empty());
        }
    }
    isCellularNetwork = false;
}

// Records both SD and HD callbacks in one list as (line, key), so a test tells them apart by the
// key.
struct ChooserSpy : ui::Responder, ChangeCodeProtocal {
    std::vector<std::pair<int, std::string>> calls;
    void changeSD(int line, const std::string& key) override { calls.emplace_back(line, key); }
    void changeHD(int line, const std::string& key) override { calls.emplace_back(line, key); }
};

TEST_F(SheetsTest, LineChooserChoiceStoresAndStaysOpen) {
    Json three = Json::array({Json{{"HD", "h0"}, {"SD", "s0"}}, Json{{"HD", "h1"}}, Json{{"SD", "s2"}}});
    auto spy = std::make_shared<ChooserSpy>();
    auto chooser = std::make_shared<ChangeAlertView>(240, 150, three, 1);
    chooser->delegate = spy;
    chooser->setTag(legacyroom::kLineChooserTag);
    chooser->showInView(*window);
    // Button 11 in row 0 is that row's HD button, as the stored "HD" and the delegate call below
    // show.
    auto hd0 = chooser->actionAlertView->viewWithTag(0)->viewWithTagAs<ui::Button>(11);
    ASSERT_TRUE(hd0);
    auto old = chooser->selectedButton;
    // One tap stores the stream type, the chosen line index and the "qingxi" title, tells the
    // delegate, and moves the selection, turning the old button grey. The chooser stays open.
    hd0->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(PlayManager::getLiveStreamType(), Json("HD"));
    EXPECT_EQ(chosenLineIndex, 0);
    EXPECT_EQ(defaults().stringForKey("qingxi"), "超清");
    EXPECT_EQ(spy->calls, (std::vector<std::pair<int, std::string>>{{0, "HD"}}));
    EXPECT_EQ(chooser->selectedButton, hd0);
    EXPECT_EQ(old->layer().borderColor, ChangeAlertView::kGrey);
    EXPECT_EQ(window->viewWithTag(legacyroom::kLineChooserTag), chooser.get());

    std::vector<double> seps;
    for (auto& v : chooser->actionAlertView->subviews())
        if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(v); iv && iv->image().name == "line_set") seps.push_back(iv->frame().y());
    // One separator image every 100 points from y 19, four for three lines. The content is at
    // least 320 high, so in a 150-high chooser the last line is reached by scrolling.
    EXPECT_EQ(seps, (std::vector<double>{19, 119, 219, 319}));
    EXPECT_GE(chooser->actionAlertView->contentSize().height, 320) << "every line can be reached";

    chooser->tappedCancel();
    advance(0.5);
    EXPECT_EQ(window->viewWithTag(legacyroom::kLineChooserTag), nullptr);
    chosenLineIndex = 0;
}

// --- settings sheet

struct PopSpy : ui::Responder, FullScreenPopViewProtocal {
    // Counters for the sleep, decoder and frame callbacks; the quality callbacks are ignored.
    int sleeps = 0, soft = 0, hard = 0;
    std::vector<long> frames;
    void changeSDinFullScreen(int, const std::string&) override {}
    void changeHDinFullScreen(int, const std::string&) override {}
    void changeSoftCode() override { ++soft; }
    void changeHardCode() override { ++hard; }
    void danMuFrameType(long tag) override { frames.push_back(tag); }
    void xiuMian(int) override { ++sleeps; }
};

TEST_F(SheetsTest, SettingsSheetRestoresAndCountsDown) {
    // Stored bounds "1" selects the button tagged 124; with nothing stored, as in the next test,
    // it is 125.
    defaults().setObject(Json("1"), FullScreenPopView::kDanmuBoundsKey);
    // The slider counts in steps of 15 minutes: the stored 2 gives 30:00, 3 gives 45:00 and 1
    // gives 15:00.
    defaults().setObject(Json("2.000000"), FullScreenPopView::kSleepKey);
    auto spy = std::make_shared<PopSpy>();
    auto pop = std::make_shared<FullScreenPopView>(240, Json::array(), 0);
    pop->scrollerDelegate = spy;
    pop->showInView(*window);
    EXPECT_EQ(pop->selectButton->tag(), 124);
    EXPECT_TRUE(pop->switchButton->isOn());
    EXPECT_DOUBLE_EQ(pop->slider->value(), 2);
    EXPECT_EQ(pop->time->text(), "30:00");
    advance(1);
    EXPECT_EQ(pop->time->text(), "29:59");

    // valueChanged snaps the slider to a whole step and stores that step as a whole number, so 2.6
    // becomes 3 and is stored as "3".
    pop->slider->setValue(2.6);
    pop->valueChanged(*pop->slider);
    EXPECT_DOUBLE_EQ(pop->slider->value(), 3);
    EXPECT_EQ(defaults().stringForKey(FullScreenPopView::kSleepKey), "3");
    EXPECT_EQ(pop->time->text(), "45:00");
    pop->slider->setValue(2.5);
    pop->valueChanged(*pop->slider);
    EXPECT_DOUBLE_EQ(pop->slider->value(), 2) << "halves go to the even number";

    pop->tapAction(2);  // the first 5 points: a duration of 0
    EXPECT_EQ(pop->allTime->text(), "0分钟");
    EXPECT_FALSE(pop->xiuMianTimer) << "the running countdown stops";
    EXPECT_TRUE(pop->switchButton->isOn());

    // Switching off removes the stored duration; switching back on starts a fresh 15-minute
    // countdown from the slider value 1.
    pop->slider->setValue(1);
    pop->switchButton->setOn(false);
    pop->switchTime();
    EXPECT_TRUE(defaults().objectForKey(FullScreenPopView::kSleepKey).is_null());
    pop->switchButton->setOn(true);
    pop->switchTime();
    EXPECT_EQ(pop->time->text(), "15:00");
    // 541 seconds into 900 leaves 359, shown as "5:59"; another 350 leaves 9, shown as "0:09". The
    // running countdown shows minutes without a leading zero.
    advance(9 * 60 + 1);
    EXPECT_EQ(pop->time->text(), "5:59");
    advance(5 * 60 + 50);
    EXPECT_EQ(pop->time->text(), "0:09");
    pop->chagedTime(15);  // a new duration in the last minute leaves one countdown
    // After the restart the full 900 seconds must pass: nothing fires at 899, one sleep fires at
    // 900, and 120 more seconds fire no second one.
    advance(899);
    EXPECT_EQ(spy->sleeps, 0);
    advance(1);
    EXPECT_EQ(spy->sleeps, 1);
    // When the countdown fires, the label reads "00:00" and the switch turns off.
    EXPECT_EQ(pop->time->text(), "00:00");
    EXPECT_FALSE(pop->switchButton->isOn());
    advance(120);
    EXPECT_EQ(spy->sleeps, 1);

    // The frame button's own tag, 125, is what the delegate receives.
    pop->danmuFrame(*pop->actionSheetView->viewWithTagAs<ui::Button>(125));
    EXPECT_EQ(spy->frames, (std::vector<long>{125}));
    // Button 10 turns soft decoding on and deselects its partner, button 11.
    pop->softButtonAction(*pop->actionSheetView->viewWithTagAs<ui::Button>(10));
    EXPECT_TRUE(PlayManager::getSoftDecoding());
    EXPECT_FALSE(pop->actionSheetView->viewWithTagAs<ui::Button>(11)->isSelected());

    // Taps inside the panel never close it; the clear part does.
    ASSERT_TRUE(t::tap(pop->time.get()));
    EXPECT_FALSE(pop->isHidden());
    t::tapPoint({20, 300});
    advance(0.3);
    EXPECT_TRUE(pop->isHidden());
}

TEST_F(SheetsTest, SettingsSheetWithoutStoredTimer) {
    auto pop = std::make_shared<FullScreenPopView>(240, Json::array(), 0);
    // With no stored bounds or duration: bounds button 125, switch off, "00:00" and no timer.
    EXPECT_EQ(pop->selectButton->tag(), 125);
    EXPECT_FALSE(pop->switchButton->isOn());
    EXPECT_EQ(pop->time->text(), "00:00");
    EXPECT_FALSE(pop->xiuMianTimer);
}

// --- hot words and recommended rooms

TEST_F(SheetsTest, HotWordsSendOverHttpAndClose) {
    // Landscape is set before building; in this orientation the panel is 217 wide.
    ui::Screen::mainScreen().setLandscape(true);
    auto panel = QBLiveRoomReCi::initWidthFullScreenReCi();
    panel->setCid("3001");
    panel->showInView(*window);
    EXPECT_EQ(panel->actionSheetView->width(), 217);
    auto cell = panel->cellForRowAtIndexPath(*panel->recomTableView, ui::IndexPath::forRow(7, 0));
    EXPECT_EQ(cell->textLabel()->text(), "BMG好评");
    EXPECT_EQ(cell->textLabel()->font().size, 16);

    // Before a uid is set, choosing a word only shows the sign-in hint.
    panel->didSelectRowAtIndexPath(*panel->recomTableView, ui::IndexPath::forRow(7, 0));
    EXPECT_TRUE(onScreen("登陆后才能发言"));
    // The real clock runs while the sandbox serves the requests; waitFor polls until the count is
    // reached, and the virtual clock is restored afterwards.
    base::RunLoop::main().useVirtualClock(false);
    UserManager::setUid("10001");
    // Requests recorded before this point are skipped, so only the three selections below are
    // counted.
    size_t before = sandbox_->requests().size();
    for (int i = 0; i < 3; ++i) panel->didSelectRowAtIndexPath(*panel->recomTableView, ui::IndexPath::forRow(7, 0));
    // Counts requests to /user/sendmsg since `before`; three selections of the same word must give
    // three requests, with no merging of repeats.
    auto sent = [&] {
        size_t n = 0;
        auto all = sandbox_->requests();
        for (size_t i = before; i < all.size(); ++i) n += all[i].path == "/user/sendmsg";
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return sent() == 3; }));
    EXPECT_EQ(panel->superview(), window.get()) << "the panel stays open";
    base::RunLoop::main().useVirtualClock(true);
    ASSERT_FALSE(panel->subviews().front()->gestureRecognizers().empty()) << "the free area closes the panel";
    panel->tappedCancel();
    // 0.4 seconds lets the close animation finish before the panel is checked as detached.
    advance(0.4);
    EXPECT_EQ(panel->superview(), nullptr);
}

struct RecomSpy : ui::Responder, QBLiveRoomRecomandViewDelegate {
    std::vector<Json> chosen;
    // Records each entry the sheet reports as chosen, in order.
    void didSelectItemWithRecommandView(const Json& e) override { chosen.push_back(e); }
};

TEST_F(SheetsTest, RecommendedRooms) {
    // Size and orientation are set before building, since the sheet's 260 width depends on them.
    ui::Screen::mainScreen().setSize(414, 736);
    ui::Screen::mainScreen().setLandscape(true);
    Json entries = Json::array();
    for (int i = 1; i <= 3; ++i) entries.push_back(Json{{"id", i}, {"channel", "room " + std::to_string(i)}, {"uid", "u"}, {"gid", "g"}});
    auto sheet = QBLiveRoomRecomandView::initWidthFullScreenArray(entries);
    auto spy = std::make_shared<RecomSpy>();
    sheet->setRecommandDelegate(spy);
    sheet->showInView(*window);
    EXPECT_EQ(sheet->actionSheetView->width(), 260);
    // Rows are 70 high and headers 35.
    EXPECT_EQ(*sheet->heightForRowAtIndexPath(*sheet->recomTableView, {0, 0}), 70);
    EXPECT_EQ(*sheet->heightForHeaderInSection(*sheet->recomTableView, 0), 35);
    // Section 0 holds one row for the first entry and section 1 one row per entry, so "room 1"
    // appears in both. With an empty list, section 0 still has its row, a blank cell.
    EXPECT_EQ(sheet->numberOfRowsInSection(*sheet->recomTableView, 0), 1);
    EXPECT_EQ(sheet->numberOfRowsInSection(*sheet->recomTableView, 1), 3);
    auto first = std::dynamic_pointer_cast<QBLiveRoomRecomandCell>(sheet->cellForRowAtIndexPath(*sheet->recomTableView, {0, 0}));
    EXPECT_EQ(first->nameLabel->text(), "room 1");
    EXPECT_EQ(first->numLabel->text(), "1");
    // A selection in section 0 reports nothing; row 1 of section 1 reports entries[1], whose id is
    // 2.
    sheet->didSelectRowAtIndexPath(*sheet->recomTableView, {0, 0});
    sheet->didSelectRowAtIndexPath(*sheet->recomTableView, {1, 1});
    ASSERT_EQ(spy->chosen.size(), 1u);
    EXPECT_EQ(spy->chosen[0]["id"], 2);

    auto empty = QBLiveRoomRecomandView::initWidthFullScreenArray(Json::array());
    EXPECT_EQ(empty->numberOfRowsInSection(*empty->recomTableView, 0), 1);
    EXPECT_EQ(empty->numberOfRowsInSection(*empty->recomTableView, 1), 0);
    auto blank = std::dynamic_pointer_cast<QBLiveRoomRecomandCell>(empty->cellForRowAtIndexPath(*empty->recomTableView, {0, 0}));
    EXPECT_EQ(blank->nameLabel->text(), "");
    sheet->tappedCancel();
    // 0.4 seconds lets the close animation finish before the sheet is checked as detached.
    advance(0.4);
    EXPECT_EQ(sheet->superview(), nullptr);
}

// --- full-screen bar

struct BarSpy : ui::Responder, FullScreenToolViewProtocal {
    // Records sent texts and counts the gift, refresh and hot-word requests.
    std::vector<std::string> sent;
    int gifts = 0, refreshes = 0, hotWords = 0;
    void fullScreenSendAction(const std::string& text) override { sent.push_back(text); }
    void fullScreenSendGiftAction() override { ++gifts; }
    void fullScreenRefreshAction() override { ++refreshes; }
    void hideToolViewAndTitle() override {}
    void showReCiView() override { ++hotWords; }
    void fullScreenPauseOrPlayAction(ui::Button&) override {}
};

TEST_F(SheetsTest, FullScreenBarSwitchAndGates) {
    struct Case {
        std::string uid;
        bool stored, open;
    };
    // Signed out, comments are open whatever is stored; signed in, the stored switch decides. The
    // button shows as selected when comments are closed.
    for (const Case& c : {Case{"", false, true}, Case{"10001", false, false}, Case{"10001", true, true}}) {
        UserManager::setUid(c.uid);
        PlayManager::setSwitch(c.stored);
        auto bar = std::make_shared<FullScreenToolView>(ui::Rect{0, 335, 667, 40});
        EXPECT_EQ(bar->danmuOpen, c.open) << c.uid << c.stored;
        EXPECT_EQ(bar->danmuButton->isSelected(), !c.open);
    }
    UserManager::setUid("10001");
    PlayManager::setSwitch(true);
    auto spy = std::make_shared<BarSpy>();
    auto bar = std::make_shared<FullScreenToolView>(ui::Rect{0, 335, 667, 40});
    bar->delgate = spy;
    std::vector<std::string> blocks;
    bar->setDanmuIsOpen([&] { blocks.push_back("open"); });
    bar->setDanmuIsClose([&] { blocks.push_back("close"); });
    window->addSubview(bar);
    // Each call toggles the switch and runs the matching block; two calls end where they began,
    // with the stored switch on.
    bar->danmuAction();
    bar->danmuAction();
    EXPECT_EQ(blocks, (std::vector<std::string>{"close", "open"}));
    EXPECT_TRUE(PlayManager::getSwitch());

    // An absent connection flag or "2" blocks send and shows the connecting hint; only "1" lets it
    // reach the gift action.
    for (const Json& v : {Json(), Json("2")}) {
        if (v.is_null()) defaults().removeObjectForKey(kDmIsConnectedKey);
        else defaults().setObject(v, kDmIsConnectedKey);
        bar->send();
        EXPECT_EQ(spy->gifts, 0);
        EXPECT_TRUE(onScreen("弹幕正在连接中"));
    }
    defaults().setObject(Json("1"), kDmIsConnectedKey);
    bar->send();
    EXPECT_EQ(spy->gifts, 1);

    bar->textField->becomeFirstResponder();
    // Return on an empty field still sends, passing "".
    bar->textFieldShouldReturn(*bar->textField);
    EXPECT_EQ(spy->sent, (std::vector<std::string>{""}));

    UserManager::setUid("");
    // Signed out, the field refuses focus and an alert asks the viewer to sign in; confirming it
    // posts the close notification once.
    EXPECT_FALSE(bar->textField->becomeFirstResponder());
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录后才能发言");
    int posted = 0;
    base::NotificationCenter::defaultCenter().addObserver(&posted, legacyroom::kExistsFullScreenClosePlayViewController,
                                                          [&](const base::Notification&) { ++posted; });
    EXPECT_TRUE(t::pressAlertButton("确定"));
    EXPECT_EQ(posted, 1);
    // Removed so the observer, whose callback captures the local counter by reference, does not
    // outlive this test.
    base::NotificationCenter::defaultCenter().removeObserver(&posted);

    // Leaving full screen takes the bean and gift sheets away and stops following the keyboard.
    bar->setIsFullScreen(true);
    bar->layoutIfNeeded();
    EXPECT_TRUE(bar->followsKeyboard());
    // Both sheets are shown on the window so the bar has something to take away when it leaves
    // full screen.
    auto beans = ActionSheetView::initWidth(350, 140, true);
    beans->setTag(legacyroom::kBeanSheetTag);
    beans->showInView();
    auto gifts = giftView::initWithFullScreen(Json::array(), Json::object(), Json::array());
    gifts->showInView();
    // Leaving full screen removes both sheets by tag and fades the bar to alpha 0.
    bar->setIsFullScreen(false);
    bar->layoutIfNeeded();
    EXPECT_FALSE(bar->followsKeyboard());
    EXPECT_EQ(window->viewWithTag(legacyroom::kBeanSheetTag), nullptr);
    EXPECT_EQ(window->viewWithTag(giftView::kViewTag), nullptr);
    EXPECT_EQ(bar->alpha(), 0);
}

} // namespace
