// The on-air screen publishing into a real RTMP ingest (nginx), with the sandbox and the chat peer.
#include "GoLiveFixture.h"

#include "app/AppDelegate.h"
#include "phonelive/LiveDMTableCell.h"
#include "platform/kits/Reachability.h"
#include "platform/media/GLContext.h"
#include "platform/media/VirtualCamera.h"
#include "support/NginxRtmp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        ::pclose(p);
    }
    return out;
}

struct VideoPacket {
    long pts = 0, dts = 0;  // milliseconds
};

// The video packets of an FLV recording, in decoding order.
std::vector<VideoPacket> videoPackets(const std::string& path) {
    std::vector<VideoPacket> out;
    std::istringstream lines(run("ffprobe -v error -select_streams v -show_entries packet=pts,dts -of csv=p=0 '" +
                                 path + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        VideoPacket p;
        if (std::sscanf(line.c_str(), "%ld,%ld", &p.pts, &p.dts) == 2) out.push_back(p);
    }
    return out;
}

// Every packet's presentation and decoding time, to show with a failed timing check.
std::string packetTimes(const std::string& path) {
    return run("ffprobe -v error -show_entries packet=codec_type,pts_time,dts_time -of csv=p=0 '" + path +
               "' 2>&1");
}

// The stream the on-air screen publishes for the sandbox's streamer, and the video frames its recording needs
// before its timing can be judged.
const std::string kStream = "10001_cn";
constexpr int kFramesToJudge = 10;

// A 127.0.0.1 address where nothing listens.
std::string deadIngest() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    ::close(fd);
    return "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
}

} // namespace

class GoLiveOnAir : public GoLiveTest {
protected:
    void SetUp() override {
        GoLiveTest::SetUp();
        media::CaptureDevice::resetForTesting();
    }
    void TearDown() override {
        if (auto* app = AppDelegate::shared()) app->setLiveShowController(nullptr);
        ui::Application::shared().setDelegate(nullptr);
        kits::Reachability::reset();
        GoLiveTest::TearDown();
        EXPECT_EQ(media::GLContext::liveCount(), 0) << "a GL context of the facade was left";
    }
    // From here on only the states a test delivers reach the screen. The publish session reports its preview's
    // first frame once, on the mixer's thread; once a frame is out that report is queued on the main loop ahead
    // of anything the test sends, and with the facade's delegate gone no later attempt of the session reports.
    void onlyScriptedStates() {
        auto session = LiveStreamSDK::sharedinstance().session();
        ASSERT_TRUE(session);
        LiveStreamSDK::sharedinstance().setDelegate({});
        ASSERT_TRUE(waitFor([&] { return session->framesMixed() >= 1; }));
    }
    // What every way out leaves behind: no facade session, the phone may sleep, the service told.
    void expectLeftCleanly() {
        // An end after leaving before this phone was on the air waits for the watch of the room's line.
        EXPECT_TRUE(waitFor([&] { return onAir() == nullptr && !screenTypesSent().empty() && screenTypesSent().back() == "0"; }, 30));
        EXPECT_EQ(LiveStreamSDK::sharedinstance().session(), nullptr);
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
        EXPECT_EQ(roomField("3001", "is_live"), "0");
    }
};

