// The go-live set-up screen and its option pickers against the sandbox.
#include "GoLiveFixture.h"

#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"

namespace {

// Colour of the tip's two highlighted parts, checked at offsets 0 and 117 of the tip text.
const ui::Color kTipRed = ui::Color::rgb(252, 92, 100);
// Title colour of the room-type button that is highlighted.
const ui::Color kAccentRed = ui::Color::rgb(255, 55, 27);

// Checks each of the four components to within 1e-6 and streams the screen height, so a failure in
// the layout loop names the case it came from.
void expectFrame(const ui::Rect& got, const ui::Rect& want, double h) {
    EXPECT_NEAR(got.x(), want.x(), 1e-6) << h;
    EXPECT_NEAR(got.y(), want.y(), 1e-6) << h;
    EXPECT_NEAR(got.width(), want.width(), 1e-6) << h;
    EXPECT_NEAR(got.height(), want.height(), 1e-6) << h;
}

} // namespace

// With nothing stored, every picker writes its default back to UserManager, and the default line
// "国内" picks the record's _cn address.
TEST_F(GoLiveTest, SetupBuildsTheFormFromTheRecordAndWritesThePickerDefaults) {
    auto vc = openSetup();
    EXPECT_TRUE(vc->navView()->isHidden());
    EXPECT_EQ(vc->backgroundImage->image().name, "alive_ready_bg");
    EXPECT_EQ(vc->backgroundImage->image().effect, ui::ImageEffects::kDark);
    EXPECT_EQ(vc->textView->text(), "zeririro的直播间");
    EXPECT_TRUE(vc->textView->isFirstResponder());
    // Nothing stored: the pickers show and store their defaults.
    EXPECT_EQ(vc->selectView->pickerButton(0)->currentTitle(), "20");
    EXPECT_EQ(vc->selectView->pickerButton(1)->currentTitle(), "高清");
    EXPECT_EQ(vc->selectView->pickerButton(2)->currentTitle(), "国内");
    EXPECT_EQ(UserManager::getOutLiveFrameRate(), "20");
    EXPECT_EQ(UserManager::getOutLiveBiteRate(), "高清");
    EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");
    // Asserted first so that the dereference on the next line never runs on an empty address.
    ASSERT_TRUE(vc->currentStreamUrl);
    EXPECT_EQ(*vc->currentStreamUrl, "rtmp://127.0.0.1:1935/live/10001_cn");
    // Room-type titles come from the record; nothing is highlighted yet.
    EXPECT_EQ(vc->liveRoomType->btnOut->currentTitle(), "横屏直播");
    EXPECT_EQ(vc->liveRoomType->btnShow->currentTitle(), "竖屏直播");
    // No type is highlighted, which is why the first start in SetupStartRefusesInOrder is refused
    // for lack of a room type.
    EXPECT_EQ(vc->buttonSelectType, nullptr);
    // The tip's two red parts.
    auto tip = vc->labTip->attributedText();
    EXPECT_EQ(tip.attributesAt(0).color, kTipRed);
    EXPECT_EQ(tip.attributesAt(4).color, ui::Color::white());
    // The second red part is 11 characters from offset 117, so offset 128, the first character
    // after it, is white again; offset 4 being white shows the first red part ends before it.
    EXPECT_EQ(tip.substring({117, 11}).string(), "支持iOS8以上的系统");
    EXPECT_EQ(tip.attributesAt(117).color, kTipRed);
    EXPECT_EQ(tip.attributesAt(128).color, ui::Color::white());
}

TEST_F(GoLiveTest, SetupLayoutFollowsTheScreenHeight) {
    struct Case {
        double w, h, pickerWidth, tipHeight, rowHeight;
    };
    // Each case gives the screen size with the picker width, tip height and room-type row height
    // expected for it; only the 320×568 case gets the short 24-point row and the 100-point tip.
    for (Case c : {Case{375, 667, 200, 110, 60}, Case{414, 736, 240, 130, 60}, Case{320, 568, 200, 100, 24}}) {
        ui::Screen::mainScreen().setSize(c.w, c.h);
        auto vc = openSetup();
        // The set-up screen opens with the title focused, so the keyboard is hidden to measure the
        // resting layout and not the lifted one.
        ui::Keyboard::shared().hide();
        settle(0.5);
        // The button height scales with screen height, 38 at 568: for 667 it is about 44.62,
        // putting the button's top at 667 − 10 − 44.62 ≈ 612.38.
        double S = c.h * 38 / 568;
        expectFrame(vc->buttonStart->frame(), {10, c.h - 10 - S, c.w - 20, S}, c.h);
        expectFrame(vc->selectView->frame(), {c.w - 10 - c.pickerWidth, 28, c.pickerWidth, 90}, c.h);
        // The tip sits 5 above the button; for 568 its top is 568 − 10 − 38 − 5 − 100 = 415.
        expectFrame(vc->labTip->frame(), {5, c.h - 10 - S - 5 - c.tipHeight, c.w - 10, c.tipHeight}, c.h);
        // The room-type row sits 10 above the tip, whatever the tip's height.
        expectFrame(vc->liveRoomType->frame(), {0, vc->labTip->frame().y() - 10 - c.rowHeight, c.w, c.rowHeight}, c.h);
        // The title box is centred 50 above the middle; for 667 its top is (667 − 60) / 2 − 50 =
        // 253.5.
        expectFrame(vc->textView->frame(), {5, (c.h - 60) / 2 - 50, c.w - 10, 60}, c.h);
        // Closed so the next case opens a fresh screen at its own size.
        closeAll();
    }
}

