// The room's lower half: tabs, pages, strips and what it reports to the room.
#include "PanelsTestSupport.h"

#include "app/QuibraTools.h"
#include "roompanels/QBPlayerLiveBottomDetailView.h"
#include "roompanels/QBPlayerLiveBottomRankView.h"
#include "roompanels/QBPlayerLiveBottomView.h"

namespace {

// Room records each report as its type and the raw button pointer, which is null when the report
// carries no button.
struct Room : QBPlayerLiveBottomViewDelegate {
    std::vector<std::pair<int, ui::Button*>> controls;
    void playerLiveBottomView(QBPlayerLiveBottomView&, int type, const std::shared_ptr<ui::Button>& c) override {
        controls.emplace_back(type, c.get());
    }
};

// Frames derived from W / 3 are compared with a tolerance of 1e-9 rather than exactly.
void expectNear(const ui::Rect& a, const ui::Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

class LowerHalfTest : public PanelsTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    LowerHalfTest() {
        // The lower half starts under the 20-point status bar and a 16:9 player. For W 375 that is
        // 20 + 210.9375 = 230.9375, leaving a height of 436.0625 on a 667 screen.
        ui::Screen::mainScreen().setSize(GetParam().width, GetParam().height);
        window->setFrame({0, 0, GetParam().width, GetParam().height});
        useVirtualClock();
        W = GetParam().width;
        double H = GetParam().height;
        bottom = QBPlayerLiveBottomView::initWithFrame({0, 20 + W * 9 / 16, W, H - 20 - W * 9 / 16});
        room = std::make_shared<Room>();
        bottom->setBottomViewDelegate(room);
        window->addSubview(bottom);
        // One second lets the opening layout and its animations settle before each test.
        advance(1);
    }
    // In these tests tag 101 is the chat tab and tag 102 the ranking tab.
    ui::Button* tab(int tag) { return bottom->sliderView->buttonWithTag(tag).get(); }
    double W = 0;
    std::shared_ptr<QBPlayerLiveBottomView> bottom;
    std::shared_ptr<Room> room;
};

TEST_P(LowerHalfTest, OpensOnTheChatPageWithThePagesSideBySide) {
    EXPECT_EQ(bottom->selectedButton.get(), tab(101));
    EXPECT_TRUE(tab(101)->isSelected());
    // The pages sit side by side in a 3W scroll: detail at 0, chat at W and ranking at 2W. Opening
    // on chat puts the offset at W and the 3-point line under the middle third.
    EXPECT_EQ(bottom->scrollView->contentOffset().x, W);
    expectNear(bottom->sliderLineView->frame(), {W / 3, 37, W / 3, 3});
    EXPECT_EQ(bottom->scrollView->contentSize(), (ui::Size{3 * W, bottom->height()}));
    EXPECT_EQ(bottom->detailView->frame(), (ui::Rect{0, 40, W, bottom->height() - 40}));
    EXPECT_EQ(bottom->rankView->frame().x(), 2 * W);
    // Banner and ad both rest at the chat page's top 40 points until the room asks for them.
    EXPECT_EQ(bottom->bannerView->frame(), (ui::Rect{W, 0, W, 40}));
    EXPECT_EQ(bottom->adView->frame(), (ui::Rect{W, 0, W, 40}));
    // The ad lies above the banner.
    auto& subs = bottom->scrollView->subviews();
    // pos gives each strip's place among the scroll view's subviews. A later place is drawn above,
    // so the ad covers the banner.
    auto pos = [&](const ui::View* v) { return std::find_if(subs.begin(), subs.end(), [&](auto& s) { return s.get() == v; }); };
    EXPECT_LT(pos(bottom->bannerView.get()), pos(bottom->adView.get()));
    for (const char* title : {"详情", "聊天", "排行榜"}) EXPECT_NE(ui::testing::findText(title), nullptr) << title;
}

TEST_P(LowerHalfTest, TabsSelectOnTapAndOnlyWhenADragComesToRest) {
    // Tapping the ranking tab moves to 2W and the line to 2W / 3, which is 125 for W 375.
    ASSERT_TRUE(ui::testing::tapText("排行榜"));
    EXPECT_EQ(bottom->selectedButton.get(), tab(102));
    EXPECT_FALSE(tab(101)->isSelected());
    EXPECT_EQ(bottom->scrollView->contentOffset().x, 2 * W);
    EXPECT_DOUBLE_EQ(bottom->sliderLineView->frame().x(), 2 * W / 3);
    // The selected tab again: nothing moves.
    bottom->scrollView->setContentOffset({W * 1.5, 0});
    ASSERT_TRUE(ui::testing::tapText("排行榜"));
    EXPECT_EQ(bottom->scrollView->contentOffset().x, W * 1.5);

    // The line follows the content; the highlight waits for the end of the drag.
    bottom->scrollView->setContentOffset({2 * W, 0});
    // The drag runs across the vertical middle of the lower half, over the pages.
    double y = bottom->frame().y() + bottom->height() / 2;
    ui::testing::pan({W * 0.8, y}, {W * 0.1, y}, nullptr, 6, 0.3);
    advance(1);
    EXPECT_EQ(bottom->scrollView->contentOffset().x, 2 * W);  // the last page cannot go further
    // A rightward drag settles on chat at W, and only then do the selected tab and the line
    // follow.
    ui::testing::pan({W * 0.1, y}, {W * 0.9, y}, nullptr, 6, 0.3);
    advance(1);
    EXPECT_EQ(bottom->scrollView->contentOffset().x, W);
    EXPECT_EQ(bottom->selectedButton.get(), tab(101));
    EXPECT_DOUBLE_EQ(bottom->sliderLineView->frame().x(), W / 3);
}

TEST_P(LowerHalfTest, StripsSlideInAsTheRoomAsksAndParkAgain) {
    struct Case {
        const char* name;
        base::Value data;
        bool banner, ad;
    };
    // A missing is_desrc or a value other than "1" shows the banner. The ad shows only for
    // is_activity "1", so "2" leaves it parked.
    std::vector<Case> cases{
        {"no is_desrc", {{"username", "小明"}}, true, false},
        {"subscribed", {{"username", "小红"}, {"is_desrc", "1"}}, false, false},
        {"ad and banner", {{"username", "阿强"}, {"is_desrc", 0}, {"is_activity", "1"}, {"activity_img", "uploads/a.png"}}, true, true},
        {"ad 2", {{"username", "阿强"}, {"is_desrc", "1"}, {"is_activity", "2"}}, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both strips are parked and given a second before each load, so every case starts from
        // rest.
        bottom->removeSubscribeView();
        bottom->removeAdView();
        advance(1);
        bottom->loadingBottomViewDataWithModel(model(c.data));
        advance(0.6);
        ui::Rect shown{W, 40, W, 60}, parked{W, 0, W, 40};
        EXPECT_EQ(bottom->bannerView->frame(), c.banner ? shown : parked);
        EXPECT_EQ(bottom->adView->frame(), c.ad ? shown : parked);
        if (c.banner) {
            std::string name = base::stringValue(c.data["username"]);
            EXPECT_EQ(bottom->bannerView->titleLab->text(), "欢迎来到" + name + " 的直播间");
            EXPECT_EQ(bottom->bannerView->bannerHeight(), 60);
            // The subscribe button's x is W - 110.8, which is 264.2 for W 375.
            expectNear(bottom->bannerView->subscribeButton->frame(), {W - 30.8 - 80, 17.5, 70, 25});
        }
    }
    // The ad covers the banner's upper part; its picture joins the service base with one "/".
    EXPECT_EQ(bottom->adView->adImageView->frame(), (ui::Rect{0, 0, W, 40}));
    // The last case's "uploads/a.png" is joined to the service base with one added "/".
    EXPECT_EQ(bottom->adView->adImageView->imageUrl(), sandbox_->baseUrl() + "/uploads/a.png");
}

TEST_P(LowerHalfTest, ReportsTheThreeControlsToTheRoom) {
    bottom->loadingBottomViewDataWithModel(model({{"username", "小明"}, {"is_activity", "1"}, {"activity_img", "/x.png"}}));
    advance(0.6);
    // The detail page's subscribe button: type 0 with the button.
    ASSERT_TRUE(ui::testing::tapText("详情"));
    advance(0.5);
    ASSERT_TRUE(ui::testing::tap(bottom->detailView->subscriptionButton.get()));
    ASSERT_TRUE(ui::testing::tapText("聊天"));
    advance(0.5);
    // The ad's corner only closes it; the picture opens the activity after the ad starts leaving.
    ASSERT_TRUE(ui::testing::tap(bottom->adView->closeButton.get()));
    EXPECT_EQ(bottom->adView->frame(), (ui::Rect{W, 0, W, 40}));
    advance(0.6);
    // is_desrc "1" keeps the banner parked and reopens the closed ad, so the tap on the picture at
    // (20, 20) meets only the ad.
    bottom->loadingBottomViewDataWithModel(model({{"is_desrc", "1"}, {"is_activity", "1"}}));
    advance(0.6);
    ui::Point picture = bottom->adView->adImageView->convertPointTo({20, 20}, nullptr);
    ui::testing::tapPoint(picture);
    // The picture tap parks the ad at once, and its report arrives as type 2 with no button.
    EXPECT_EQ(bottom->adView->frame(), (ui::Rect{W, 0, W, 40}));
    advance(0.6);
    // The banner's subscribe button: type 1.
    ASSERT_TRUE(ui::testing::tap(bottom->bannerView->subscribeButton.get()));
    ASSERT_EQ(room->controls.size(), 3u);
    // The reports come in tap order: detail subscribe as 0 with its button, ad picture as 2,
    // banner subscribe as 1. The ad's close tap reports nothing.
    EXPECT_EQ(room->controls[0], std::make_pair(0, bottom->detailView->subscriptionButton.get()));
    EXPECT_EQ(room->controls[1], std::make_pair(2, (ui::Button*)nullptr));
    EXPECT_EQ(room->controls[2], std::make_pair(1, (ui::Button*)nullptr));
    // The close button parks the banner, which stays for the next room.
    ASSERT_TRUE(ui::testing::tap(bottom->bannerView->removeButton.get()));
    advance(0.6);
    EXPECT_EQ(bottom->bannerView->frame(), (ui::Rect{W, 0, W, 40}));
    // Parking restores the banner's height to 40, and the close tap adds no report.
    EXPECT_EQ(bottom->bannerView->bannerHeight(), 40);
    EXPECT_EQ(room->controls.size(), 3u);
}

TEST_P(LowerHalfTest, HiddenInFullScreen) {
    bottom->hidePlayerLiveBottomView();
    EXPECT_TRUE(bottom->isHidden());
    bottom->showPlayerLiveBottomView();
    EXPECT_FALSE(bottom->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Screens, LowerHalfTest,
                         ::testing::Values(ScreenSize{414, 736}, ScreenSize{375, 667}, ScreenSize{320, 568}),
                         [](const auto& info) {
                             // Each instance is named from the screen size, for example 414x736.
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

class DetailPageTest : public PanelsTest {};

TEST_F(DetailPageTest, PlaceholdersThenTheRoomKeepingMissingFields) {
    auto page = QBPlayerLiveBottomDetailView::initWithFrame({0, 0, 375, 300});
    // Before any load the page shows placeholders, including zero beans and viewers and "未订阅".
    for (const char* text : {"Zeririro", "正在直播:tv", "仙能:0", "人数:0", "未订阅", "房间介绍"})
        EXPECT_NE(ui::testing::findText(text, {page.get()}), nullptr) << text;
    page->loadDetailViewDataWithModel(model({{"username", "小明"}, {"gname", "王者荣耀"}, {"experience", 12345},
                                             {"views", "99"}, {"is_desrc", "1"}, {"content", "每晚八点"}}));
    EXPECT_EQ(page->hostName->text(), "小明");
    EXPECT_EQ(page->beansLabel->text(), "仙能:12345");
    // Exactly as wide as its text; the viewers follow 10 points on.
    double width = OMLCustomTools::sizeOfStr("仙能:12345", ui::Font::system(13), {120, 20}).width;
    // The beans label is sized to its text at 13 points within 120 by 20. The viewer label starts
    // 10 points after it.
    EXPECT_EQ(page->beansLabel->frame(), (ui::Rect{80, 50, width, 20}));
    EXPECT_EQ(page->peopleLabel->frame().x(), 80 + width + 10);
    auto rich = page->beansLabel->attributedText();
    // The three-character prefix is light gray, and from index 3 the digits are red.
    EXPECT_EQ(rich.attributesAt(0).color, ui::Color::lightGray());
    EXPECT_EQ(rich.attributesAt(3).color, ui::Color::rgb(255, 55, 27));
    EXPECT_EQ(page->subscriptionButton->currentTitle(), "已订阅");
    // "1" shows the subscribed title on green. "0" later turns it to "未订阅" on red.
    EXPECT_EQ(page->subscriptionButton->backgroundColor(), ui::Color::rgb(19, 139, 40));
    EXPECT_EQ(page->roomDetailView->text(), "每晚八点");

    // A long count is cut to 120 points; is_desrc 2 and a missing game keep the last state.
    page->loadDetailViewDataWithModel(model({{"views", std::string(60, '9')}, {"is_desrc", "2"}}));
    EXPECT_LE(page->peopleLabel->frame().width(), 120);
    EXPECT_GT(page->peopleLabel->frame().width(), 110);
    EXPECT_EQ(page->gameType->text(), "正在直播:王者荣耀");
    EXPECT_EQ(page->subscriptionButton->currentTitle(), "已订阅");
    page->loadDetailViewDataWithModel(model({{"is_desrc", "0"}}));
    EXPECT_EQ(page->subscriptionButton->currentTitle(), "未订阅");
    EXPECT_EQ(page->subscriptionButton->backgroundColor(), ui::Color::rgb(251, 27, 23));
    // A null model changes nothing on the page.
    page->loadDetailViewDataWithModel(nullptr);
    EXPECT_EQ(page->hostName->text(), "小明");
}

} // namespace
