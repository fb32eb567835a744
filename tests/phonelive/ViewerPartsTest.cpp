// The parts of the phone-live viewer room on their own: the room record and viewer lists, the player view
// and its delegate calls, the chat input bar and its emoji pages, floating hearts on the virtual clock,
// and the streamer cards.
#include "support/FlvHttpServer.h"
#include "support/StreamFixtures.h"
#include "app/AppBundle.h"
#include "phonelive/ChatKeyboardView.h"
#include "phonelive/OutLiveUserCollectionView.h"
#include "phonelive/OutLiveUserDetailView.h"
#include "phonelive/OutLiveUserView.h"
#include "phonelive/QBHeartAnimation.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "phonelive/StreamPlayerView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "room/PlayManager.h"
#include "roompanels/QBReportView.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// The constructor resets the run loop and controllers, loads image records and shows a fresh
// controller in the key window; the destructor also resets the random source, screen size and
// device version, so changes made in one test do not reach the next.
class ViewerPartsTest : public ::testing::Test {
protected:
    ViewerPartsTest() {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        AppBundle::loadImageRecords();
        window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    }
    ~ViewerPartsTest() override {
        QBHeartAnimation::setRandomSource({});
        ui::testing::resetControllers();
        base::RunLoop::main().reset();
        ui::Screen::mainScreen().reset();
        ui::Device::current().reset();
    }
    base::testing::ScopedHome home;
    std::shared_ptr<ui::Window> window;
};

// Wraps data in a reply with status 1, the shape parseJsonWithDictionary reads.
std::shared_ptr<QBModelOutPlayLive> record(const base::Value& data) {
    return QBModelOutPlayLive::parseJsonWithDictionary(base::Value{{"status", 1}, {"data", data}});
}

} // namespace

// --- records

TEST_F(ViewerPartsTest, RoomRecordsByTable)
{
    // Numbers come out as text for cid, channel_uid and is_live; "id" is preferred over "cid";
    // cdn_key "1" becomes the integer 1; malformed replies still yield a record with empty fields.
    struct Case {
        const char* name;
        base::Value reply;
        std::string cid, channelUid, isLive;
        int cdnKey;
    } cases[] = {
        {"numbers as texts", {{"data", {{"id", 1234}, {"uid", 99}, {"is_live", 1}}}}, "1234", "99", "1", 0},
        {"id wins over cid", {{"data", {{"cid", "7"}, {"id", "8"}}}}, "8", "", "", 0},
        {"cdn_key as text", {{"data", {{"cdn_key", "1"}}}}, "", "", "", 1},
        {"no data", {{"status", 1}}, "", "", "", 0},
        {"data not an object", {{"data", base::Value::array({1, 2})}}, "", "", "", 0},
        {"not a dictionary", base::Value("x"), "", "", "", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = QBModelOutPlayLive::parseJsonWithDictionary(c.reply);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->cid, c.cid);
        EXPECT_EQ(r->channel_uid, c.channelUid);
        EXPECT_EQ(r->is_live, c.isLive);
        EXPECT_EQ(r->cdn_key, c.cdnKey);
    }
    // Parsing chooses no stream; a streamUrl the reply carries is kept as it is.
    auto r = record({{"streamList", base::Value::array({base::Value{{"HD", "u"}}})}, {"streamUrl", "s"}, {"zzz", 1}});
    // The unknown key zzz is ignored and the streamList entry is kept as it is.
    EXPECT_EQ(r->streamUrl, "s");
    EXPECT_EQ(r->streamList.size(), 1u);
}

TEST_F(ViewerPartsTest, ViewerListsKeepDictionariesOnly)
{
    // Entries that are not objects ("c") are dropped, leaving 2 users; "3" as text becomes
    // real_num 3.
    auto list = ModelOutliveViewData::parsingJSonWithDictionary(
        {{"num", 12}, {"real_num", "3"}, {"user", base::Value::array({base::Value{{"head_img", "/a.png"}, {"uid", "5"}},
                                                                       base::Value{{"name", "b"}, {"is_room", 1}}, "c"})}});
    EXPECT_EQ(list->num, 12);
    EXPECT_EQ(list->real_num, 3);
    ASSERT_EQ(list->user.size(), 2u);
    EXPECT_EQ(list->user[0]->head_img, "/a.png");
    EXPECT_EQ(list->user[0]->uid, 5);
    EXPECT_EQ(list->user[1]->is_room, 1);
    EXPECT_TRUE(ModelOutliveViewData::parsingJSonWithDictionary({{"user", base::Value::array()}})->user.empty());
}

