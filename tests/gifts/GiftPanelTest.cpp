// The gift panel against the in-process sandbox.
#include "GiftTestSupport.h"

#include "gifts/ModelGiftData.h"
#include "gifts/QBGiftView.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "service/QuibraNetClient.h"

namespace {

// The fixture sends by setting the count field and firing the send button directly.
class GiftPanelTest : public GiftTest {
protected:
    // Sends and, when a request is expected, waits for it and until its reply is handled.
    void send(const std::shared_ptr<QBGiftView>& panel, const std::string& count, bool expectRequest = true) {
        // The request count is taken first, so the wait can tell a new request from earlier ones.
        size_t before = sandbox_->requests().size();
        panel->giftBottomView()->tfNum()->setText(count);
        // A toast from the previous send may still lie over the button.
        panel->giftBottomView()->btnSend()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // Refusals make no request, so there is nothing to wait for.
        if (!expectRequest) return;
        ASSERT_TRUE(waitFor([&] { return sandbox_->requests().size() > before; }));
        // Once the request is seen, this waits for the client to finish it and then drains the run
        // loop, so the reply's toast and labels are applied.
        ASSERT_TRUE(waitFor([] { return QuibraNetClient::sharedClient().session().pendingCount() == 0; }));
        base::RunLoop::main().drain();
    }
};

TEST(GiftTiles, PriceTextFollowsTheFirstRuleThatFits) {
    struct Case {
        const char *p1, *p2, *p3, *text;
    };
    // Only the first price set gives 晶币, only the second gives 晶豆, and only the third gives 仙豆.
    // The first two together combine with a slash. The first with the third, all zeros, or all
    // empty give no text.
    for (const Case& c : {Case{"10", "0", "0", "10晶币"}, Case{"0", "500", "0", "500晶豆"}, Case{"0", "0", "3", "3仙豆"},
                          Case{"1", "1000", "0", "1晶币/1000晶豆"}, Case{"1", "0", "5", ""}, Case{"0", "0", "0", ""},
                          Case{"", "", "", ""}})
        EXPECT_EQ(QBGiftImage::priceText(c.p1, c.p2, c.p3), c.text) << c.p1 << "," << c.p2 << "," << c.p3;
}

TEST(GiftModels, ListReplySkipsNonObjectsAndKeepsOrder) {
    // The list holds an object with a numeric id, a bare 3, and an object whose name is a number.
    auto model = ModelGiftData::parsingJSonWithGiftData(base::Value{
        {"status", 1},
        {"data", base::Value::array({base::Value{{"id", 7}, {"name", "A"}}, 3, base::Value{{"id", "8"}, {"name", 5}}})},
        {"money", base::Value{{"money_one_get", "1"}}}});
    // The non-object entry is skipped. The numeric id comes back as the string "7".
    ASSERT_EQ(model->data.size(), 2u);
    EXPECT_EQ(model->data[0]->giftID, "7");
    EXPECT_EQ(model->data[0]->name, "A");
    EXPECT_EQ(model->data[1]->giftID, "8");
    // A name that is not a string leaves the tile with no name.
    EXPECT_FALSE(model->data[1]->hasName);
    EXPECT_TRUE(model->money.is_object());
    // A data field that is not an array gives an empty list.
    auto bad = ModelGiftData::parsingJSonWithGiftData(base::Value{{"status", 1}, {"data", "x"}});
    EXPECT_TRUE(bad->data.empty());
}

TEST_F(GiftPanelTest, ListShowsEveryGiftAndTheBalances) {
    UserManager::setUid("10001");
    auto panel = open({"3002", "20002"});
    ASSERT_EQ(panel->giftDetailView()->tiles().size(), 8u);
    // The balance keeps the reply's two decimals and is also stored as the user's money.
    EXPECT_EQ(panel->giftTopView()->labJB()->text(), "晶币: 128.50");
    EXPECT_EQ(panel->giftTopView()->labJP()->text(), "晶豆: 3000");
    EXPECT_EQ(UserManager::getMoney_one(), "128.50");
    auto& tiles = panel->giftDetailView()->tiles();
    EXPECT_EQ(tiles[0]->giftName()->text(), "鲜花");
    EXPECT_EQ(tiles[0]->giftAmount()->text(), "1晶币");
    EXPECT_EQ(tiles[4]->giftAmount()->text(), "3仙豆");
    // Six tiles fill the grid; the rest scroll inside it, never over the bottom bar.
    double w = ui::Screen::mainScreen().width();
    // The grid is 0.68 of the screen width tall. The sixth tile ends at its bottom, and later
    // tiles scroll inside it.
    EXPECT_DOUBLE_EQ(tiles[5]->frame().maxY(), 0.68 * w);
    EXPECT_GT(panel->giftDetailView()->tileArea()->contentSize().height, 0.68 * w);
    EXPECT_TRUE(tiles[7]->isDescendantOf(panel->giftDetailView()->tileArea().get()));
    EXPECT_DOUBLE_EQ(panel->frame().y(), 0);
}

TEST_F(GiftPanelTest, PortraitAndLandscapeLayouts) {
    ui::Screen::mainScreen().setSize(414, 736);
    // The panels here are built directly, without opening the list.
    QBGiftView portrait({0, 736, 414, 736}, false, false);
    EXPECT_DOUBLE_EQ(portrait.giftBottomView()->frame().maxY(), 736);
    EXPECT_DOUBLE_EQ(portrait.giftDetailView()->frame().height(), 0.68 * 414);
    QBGiftView landscape({0, 414, 736, 414}, true, true);
    EXPECT_DOUBLE_EQ(landscape.giftTopView()->frame().y(), landscape.giftBottomView()->frame().y());
    // In landscape the bottom bar starts at half the 736-point width.
    EXPECT_DOUBLE_EQ(landscape.giftBottomView()->frame().x(), 368);
    EXPECT_EQ(landscape.giftTopView()->imgClose(), nullptr);
}

TEST_F(GiftPanelTest, RefusalsBeforeAnyRequest) {
    UserManager::setUid("10001");
    // The current user is 10001, and this panel opens for 10001, so sends go to oneself.
    auto own = open({"3001", "10001"});
    sandbox_->clearRequests();
    // With no gift chosen, the choice is checked first.
    send(own, "1", false);
    EXPECT_TRUE(hinted("请选择礼物"));
    own->giftDetailView()->tiles()[0]->imgSelectBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    send(own, "1", false);
    EXPECT_TRUE(hinted("不能给自己送礼物"));
    // The zero check comes before the self check: a count of 0, "00", empty text or "abc" gets the
    // zero message even when sending to oneself. Each refusal adds one more toast.
    for (const char* zero : {"0", "00", "", "abc"}) {
        size_t before = ui::testing::findByText("礼物个数不能为0").size();
        send(own, zero, false);
        EXPECT_EQ(ui::testing::findByText("礼物个数不能为0").size(), before + 1) << zero;
    }
    EXPECT_TRUE(sentCounts().empty());
}

TEST_F(GiftPanelTest, SendsTheLeadingDigitsAndAppliesTheReply) {
    UserManager::setUid("10001");
    auto panel = open({"3002", "20002"});
    auto& tiles = panel->giftDetailView()->tiles();
    ui::testing::tap(tiles[1]->imgSelectBtn().get());
    ui::testing::tap(tiles[0]->imgSelectBtn().get());
    // Tapping the chosen tile again does not clear the choice.
    ui::testing::tap(tiles[0]->imgSelectBtn().get());  // a second tap keeps the choice
    EXPECT_EQ(panel->gift(), tiles[0]);
    EXPECT_EQ(tiles[0]->imgSelectBtn()->currentImage().name, "giftKuang");
    EXPECT_TRUE(tiles[1]->imgSelectBtn()->currentImage().isNull());
    sandbox_->clearRequests();
    // "3abc" is sent as its leading digits, "3". "007" is sent as typed, zeros included.
    send(panel, "3abc");
    send(panel, "007");
    EXPECT_EQ(sentCounts(), (std::vector<std::string>{"3", "007"}));
    EXPECT_TRUE(waitFor([&] { return hinted("赠送成功"); }));
    EXPECT_EQ(panel->giftTopView()->labJB()->text(), "晶币: 118.5");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "150");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "50");
}

