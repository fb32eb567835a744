// The stream room's answers to the viewer's controls with a real stream playing: play, pause, refresh
// and the play mode from the landscape layer, free beans given until the service refuses, the chat field
// of a signed-out viewer, and the application delegate going to the background and back with a room or a
// list on top.
#include "LiveRoomTestSupport.h"

#include "app/AppDelegate.h"
#include "app/CustomDialogView.h"
#include "app/CustomTabBarController.h"
#include "discovery/QBHomeViewController.h"
#include "me/MeViewController.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "roompanels/QBBeanView.h"

namespace {

using liveroomtest::LiveRoomTest;
namespace t = ui::testing;

class RoomEventsTest : public LiveRoomTest {
protected:
    ~RoomEventsTest() override
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().streamFile.clear();
    }
    // Every line of every room plays a real stream, looped as a live source.
    void serveStream()
    {
        std::string flv = testsupport::StreamFixtures::flv(2);
        ASSERT_FALSE(flv.empty());
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().streamFile = flv;
    }
    // The room's player once it shows pictures.
    std::shared_ptr<media::MediaPlayer> playing(QBPlayerViewController& vc)
    {
        waitFor([&] {
            auto p = vc.playerView()->player;
            return p && p->isPlaying() && p->stats().videoFramesDecoded > 2;
        }, 15);
        auto p = vc.playerView()->player;
        EXPECT_TRUE(p && p->isPlaying());
        return p;
    }
    // Full screen as the viewer enters it, with the layer's controls shown.
    std::shared_ptr<QBPlayerLiveFullScreenView> enterFullScreen(QBPlayerViewController& vc)
    {
        auto overlay = vc.liveView;
        overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(), *overlay->halfScreenView()->fullScreenButton);
        EXPECT_TRUE(overlay->isFullScreen);
        return showControls(vc);
    }
    // The layer's controls up, as after a tap on the video, and kept up while the test waits for the player.
    std::shared_ptr<QBPlayerLiveFullScreenView> showControls(QBPlayerViewController& vc)
    {
        auto overlay = vc.liveView;
        if (!overlay->controlsIsShow) {
            overlay->tapHandle(*overlay->tapGesture);
            settle(0.45);  // the controls take touches once they have faded in
        }
        overlay->cancelHideFullScreenViewWithDelay();
        return overlay->fullScreenView();
    }
    // A toast takes the touches under it while it shows.
    void waitForHintsToGo() { waitFor([] { return t::findOf<kits::HintView>() == nullptr; }, 3); }
    size_t requestsTo(const std::string& path)
    {
        size_t n = 0;
        for (auto& r : sandbox_->requests()) n += r.path == path;
        return n;
    }
};

TEST_F(RoomEventsTest, PlayRefreshAndPlayModeFromTheLayerReachThePlayer)
{
    serveStream();
    auto vc = openRoom("3001");
    auto first = playing(*vc);
    ASSERT_TRUE(first);
    auto layer = enterFullScreen(*vc);

    // Pause keeps the player and holds it; play builds a fresh one on the current line.
    ASSERT_TRUE(t::tap(layer->playButton.get()));
    EXPECT_EQ(vc->playerView()->player, first);
    EXPECT_FALSE(first->isPlaying());
    ASSERT_TRUE(t::tap(layer->playButton.get()));
    auto second = playing(*vc);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->url(), vc->currentStreamURL);

    showControls(*vc);
    ASSERT_TRUE(t::tap(layer->refreshButton.get()));
    auto third = playing(*vc);
    EXPECT_NE(third, second);

    // A play-mode change restarts the player with the new decoding; any other text of that kind does not.
    vc->playerLiveViewDidSendMessage(vc->liveView.get(), 2, std::string("refreshPlayMode"));
    EXPECT_EQ(vc->playerView()->player, third);
    showControls(*vc);
    ASSERT_TRUE(t::tap(layer->settingButton.get()));
    settle(0.35);
    auto panel = layer->settingView();
    ASSERT_TRUE(t::tap(panel->scrollView->viewWithTagAs<ui::Button>(32).get()));
    auto fourth = playing(*vc);
    EXPECT_NE(fourth, third);
    ASSERT_TRUE(vc->playerView()->playerOptions);
    EXPECT_FALSE(vc->playerView()->playerOptions->hardwareDecoding);
}

TEST_F(RoomEventsTest, FreeBeansUntilTheServiceRefuses)
{
    UserManager::setUid("10002");  // 40 free beans, 60 to the next level
    auto vc = openRoom("3001");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    auto layer = enterFullScreen(*vc);
    ASSERT_TRUE(t::tap(layer->beansButton.get()));
    settle(0.35);
    auto* panel = t::findOf<QBBeanView>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHorizontal());
    sandbox_->clearRequests();

    struct Step {
        const char* left;
        const char* next;
    };
    for (const Step& s : {Step{"30", "50"}, Step{"20", "40"}, Step{"10", "30"}, Step{"0", "20"}}) {
        ASSERT_TRUE(t::tap(panel->giveButton().get()));
        ASSERT_TRUE(waitFor([&] { return UserManager::getUserLeftFreeBean() == s.left; })) << s.left;
        EXPECT_EQ(UserManager::getUsernextLVExp(), s.next);
        EXPECT_EQ(panel->ownDou()->text(), std::string("剩余仙豆:") + s.left);
        EXPECT_EQ(panel->messageLabel()->text(), std::string("再送给主播") + s.next + "仙豆就能升级了哦~");
    }
    ASSERT_TRUE(t::tap(panel->giveButton().get()));
    ASSERT_TRUE(waitFor([] { return t::findText("仙豆不足") != nullptr; }));
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "0");
    EXPECT_EQ(panel->ownDou()->text(), "剩余仙豆:0");
    EXPECT_EQ(requestsTo("/user/sendFreeBean"), 5u);

    // The streamer in their own room is stopped before any request.
    waitForHintsToGo();
    UserManager::setUid("10001");
    ASSERT_TRUE(t::tap(panel->giveButton().get()));
    EXPECT_TRUE(t::findText("不能给自己送礼物"));
    settle();
    EXPECT_EQ(requestsTo("/user/sendFreeBean"), 5u);
}