// --- player view

namespace {
// Records each delegate callback in call order so the tests can inspect what reached the delegate.
struct PlayerCalls : StreamPlayerViewDelegate, ui::Responder {
    std::vector<unsigned> loadStates;
    std::vector<int> playStates, reasons;
    void StreamPlayerViewLoadStateDidChange(StreamPlayerView&, unsigned s) override { loadStates.push_back(s); }
    void StreamPlayerViewPlayState(StreamPlayerView&, int s) override { playStates.push_back(s); }
    void StreamPlayerViewMoviePlayBackDidFinish(StreamPlayerView&, int r) override { reasons.push_back(r); }
};
} // namespace

TEST_F(ViewerPartsTest, PlayerViewWithoutAUrlPlaysNothingAndCanBeEnded)
{
    // With an empty URL no media player is made, the view holds one empty subview, and endPlaying
    // still leaves the idle timer enabled.
    auto view = StreamPlayerView::initWithFrame({0, 0, 375, 667}, "");
    EXPECT_FALSE(view->mediaPlayer());
    EXPECT_TRUE(view->subviews().size() == 1 && view->subviews()[0]->subviews().empty());
    view->endPlaying();
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    // loggedURL drops the query string, so sign and t do not appear in logs.
    EXPECT_EQ(StreamPlayerView::loggedURL("rtmp://h/live/key?sign=abc&t=1"), "rtmp://h/live/key");
}

TEST_F(ViewerPartsTest, PlayerViewFollowsTheDecodingChoiceAndReportsARealStream)
{
    // A one-second 160×120 FLV served over local HTTP gives the player a real stream.
    std::string flv = testsupport::StreamFixtures::flv(1, 160, 120);
    ASSERT_FALSE(flv.empty());
    testsupport::FlvHttpServer server(flv);
    int port = server.start();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live.flv";

    for (bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft" : "hardware");
        // hardwareDecoding in the player options is always the opposite of the soft-decoding
        // setting.
        PlayManager::setSoftDecoding(soft);
        auto calls = std::make_shared<PlayerCalls>();
        auto view = std::make_shared<StreamPlayerView>(ui::Rect{0, 0, 320, 240});
        view->url = url;
        view->delegate = calls.get();
        view->setupPlayerView();
        ASSERT_TRUE(view->mediaPlayer());
        EXPECT_EQ(view->mediaPlayer()->options().hardwareDecoding, !soft);
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
        // The one-second file plays to its end: playable, playing, then finished.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return !calls->reasons.empty(); }, 10));
        // Play state 1 must have been reported at least once before the finish reason arrived.
        EXPECT_NE(std::find(calls->playStates.begin(), calls->playStates.end(), 1), calls->playStates.end());
        EXPECT_FALSE(calls->loadStates.empty());
        // endPlaying releases the player and re-enables the idle timer that setupPlayerView
        // disabled.
        view->endPlaying();
        EXPECT_FALSE(view->mediaPlayer());
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    }
}

TEST_F(ViewerPartsTest, AFinishReasonReachesTheDelegateAsPostedAndOnlyFromItsOwnPlayer)
{
    std::string flv = testsupport::StreamFixtures::flv(1, 160, 120);
    testsupport::FlvHttpServer server(flv);
    int port = server.start();
    auto calls = std::make_shared<PlayerCalls>();
    auto view = std::make_shared<StreamPlayerView>(ui::Rect{0, 0, 320, 240});
    view->url = "http://127.0.0.1:" + std::to_string(port) + "/live.flv?loops=50";
    view->delegate = calls.get();
    view->setupPlayerView();
    auto player = view->mediaPlayer();
    ASSERT_TRUE(player);
    auto& center = base::NotificationCenter::defaultCenter();
    // Only the notification whose sender is the view's own player reaches the delegate; the one
    // posted by the server object is ignored, so reasons is exactly {1}.
    center.post(media::MediaPlayerPlaybackDidFinishNotification,
                base::Value{{media::MediaPlayerPlaybackDidFinishReasonUserInfoKey, 1}}, player.get());
    center.post(media::MediaPlayerPlaybackDidFinishNotification,
                base::Value{{media::MediaPlayerPlaybackDidFinishReasonUserInfoKey, 0}}, &server);
    ASSERT_EQ(calls->reasons, std::vector<int>{1});
    // A delegate that is gone hears nothing.
    calls.reset();
    center.post(media::MediaPlayerPlaybackDidFinishNotification,
                base::Value{{media::MediaPlayerPlaybackDidFinishReasonUserInfoKey, 1}}, player.get());
    view->endPlaying();
}

