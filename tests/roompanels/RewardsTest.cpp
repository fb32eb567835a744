// Treasure box, free-bean panel and missions against the in-process sandbox.
#include "PanelsTestSupport.h"

#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "room/PlayManager.h"
#include "roompanels/MissionCell.h"
#include "roompanels/MissionItem.h"
#include "roompanels/MissionTableViewController.h"
#include "roompanels/QBBeanView.h"
#include "roompanels/QBModelMission.h"
#include "roompanels/QBPlayerLiveBoxClaim.h"
#include "roompanels/QBPlayerLiveBoxView.h"
#include "service/UserManager.h"

namespace {

// A host of a box as the room's pages are: claims with its room id, removes on request.
class BoxHost : public QBPlayerLiveBoxViewDelegate, public std::enable_shared_from_this<BoxHost> {
public:
    // The host stands in for a room page as the box's delegate and owns the box until it is
    // removed.
    explicit BoxHost(std::shared_ptr<ui::View> page) : page_(std::move(page)) {}
    // Delegate and frame are set first, then the box joins the page, reads the stored key and
    // wait, draws its countdown and starts the shared timer. As a result the label already shows
    // the stored wait when this returns.
    std::shared_ptr<QBPlayerLiveBoxView> makeBox() {
        box = QBPlayerLiveBoxView::init();
        // shared_from_this needs the host to be owned by a shared_ptr, which every test does with
        // make_shared.
        box->setDelegate(shared_from_this());
        box->setupFrame(100, 100);
        page_->addSubview(box);
        box->setTimeKeyDictionary();
        box->setBoxTimeView();
        box->setTimerRunning();
        return box;
    }
    // Each claim is counted and then sent for room 3002.
    void boxView(QBPlayerLiveBoxView&, const base::Value& key) override {
        ++claims;
        QBPlayerLiveBoxClaim::claim(box, key, "3002");
    }
    void removeBoxView() override {
        // The null check makes a second removal do nothing; the timer is stopped before the box
        // leaves the page.
        if (!box) return;
        box->setTimerDestroy();
        box->removeFromSuperview();
        box.reset();
    }
    std::shared_ptr<QBPlayerLiveBoxView> box;
    int claims = 0;

private:
    std::shared_ptr<ui::View> page_;
};

class RewardsTest : public PanelsTest {
protected:
    // The shared box timer model is reset here and in the destructor, so no timer or box ticks
    // across tests. The uid 10001 is the sandbox user whose beans are checked.
    RewardsTest() {
        QBPlayerLiveBoxTimeModel::sharedInstance().reset();
        UserManager::setUid("10001");
    }
    ~RewardsTest() override { QBPlayerLiveBoxTimeModel::sharedInstance().reset(); }
    std::shared_ptr<ui::View> page() { return window->rootViewController()->view(); }
    // The stored box state is the next key and the seconds left, both kept as text.
    static void storeBox(const std::string& key, const std::string& times) {
        PlayManager::setLivingRoomBoxKey(base::Value{{"next_key", key}, {"next_times", times}});
    }
    // The sandbox user's free beans, and a fresh start of its boxes and tasks.
    static long long beans() {
        // The sandbox user's state is read under the state's mutex.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        return sandbox_->state().users["10001"]["ye"].get<long long>();
    }
    static void freshRewards() {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        auto& u = sandbox_->state().users["10001"];
        // Zero boxes taken and no task record give each test the first box and untouched missions.
        u["boxes_taken"] = 0;
        u.erase("tasks");
    }
    // A toast with this text is on screen.
    static bool shown(const std::string& text) { return ui::testing::findText(text) != nullptr; }
    // One member of the stored box state is read back as text, so a number stored as 40 compares
    // equal to "40".
    static std::string stored(const char* key) {
        return base::describe(base::member(PlayManager::getLivingRoomBoxKey(), key));
    }
};

TEST(BoxTime, CountdownTexts) {
    struct Case {
        int t;
        const char* text;
    };
    // One minute or more shows as minutes and two-digit seconds with unpadded minutes (65 → 1:05).
    // Under a minute shows as 00 and the seconds (9 → 00:09). A negative time shows 00:00.
    for (const Case& c : {Case{600, "10:00"}, Case{65, "1:05"}, Case{60, "1:00"}, Case{59, "00:59"}, Case{9, "00:09"},
                          Case{307, "5:07"}, Case{725, "12:05"}, Case{-5, "00:00"}})
        EXPECT_EQ(QBPlayerLiveBoxView::timeText(c.t), c.text) << c.t;
}

// On the virtual clock a 3 s wait counts down one step per second, and each tick writes the time
// left back to the store. At zero the label shows the claimable text, the button shows the open
// image, 0 is stored and the shared timer is released.
TEST_F(RewardsTest, CountdownTicksWritesBackAndOpensAtZero) {
    useVirtualClock();
    storeBox("2", "3");
    auto host = std::make_shared<BoxHost>(page());
    auto box = host->makeBox();
    EXPECT_EQ(box->timeLabel()->text(), "00:03");
    advance(1.0);
    EXPECT_EQ(stored("next_times"), "2");
    advance(2.0);
    EXPECT_EQ(box->timeLabel()->text(), "可领取");
    EXPECT_EQ(box->boxButton()->currentImage().name, "box_open");
    EXPECT_EQ(stored("next_times"), "0");
    EXPECT_EQ(QBPlayerLiveBoxTimeModel::sharedInstance().timer(), nullptr);
}

// A negative stored wait is set to zero at setup: the box opens at once, 0 is stored and no timer
// is started.
TEST_F(RewardsTest, NegativeWaitIsAnOpenBox) {
    useVirtualClock();
    storeBox("3", "-5");
    auto host = std::make_shared<BoxHost>(page());
    auto box = host->makeBox();
    EXPECT_EQ(box->timeLabel()->text(), "可领取");
    EXPECT_EQ(stored("next_times"), "0");
    EXPECT_EQ(QBPlayerLiveBoxTimeModel::sharedInstance().timer(), nullptr);
}

// One shared timer drives only the box made last. Box a writes back 98 after 2 s, box b starts
// from that stored 98 and reaches 95 three seconds later, and a stays at 98.
TEST_F(RewardsTest, OneTimerServesTheLastBoxAndPausesInTheBackground) {
    useVirtualClock();
    storeBox("2", "100");
    auto portrait = std::make_shared<BoxHost>(page());
    auto full = std::make_shared<BoxHost>(page());
    auto a = portrait->makeBox();
    advance(2.0);
    auto b = full->makeBox();
    advance(3.0);
    EXPECT_EQ(a->timeCount(), 98);
    EXPECT_EQ(b->timeCount(), 95);
    auto& shared = QBPlayerLiveBoxTimeModel::sharedInstance();
    // While paused, 30 s pass without a tick.
    shared.setupTimePause();
    advance(30.0);
    EXPECT_EQ(b->timeCount(), 95);
    shared.setupTimeContinue();
    // After resuming, the first tick comes at once: 0.01 s brings b to 94.
    advance(0.01);
    EXPECT_EQ(b->timeCount(), 94);
    // A released box gets no tick.
    full->box->removeFromSuperview();
    full->box.reset();
    b.reset();
    advance(2.0);
    EXPECT_EQ(stored("next_times"), "94");
    EXPECT_EQ(a->timeCount(), 98);
}

// The settings file holds the last tick's state soon after it: a process that ends then and starts again in
// the same home shows the box where the countdown was and counts on from there.
TEST_F(RewardsTest, ARestartResumesTheCountdownFromTheLastTick) {
    useVirtualClock();
    storeBox("2", "10");
    auto first = std::make_shared<BoxHost>(page());
    first->makeBox();
    // Four ticks take the wait from 10 to 6, and the autosave delay plus a margin lets that state
    // reach the settings file.
    advance(4.0 + base::UserDefaults::kAutosaveDelay + 0.01);
    EXPECT_FALSE(base::UserDefaults::standard().hasUnsavedChanges());

    // The process ends: nothing in memory survives but the files in the home.
    first->removeBoxView();
    // These resets stand for a process ending: the timer model, the run loop and the in-memory
    // defaults go, and only the files in the test home stay for the next start.
    QBPlayerLiveBoxTimeModel::sharedInstance().reset();
    base::RunLoop::main().reset();
    base::UserDefaults::resetStandard();
    useVirtualClock();

    auto again = std::make_shared<BoxHost>(page());
    auto box = again->makeBox();
    EXPECT_EQ(stored("next_key"), "2");
    // The restarted box reads the saved 6 seconds and keeps counting from there.
    EXPECT_EQ(box->timeLabel()->text(), "00:06");
    advance(1.0);
    EXPECT_EQ(box->timeLabel()->text(), "00:05");
}

TEST_F(RewardsTest, TapBeforeTimeAndAfterEveryBox) {
    useVirtualClock();
    storeBox("2", "50");
    auto host = std::make_shared<BoxHost>(page());
    auto box = host->makeBox();
    // With 50 s left, a tap only toasts the not-yet text.
    ui::testing::tap(box->boxButton().get());
    EXPECT_TRUE(shown("未到领取时间"));
    storeBox("7", "0");
    // The first toast still lies over the box.
    box->boxButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(shown("宝箱领取完成"));
    // Key 7 with no wait counts as every box taken: the host removes the box, and no claim is
    // made.
    EXPECT_EQ(host->box, nullptr);
    EXPECT_EQ(host->claims, 0);
    EXPECT_EQ(box->superview(), nullptr);
}

// On the real clock, tapping box 1 at zero claims from the sandbox. The sandbox pays 5 beans and
// sends key 2 with a 10 s wait, which is stored, drawn and timed.
TEST_F(RewardsTest, ClaimPaysAndStartsTheNextWait) {
    freshRewards();
    long long before = beans();
    storeBox("1", "0");
    auto host = std::make_shared<BoxHost>(page());
    auto box = host->makeBox();
    ui::testing::tap(box->boxButton().get());
    ASSERT_TRUE(waitFor([&] { return stored("next_key") == "2"; }));
    EXPECT_EQ(box->successLabel()->text(), "仙豆+5");
    EXPECT_EQ(stored("next_times"), "10");
    EXPECT_EQ(box->timeLabel()->text(), "00:10");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), std::to_string(before + 5));
    EXPECT_NE(QBPlayerLiveBoxTimeModel::sharedInstance().timer(), nullptr);
}

