// The streamer's quibra process ended from outside while on air: a terminating signal ends it as `quit` does, the
// live's end confirmed before it exits; kill -9 leaves the end to its next launch, on air or with the start still
// unanswered. A second client on the home while the first is on air leaves that end to the first.
#include "GoLiveFixture.h"

#include "support/QuibraProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using testsupport::QuibraProcess;
using testsupport::TempHome;

class GoLiveProcess : public GoLiveTest {
protected:
    void SetUp() override {
        GoLiveTest::SetUp();
        binary_ = testsupport::quibraPath();
        if (binary_.empty()) GTEST_SKIP() << "the quibra executable is not built";
        ASSERT_TRUE(nginx_.start()) << nginx_.errorLog();
        useIngest(ingestBase(nginx_));
        // Signed in as the sandbox streamer.
        QuibraProcess fetch(binary_, home_.path, sandbox_->baseUrl(), {"fetch"});
        ASSERT_EQ(fetch.waitExit(120), 0);
    }
    void TearDown() override {
        sandbox::scriptFault(sandbox_->state(), "/user/updateOutdoorLive", "", 0);
        sandbox::releaseHeld(sandbox_->state());
        GoLiveTest::TearDown();
    }

    std::unique_ptr<QuibraProcess> launch() {
        auto streamer = std::make_unique<QuibraProcess>(binary_, home_.path, sandbox_->baseUrl());
        EXPECT_TRUE(streamer->running());
        return streamer;
    }
    // From the personal centre to the set-up screen, then its start.
    static void startFromSetup(QuibraProcess& streamer) {
        streamer.awaitTree("我的");
        streamer.run("tap 我的");
        streamer.awaitTree("户外直播(测试版,仅限主播试用)");
        ASSERT_EQ(streamer.run("tap 户外直播(测试版,仅限主播试用)").rfind("tapped", 0), 0u);
        streamer.awaitTree("保存设置");
        streamer.run("tap 竖屏直播");
        ASSERT_EQ(streamer.run("tap 保存设置").rfind("tapped", 0), 0u);
    }
    void goOnAir(QuibraProcess& streamer) {
        ASSERT_NO_FATAL_FAILURE(startFromSetup(streamer));
        streamer.awaitTree("未连接");
        streamer.run("tap Alive_start");
        std::string tree = streamer.awaitTree("直播中");
        ASSERT_NE(tree.find("直播中"), std::string::npos) << tree;
        ASSERT_TRUE(onTheAir());
    }
    bool onTheAir() { return roomField("3001", "is_live") == "1"; }
    bool endOwed() const { return std::filesystem::exists(home_.path + "/Library/QBOutLiveEnds.plist"); }
    // The next launch of the same home, signed in as the same streamer, takes the room off the air.
    void nextLaunchTakesTheRoomOffTheAir() {
        EXPECT_TRUE(onTheAir());
        EXPECT_TRUE(endOwed());
        auto next = launch();
        EXPECT_TRUE(waitFor([&] { return !onTheAir(); }, 120));
        EXPECT_EQ(next->quit(), 0);
        EXPECT_FALSE(endOwed());
    }

    std::string binary_;
    TempHome home_;
    testsupport::NginxRtmp nginx_;
};

class GoLiveSignal : public GoLiveProcess, public ::testing::WithParamInterface<int> {};

TEST_P(GoLiveSignal, OnAirEndsTheClientAsQuitDoes) {
    auto streamer = launch();
    ASSERT_NO_FATAL_FAILURE(goOnAir(*streamer));
    // A command with long to run is cut short.
    ASSERT_TRUE(streamer->send("wait 600\n"));
    ASSERT_TRUE(streamer->signal(GetParam()));
    EXPECT_EQ(streamer->waitExit(120), 0);
    EXPECT_FALSE(onTheAir());
    EXPECT_FALSE(endOwed());
}

INSTANTIATE_TEST_SUITE_P(Signals, GoLiveSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "TERM" : info.param == SIGINT ? "INT" : "HUP");
                         });

TEST_F(GoLiveProcess, KilledOnAirTheNextLaunchTakesTheRoomOffTheAir) {
    auto streamer = launch();
    ASSERT_NO_FATAL_FAILURE(goOnAir(*streamer));
    ASSERT_TRUE(streamer->signal(SIGKILL));
    EXPECT_EQ(streamer->waitExit(60), 128 + SIGKILL);
    nextLaunchTakesTheRoomOffTheAir();
}

TEST_F(GoLiveProcess, KilledWhileTheStartIsUnansweredTheNextLaunchTakesTheRoomOffTheAir) {
    auto streamer = launch();
    sandbox::scriptFault(sandbox_->state(), "/user/updateOutdoorLive", "hold", 1);
    ASSERT_NO_FATAL_FAILURE(startFromSetup(*streamer));
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }, 60));
    ASSERT_TRUE(streamer->signal(SIGKILL));
    EXPECT_EQ(streamer->waitExit(60), 128 + SIGKILL);
    sandbox::releaseHeld(sandbox_->state());
    nextLaunchTakesTheRoomOffTheAir();
}

// A second client launched on the home while the first is on air (a relaunch while a hung one still runs, a
// script beside the terminal), as the application or as `quibra fetch`, says so and ends without reading or
// writing the home: the end the first owes stays remembered as it was, and once the first is killed the next
// launch finds nobody on the line and ends the room.
struct SecondClient {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const SecondClient& c, std::ostream* os) { *os << c.name; }
};

class GoLiveSecondClient : public GoLiveProcess, public ::testing::WithParamInterface<SecondClient> {};

TEST_P(GoLiveSecondClient, IsRefusedAndTheFirstsEndStaysOwed) {
    auto first = launch();
    ASSERT_NO_FATAL_FAILURE(goOnAir(*first));
    const auto ends = [&] {
        std::ifstream file(home_.path + "/Library/QBOutLiveEnds.plist", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string owed = ends();
    ASSERT_FALSE(owed.empty());

    TempHome aside;
    const std::string errors = aside.path + "/second.err";
    QuibraProcess second(binary_, home_.path, sandbox_->baseUrl(), GetParam().args, errors);
    ASSERT_TRUE(second.running());
    const int code = second.waitExit(60);
    if (code < 0) second.quit();
    EXPECT_EQ(code, 1);
    std::ifstream file(errors);
    const std::string said((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(said.find("another quibra is running on the home " + home_.path), std::string::npos) << said;
    EXPECT_EQ(ends(), owed);
    EXPECT_TRUE(onTheAir());

    ASSERT_TRUE(first->signal(SIGKILL));
    EXPECT_EQ(first->waitExit(60), 128 + SIGKILL);
    nextLaunchTakesTheRoomOffTheAir();
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoLiveSecondClient,
                         ::testing::Values(SecondClient{"Application", {}}, SecondClient{"Fetch", {"fetch"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
