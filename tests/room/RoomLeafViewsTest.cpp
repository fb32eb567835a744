// The stream room's leaf views: sleep timer and its slider, stream chooser, level badge, portrait bar.
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "room/PlayManager.h"
#include "room/QBPlayerLiveHalfScreenView.h"
#include "room/QBPlayerLiveSettingTimer.h"
#include "room/QBPlayerLiveSettingTimerControl.h"
#include "room/QBPlayerLiveStreamChooseView.h"
#include "room/ShowVolumeLightView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class LeafViewTest : public ::testing::Test {
protected:
    LeafViewTest()
    {
        base::RunLoop::main().reset();
        // The virtual clock lets advance() move time without waiting.
        base::RunLoop::main().useVirtualClock(true);
    }
    ~LeafViewTest() override
    {
        // The sleep timer is a shared instance that outlives each test, so it is stopped and its
        // delegate cleared here.
        QBPlayerLiveSettingTimer::sharedInstance().setupTimeDestroy();
        QBPlayerLiveSettingTimer::sharedInstance().delegate = nullptr;
        base::RunLoop::main().reset();
    }
    base::testing::ScopedHome home_;
};

struct Sleeper : QBPlayerLiveSettingTimerDelegate {
    int finished = 0;
    void liveSettingTimeFinish() override { ++finished; }
};

TEST_F(LeafViewTest, SleepTimerRestartsFromTheFullLengthAndZeroStopsIt)
{
    auto sleeper = std::make_shared<Sleeper>();
    auto& timer = QBPlayerLiveSettingTimer::sharedInstance();
    timer.delegate = sleeper;
    timer.setupTimeRunningWithTime(900);
    // Starting the timer stores its length as the regular-sleep setting.
    EXPECT_EQ(PlayManager::getRegularSleep(), 900);
    base::RunLoop::main().advance(600);
    // This restart after 600 seconds counts the full 1800 from now: nothing fires at 1799, and it
    // fires once after 2 more seconds.
    timer.setupTimeRunningWithTime(1800);
    base::RunLoop::main().advance(1799);
    EXPECT_EQ(sleeper->finished, 0);
    base::RunLoop::main().advance(2);
    EXPECT_EQ(sleeper->finished, 1);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(PlayManager::getRegularSleep(), 1800);  // the next room starts it again

    timer.setupTimeRunningWithTime(900);
    // Zero cancels the running timer and stores 0, so nothing fires during the following 1000
    // seconds.
    timer.setupTimeRunningWithTime(0);
    base::RunLoop::main().advance(1000);
    EXPECT_EQ(sleeper->finished, 1);
    EXPECT_EQ(PlayManager::getRegularSleep(), 0);
}

struct StopReporter : QBPlayerLiveSettingTimerControlDelegate {
    std::vector<std::string> times;
    void settingTimerControlWithTime(const std::string& t) override { times.push_back(t); }
};

TEST_F(LeafViewTest, SliderSettlesOnStops)
{
    QBPlayerLiveSettingTimerControl control({0, 0, 216, 30});
    // The track is 216 wide with 9 spare at each end, split into 4 gaps between 5 stops: (216 -
    // 18) / 4 = 49.5.
    double pole = (216 - 18) / 4.0;
    struct Case { double x; int stop; };
    // A point snaps to the nearest stop, and halves round up (1.5 gives 2, 2.5 gives 3). Points
    // outside the track clamp to stop 0 or stop 4.
    for (Case c : {Case{9, 0}, Case{9 + 0.4 * pole, 0}, Case{9 + 2.5 * pole, 3}, Case{9 + 1.5 * pole, 2},
                   Case{-50, 0}, Case{500, 4}})
        EXPECT_EQ(control.getSelectedTitleInPoint({c.x, 15}), c.stop) << c.x;
    // A stored time that is no stop settles on the nearest one.
    EXPECT_EQ(control.indexForSeconds(1000), 1);
    EXPECT_EQ(control.indexForSeconds(99999), 4);

    auto reporter = std::make_shared<StopReporter>();
    control.delegate = reporter;
    control.setSelectedIndex(2);
    control.setSelectedIndex(2);  // the stop already chosen is reported again
    // Index 9 clamps to the last stop, which reports "3600".
    control.setSelectedIndex(9);
    EXPECT_EQ(reporter->times, (std::vector<std::string>{"1800", "1800", "3600"}));
    EXPECT_EQ(control.selectedIndex, 4);
}

TEST_F(LeafViewTest, StoredSleepPutsTheKnobOnItsStop)
{
    // A stored 2700 selects stop 3, and the knob's centre is moved to that stop's position.
    PlayManager::setRegularSleep(2700);
    QBPlayerLiveSettingTimerControl control({0, 0, 216, 30});
    EXPECT_EQ(control.selectedIndex, 3);
    EXPECT_DOUBLE_EQ(control.sliderButton->center().x, control.getHorizontalPointForIndex(3));
}