// --- chat input bar

TEST_F(ViewerPartsTest, EmojiKeysAndTheDeleteKey)
{
    // The bar is built with at least 100 emoji titles.
    auto bar = std::make_shared<ChatKeyboardView>(ui::Rect{0, 0, 375, 229});
    window->addSubview(bar);
    ASSERT_GE(bar->titleArray.size(), 100u);
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"a whole known code", "hi[f:12]", "hi"},
        {"an upper-case code is not known", "hi[F:12]", "hi[F:12"},
        {"a number the list does not have", "[f:999]", "[f:999"},
        {"a plain character after a code", "[f:1]a", "[f:1]"},
        {"empty stays empty", "", ""},
        {"one Chinese character", "你好", "你"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->textfield->setText(c.before);
        // The delete key removes a whole known code at the end, otherwise one character: "[f:999]"
        // loses only "]" because 999 is not in the list, and "你好" loses one full Chinese
        // character.
        bar->selectedEmojiView("删除");
        EXPECT_EQ(bar->textfield->text(), c.after);
    }
    // Entry 0 then delete: back to what it was.
    bar->textfield->setText("好");
    // Subview 0 of the first page is the first face; tapping it appends titleArray[0], and the
    // delete tag removes that code whole.
    auto page = std::dynamic_pointer_cast<ChatEmojiView>(bar->scroller->subviews().at(0));
    ASSERT_TRUE(page);
    page->tapAction(static_cast<ui::Control&>(*page->subviews().at(0)));
    EXPECT_EQ(bar->textfield->text(), "好" + bar->titleArray[0]);
    page->tapAction(static_cast<ui::Control&>(*page->viewWithTag(ChatEmojiView::kDeleteTag)));
    EXPECT_EQ(bar->textfield->text(), "好");
}

TEST_F(ViewerPartsTest, EmojiPagesAndThePageIndicator)
{
    auto bar = std::make_shared<ChatKeyboardView>(ui::Rect{0, 0, 375, 229});
    std::vector<ChatEmojiView*> pages;
    for (auto& v : bar->scroller->subviews())
        if (auto* p = dynamic_cast<ChatEmojiView*>(v.get())) pages.push_back(p);
    // Five pages of 21 keys each: 20 faces plus the delete key, 100 faces in all.
    ASSERT_EQ(pages.size(), 5u);
    for (auto* p : pages) EXPECT_EQ(p->count, 21);
    EXPECT_EQ(pages[0]->frame(), (ui::Rect{0, 0, 375, 160}));
    // Seven 30-point keys per row leave 375 − 210 = 165 for 8 gaps (20.625 each); three rows leave
    // 160 − 90 = 70 for 4 gaps (17.5); key 8 is row 1, column 1.
    double gx = (375 - 210) / 8.0, gy = (160 - 90) / 4.0;
    EXPECT_EQ(pages[1]->subviews()[8]->frame(), (ui::Rect{gx + (gx + 30) * 1, gy + (gy + 30) * 1, 30, 30}));
    EXPECT_EQ(bar->scroller->contentSize().width, 5 * 375);
    // An offset of 750 is two page widths, so once scrolling stops the indicator shows page 2.
    bar->scroller->setContentOffset({2 * 375, 0});
    bar->scrollViewDidEndDecelerating(*bar->scroller);
    EXPECT_EQ(bar->pageCtrl->currentPage(), 2);

    // A list shorter than the pages stops at its end.
    ChatEmojiView shortPage(ui::Rect{0, 0, 375, 160});
    base::Value list = base::Value::array();
    for (int i = 1; i <= 25; ++i) list.push_back({{"chs", "[f:" + std::to_string(i) + "]"}, {"png", "a" + std::to_string(i)}});
    // Starting at index 20 of 25 entries leaves 5 faces plus delete (6); starting at 40 is past
    // the end, leaving only delete (1).
    shortPage.loadEmojiView(20, list);
    EXPECT_EQ(shortPage.count, 6);  // five faces and the delete key
    ChatEmojiView pastEnd(ui::Rect{0, 0, 375, 160});
    pastEnd.loadEmojiView(40, list);
    EXPECT_EQ(pastEnd.count, 1);
}