TEST_F(GoLiveTest, SetupKeyboardLiftsTheFormAndLowersItAgain) {
    auto vc = openSetup();
    // Focus is dropped and taken again after settling, so the lift is measured from a settled
    // layout.
    vc->textView->resignFirstResponder();
    settle(0.5);
    vc->textView->becomeFirstResponder();
    settle(0.5);
    // The hard-coded 667 is the screen height this test expects, and this is the keyboard's top
    // edge.
    double top = 667 - ui::Keyboard::shared().height();
    EXPECT_NEAR(vc->buttonStart->frame().maxY(), top - 10, 1e-6);
    EXPECT_NEAR(vc->labTip->frame().maxY(), vc->buttonStart->frame().y() - 5, 1e-6);
    EXPECT_NEAR(vc->liveRoomType->frame().maxY(), vc->labTip->frame().y(), 1e-6);
    // Lifted, the title box's top sits halfway between the screen top and the tip's top.
    EXPECT_NEAR(vc->textView->frame().y(), vc->labTip->frame().y() / 2, 1e-6);
    vc->textView->resignFirstResponder();
    settle(0.5);
    // With the keyboard gone the button's bottom is back at 667 − 10.
    EXPECT_NEAR(vc->buttonStart->frame().maxY(), 657, 1e-6);
}

TEST_F(GoLiveTest, SetupRoomTypeAndPickersStoreTheChoices) {
    // Stored before the screen opens, so the screen reads both choices when it builds the form.
    UserManager::setOutLiveScreenType("横屏");
    UserManager::setOutLiveStreamUrlType("国际");
    auto vc = openSetup();
    // The stored type is highlighted and the stored line decides the address.
    EXPECT_EQ(vc->buttonSelectType, vc->liveRoomType->btnOut.get());
    EXPECT_EQ(vc->liveRoomType->btnOut->backgroundColor(), ui::Color::white());
    EXPECT_EQ(vc->liveRoomType->btnOut->currentTitleColor(), kAccentRed);
    // The stored line "国际" selects the record's _intl address.
    EXPECT_EQ(*vc->currentStreamUrl, "rtmp://127.0.0.1:1935/live/10001_intl");

    ASSERT_TRUE(ui::testing::tap(vc->liveRoomType->btnShow.get()));
    EXPECT_EQ(UserManager::getOutLiveScreenType(), "竖屏");
    EXPECT_EQ(vc->liveRoomType->btnOut->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(vc->liveRoomType->btnOut->currentTitleColor(), ui::Color::white());

    // A menu stands in place of its button; two menus can be open at once.
    auto line = vc->selectView->pickerButton(2);
    // An open menu hides its button by setting its alpha to 0.
    ASSERT_TRUE(ui::testing::tap(line.get()));
    EXPECT_EQ(line->alpha(), 0);
    ASSERT_TRUE(ui::testing::tap(vc->selectView->pickerButton(0).get()));
    // The line menu is still open after the frame-rate menu opens; picking from it restores its
    // button and rewrites both the stored line and the address.
    ASSERT_TRUE(ui::testing::tapText("国内", vc->selectView.get()));
    EXPECT_EQ(line->alpha(), 1);
    EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");
    EXPECT_EQ(*vc->currentStreamUrl, "rtmp://127.0.0.1:1935/live/10001_cn");
    ASSERT_TRUE(ui::testing::tapText("30", vc->selectView.get()));
    EXPECT_EQ(UserManager::getOutLiveFrameRate(), "30");
    EXPECT_EQ(vc->selectView->pickerButton(0)->currentTitle(), "30");
    // Lets the frame-rate menu finish closing before the bit-rate picker is tapped.
    settle(0.5);
    ASSERT_TRUE(ui::testing::tap(vc->selectView->pickerButton(1).get()));
    ASSERT_TRUE(ui::testing::tapText("超清", vc->selectView.get()));
    EXPECT_EQ(UserManager::getOutLiveBiteRate(), "超清");
}

// The refusals come in order: room type, then the cellular dialog, then the system version, then
// an empty title.
TEST_F(GoLiveTest, SetupStartRefusesInOrder) {
    auto vc = openSetup();
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    EXPECT_TRUE(hinted("请先选择房间类型"));
    settle(1.2);
    ASSERT_TRUE(ui::testing::tap(vc->liveRoomType->btnShow.get()));

    // Cellular: the dialog first; "取消" leaves everything as it was.
    isCellularNetwork = true;
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    ASSERT_TRUE(ui::testing::findText("当前网络在非WIFI下，确定要继续直播吗？直播将会产生较大流量哦!"));
    ASSERT_TRUE(ui::testing::tapText("取消"));
    settle();
    EXPECT_FALSE(ui::testing::findText("正在开播"));
    isCellularNetwork = false;

    // Versions 8.0, 8.0.2 and 7.1 are each refused, while 8.1 below gets past this check; the hint
    // history is reset so each round's hint is checked on its own.
    for (const char* version : {"8.0", "8.0.2", "7.1"}) {
        kits::HintView::resetHistory();
        ui::Device::current().setSystemVersion(version);
        ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
        EXPECT_TRUE(hinted("支持iOS8以上的系统")) << version;
        settle(1.2);
    }
    // None of the refusals above sends the start update.
    EXPECT_TRUE(requestsTo("/user/updateOutdoorLive").empty());

    // An empty changed title is refused before any request.
    ui::Device::current().setSystemVersion("8.1");
    // An empty title differs from the record's title, so it counts as changed and is refused.
    vc->textView->setText("");
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    EXPECT_TRUE(hinted("请输入直播标题"));
    EXPECT_FALSE(ui::testing::findText("正在开播"));
    EXPECT_TRUE(requestsTo("/user/editRoomInfo").empty());
}

TEST_F(GoLiveTest, SetupWithoutARoomTitleWithdrawsTheIndicatorAndSaysSo) {
    auto data = fetchUserData();
    data.erase("channel");
    auto vc = openSetup(data);
    UserManager::setOutLiveScreenType("竖屏");
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    EXPECT_TRUE(hinted("开播失败,请重新登陆"));
    settle(0.5);
    EXPECT_FALSE(ui::testing::findText("正在开播"));
    // The missing room title stops the start before the update is sent.
    EXPECT_TRUE(requestsTo("/user/updateOutdoorLive").empty());
}

TEST_F(GoLiveTest, SetupWithoutAnAddressTakesTheAnnouncementBack) {
    auto data = fetchUserData();
    data.erase("stream_url_cn");
    auto vc = openSetup(data);
    EXPECT_FALSE(vc->currentStreamUrl);
    ASSERT_TRUE(ui::testing::tap(vc->liveRoomType->btnOut.get()));
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return hinted("开播失败,请重新登陆"); }));
    ASSERT_TRUE(waitFor([&] { return screenTypesSent().size() == 2; }));
    // "1" is the landscape start from btnOut, and "0" is the update that takes it back once no
    // address is found.
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(vc->presentedViewController(), nullptr);
    EXPECT_FALSE(ui::testing::findText("正在开播"));
    EXPECT_EQ(roomField("3001", "is_live"), "0");
}

