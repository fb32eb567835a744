// The stream room's landscape control layer and its settings panel, on a landscape key window with the
// virtual clock, tapped and typed into as a viewer does: what the layer tells its owner, what it shows,
// what it stores, and how its bottom bar rides the keyboard.
#include "app/AppBundle.h"
#include "app/Buttons.h"
#include "chat/QBDanmu.h"
#include "chat/QBDanmuChannel.h"
#include "chat/QBDanmuHolder.h"
#include "liveroom/QBPlayerLiveFullScreenView.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/kits/TimerLabel.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "room/PlayManager.h"
#include "room/QBModelLive.h"
#include "room/QBPlayerLiveSettingTimer.h"
#include "room/QBPlayerLiveVolumeView.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace t = ui::testing;

// The layer's owner, recording each call as "<kind> <type>[ <payload>]".
struct LayerOwner : QBPlayerLiveFullScreenViewDelegate {
    // One string per call, in order; tests compare whole sequences or the last entry.
    std::vector<std::string> calls;
    void fullScreenViewDidSelectBackButton(QBPlayerLiveFullScreenView&, ui::Button&) override { calls.push_back("back"); }
    void fullScreenViewDidSelectControls(QBPlayerLiveFullScreenView&, long long type, ui::View*) override
    {
        calls.push_back("control " + std::to_string(type));
    }
    void fullScreenViewDidSelectControlsMessage(QBPlayerLiveFullScreenView&, long long type,
                                                const std::optional<std::string>& message) override
    {
        // An engaged but empty message still adds the space, so an empty send reads "message 4 ".
        calls.push_back("message " + std::to_string(type) + (message ? " " + *message : ""));
    }
    void fullScreenViewDidSelectControlsValue(QBPlayerLiveFullScreenView&, long long type, float value) override
    {
        // Two decimals, so a value of 0.8 for type 6 reads "value 6 0.80".
        char text[48];
        std::snprintf(text, sizeof text, "value %lld %.2f", type, value);
        calls.push_back(text);
    }
    // Returns "" when no call has been made yet.
    std::string last() const { return calls.empty() ? "" : calls.back(); }
};

// Fixture on a landscape key window with the virtual clock. Shared state such as the run loop, the
// controllers, the hint history and the sleep timer is reset on both sides so tests cannot see
// each other's state.
class FullScreenLayerTest : public ::testing::Test {
protected:
    FullScreenLayerTest()
    {
        base::RunLoop::main().reset();
        t::resetControllers();
        kits::HintView::resetHistory();
        // Image records are loaded so button images can be checked by name.
        AppBundle::loadImageRecords();
        base::RunLoop::main().useVirtualClock(true);
        ui::Screen::mainScreen().setLandscape(true);
        window = t::showInKeyWindow(std::make_shared<ui::ViewController>());
    }
    // Teardown disposes the layer before dropping it, then stops the shared sleep timer, which
    // outlives the panel that started it.
    ~FullScreenLayerTest() override
    {
        if (layer) layer->dispose();
        layer.reset();
        QBPlayerLiveSettingTimer::sharedInstance().setupTimeDestroy();
        t::resetControllers();
        window.reset();
        base::RunLoop::main().reset();
    }
    // The layer as the overlay shows it in full screen: over the whole landscape window, controls shown.
    QBPlayerLiveFullScreenView& showLayer()
    {
        layer = std::make_shared<QBPlayerLiveFullScreenView>();
        layer->delegate = owner;
        // Full window frame with the controls shown and laid out, so taps land on real frames.
        layer->setFrame(window->bounds());
        window->rootViewController()->view()->addSubview(layer);
        layer->showFullScreenView();
        layer->layoutIfNeeded();
        return *layer;
    }
    static bool keyboardUp() { return ui::Keyboard::shared().isVisible(); }
    // Views take no touches while they move: past the keyboard's and the fades' animations.
    static void settle() { base::RunLoop::main().advance(0.45); }
    // A room with a fixed id and title; only is_desrc varies, and it drives the subscribe state.
    static std::shared_ptr<QBModelLive> room(const std::string& isDesrc)
    {
        auto model = std::make_shared<QBModelLive>();
        model->cid = "3001";
        model->channel = "今晚上分";
        model->is_desrc = isDesrc;
        return model;
    }

