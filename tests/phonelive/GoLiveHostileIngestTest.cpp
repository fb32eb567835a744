// Going live against an ingest that answers the connect with values nested far too deep or with messages begun and
// never ended: the client stays up, the on-air screen says it is not connected, and leaving it takes the start
// back at the service. One that keeps the link busy, connecting or on the air, never holds up the end.
#include "GoLiveFixture.h"

#include "phonelive/LiveEndReporter.h"
#include "phonelive/LiveOnAirCheck.h"

#include "platform/base/Log.h"
#include "platform/media/VirtualCamera.h"
#include "support/BlockedSend.h"
#include "support/HangGuard.h"
#include "support/IngestDouble.h"

#include <cerrno>
#include <cstdio>
#include <optional>

class GoLiveHostileIngest : public GoLiveTest {
protected:
    void SetUp() override {
        GoLiveTest::SetUp();
        media::CaptureDevice::resetForTesting();
    }
};

TEST_F(GoLiveHostileIngest, TheLiveIsNotConnectedAndLeavingItTakesTheStartBack) {
    for (const auto& a : testsupport::hostileAnswers()) {
        SCOPED_TRACE(a.what);
        testsupport::IngestDouble ingest(a.answer);
        useIngest(ingest.base());
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        EXPECT_EQ(screenTypesSent(), std::vector<std::string>{"2"});
        ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
        ASSERT_TRUE(waitFor([&] { return ingest.handshakes() >= 1 && pillReads(*show, "未连接"); }, 20));
        EXPECT_FALSE(show->isLiving);
        ASSERT_TRUE(ui::testing::tap(show->liveView->exitButton.get()));
        ASSERT_TRUE(ui::testing::tapText("确定"));
        EXPECT_TRUE(waitFor([&] {
            return screenTypesSent() == std::vector<std::string>{"2", "0"} && roomField("3001", "is_live") == "0";
        }, 20));
        closeAll();
        sandbox_->clearRequests();
    }
}

TEST_F(GoLiveHostileIngest, AConnectKeptGoingLetsTheEndAnswerAtOnceAndTakesTheStartBack) {
    for (const auto& [what, answer] : testsupport::stallingAnswers()) {
        SCOPED_TRACE(what);
        std::optional<testsupport::IngestDouble> ingest(std::in_place, answer);
        useIngest(ingest->base());
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
        ASSERT_TRUE(waitFor([&] { return ingest->handshakes() >= 1; }, 20));
        EXPECT_TRUE(pillReads(*show, "未连接"));
        EXPECT_FALSE(show->isLiving);
        ASSERT_TRUE(ui::testing::tap(show->liveView->exitButton.get()));
        const double waited = testsupport::secondsTaken("the end dialog's 确定", 60, [] {
            ASSERT_TRUE(ui::testing::tapText("确定"));
        });
        std::printf("[ measured ] %s: 确定 held the main thread %.3f s\n", what, waited);
        std::fflush(stdout);

        // The room's line is the same ingest: it neither accepts the check's play nor fails it, so the check
        // cannot tell whether someone publishes there and the start's take-back waits for a later look.
        auto& reporter = LiveEndReporter::shared();
        ASSERT_TRUE(waitFor([&] { return reporter.checking() && reporter.checking()->lineOpen(); }, 20));
        base::RunLoop::main().useVirtualClock(true);
        base::RunLoop::main().advance(LiveOnAirCheck::kAnswerSeconds);
        ASSERT_TRUE(waitFor([&] { return !reporter.checking() && reporter.waiting(); }, 20));
        EXPECT_EQ(screenTypesSent(), std::vector<std::string>{"2"});
        EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<LiveEndReporter::End>{{"10001", "3001"}}));

        // Once the ingest is gone the line refuses the look, and the start is taken back.
        ingest.reset();
        base::RunLoop::main().advance(reporter.pause());
        EXPECT_TRUE(waitFor([&] {
            return screenTypesSent() == std::vector<std::string>{"2", "0"} && roomField("3001", "is_live") == "0";
        }, 20));
        base::RunLoop::main().useVirtualClock(false);
        closeAll();
        sandbox_->clearRequests();
    }
}

TEST_F(GoLiveHostileIngest, OnTheAirAnIngestThatStopsReadingLetsTheEndAnswerAtOnce) {
    testsupport::IngestDouble ingest(testsupport::keepsTheConnectGoing(std::chrono::seconds(2), true));
    useIngest(ingest.base());
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
    ASSERT_TRUE(waitFor([&] { return show->isLiving; }, 20));
    // The beauty's hint no longer covers the overlay.
    ASSERT_TRUE(waitFor([] { return !ui::testing::findText("已开启美颜效果"); }));
    {
        auto output = std::dynamic_pointer_cast<livecore::LibRtmpSessionMgr>(
            LiveStreamSDK::sharedinstance().session()->outputSession());
        ASSERT_TRUE(output);
        ASSERT_TRUE(testsupport::blockTheSend(*output));
    }
    base::LogCapture endLogs;
    const double waited = testsupport::secondsTaken("the end", 60, [&] { confirmExit(*show); });
    std::printf("[ measured ] on the air, a blocked send: the end held the main thread %.3f s\n", waited);
    std::fflush(stdout);
    // Left alone, a write the ingest takes nothing of ends only by its timeout, as EAGAIN.
    EXPECT_FALSE(endLogs.contains("RTMP send error " + std::to_string(EAGAIN)))
        << "the end waited for a write's own timeout\n" << endLogs.joined();
    EXPECT_TRUE(waitFor([&] { return pillReads(*show, "直播结束"); }));
}