TEST_F(GoLiveTest, SetupTitleRequestIsSentOnlyWhenTheTitleChanged) {
    auto vc = openSetup();
    ASSERT_TRUE(ui::testing::tap(vc->liveRoomType->btnShow.get()));
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    EXPECT_TRUE(requestsTo("/user/editRoomInfo").empty());
    // The portrait start sends screen type "2", and with the title unchanged no editRoomInfo
    // request is made.
    EXPECT_EQ(screenTypesSent(), std::vector<std::string>{"2"});
    EXPECT_EQ(query(requestsTo("/user/updateOutdoorLive")[0], "cid"), "3001");
    auto show = onAir();
    EXPECT_EQ(show->RtmpUrl, "rtmp://127.0.0.1:1935/live/10001_cn");
    EXPECT_EQ(show->cid, "3001");
    EXPECT_FALSE(show->IsHorizontal);
    EXPECT_EQ(roomField("3001", "screenType"), 2);
    ASSERT_TRUE(waitFor([&] { return !ui::testing::findText("正在开播"); }));

    // Leave from the start cover, then start again with a new title as a landscape live.
    ASSERT_TRUE(ui::testing::tap(show->liveView->backButton.get()));
    // Leaving from the start cover sends a second update, the "0" checked next.
    ASSERT_TRUE(waitFor([&] { return onAir() == nullptr && screenTypesSent().size() == 2; }));
    EXPECT_EQ(screenTypesSent().back(), "0");
    ASSERT_TRUE(ui::testing::tap(vc->liveRoomType->btnOut.get()));
    vc->textView->setText("新的标题");
    // Cleared so the counts below cover only the second start.
    sandbox_->clearRequests();
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    ASSERT_EQ(requestsTo("/user/editRoomInfo").size(), 1u);
    EXPECT_EQ(query(requestsTo("/user/editRoomInfo")[0], "channel"), "新的标题");
    EXPECT_EQ(screenTypesSent(), std::vector<std::string>{"1"});
    EXPECT_TRUE(onAir()->IsHorizontal);
    // The record keeps its old title, so the next start sends the title again.
    EXPECT_EQ(vc->userModel->channel, "zeririro的直播间");
}