    base::testing::ScopedHome home;
    std::shared_ptr<ui::Window> window;
    // A fresh owner per test, so its calls start empty.
    std::shared_ptr<LayerOwner> owner = std::make_shared<LayerOwner>();
    std::shared_ptr<QBPlayerLiveFullScreenView> layer;
};

TEST_F(FullScreenLayerTest, PlayRefreshAndLockSayTheirNewStates)
{
    auto& l = showLayer();
    // Each control reports its new state as the payload: pausing sends "9 0" and shows
    // button_stop, and playing again sends "9 1". Locking sends "8 1" and unlocking "8 0". Refresh
    // sends 10 with no payload.
    ASSERT_TRUE(t::tap(l.playButton.get()));
    EXPECT_EQ(l.playButton->currentImage().name, "button_stop");
    EXPECT_FALSE(l.playState);
    ASSERT_TRUE(t::tap(l.playButton.get()));
    EXPECT_EQ(l.playButton->currentImage().name, "button_play");
    ASSERT_TRUE(t::tap(l.refreshButton.get()));
    ASSERT_TRUE(t::tap(l.lockButton.get()));
    EXPECT_EQ(l.lockButton->currentImage().name, "lock");
    ASSERT_TRUE(t::tap(l.lockButton.get()));
    EXPECT_EQ(l.lockButton->currentImage().name, "nolock");
    EXPECT_EQ(owner->calls,
              (std::vector<std::string>{"message 9 0", "message 9 1", "message 10", "message 8 1", "message 8 0"}));
}

TEST_F(FullScreenLayerTest, SignedOutViewerGetsNoKeyboardAndOneLoginAskPerTry)
{
    UserManager::setUid("");
    auto& l = showLayer();
    // Signed out, each tap on the field asks the owner for sign-in (control 10) and no keyboard
    // rises, so two taps give two asks.
    ASSERT_TRUE(t::tap(l.textField.get()));
    ASSERT_TRUE(t::tap(l.textField.get()));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"control 10", "control 10"}));
    EXPECT_FALSE(keyboardUp());
    EXPECT_FALSE(l.textField->isEditing());
    EXPECT_FALSE(l.keyboardShowState);
}

TEST_F(FullScreenLayerTest, TheBottomBarRidesTheKeyboardAndSendingClearsTheField)
{
    UserManager::setUid("10002");
    auto& l = showLayer();
    double H = l.height();
    ASSERT_TRUE(t::tap(l.textField.get()));
    ASSERT_TRUE(keyboardUp());
    EXPECT_TRUE(l.keyboardShowState);
    settle();
    // The rest of the controls fade; the bar with the field sits on the keyboard.
    EXPECT_DOUBLE_EQ(l.fullScreenBottomView->frame().y(), H - 216 - 44);
    EXPECT_EQ(l.fullScreenBottomView->alpha(), 1);
    EXPECT_EQ(l.fullScreenTopView->alpha(), 0);
    EXPECT_EQ(l.giftButton->alpha(), 0);
    l.hideFullScreenView();  // the overlay's auto-hide while typing
    EXPECT_EQ(l.fullScreenBottomView->alpha(), 1);
    t::setKeyboardHeight(260);  // a taller keyboard (another input method) lifts the bar with it
    settle();
    // A 260-high keyboard puts the bar's top at H - 304.
    EXPECT_DOUBLE_EQ(l.fullScreenBottomView->frame().y(), H - 260 - 44);

    ASSERT_TRUE(t::type("你好"));
    ASSERT_TRUE(t::pressReturn());
    // Return sends the text as type 4, clears the field and lowers the keyboard.
    EXPECT_EQ(owner->last(), "message 4 你好");
    EXPECT_EQ(l.textField->text(), "");
    EXPECT_FALSE(keyboardUp());
    EXPECT_FALSE(l.keyboardShowState);
    settle();
    // Back at the bottom edge, and after typing the whole control set is hidden until the next tap.
    EXPECT_DOUBLE_EQ(l.fullScreenBottomView->frame().y(), H - 44);
    EXPECT_EQ(l.fullScreenBottomView->alpha(), 0);

    // An empty field still sends, and the field is cleared either way.
    l.showFullScreenView();
    settle();
    ASSERT_TRUE(t::tap(l.textField.get()));
    ASSERT_TRUE(t::pressReturn());
    // The empty field is sent as an engaged empty message, hence the trailing space.
    EXPECT_EQ(owner->last(), "message 4 ");
    EXPECT_FALSE(keyboardUp());
}