TEST_F(ViewerPartsTest, InputBarSizesByScreen)
{
    struct Case {
        double height;
        double control, font;
    } cases[] = {{736, 34, 14}, {667, 34, 12}, {568, 30, 12}, {480, 30, 12}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Screen width follows height: 736 gives 414, 667 gives 375, and anything shorter gives
        // 320.
        ui::Screen::mainScreen().setSize(c.height == 736 ? 414 : c.height == 667 ? 375 : 320, c.height);
        auto bar = std::make_shared<ChatKeyboardView>(ui::Rect{0, 0, 320, 229});
        EXPECT_EQ(bar->textfield->frame().height(), c.control);
        // The send button is twice the control height wide, 10 from the right edge and centred in
        // a 49-high row: for 34, x = 320 − 68 − 10 = 242 and y = 7.5.
        EXPECT_EQ(bar->btnSend->frame(), (ui::Rect{320 - 2 * c.control - 10, (49 - c.control) / 2, 2 * c.control, c.control}));
        EXPECT_EQ(bar->textfield->font().size, c.font);
        // For a control of 34 the field is 320 − 49 − 68 − 20 = 183 wide.
        EXPECT_EQ(bar->textfield->frame().width(), 320 - 49 - 2 * c.control - 20);
    }
}

// --- hearts

TEST_F(ViewerPartsTest, AHeartOf36PointsDrawsItsLobesAndTip)
{
    // A 36-point heart draws 5 path steps, starting and ending at the tip (18, 32), with lobes of
    // radius 7 centred at (11, 15) and (25, 15).
    QBHeartAnimation heart(ui::Rect{0, 0, 36, 36});
    heart.drawHeartInRect(heart.bounds());
    ASSERT_EQ(heart.heartPath.size(), 5u);
    EXPECT_EQ(heart.heartPath[0].to, (ui::Point{18, 32}));
    EXPECT_EQ(heart.heartPath[2].centre, (ui::Point{11, 15}));
    EXPECT_EQ(heart.heartPath[3].centre, (ui::Point{25, 15}));
    EXPECT_EQ(heart.heartPath[2].radius, 7);
    EXPECT_EQ(heart.heartPath[4].to, (ui::Point{18, 32}));
    EXPECT_EQ(heart.strokeColor, ui::Color::white());
    EXPECT_EQ(heart.anchorPoint, (ui::Point{0.5, 1.0}));
}