TEST_F(GoLiveOnAir, PublishesIntoTheIngestShowsTheChatAndEndsWithTheSummary) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start());
    useIngest(ingestBase(nginx));
    auto show = goOnAirScreen("竖屏");
    ASSERT_TRUE(show);
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(show->liveBitRate, 1000000u);
    EXPECT_EQ(show->liveFrameRate, 20u);
    EXPECT_EQ(LiveStreamSDK::sharedinstance().liveName(), "10001_cn");
    EXPECT_FALSE(show->liveView->startBg->isHidden());
    ASSERT_TRUE(waitFor([&] { return pillReads(*show, "未连接"); }));

    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
    EXPECT_TRUE(show->liveView->startBg->isHidden());
    ASSERT_TRUE(waitFor([&] { return pillReads(*show, "直播中"); }, 15));
    EXPECT_TRUE(show->isLiving);
    EXPECT_EQ(show->liveView->timeLabel->onView->backgroundColor(), ui::Color::red());
    EXPECT_FALSE(show->liveView->indicatorView->isAnimating());
    EXPECT_TRUE(hinted("已开启美颜效果"));
    EXPECT_EQ(show->liveView->magicButton->imageForState(ui::ControlStateNormal).name, "Alive_magic_open");
    EXPECT_EQ(roomField("3001", "is_live"), "1");
    EXPECT_EQ(roomField("3001", "screenType"), 2);

    // The room's chat reaches the streamer's list, emoji as images.
    auto list = show->liveView->tableView;
    ASSERT_TRUE(waitFor([&] { return list->connectLabel->text() == "弹幕连接成功..."; }));
    peer_->push({{"msg_type", "msg"}, {"msg_content", {{"uid", "20002"}, {"username", "fan"}, {"content", "加油[f:7]"}}}},
                "3001");
    ASSERT_TRUE(waitFor([&] { return list->messageArray().size() == 1; }));
    list->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<LiveDMTableCell>(list->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->labChat->attributedText().attachments().at(0).second.image.name, "a7.png");

    // Let the timer count and nginx record enough pictures to judge (a loaded machine mixes only a few a second),
    // then end: the confirmation pauses the timer and the summary shows where it stopped.
    ASSERT_TRUE(waitFor([&] { return show->liveView->timeLabel->timeLabel->text() >= "00:00:02"; }, 10));
    ASSERT_TRUE(waitFor([&] { return nginx.recordedVideoFrames(kStream) >= kFramesToJudge; }, 30))
        << nginx.recordedVideoFrames(kStream) << " frames recorded\n" << nginx.errorLog();
    const int closed = nginx.recordingsClosed(kStream);
    confirmExit(*show);
    ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10));
    EXPECT_TRUE(pillReads(*show, "直播结束"));
    std::string shown = show->liveView->timeLabel->timeLabel->text();
    EXPECT_EQ(show->endView->labTime->text(), "直播时长：" + shown);
    EXPECT_EQ(LiveStreamSDK::sharedinstance().session(), nullptr);

    settle(1.2);  // the dialog's close
    ASSERT_TRUE(ui::testing::tap(show->endView->exitButton.get()));
    expectLeftCleanly();

    // What the ingest recorded, once nginx has closed the file: the last frames reach it after the disconnect.
    // H.264 at the portrait size of "高清", and AAC.
    ASSERT_TRUE(waitFor([&] { return nginx.recordingsClosed(kStream) > closed; }, 10)) << nginx.errorLog();
    const std::string recording = nginx.recordingPath(kStream);
    std::string probe = run("ffprobe -v error -show_entries stream=codec_name,width,height -of compact '" + recording +
                            "' 2>&1");
    EXPECT_NE(probe.find("codec_name=h264|width=540|height=960"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    // 20 frames per second: each picture is shown on one of the mixer's 50 ms slots. Under load slots go unused,
    // and the first pictures of the link get decode times just after its start instead of their slots, which
    // is what ffprobe's rate guess follows; their presentation times keep the slots. A picture whose slot came
    // before the link's start (its first sound, the recording's 0) cannot keep it: a starved machine hands a
    // picture on long after its slot, and the link shows such a one from its start, its decoding time moved
    // there and no composition offset left. Those lead the recording at 0, 1, 2 ... ms; the rest are judged.
    const auto packets = videoPackets(recording);
    ASSERT_GE(packets.size(), size_t(kFramesToJudge)) << probe;
    size_t fromStart = 0;
    while (fromStart < packets.size() && packets[fromStart].pts == long(fromStart) &&
           packets[fromStart].dts == long(fromStart))
        ++fromStart;
    std::vector<long> times;
    for (size_t i = fromStart; i < packets.size(); ++i) times.push_back(packets[i].pts);
    std::sort(times.begin(), times.end());
    ASSERT_GE(times.size(), 3u) << packetTimes(recording);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_TRUE(times[i] > times[i - 1] && (times[i] - times[i - 1]) % 50 == 0)
            << times[i - 1] << " -> " << times[i] << "\n" << packetTimes(recording);
}

TEST_F(GoLiveOnAir, IngestDownAtStartShowsNotConnectedAndTheConfirmedExitLeaves) {
    useIngest(deadIngest());
    auto show = goOnAirScreen("横屏");
    ASSERT_TRUE(show);
    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
    EXPECT_TRUE(show->liveView->indicatorView->isAnimating());
    settle(3);
    EXPECT_TRUE(pillReads(*show, "未连接"));
    EXPECT_FALSE(show->isLiving);
    // Background and network loss before the live change nothing.
    show->exitLiveRoom();
    EXPECT_NE(LiveStreamSDK::sharedinstance().session(), nullptr);
    confirmExit(*show);
    expectLeftCleanly();
    EXPECT_TRUE(show->endView->isHidden());
}

TEST_F(GoLiveOnAir, IngestRestartWhileOnAirKeepsThePillOnAir) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start());
    useIngest(ingestBase(nginx));
    auto show = goOnAirScreen();
    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
    ASSERT_TRUE(waitFor([&] { return pillReads(*show, "直播中"); }, 15));
    nginx.stop();
    settle(2);
    ASSERT_TRUE(nginx.start());
    settle(4);
    EXPECT_TRUE(pillReads(*show, "直播中"));
    EXPECT_TRUE(show->isLiving);
    show->exitLiveRoom();
    ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10));
    show->jliveEndViewDidExitButton();
    expectLeftCleanly();
}

