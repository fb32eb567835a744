// The half-screen pages on their own: the detail page filled from a record, the fan ranking's segments and
// rows, and the tabs handed a record (welcome header, banner name and activity picture).
#include "support/SandboxScreenTest.h"

#include "legacyroom/DetailView.h"
#include "legacyroom/FanChartsView.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "legacyroom/SliderTabBarView.h"
#include "platform/base/UserDefaults.h"
#include "roompanels/FanChartsNoneCell.h"
#include "roompanels/FanChartsTableCell.h"
#include "roompanels/FanLevelView.h"
#include "roompanels/ModelFanCharts.h"

#include <gtest/gtest.h>

namespace {

using Json = base::Value;

// The virtual clock lets advance() run the pages' animations without waiting.
class PagesTest : public testsupport::SandboxScreenTest {
protected:
    PagesTest() { useVirtualClock(); }
};

// Before any record, the page shows the 00 people placeholder and 未订阅.
TEST_F(PagesTest, DetailPageFillsFromARecord) {
    auto page = std::make_shared<DetailView>(ui::Rect{0, 0, 375, 397});
    EXPECT_EQ(page->peoples->text(), "人数:00");
    EXPECT_EQ(page->dyButton->currentTitle(), "未订阅");
    page->getDetailViewWithInfoModel(NewLiveinfoModel::parsingJSonWithData(
        Json{{"data", {{"username", "Zed"}, {"gname", "LOL"}, {"credits_2_get_vip", "12"}, {"views", Json::array()},
                       {"is_desrc", 1}, {"content", "intro"}}}}));
    EXPECT_EQ(page->name->text(), "Zed");
    EXPECT_EQ(page->roomName->text(), "正在直播:LOL");
    // The views field is an array here, not a text, so the count is not filled in.
    EXPECT_EQ(page->peoples->text(), "人数:00") << "views that are not a text leave the placeholder";
    auto s = page->roomName->attributedText();
    // The prefix 正在直播: is 5 UTF-16 units long, so index 0 is the grey label and index 5 is the
    // first character of the red value, LOL.
    EXPECT_EQ(s.attributesAt(0).color, std::optional<ui::Color>(ui::Color::lightGray()));
    EXPECT_EQ(s.attributesAt(5).color, std::optional<ui::Color>(DetailView::kValueRed));
    // is_desrc 1 turns the button to 已订阅 on green rgb(19, 139, 40).
    EXPECT_EQ(page->dyButton->currentTitle(), "已订阅");
    EXPECT_EQ(page->dyButton->backgroundColor(), ui::Color::rgb(19, 139, 40));
    page->dyButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(page->dyButton->currentTitle(), "已订阅") << "subscribing from the page is an empty hook";
}

// The page opens on segment 1 with only its toolbar. The table is built by onClickSeg.
TEST_F(PagesTest, FanRankingSegmentsAndRows) {
    auto page = std::make_shared<FanChartsView>(ui::Rect{0, 0, 375, 397});
    EXPECT_EQ(page->seg()->selectedSegmentIndex(), 1);
    EXPECT_FALSE(page->hasTable()) << "only the toolbar until a segment change";
    page->seg()->setSelectedSegmentIndex(0);
    page->onClickSeg(*page->seg());
    ASSERT_TRUE(page->hasTable());
    auto& table = *page->tableView();
    // With no data, the table still reports 10 rows, filled with placeholder cells.
    EXPECT_EQ(page->numberOfRowsInSection(table, 0), 10);
    EXPECT_TRUE(std::dynamic_pointer_cast<FanChartsNoneCell>(page->cellForRowAtIndexPath(table, {0, 0})));

    for (int i = 0; i < 3; ++i) {
        auto fan = std::make_shared<ModelFanCharts>();
        fan->paiming = i + 1;
        fan->fan_lv = 2;
        fan->nickname = "fan" + std::to_string(i);
        page->totleArray.push_back(fan);
    }
    page->weakArray = page->totleArray;
    page->weakFan = "week club";
    page->totleFan = "all club";
    // Setting the index without onClickSeg still changes which list and club name
    // cellForRowAtIndexPath reads. Segment 1 uses the total list and segment 0 the weekly one.
    page->seg()->setSelectedSegmentIndex(1);
    auto row = std::dynamic_pointer_cast<FanChartsTableCell>(page->cellForRowAtIndexPath(table, {0, 2}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fanLevel->labFan->text(), "all club");
    // Row 3 is past the three fans, so it gets a placeholder cell.
    EXPECT_TRUE(std::dynamic_pointer_cast<FanChartsNoneCell>(page->cellForRowAtIndexPath(table, {0, 3})));
    page->seg()->setSelectedSegmentIndex(0);
    row = std::dynamic_pointer_cast<FanChartsTableCell>(page->cellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fanLevel->labFan->text(), "week club");
}

TEST_F(PagesTest, TabsHandedARecord) {
    // Clearing the API key makes image URLs join onto the service base set up for the test.
    base::UserDefaults::standard().removeObjectForKey("API");
    auto tabs = SliderTabBarView::initWithFrame({0, 230, 375, 437}, 3, "3001", "1");
    window->addSubview(tabs);
    tabs->getSliderTabBarWithInfoModel(NewLiveinfoModel::parsingJSonWithData(
        Json{{"data", {{"is_live", "1"}, {"username", "Zed"}, {"channel_uid", "900"}, {"id", "3005"}, {"gid", "7"},
                       {"is_activity", "1"}, {"activity_img", "/static/ad.png"}}}}));
    // The record's id becomes the tabs' cid, and its channel_uid becomes the chat bar's uid.
    EXPECT_EQ(tabs->cid, "3005");
    EXPECT_EQ(tabs->gid, "7");
    EXPECT_EQ(tabs->faceToolBar->uid, "900");
    EXPECT_EQ(tabs->detailView->name->text(), "Zed");
    // The welcome header and the banner name are written when the socket connects, not when the
    // record arrives.
    tabs->socketOnConnected();
    EXPECT_EQ(tabs->messageLabel->text(), "欢迎进入 Zed 的直播间。喜欢就快订阅主播吧,祝您聊的开心,玩的尽兴!");
    EXPECT_EQ(tabs->welcomLab->text(), "欢迎来到Zed 的直播间");
    EXPECT_FALSE(tabs->imgBg->isHidden());
    EXPECT_EQ(tabs->imgBg->imageUrl(), sandbox_->baseUrl() + "/static/ad.png") << "joined to the service base";
    EXPECT_EQ(tabs->dingYue->frame(), ui::Rect(0, 40, 375, 60));
    // The banner's removal runs for 0.6 s before it leaves its superview. Later connects do not
    // add it back.
    tabs->dingYueRemove2();
    advance(0.6);
    EXPECT_EQ(tabs->dingYue->superview(), nullptr);
    tabs->socketOnConnected();
    EXPECT_EQ(tabs->dingYue->superview(), nullptr) << "a removed banner never comes back";
    tabs->timeInvalied();
}

} // namespace