TEST_F(ViewerPartsTest, HeartsFlyIntoTheUpperPartAndAreGoneAfterSixSeconds)
{
    std::mt19937 engine(7);
    // A seeded engine makes the random picks repeatable; the source must return a value from 0 to
    // bound − 1.
    QBHeartAnimation::setRandomSource([&](uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine); });
    base::RunLoop::main().useVirtualClock(true);
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 600});
    window->addSubview(container);
    std::set<std::tuple<int, int, int>> colours;
    std::set<double> tilts;
    for (int i = 0; i < 40; ++i) {
        auto heart = std::make_shared<QBHeartAnimation>(ui::Rect{0, 0, 36, 36});
        container->addSubview(heart);
        heart->setCenter({38, 600 - 28});
        heart->animateInView(container);
        // Each heart ends between y 100 and 249 of the 600-high container.
        EXPECT_GE(heart->endPoint.y, 100);
        EXPECT_LE(heart->endPoint.y, 249);
        EXPECT_EQ(heart->alpha(), 0);  // fading from 0.9 towards 0
        auto* path = heart->layer().animation("positionOnPath");
        ASSERT_TRUE(path);
        EXPECT_EQ(path->timingFunction, "linear");
        // Path duration is 6 plus endPoint.y / 600; an end at y 150 gives 6.25 seconds.
        EXPECT_DOUBLE_EQ(path->duration, 6 + heart->endPoint.y / 600);
        EXPECT_EQ(path->path.front(), (ui::Point{38, 572}));
        EXPECT_EQ(path->path.back(), heart->endPoint);
        colours.insert({heart->fillColor.r, heart->fillColor.g, heart->fillColor.b});
        tilts.insert(heart->tiltAngle);
    }
    // Forty hearts must show more than 35 distinct fill colours and more than 5 tilts.
    EXPECT_GT(colours.size(), 35u);
    EXPECT_GT(tilts.size(), 5u);
    EXPECT_EQ(container->subviews().size(), 40u);
    // All hearts remain at 5.9 seconds and are all gone by 6.1, although path durations run past 6
    // seconds.
    base::RunLoop::main().advance(5.9);
    EXPECT_EQ(container->subviews().size(), 40u);
    base::RunLoop::main().advance(0.2);
    EXPECT_TRUE(container->subviews().empty());
}

// --- streamer cards

TEST_F(ViewerPartsTest, ThePillFillsOnlyWhatTheRecordCarries)
{
    OutLiveUserView pill(ui::Rect{10, 25, 170, 44});
    // The button is 1.4 × 38 = 53.2 wide and 38 high, placed 3 in from the right and top: x = 170
    // − 53.2 − 3 = 113.8.
    EXPECT_EQ(pill.subScribeBtn->frame(), (ui::Rect{170 - 1.4 * 38 - 3, 3, 1.4 * 38, 38}));
    // A record carrying only a username leaves the default avatar, an empty viewer count and a
    // visible 订阅 button.
    pill.getOutLiveUserViewWithInfoModel(*record({{"username", "主播A"}}));
    EXPECT_EQ(pill.avatar->image().name, "zeririro_user_logo");
    EXPECT_EQ(pill.roomNums->currentTitle(), "");
    EXPECT_EQ(pill.username->text(), "主播A");
    EXPECT_EQ(pill.subScribeBtn->currentTitle(), "订阅");
    EXPECT_EQ(pill.subScribeBtn->alpha(), 1);

    // views 88 appears with the num icon; is_desrc "1" turns the button to 已订阅 in green and hides
    // it with alpha 0.
    pill.getOutLiveUserViewWithInfoModel(*record({{"views", 88}, {"is_desrc", "1"}}));
    EXPECT_EQ(pill.roomNums->currentTitle(), "88");
    EXPECT_EQ(pill.roomNums->currentImage().name, "num");
    EXPECT_EQ(pill.subScribeBtn->currentTitle(), "已订阅");
    EXPECT_EQ(pill.subScribeBtn->backgroundColor(), outlive::kSubscribedGreen);
    EXPECT_EQ(pill.subScribeBtn->alpha(), 0);
}

TEST_F(ViewerPartsTest, TheDetailCardColoursTheNameAndFollowsTheSubscription)
{
    OutLiveUserDetailView card(ui::Rect{0, 0, 375, 667}, false);
    card.getOutLiveUserDetailViewWithInfoModel(
        *record({{"username", "abc"}, {"id", "3002"}, {"channel", "晚间局"}, {"desrc_count", 12}, {"experience", "300"}}));
    // "主播: " is 4 UTF-16 units in dark gray; the name from position 4 on is in the accent red.
    auto text = card.labAnchorName->attributedText();
    EXPECT_EQ(text.string(), "主播: abc");
    for (size_t i = 0; i < text.length(); ++i)
        EXPECT_EQ(*text.attributesAt(i).color, i >= 4 ? outlive::kAccentRed : ui::Color::darkGray()) << i;
    EXPECT_EQ(card.labRoomID->text(), "房间号 3002");
    EXPECT_EQ(card.labChannel->text(), "晚间局");
    EXPECT_EQ(card.labFollows->text(), "12");
    EXPECT_EQ(card.labXN->text(), "300");
    EXPECT_EQ(card.btnSubscribe->currentTitle(), "订阅");
    // is_desrc is read both as the number 1 and as the text "0", and the button's title and colour
    // switch with it.
    card.getOutLiveUserDetailViewWithInfoModel(*record({{"is_desrc", 1}}));
    EXPECT_EQ(card.btnSubscribe->currentTitle(), "已订阅");
    EXPECT_EQ(card.btnSubscribe->backgroundColor(), outlive::kSubscribedGreen);
    card.getOutLiveUserDetailViewWithInfoModel(*record({{"is_desrc", "0"}}));
    EXPECT_EQ(card.btnSubscribe->currentTitle(), "订阅");
    EXPECT_EQ(card.btnSubscribe->backgroundColor(), outlive::kAccentRed);
}

