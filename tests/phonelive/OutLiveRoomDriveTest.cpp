// The end-to-end drive: the streamer, a `quibra` process signed in as zeririro, goes live in portrait from
// the set-up screen into the nginx ingest; a viewer `quibra` process in a home of its own opens that room
// from the home page's hot lives, signs in through the login screen the room offers, sees the published
// picture grow, sends a chat line through the bottom bar that shows in the viewer's list and in the streamer's list
// through the Pomelo peer; the streamer ends the live and the viewer sees the no-live notice. Both are
// driven on standard input with the commands the walks use; the test reads their trees and nginx's
// recording.
#include "OutLiveRoomFixture.h"

#include "support/DashHttpServer.h"
#include "support/NginxRtmp.h"
#include "support/QuibraProcess.h"

#include <cstdio>

namespace {

using testsupport::QuibraProcess;
using testsupport::quibraPath;
using testsupport::TempHome;

// The frame count the tree shows for the player's picture of that size, or -1.
long framesOf(const std::string& tree, const std::string& size) {
    std::string key = "picture=" + size + " frames=";
    size_t at = tree.find(key);
    if (at == std::string::npos) return -1;
    return std::atol(tree.c_str() + at + key.size());
}

class OutLiveRoomDriveTest : public viewertest::OutLiveRoomFixture {};

} // namespace

TEST_F(OutLiveRoomDriveTest, GoLiveWatchChatAndEnd)
{
    std::string binary = quibraPath();
    if (binary.empty()) GTEST_SKIP() << "the quibra executable is not built";
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    std::string ingest = nginx.url("live", "x");
    ingest.erase(ingest.size() - 2);
    // A service of its own, as started: with every list the home screen asks for.
    sandbox::SandboxServer service;
    service.state().rtmpBase = ingest;
    service.start();

    // The streamer signs in and goes live in portrait from the personal centre's set-up screen.
    TempHome streamerHome, viewerHome;
    QuibraProcess fetch(binary, streamerHome.path, service.baseUrl(), {"fetch"});
    ASSERT_EQ(fetch.waitExit(120), 0);
    QuibraProcess streamer(binary, streamerHome.path, service.baseUrl());
    ASSERT_TRUE(streamer.running());
    std::string tree;
    streamer.run("tap 我的");
    streamer.run("wait 1");
    ASSERT_EQ(streamer.run("tap 户外直播(测试版,仅限主播试用)").rfind("tapped", 0), 0u);
    const std::string size = "540x960";
    tree = streamer.awaitTree("保存设置");
    ASSERT_NE(tree.find("竖屏直播"), std::string::npos) << tree;
    streamer.run("tap 竖屏直播");
    streamer.run("tap 保存设置");
    streamer.awaitTree("未连接");
    streamer.run("tap Alive_start");
    tree = streamer.awaitTree("直播中");
    ASSERT_NE(tree.find("直播中"), std::string::npos) << tree;

    // The viewer, signed out in a home of their own, opens the room as a portrait phone-live entry.
    QuibraProcess viewer(binary, viewerHome.path, service.baseUrl());
    ASSERT_TRUE(viewer.running());
    // From the home page's hot lives, where the streamer's room now shows as a portrait phone live.
    viewer.awaitTree("今晚上分");
    ASSERT_EQ(viewer.run("tap 今晚上分").rfind("tapped", 0), 0u);
    tree = viewer.awaitTree("picture=" + size);
    long first = framesOf(tree, size);
    ASSERT_GT(first, 0) << tree;
    viewer.run("wait 1.5");
    EXPECT_GT(framesOf(viewer.run("tree"), size), first);

    // Chatting asks a signed-out viewer to sign in; the room opens the login screen.
    viewer.awaitTree("弹幕连接成功...");
    viewer.run("tap outlive_msg");
    EXPECT_NE(viewer.run("tree").find("您还没有登录,请先登录"), std::string::npos);
    viewer.run("tap 确定");
    viewer.awaitTree("手机号/邮箱/账号");
    viewer.run("tap 手机号/邮箱/账号");
    viewer.run("type viewer");
    viewer.run("tap 请输入密码");
    viewer.run("type 654321");
    viewer.run("tap 登录");
    // Back in the room, signed in: the chat joins again and the line goes out through the bottom bar.
    tree = viewer.awaitTree("弹幕连接成功...");
    ASSERT_EQ(tree.find("手机号/邮箱/账号"), std::string::npos) << tree;
    viewer.run("tap outlive_msg");
    viewer.run("type 主播你好");
    viewer.run("return");
    tree = viewer.awaitTree("主播你好");
    EXPECT_NE(tree.find("主播你好"), std::string::npos) << tree;
    // The room came back from the login screen with a player of its own, still on the phone's picture (its first
    // picture can come after the line on a loaded machine).
    tree = viewer.awaitTree("picture=" + size);
    EXPECT_GE(framesOf(tree, size), 0) << tree;
    tree = streamer.awaitTree("主播你好");
    EXPECT_NE(tree.find("主播你好"), std::string::npos) << tree;
    // The streamer ends the live from the on-air screen.
    streamer.run("tap Arrow_white");
    streamer.run("tap 确定");
    EXPECT_NE(streamer.awaitTree("直播时长").find("直播时长"), std::string::npos);
    tree = viewer.awaitTree("当前主播已经离开房间啦!", 15);
    EXPECT_NE(tree.find("当前主播已经离开房间啦!"), std::string::npos) << tree;

    EXPECT_EQ(viewer.quit(), 0);
    EXPECT_EQ(streamer.quit(), 0);
    // What nginx recorded is the phone's picture.
    std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                        nginx.recordingPath("10001_cn") + "' 2>/dev/null";
    std::string probed;
    if (FILE* f = ::popen(probe.c_str(), "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f)) probed = buf;
        ::pclose(f);
    }
    std::string expected = size;
    expected[expected.find('x')] = ',';
    EXPECT_EQ(probed.substr(0, expected.size()), expected);
}

// A viewer's room whose line the player may not open: the client's own standard input, or an address that answers
// with a DASH manifest (whose reader would clear the XML library's global state under the client's list reads).
// The line is refused as one that does not answer, the room says its streamer has gone, and the client answers
// every command until it quits.
TEST_F(OutLiveRoomDriveTest, ARoomWhoseLineThePlayerMayNotOpenLeavesTheClientAnswering)
{
    std::string binary = quibraPath();
    if (binary.empty()) GTEST_SKIP() << "the quibra executable is not built";
    const std::string manifest = testsupport::StreamFixtures::dash(2);
    ASSERT_FALSE(manifest.empty());
    testsupport::DashHttpServer dash(manifest);
    ASSERT_GT(dash.start(), 0);
    for (const std::string& line : {std::string("pipe:0"), dash.url()}) {
        SCOPED_TRACE(line);
        setRoom("3002", "streamList", base::Value::array({base::Value{{"HD", line}}}));
        setRoom("3002", "keepStreams", true);
        TempHome home;
        QuibraProcess viewer(binary, home.path, sandbox_->baseUrl());
        ASSERT_TRUE(viewer.running());
        EXPECT_EQ(viewer.run("room 3002 2").rfind("room 3002", 0), 0u);
        std::string tree = viewer.awaitShown("当前主播已经离开房间啦!");
        EXPECT_TRUE(QuibraProcess::shows(tree, "当前主播已经离开房间啦!")) << tree;
        EXPECT_EQ(viewer.run("echo still answering"), "still answering\n");
        EXPECT_EQ(viewer.quit(), 0);
    }
    EXPECT_EQ(dash.segmentRequests(), 0);
}