TEST_F(FullScreenLayerTest, WhichTapsEndAnEditAndWhichEmptyIt)
{
    UserManager::setUid("10002");
    auto& l = showLayer();
    // Each edit starts with the controls shown and settled, since views take no touches while they
    // move.
    auto startTyping = [&] {
        l.showFullScreenView();
        settle();
        ASSERT_TRUE(t::tap(l.textField.get()));
        settle();
    };
    // A touch on the video outside the controls lowers the keyboard and keeps the text.
    startTyping();
    ASSERT_TRUE(t::type("留着"));
    // The layer's centre lies outside every control.
    t::tapPoint({l.width() / 2, l.height() / 2});
    EXPECT_FALSE(keyboardUp());
    EXPECT_EQ(l.textField->text(), "留着");
    EXPECT_TRUE(owner->calls.empty());

    // Play leaves an edit in progress alone.
    startTyping();
    // The play tap is still reported, as "message 9 0", while the keyboard stays up.
    ASSERT_TRUE(t::tap(l.playButton.get()));
    EXPECT_TRUE(keyboardUp());
    EXPECT_EQ(l.textField->text(), "留着");

    // Beans, gifts and the rest end the edit and empty the field first.
    ASSERT_TRUE(t::tap(l.beansButton.get()));
    EXPECT_FALSE(keyboardUp());
    EXPECT_EQ(l.textField->text(), "");
    // Play's report comes first, then beans as control 7.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"message 9 0", "control 7"}));
}

TEST_F(FullScreenLayerTest, CommentSwitchFollowsTheStoredChoiceAndTheSignIn)
{
    struct Case {
        const char* uid;
        bool stored, selected, storedAfter;
    };
    // Signed out, a stored off is rewritten to on and the button is not selected. Signed in, the
    // stored value stands, and a selected button means comments are off.
    for (const Case& c : {Case{"", false, false, true}, Case{"10002", false, true, false},
                          Case{"10002", true, false, true}}) {
        UserManager::setUid(c.uid);
        PlayManager::setSwitch(c.stored);
        auto fresh = std::make_shared<QBPlayerLiveFullScreenView>();
        EXPECT_EQ(fresh->barrageButton->isSelected(), c.selected) << c.uid << c.stored;
        EXPECT_EQ(PlayManager::getSwitch(), c.storedAfter) << c.uid << c.stored;
        fresh->dispose();
    }

    auto& l = showLayer();  // signed in, switch on
    // The lanes holder is taken before toggling so its hidden state can be followed.
    auto lanes = l.danmu->danmuHolder();
    ASSERT_TRUE(t::tap(l.barrageButton.get()));
    EXPECT_TRUE(l.barrageButton->isSelected());
    // Off shows danmu_hide, stores false and hides the lanes.
    EXPECT_EQ(l.barrageButton->currentImage().name, "danmu_hide");
    EXPECT_FALSE(PlayManager::getSwitch());
    EXPECT_TRUE(lanes->isHidden());
    // Switched off, a chat line adds nothing and the lanes stay closed.
    l.loadingBarrageMessage(nullptr);
    EXPECT_TRUE(lanes->isHidden());
    ASSERT_TRUE(t::tap(l.barrageButton.get()));
    EXPECT_FALSE(l.barrageButton->isSelected());
    EXPECT_TRUE(PlayManager::getSwitch());
    EXPECT_FALSE(lanes->isHidden());
    EXPECT_TRUE(owner->calls.empty()) << "the switch is the layer's own";
}