struct Chooser : QBPlayerLiveStreamChooseViewDelegate {
    std::vector<std::pair<std::string, std::string>> chosen;
    void streamChoose(QBPlayerLiveStreamChooseView&, const std::string& s, const std::string& t) override
    {
        chosen.emplace_back(s, t);
    }
};

// Builds a room model with the given cdn_count, lines and cdn_key.
std::shared_ptr<QBModelLive> roomWithLines(const std::string& count, base::Value lines, int cdnKey = 0)
{
    auto m = std::make_shared<QBModelLive>();
    m->cdn_count = count;
    m->streamList = std::move(lines);
    m->cdn_key = cdnKey;
    return m;
}

// Collects the Button subviews of a cell's content view in subview order.
std::vector<ui::Button*> buttonsOf(ui::TableViewCell& cell)
{
    std::vector<ui::Button*> out;
    for (auto& v : cell.contentView()->subviews())
        if (auto* b = dynamic_cast<ui::Button*>(v.get())) out.push_back(b);
    return out;
}

TEST_F(LeafViewTest, ChooserRowsAndButtons)
{
    auto view = std::make_shared<QBPlayerLiveStreamChooseView>(ui::Rect{0, 0, 270, 375});
    base::Value lines = base::Value::array({base::Value{{"SD", "http://a/sd"}, {"HD", "http://a/hd"}, {"XX", "x"}},
                                            base::Value{{"BD", "http://b/bd"}}, base::Value("not a line")});
    struct Case { std::string count; int rows; };
    // The row count is cdn_count capped at the number of lines: "0" and "" give 0, "2" gives 2,
    // and "9" gives 3.
    for (Case c : {Case{"0", 0}, Case{"", 0}, Case{"2", 2}, Case{"9", 3}}) {
        view->loadingStreamData(roomWithLines(c.count, lines));
        EXPECT_EQ(view->numberOfRowsInSection(*view->tableView, 0), c.rows) << c.count;
    }
    PlayManager::setLiveStreamType(std::string("SD"));
    view->loadingStreamData(roomWithLines("3", lines));
    auto row0 = view->cellForRowAtIndexPath(*view->tableView, {0, 0});
    // Row 0 has buttons only for SD and HD, with none for "XX", and the stored SD highlights the
    // first one.
    auto b0 = buttonsOf(*row0);
    ASSERT_EQ(b0.size(), 2u);
    EXPECT_EQ(b0[0]->currentTitle(), "高清");
    EXPECT_EQ(b0[1]->currentTitle(), "超清");
    EXPECT_EQ(view->selectedButton.lock().get(), b0[0]);
    auto row1 = view->cellForRowAtIndexPath(*view->tableView, {0, 1});
    auto b1 = buttonsOf(*row1);
    ASSERT_EQ(b1.size(), 1u);
    // A single button is centred: (270 - 70) / 2 = 100.
    EXPECT_DOUBLE_EQ(b1[0]->frame().x(), (270 - 70) / 2.0);
    auto row2 = view->cellForRowAtIndexPath(*view->tableView, {0, 2});
    // A line that is not an object gets no buttons.
    EXPECT_TRUE(buttonsOf(*row2).empty());
}