TEST_F(RewardsTest, ReplyRowsStoreBeforeTheBoxRedrawsOrGoes) {
    useVirtualClock();
    storeBox("6", "0");
    auto host = std::make_shared<BoxHost>(page());
    auto box = host->makeBox();
    // Status 1 stores the reply's key and wait before anything else. It then toasts the message,
    // and since key 7 has no wait the box is removed and the timer released.
    QBPlayerLiveBoxClaim::applyReply(box, base::Value{{"status", 1}, {"message", "全部领取"},
                                                      {"data", base::Value{{"next_key", "7"}, {"next_times", "0"}}}});
    EXPECT_EQ(stored("next_key"), "7");
    EXPECT_TRUE(shown("全部领取"));
    EXPECT_EQ(host->box, nullptr);
    EXPECT_EQ(QBPlayerLiveBoxTimeModel::sharedInstance().timer(), nullptr);
    // A refused claim with a state stores it; other statuses toast `msg`.
    auto host2 = std::make_shared<BoxHost>(page());
    storeBox("3", "0");
    auto box2 = host2->makeBox();
    // A refused claim that carries data still stores it: the numeric wait 40 is stored as "40",
    // redrawn as 00:40, and ye sets the free-bean balance to 9.
    QBPlayerLiveBoxClaim::applyReply(box2, base::Value{{"status", 0}, {"message", "未到"},
                                                       {"data", base::Value{{"next_key", "3"}, {"next_times", 40}, {"ye", 9}}}});
    EXPECT_EQ(stored("next_times"), "40");
    EXPECT_EQ(box2->timeLabel()->text(), "00:40");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "9");
    // Another status toasts the msg member, and a null reply leaves the stored state as it was.
    QBPlayerLiveBoxClaim::applyReply(box2, base::Value{{"status", -1}, {"msg", "出错"}});
    EXPECT_TRUE(shown("出错"));
    QBPlayerLiveBoxClaim::applyReply(box2, base::Value());
    EXPECT_EQ(stored("next_times"), "40");
}