TEST_F(RoomEventsTest, SignedOutChatFieldInFullScreenAsksToLogIn)
{
    int logins = 0;
    AppRegistry::setScreen(AppScreen::Login, [&logins](const base::Value&) {
        ++logins;
        return std::make_shared<ui::ViewController>();
    });
    auto vc = openRoom("3003");
    ASSERT_TRUE(waitFor([&] { return vc->socketConnectSuccess; }));
    auto layer = enterFullScreen(*vc);
    ASSERT_TRUE(t::tap(layer->textField.get()));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    auto* dialog = t::findOf<CustomDialogView>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(t::findText("提示", {dialog}));
    EXPECT_TRUE(t::findText("登录后才能发言", {dialog}));
    settle(0.35);
    ASSERT_TRUE(t::tapText("确定", dialog));
    EXPECT_FALSE(vc->liveView->isFullScreen);
    EXPECT_EQ(logins, 1);
}

TEST_F(RoomEventsTest, TheApplicationPausesARoomOnTopAndLeavesAListAlone)
{
    registerDiscoveryTabRoots();
    registerMeScreens();
    UserManager::setUid("10002");
    PlayManager::setSwitch(false);
    serveStream();
    auto app = std::make_shared<AppDelegate>();
    ASSERT_TRUE(ui::Application::shared().launch(app));
    EXPECT_TRUE(PlayManager::getSwitch()) << "every launch switches the scrolling comments on";
    // A list opens the room over the tab frame.
    ASSERT_TRUE(AppRegistry::runHook(AppHook::OpenRoom, base::Value{{"cid", "3001"}, {"screenType", 0}}));
    ui::Presentation::finishPending();
    room = std::dynamic_pointer_cast<QBPlayerViewController>(app->playVC());
    ASSERT_TRUE(room);
    auto before = playing(*room);
    auto& box = QBPlayerLiveBoxTimeModel::sharedInstance();
    ASSERT_TRUE(waitFor([&] { return box.timer() != nullptr; }));

    {
        base::LogCapture log;
        ui::Application::shared().enterBackground();
        EXPECT_TRUE(log.contains("-----程序 进入 后台 ------"));
        EXPECT_TRUE(log.contains("-------- 播放页面 进入后台----- "));
        EXPECT_EQ(box.timer()->fireDate(), base::Timer::distantFuture());
        EXPECT_FALSE(before->isPlaying());
        ui::Application::shared().enterForeground();
        EXPECT_TRUE(log.contains("-------- 播放页面 重新刷新----- "));
    }
    EXPECT_LE(box.timer()->fireDate(), base::RunLoop::main().now() + 1.0);
    auto after = playing(*room);
    EXPECT_NE(after, before);

    // A room the viewer paused stays silent while the application is away, and plays again on return.
    auto layer = enterFullScreen(*room);
    // A tap that finds the button still covered or fading in does nothing: on a loaded machine it is tried again.
    ASSERT_TRUE(waitFor([&] { return t::tap(layer->playButton.get()); }));
    ASSERT_FALSE(after->isPlaying());
    ui::Application::shared().enterBackground();
    EXPECT_FALSE(after->isPlaying()) << "going away resumed a paused room";
    ui::Application::shared().enterForeground();
    after = playing(*room);

    // The notification alert's "确定" replays the room on screen; "取消" leaves it be.
    app->didReceiveRemoteNotification(ui::Application::shared(), base::Value{{"aps", {{"alert", "开播啦"}}}});
    ASSERT_TRUE(t::pressAlertButton("取消"));
    EXPECT_EQ(room->playerView()->player, after);
    app->didReceiveRemoteNotification(ui::Application::shared(), base::Value{{"aps", {{"alert", "开播啦"}}}});
    ASSERT_TRUE(t::pressAlertButton("确定"));
    EXPECT_NE(room->playerView()->player, after);

    // Back on the list: going away and coming back touch no room and no box.
    ASSERT_TRUE(t::back());
    ui::Presentation::finishPending();
    EXPECT_FALSE(app->playVC());
    EXPECT_FALSE(box.timer()) << "the box stops with the room";
    {
        base::LogCapture log;
        ui::Application::shared().enterBackground();
        ui::Application::shared().enterForeground();
        EXPECT_TRUE(log.contains("-----程序 进入 后台 ------"));
        EXPECT_TRUE(log.contains("--------程序 进入 前台 ------ "));
        EXPECT_FALSE(log.contains("播放页面"));
    }
    EXPECT_FALSE(box.timer());
    EXPECT_FALSE(room->playerView()->player);
    CustomTabBarController::resetShared();
}

} // namespace