TEST_F(GiftPanelTest, SuccessReplyAppliesMoneyWithOrWithoutAMessage) {
    QBGiftView panel({0, 0, 375, 667}, false, false);
    // Here "ye" sets the free bean and "poor" sets the next-level exp; numbers become strings. The
    // money label takes money_one_get. With no message, no toast appears.
    panel.applySendReply(base::Value{{"status", 1}, {"money", base::Value{{"ye", 12}, {"money_one_get", "9"}}}, {"poor", 30}});
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "12");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "30");
    EXPECT_EQ(panel.giftTopView()->labJB()->text(), "晶币: 9");
    EXPECT_TRUE(ui::testing::findAllOf<kits::HintView>().empty());
    // A success reply with only a message shows it and leaves the stored values as they were.
    panel.applySendReply(base::Value{{"status", 1}, {"message", "好"}});
    EXPECT_TRUE(hinted("好"));
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "12");
}

TEST_F(GiftPanelTest, RechargeAndClosing) {
    struct Room : QBGiftViewDelegate {
        int recharges = 0;
        void gotoRechargeViewController() override { ++recharges; }
    };
    auto room = std::make_shared<Room>();
    UserManager::setUid("10001");
    auto landscape = open({"3002", "20002"}, true, true);
    landscape->setDelegate(room);
    // The landscape panel shows a hint in place of calling the delegate.
    ui::testing::tap(landscape->giftTopView()->btnRecharge().get());
    EXPECT_TRUE(hinted("请前往个人中心->我要充值页面充值"));
    EXPECT_EQ(room->recharges, 0);
    landscape->removeFromSuperview();
    useVirtualClock();
    auto panel = open({"3002", "20002"});
    panel->setDelegate(room);
    panel->giftTopView()->btnRecharge()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(room->recharges, 1);
    // A keyboard frame at y 400 puts the 44-point bar at 356.
    panel->giftBottomViewChangeFrame({0, 400, 375, 267}, 0.25, true);
    EXPECT_DOUBLE_EQ(panel->giftBottomView()->frame().y(), 356);
    panel->hide();  // only the keyboard goes
    // The keyboard frame moves to the screen's bottom edge, lowering the keyboard, and the panel
    // stays.
    panel->giftBottomViewChangeFrame({0, 667, 375, 267}, 0.25, false);
    EXPECT_NE(panel->superview(), nullptr);
    panel->hide();
    // The second hide removes the panel after its 0.3 s slide.
    advance(0.31);
    EXPECT_EQ(panel->superview(), nullptr);
}

} // namespace