TEST_F(FullScreenLayerTest, LanesLieOverTheStoredAreaAndAnUnknownOneBecomesTheWholeLayer)
{
    const double W = window->bounds().width(), H = window->bounds().height();
    struct Case {
        const char* stored;  // "" = none stored
        double top, height;
        const char* storedAfter;
    };
    // "0" is the top half, "1" the bottom half and "2" the whole layer; an unknown "7", or nothing
    // stored, falls back to the whole layer and stores "2".
    for (const Case& c : {Case{"0", 0, H / 2, "0"}, Case{"1", H / 2, H / 2, "1"}, Case{"2", 0, H, "2"},
                          Case{"7", 0, H, "2"}, Case{"", 0, H, "2"}}) {
        if (*c.stored) PlayManager::setBarrageType(c.stored);
        else PlayManager::setBarrageType(base::Value());
        auto fresh = std::make_shared<QBPlayerLiveFullScreenView>();
        fresh->setFrame({0, 0, W, H});
        fresh->layoutIfNeeded();
        auto lanes = fresh->danmu->danmuHolder();
        ASSERT_FALSE(lanes->channelList().empty()) << c.stored;
        EXPECT_EQ(lanes->channelList().front()->frame().y(), c.top) << c.stored;
        // One lane per 40 points, cut down: for a 375-high layer, the whole layer would give 9
        // lanes and a half (187.5) would give 4.
        EXPECT_EQ(lanes->channelCount(), int(c.height) / 40) << c.stored;
        EXPECT_EQ(PlayManager::getBarrageType(), c.storedAfter) << c.stored;
        fresh->dispose();
    }
}

TEST_F(FullScreenLayerTest, QualityAndSubscribeTitlesFollowEachLoad)
{
    auto& l = showLayer();
    struct Case {
        const char* quality;  // stored stream type; "" = none stored
        const char* isDesrc;
        const char* qualityTitle;
        const char* subscribeTitle;
        ui::Color subscribeColour;
    };
    const ui::Color white = ui::Color::white(), grey = ui::Color::lightGray();
    for (const Case& c : {Case{"", "2", "", "未订阅", white}, Case{"BD", "1", "标清", "已订阅", grey},
                          Case{"zz", "2", "标清", "已订阅", grey}, Case{"SD", "0", "高清", "未订阅", white},
                          Case{"HD", "1", "超清", "已订阅", grey}}) {
        if (*c.quality) PlayManager::setLiveStreamType(c.quality);
        else PlayManager::removeLiveStreamType();
        // Each load sets the quality title from the stored type: none gives an empty title, HD 超清,
        // SD 高清, and "BD" or an unknown value 标清. is_desrc "1" shows subscribed in grey and "0"
        // unsubscribed in white. With "2" the expected title is whatever the previous load left,
        // so the order of cases matters.
        l.loadingPlayerLiveFullScreenWithData(room(c.isDesrc));
        EXPECT_EQ(l.streamChooseButton->currentTitle(), c.qualityTitle) << c.quality;
        EXPECT_EQ(l.subscribeButton->currentTitle(), c.subscribeTitle) << c.isDesrc;
        EXPECT_EQ(l.subscribeButton->currentTitleColor(), c.subscribeColour) << c.isDesrc;
        EXPECT_EQ(l.titleLabel->text(), "今晚上分");
    }
    l.loadingPlayerLiveFullScreenWithData(nullptr);
    // A null model still gives 超清, matching the HD type left stored by the last case.
    EXPECT_EQ(l.streamChooseButton->currentTitle(), "超清");
}

// --- the settings panel