TEST_F(LeafViewTest, ChooserTapStoresTheLineAlsoWithoutAHighlight)
{
    auto view = std::make_shared<QBPlayerLiveStreamChooseView>(ui::Rect{0, 0, 270, 375});
    auto chooser = std::make_shared<Chooser>();
    view->streamDelegate = chooser;
    base::Value lines = base::Value::array({base::Value{{"BD", "http://a/bd"}, {"SD", "http://a/sd"}},
                                            base::Value{{"SD", "http://b/sd"}, {"HD", ""}}});
    view->loadingStreamData(roomWithLines("2", lines, 0));
    // Reloading and laying out make the table's own cell lookup return a cell whose buttons can be
    // tapped.
    view->tableView->reloadData();
    view->tableView->layoutIfNeeded();
    auto row1 = view->tableView->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(row1);
    auto b = buttonsOf(*row1);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_FALSE(view->selectedButton.lock());  // no quality stored: nothing is highlighted
    // This tap sends row 1's SD URL and its title to the delegate, stores "1" as the refresh flag
    // and "SD" as the quality, even though no button was highlighted.
    b[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(chooser->chosen.size(), 1u);
    EXPECT_EQ(chooser->chosen[0], std::make_pair(std::string("http://b/sd"), std::string("高清")));
    EXPECT_EQ(base::describe(PlayManager::getRefreshStreamView()), "1");
    EXPECT_EQ(base::describe(PlayManager::getLiveStreamType()), "SD");
    // A quality without a URL stores the choice but sends nothing to play.
    b[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(chooser->chosen.size(), 1u);
    EXPECT_EQ(base::describe(PlayManager::getLiveStreamType()), "HD");
}

TEST_F(LeafViewTest, LevelBadgeIconSteps)
{
    ui::View host(ui::Rect{0, 0, 375, 211});
    auto badge = std::make_shared<ShowVolumeLightView>();
    badge->showInView(host);
    // The badge is 100 wide and centred in the host: (375 - 100) / 2 = 137.5.
    EXPECT_DOUBLE_EQ(badge->frame().x(), (375 - 100) / 2.0);
    struct Case { int v; bool volume; std::string icon; };
    // Volume 0 shows volume0, 26 shows volume50, 75 and 90 show volume75, light 25 shows light25
    // and light 100 shows light100.
    for (Case c : {Case{0, true, "volume0"}, Case{25, false, "light25"}, Case{26, true, "volume50"},
                   Case{75, true, "volume75"}, Case{90, true, "volume75"}, Case{100, false, "light100"},
                   Case{1, false, "light100"}}) {
        badge->setVolumeOrLight(c.v, c.volume);
        // The label shows the value followed by a percent sign.
        EXPECT_EQ(badge->textLabel->text(), std::to_string(c.v) + "%");
        EXPECT_EQ(badge->imageView->image().name, c.icon) << c.v;
    }
    // removeView detaches the badge from its host.
    badge->removeView();
    EXPECT_TRUE(host.subviews().empty());
}

TEST_F(LeafViewTest, PortraitBarTitleBadgeAndShareLink)
{
    QBPlayerLiveHalfScreenView bar(ui::Rect{0, 0, 375, 211});
    // Without a model, the bar shows a fixed title and a count of "100", and the share text is
    // empty.
    bar.loadingPlayerLiveHalfScreenWithData(nullptr);
    EXPECT_EQ(bar.titleLabel->text(), "Zeririro");
    EXPECT_EQ(bar.peopleLabel->text(), "100");
    EXPECT_EQ(bar.shareText(), "");

    auto m = std::make_shared<QBModelLive>();
    m->cid = "3001";
    m->channel = std::string(80, 'T');
    m->views = "1280";
    bar.loadingPlayerLiveHalfScreenWithData(m);
    // An 80-character title is limited to the width minus 45 and 60.
    EXPECT_LE(bar.titleLabel->frame().size.width, 375 - 45 - 60);
    // The people background is 14 wider than its label.
    EXPECT_DOUBLE_EQ(bar.peopleView->frame().size.width, bar.peopleLabel->frame().size.width + 14);
    ::unsetenv("QUIBRA_WEB_BASE");
    // Without QUIBRA_WEB_BASE, the share text is the channel followed by the default live page
    // link for the cid.
    EXPECT_EQ(bar.shareText(), m->channel + "http://www.zeririro.com/live/3001");
    ::setenv("QUIBRA_WEB_BASE", "http://web.test/", 1);
    // With the variable set, the link is that base followed by "live/" and the cid.
    EXPECT_EQ(QBPlayerLiveHalfScreenView::livePageUrl("7"), "http://web.test/live/7");
    ::unsetenv("QUIBRA_WEB_BASE");
}

TEST_F(LeafViewTest, ShareCarriesTheTitleWithItsLinkAndTheDescription)
{
    QBPlayerLiveHalfScreenView bar(ui::Rect{0, 0, 375, 211});
    // Clears the shares that SocialKit has recorded.
    kits::SocialKit::reset();
    auto m = std::make_shared<QBModelLive>();
    m->cid = "3001";
    m->channel = "今晚上分";
    // Without a model the sheet opens with neither text nor link.
    for (const auto& model : {std::shared_ptr<QBModelLive>(), m}) {
        bar.loadingPlayerLiveHalfScreenWithData(model);
        // Each tap records a share whose text and link both equal shareText(), with a fixed title
        // and description.
        bar.shareButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ASSERT_FALSE(kits::SocialKit::shares().empty());
        const auto& share = kits::SocialKit::shares().back();
        EXPECT_EQ(share.text, bar.shareText());
        EXPECT_EQ(share.url, bar.shareText());
        EXPECT_EQ(share.title, "ZeririRO");
        EXPECT_EQ(share.description, "精彩视频");
    }
    // The last share, made with the model loaded, carries the channel followed by that room's page
    // link.
    EXPECT_EQ(kits::SocialKit::shares().back().text, "今晚上分" + QBPlayerLiveHalfScreenView::livePageUrl("3001"));
    kits::SocialKit::reset();
}

} // namespace