TEST_F(RewardsTest, BeanPanelShowsCountsAndClosesOutsideTheCard) {
    useVirtualClock();
    struct Room : QBBeanViewDelegate {
        int gives = 0;
        void QBBeanViewSendBean(QBBeanView&, ui::Button&) override { ++gives; }
    };
    auto room = std::make_shared<Room>();
    auto& screen = ui::Screen::mainScreen();
    // The panel starts one screen height down, below the visible area, with the room page as its
    // host.
    auto panel = QBBeanView::initWithFrame({0, screen.height(), screen.width(), screen.height()}, false, false, page());
    panel->setDelegate(room);
    panel->getUserBeanDataDetail();
    EXPECT_EQ(panel->ownDou()->attributedText().string(), "剩余仙豆:0");
    panel->refreshUserBeanDataWithNextLVExp("60", "40");
    auto balance = panel->ownDou()->attributedText();
    EXPECT_EQ(balance.string(), "剩余仙豆:40");
    // In the balance text, index 4 is the colon and index 5 the first digit; only the count is
    // red.
    EXPECT_TRUE(balance.attributesAt(5).color == ui::Color::red());
    EXPECT_FALSE(balance.attributesAt(4).color == ui::Color::red());
    auto level = panel->messageLabel()->attributedText();
    EXPECT_EQ(level.string(), "再送给主播60仙豆就能升级了哦~");
    // In the level text, the red count ends at index 6 and the character after it is plain.
    EXPECT_TRUE(level.attributesAt(6).color == ui::Color::red());
    EXPECT_FALSE(level.attributesAt(7).color == ui::Color::red());
    // The 0.31 s waits let the panel's movement finish before taps and before the superview is
    // checked.
    advance(0.31);
    ui::testing::tap(panel->giveButton().get());
    ui::testing::tap(panel->giveButton().get());
    EXPECT_EQ(room->gives, 2);
    // A tap 5 points inside the top of the card keeps the panel open; a tap at y 100, outside the
    // card, removes it.
    ui::testing::tapPoint({5, panel->beanView()->frame().y() + 5});
    advance(0.31);
    EXPECT_NE(panel->superview(), nullptr);
    ui::testing::tapPoint({5, 100});
    advance(0.31);
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(RewardsTest, MissionsListClaimAndSignIn) {
    freshRewards();
    long long before = beans();
    auto screen = std::make_shared<MissionTableViewController>();
    window->rootViewController()->view();
    screen->view();
    // The controller loads four missions: two ready to claim, one not done and one sign-in.
    ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 4; }));
    auto table = screen->tableView();
    table->layoutIfNeeded();
    auto cellAt = [&](int row) {
        return std::dynamic_pointer_cast<MissionCell>(screen->cellForRowAtIndexPath(*table, ui::IndexPath{0, row}));
    };
    EXPECT_EQ(cellAt(0)->button()->currentImage().name, "lingqu");
    EXPECT_EQ(cellAt(1)->button()->currentImage().name, "lingqu");
    EXPECT_EQ(cellAt(2)->button()->currentImage().name, "weiwanchen");
    EXPECT_EQ(cellAt(3)->button()->currentImage().name, "weiqiandao");
    // Claiming row 0 pays 10 beans, and signing in on row 3 pays another 10, which gives before +
    // 20 at the end.
    cellAt(0)->onClickButton();
    EXPECT_TRUE(waitFor([&] { return shown("恭喜您领取10仙豆"); }));
    ASSERT_TRUE(waitFor([&] { return screen->dataArray()[0]->is_get == 1; }));
    EXPECT_EQ(cellAt(0)->button()->currentImage().name, "yilingqu");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), std::to_string(before + 10));
    cellAt(3)->onClickButton();
    EXPECT_TRUE(waitFor([&] { return shown("签到成功"); }));
    ASSERT_TRUE(waitFor([&] { return screen->dataArray()[3]->is_get == 1; }));
    EXPECT_EQ(cellAt(3)->button()->currentImage().name, "yiqiandao");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), std::to_string(before + 20));
}

TEST(MissionModels, ParsingAndALoneEntry) {
    // The text entry x is skipped, and the tid given as the string "100" is read as the number
    // 100.
    auto list = QBModelMission::parseJsonWithDictionary(base::Value{
        {"data", base::Value::array({base::Value{{"name", "a"}, {"tid", "100"}, {"is_get", 1}}, "x"})}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->tid, 100);
    EXPECT_TRUE(QBModelMission::parseJsonWithDictionary(base::Value{{"data", base::Value::array()}}).empty());
    auto item = MissionItem::itemWithIcon("i", "t", "", 0, 7, 0, 3);
    EXPECT_EQ(item->type, 7);
    EXPECT_EQ(item->title, "t");
    EXPECT_EQ(item->status, 0);
}

} // namespace