TEST_F(ViewerPartsTest, DetailCardSizesByOrientationAndWidth)
{
    struct Case {
        const char* version;
        bool landscape;
        double width, avatar, button;
    } cases[] = {
        {"9.0", false, 375, 80, 40}, {"9.0", true, 667, 60, 34}, {"9.0", true, 568, 60, 32},
        {"9.0", true, 736, 80, 40},  {"9.0", true, 600, 80, 40}, {"8.0", true, 667, 60, 34},
    };
    // Portrait 375 gives an avatar of 80 and a button of 40; landscape 667 gives 60/34, 568 gives
    // 60/32, and 736 or 600 give 80/40; system version 8.0 matches 9.0 at 667.
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.width));
        ui::Device::current().setSystemVersion(c.version);
        OutLiveUserDetailView card(ui::Rect{0, 0, c.width, 375}, c.landscape);
        EXPECT_EQ(card.avatar->frame().width(), c.avatar);
        EXPECT_EQ(card.btnSubscribe->frame().height(), c.button);
        if (c.landscape) {
            // In landscape the content starts at 29% of the card width.
            EXPECT_DOUBLE_EQ(card.contentView->frame().x(), 0.29 * c.width);
        }
    }
}

TEST_F(ViewerPartsTest, ReportCoversTheCardAndCloseSlidesItDown)
{
    auto card = std::make_shared<OutLiveUserDetailView>(ui::Rect{0, 0, 375, 667}, false);
    window->addSubview(card);
    // Tapping report adds a report sheet that covers the whole card.
    ASSERT_TRUE(ui::testing::tap(card->btnReport.get()));
    auto* sheet = ui::testing::findOf<QBReportView>({.in = card.get()});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frame(), card->bounds());
    sheet->removeFromSuperview();
    // Close moves the card to y 667, its own height, at once; alpha reaches 0 after 0.35 virtual
    // seconds, yet the card stays in the window.
    base::RunLoop::main().useVirtualClock(true);
    ASSERT_TRUE(ui::testing::tap(card->btnClose.get()));
    EXPECT_EQ(card->frame().y(), 667);
    EXPECT_EQ(card->alpha(), 1);
    base::RunLoop::main().advance(0.35);
    EXPECT_EQ(card->alpha(), 0);
    EXPECT_EQ(card->superview(), window.get());
}

TEST_F(ViewerPartsTest, TheAvatarStripReloadsForMoreThanFive)
{
    // A horizontal flow layout with 34-point items, the same size as the strip's height.
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    layout->itemSize = {34, 34};
    auto strip = std::make_shared<OutLiveUserCollectionView>(ui::Rect{0, 0, 300, 34}, layout);
    window->addSubview(strip);
    strip->layoutIfNeeded();
    auto viewers = [](int n) {
        std::vector<std::shared_ptr<ModelOutliveViewsInfo>> list;
        for (int i = 0; i < n; ++i) list.push_back(ModelOutliveViewsInfo::parsingJSonWithDictionary({{"head_img", "/v.png"}}));
        return list;
    };
    // Three viewers are stored but no cells appear; six viewers are all shown, so the strip
    // reloads only for more than five.
    strip->getOutLiveUserCollectionViewWithViews(viewers(3));
    EXPECT_EQ(strip->views.size(), 3u);
    strip->layoutIfNeeded();
    EXPECT_TRUE(strip->visibleCells().empty());
    strip->getOutLiveUserCollectionViewWithViews(viewers(6));
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->visibleCells().size(), 6u);
}