class SettingsPanelTest : public FullScreenLayerTest {
protected:
    // Opened as the viewer opens it: the layer's settings button.
    QBPlayerLiveSettingView& openPanel()
    {
        // Opened through the button; 0.31 seconds lets the slide finish, after which the panel is
        // 240 wide against the right edge.
        auto& l = showLayer();
        EXPECT_TRUE(t::tap(l.settingButton.get()));
        base::RunLoop::main().advance(0.31);
        auto panel = l.settingView();
        EXPECT_DOUBLE_EQ(panel->frame().x(), l.width() - 240);
        return *panel;
    }
    static ui::Button* button(QBPlayerLiveSettingView& p, const std::string& image)
    {
        // Finds a button by image name in the scroll view and yields null when nothing shows that
        // image, so the presence of a "danmusN" image marks the chosen area.
        return dynamic_cast<ui::Button*>(t::findImage(image, {p.scrollView.get()}));
    }
    // Mode buttons 31 and 32, one selected at a time.
    static ui::Button* mode(QBPlayerLiveSettingView& p, int tag) { return p.scrollView->viewWithTagAs<ui::Button>(tag).get(); }
    static std::string countdown(QBPlayerLiveSettingView& p) { return p.sleepTimerLabel->text(); }
};

TEST_F(SettingsPanelTest, FirstUseAndStoredChoices)
{
    ui::Screen::mainScreen().setBrightness(0.5);
    QBPlayerLiveVolumeView::sharedInstance()->getSystemVolume();
    // Volume and brightness are set before opening so the panel's labels read them.
    QBPlayerLiveVolumeView::sharedInstance()->volumeViewSlider->setValue(0.999);
    auto& p = openPanel();
    // Opening the panel is reported as control 4.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"control 4"}));
    EXPECT_TRUE(button(p, "danmus2"));
    EXPECT_FALSE(button(p, "danmus0") || button(p, "danmus1"));
    // With no stored area, the panel picks and stores "2", the whole layer.
    EXPECT_EQ(PlayManager::getBarrageType(), "2");
    EXPECT_TRUE(mode(p, 31)->isSelected());
    EXPECT_FALSE(mode(p, 32)->isSelected());
    EXPECT_EQ(p.timeName->text(), "关闭休眠");
    std::string idle = countdown(p);
    base::RunLoop::main().advance(2);
    EXPECT_EQ(countdown(p), idle) << "no countdown runs";
    EXPECT_EQ(p.volumeNameLabel->text(), "99%") << "percentages are cut, not rounded";
    EXPECT_EQ(p.lightNameLabel->text(), "50%");
    EXPECT_DOUBLE_EQ(p.lightSlider->value(), 0.5);

    PlayManager::setBarrageType("0");
    PlayManager::setSoftDecoding(true);
    PlayManager::setRegularSleep(2700);
    // A panel built directly reads the stored choices at construction: area "0", soft decoding
    // selecting mode 32, and 2700 seconds shown as 45 minutes and counting down.
    QBPlayerLiveSettingView stored({0, 0, 240, 375});
    EXPECT_TRUE(button(stored, "danmus0"));
    EXPECT_FALSE(button(stored, "danmus2"));
    EXPECT_TRUE(mode(stored, 32)->isSelected());
    EXPECT_FALSE(mode(stored, 31)->isSelected());
    EXPECT_EQ(stored.timeName->text(), "45分钟");
    EXPECT_EQ(countdown(stored), "00:45:00");
    base::RunLoop::main().advance(1);
    EXPECT_EQ(countdown(stored), "00:44:59");
}