TEST_F(GoLiveOnAir, BackgroundAndNetworkLossEndTheLive) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start());
    useIngest(ingestBase(nginx));
    auto app = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(app);
    for (bool background : {true, false}) {
        auto show = goOnAirScreen();
        EXPECT_EQ(app->liveShowController().get(), static_cast<OutLiveShowScreen*>(show.get()));
        ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
        ASSERT_TRUE(waitFor([&] { return pillReads(*show, "直播中"); }, 15));
        if (background) {
            app->applicationDidEnterBackground(ui::Application::shared());
        } else {
            auto probe = kits::Reachability::reachabilityForInternetConnection();
            kits::Reachability::setSimulatedStatus(kits::NetworkStatus::NotReachable);
            base::Notification note;
            note.object = probe.get();
            app->reachabilityChanged(note);
        }
        ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10)) << background;
        EXPECT_TRUE(pillReads(*show, "直播结束"));
        EXPECT_EQ(LiveStreamSDK::sharedinstance().session(), nullptr);
        if (!background) EXPECT_TRUE(ui::testing::tapText("确定"));  // the "当前没有可用网络" alert
        settle(1.2);
        ASSERT_TRUE(ui::testing::tap(show->endView->exitButton.get()));
        expectLeftCleanly();
        EXPECT_EQ(app->liveShowController(), nullptr);
        kits::Reachability::reset();
        closeAll();
        sandbox_->clearRequests();
    }
}