TEST_F(SettingsPanelTest, TapsMoveTheLanesStoreTheModeAndAskForARestart)
{
    auto& p = openPanel();
    auto lanes = layer->danmu->danmuHolder();
    double W = layer->width(), H = layer->height();
    struct Case {
        const char* image;
        const char* stored;
        ui::Rect area;
    };
    // Cases in order: bottom half, top half, whole layer. Each tap stores the area, moves the
    // lanes and highlights only that area's button.
    for (const Case& c : {Case{"danmu1", "1", {0, H / 2, W, H / 2}}, Case{"danmu0", "0", {0, 0, W, H / 2}},
                          Case{"danmu2", "2", {0, 0, W, H}}}) {
        ASSERT_TRUE(t::tap(button(p, c.image))) << c.image;
        EXPECT_EQ(PlayManager::getBarrageType(), c.stored);
        ASSERT_FALSE(lanes->channelList().empty());
        EXPECT_EQ(lanes->channelList().front()->frame().y(), c.area.y()) << c.image;
        EXPECT_EQ(lanes->channelCount(), int(c.area.height()) / 40) << c.image;
        int selected = 0;
        for (const char* shown : {"danmus0", "danmus1", "danmus2"}) selected += button(p, shown) != nullptr;
        EXPECT_EQ(selected, 1) << c.image;
        EXPECT_TRUE(button(p, std::string("danmus") + c.stored)) << c.image;
    }

    owner->calls.clear();
    // Every tap asks for a restart, even a repeat of 32 on the mode already selected, so three
    // taps give three messages; 32 turns soft decoding on.
    for (int tag : {32, 32, 31}) {
        ASSERT_TRUE(t::tap(mode(p, tag)));
        EXPECT_TRUE(mode(p, tag)->isSelected());
        EXPECT_FALSE(mode(p, tag == 31 ? 32 : 31)->isSelected());
        EXPECT_EQ(PlayManager::getSoftDecoding(), tag == 32);
    }
    EXPECT_EQ(owner->calls, std::vector<std::string>(3, "message 1 RefreshPlayMode"));

    // The sliders follow a touch on their track and report the value as volume (6) and brightness (7).
    owner->calls.clear();
    for (const auto& slider : {p.volumSlider, p.lightSlider}) {
        // 80% along the track; the value is only expected above 0.6, not exactly 0.8.
        ui::Point at = slider->convertPointTo({slider->width() * 0.8, slider->height() / 2}, nullptr);
        t::tapPoint(at);
        EXPECT_GT(slider->value(), 0.6);
    }
    ASSERT_EQ(owner->calls.size(), 2u);
    EXPECT_EQ(owner->calls[0].rfind("value 6 ", 0), 0u) << owner->calls[0];
    EXPECT_EQ(owner->calls[1].rfind("value 7 ", 0), 0u) << owner->calls[1];
    // Each label shows the float value times 100, cut to an integer.
    EXPECT_EQ(p.volumeNameLabel->text(), std::to_string(static_cast<int>(static_cast<float>(p.volumSlider->value()) * 100)) + "%");
    EXPECT_EQ(p.lightNameLabel->text(), std::to_string(static_cast<int>(static_cast<float>(p.lightSlider->value()) * 100)) + "%");
}

TEST_F(SettingsPanelTest, SleepStopsStartTheSharedTimerAndTheCountdown)
{
    auto& p = openPanel();
    auto& control = *p.timerControl;
    // Taps the sleep control at the centre of the stop with the given index, then waits 0.3
    // seconds.
    auto tapStop = [&](int index) {
        ui::Point at = control.convertPointTo({control.getHorizontalPointForIndex(index), control.height() / 2}, nullptr);
        t::tapPoint(at);
        base::RunLoop::main().advance(0.3);
    };
    // Stop 2 is 30 minutes: 1800 seconds are stored, the shared timer starts and the countdown
    // begins.
    tapStop(2);
    EXPECT_EQ(p.timeName->text(), "30分钟");
    EXPECT_EQ(countdown(p), "00:30:00");
    EXPECT_TRUE(QBPlayerLiveSettingTimer::sharedInstance().isRunning());
    EXPECT_EQ(PlayManager::getRegularSleep(), 1800);
    base::RunLoop::main().advance(1);
    EXPECT_EQ(countdown(p), "00:29:59");
    // Stop 0 turns sleep off: the label reads off, the timer stops and 0 is stored.
    tapStop(0);
    EXPECT_EQ(p.timeName->text(), "关闭休眠");
    EXPECT_FALSE(QBPlayerLiveSettingTimer::sharedInstance().isRunning());
    EXPECT_EQ(PlayManager::getRegularSleep(), 0);
}

} // namespace