TEST_F(GoLiveOnAir, StatesFromAWorkerThreadAndTheControls) {
    useIngest(deadIngest());
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    // The session's own "not connected" to the dead ingest would race the scripted "on air".
    onlyScriptedStates();
    auto& pill = *show->liveView->timeLabel;
    struct Case {
        int state;
        const char* text;
    };
    for (Case c : {Case{2, "连接中."}, Case{5, "错误"}, Case{9, "错误"}, Case{1, "未连接"}}) {
        std::thread([&] { show->LiveConnectionStatusChanged(c.state); }).join();
        ASSERT_TRUE(waitFor([&] { return pillReads(*show, c.text); })) << c.state;
        EXPECT_EQ(pill.onView->backgroundColor(), ui::Color::lightGray());
        EXPECT_FALSE(show->isLiving);
    }
    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));

    // Beauty chosen before the live stays on when the live starts.
    ASSERT_TRUE(ui::testing::tap(show->liveView->magicButton.get()));
    EXPECT_TRUE(show->magicOn());
    kits::HintView::resetHistory();
    std::thread([&] { show->LiveConnectionStatusChanged(3); }).join();
    ASSERT_TRUE(waitFor([&] { return show->isLiving; }));
    EXPECT_TRUE(show->magicOn());
    EXPECT_FALSE(hinted("已关闭美颜效果"));
    EXPECT_TRUE(pill.timerLabel->isCounting());
    settle(1.2);  // the beauty toast

    // Camera: the first tap turns to the front camera.
    ASSERT_TRUE(ui::testing::tap(show->liveView->cameraChangeButton.get()));
    EXPECT_TRUE(show->cameraFront());
    ASSERT_TRUE(ui::testing::tap(show->liveView->cameraChangeButton.get()));
    EXPECT_FALSE(show->cameraFront());
    // Chat: only hidden, still connected.
    ASSERT_TRUE(ui::testing::tap(show->liveView->dmButton.get()));
    EXPECT_EQ(show->liveView->tableView->alpha(), 0);
    EXPECT_EQ(show->liveView->dmButton->imageForState(ui::ControlStateNormal).name, "Alive_DM_diss");
    EXPECT_FALSE(show->liveView->tableView->notConnect);
    ASSERT_TRUE(ui::testing::tap(show->liveView->dmButton.get()));
    EXPECT_EQ(show->liveView->tableView->alpha(), 1);
    // Torch and flash together under the configuration lock; a device without flash changes nothing.
    auto device = media::CaptureDevice::defaultDeviceWithMediaTypeVideo();
    ASSERT_TRUE(ui::testing::tap(show->liveView->lightButton.get()));
    EXPECT_EQ(device->torchMode(), media::kTorchModeOn);
    EXPECT_EQ(device->flashMode(), media::kFlashModeOn);
    EXPECT_EQ(show->liveView->lightButton->imageForState(ui::ControlStateNormal).name, "Alive_light_open");
    ASSERT_TRUE(ui::testing::tap(show->liveView->lightButton.get()));
    EXPECT_EQ(device->torchMode(), media::kTorchModeOff);
    EXPECT_EQ(device->flashMode(), media::kFlashModeOff);
    device->setHasFlash(false);
    ASSERT_TRUE(ui::testing::tap(show->liveView->lightButton.get()));
    EXPECT_EQ(device->torchMode(), media::kTorchModeOff);
    EXPECT_TRUE(show->torchOn());

    // "取消" keeps the timer running; "确定" pauses it.
    ASSERT_TRUE(ui::testing::tap(show->liveView->exitButton.get()));
    ASSERT_TRUE(ui::testing::tapText("取消"));
    EXPECT_TRUE(pill.timerLabel->isCounting());
    settle(1);  // the dialog's close
    show->isLiving = false;  // the ending itself is the other tests' business
    confirmExit(*show);
    EXPECT_FALSE(pill.timerLabel->isCounting());
    expectLeftCleanly();
}

TEST(GoLiveSettings, QualityAndFrameRateTables) {
    struct Case {
        const char *fps, *quality;
        bool horizontal;
        uint64_t frameRate, bitRate;
        double w, h;
    };
    const Case cases[] = {
        {"20", "标清", true, 20, 7500000, 640, 360},   {"25", "高清", true, 25, 1000000, 960, 540},
        {"30", "超清", true, 30, 1500000, 1280, 720},  {"30", "超清", false, 30, 1500000, 720, 1280},
        {"", "", true, 20, 1000000, 960, 540},         {"", "", false, 20, 1000000, 540, 960},
        {"60", "蓝光", false, 20, 1000000, 540, 960},  // outside the tables: as if nothing were stored
    };
    for (const auto& c : cases) {
        auto s = QBOutLiveShowController::settingsFor(c.fps, c.quality, c.horizontal);
        EXPECT_EQ(s.frameRate, c.frameRate) << c.fps << c.quality;
        EXPECT_EQ(s.bitRate, c.bitRate) << c.fps << c.quality;
        EXPECT_EQ(s.size.width, c.w) << c.fps << c.quality;
        EXPECT_EQ(s.size.height, c.h) << c.fps << c.quality;
    }
}

TEST_F(GoLiveOnAir, FilterMenuAndTapToFocusWorkThoughNothingReachesThem) {
    useIngest(deadIngest());
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    auto session = LiveStreamSDK::sharedinstance().session();
    show->OnFilterClicked();
    ASSERT_TRUE(ui::testing::findText("滤镜:"));
    ASSERT_TRUE(ui::testing::tapText("黑白"));
    EXPECT_EQ(session->filter(), 1);  // the facade's 3 is the session's grayscale
    show->dealSingleTap({100, 200});
    auto box = show->focusBox();
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->center(), (ui::Point{100, 200}));
    EXPECT_EQ(session->focusPointOfInterest(), (ui::Point{100, 200}));
    settle(0.8);
    EXPECT_TRUE(box->isHidden());
    show->jliveEndViewDidExitButton();
    expectLeftCleanly();
}
