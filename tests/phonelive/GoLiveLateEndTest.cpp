// An end of a phone live that goes late (again after a failure, or at the next launch) names only the room: it
// must not take off the air a live of that room started since, on another phone or on this one. Before it goes,
// the room's details and its line, opened as a viewer opens it, tell whether someone publishes.
#include "GoLiveEndFixture.h"

#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "phonelive/LiveEndReporter.h"
#include "phonelive/LiveOnAirCheck.h"
#include "platform/base/Log.h"
#include "service/QuibraNetClient.h"
#include "support/DelayingProxy.h"
#include "support/HangGuard.h"

namespace {

// Said for each look that keeps the end, whether it looks again later or at the next launch.
const std::string kDropped = "上一场的结束";
using End = LiveEndReporter::End;
const std::vector<End> kRemembered{{"10001", "3001"}};

size_t linesWith(const base::LogCapture& log, const std::string& part) {
    const auto& lines = log.lines();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != l.npos; }));
}

} // namespace

class GoLiveLateEnd : public GoLiveEnd {
protected:
    void TearDown() override {
        sandbox::scriptFault(sandbox_->state(), kDetail, "", 0);
        GoLiveEnd::TearDown();
    }
    using GoLiveEnd::fault;
    void fault(const std::string& path, const std::string& mode, int count = 1) {
        sandbox::scriptFault(sandbox_->state(), path, mode, count);
    }
    // This phone goes on the air screen and leaves it while the service fails the end once; on the virtual clock,
    // so the end waits for its next sending.
    void leaveWithTheEndFailed() {
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        fault(kUpdate, "fail");
        base::RunLoop::main().useVirtualClock(true);
        ASSERT_TRUE(ui::testing::tap(show->liveView->backButton.get()));
        ui::Presentation::finishPending();
        // Its check finds the line answering with nobody on it once the watch runs out.
        ASSERT_TRUE(waitFor([&] { return reporter().waiting() || watching(); }, 20));
        if (watching()) base::RunLoop::main().advance(LiveOnAirCheck::kWatchSeconds);
        ASSERT_TRUE(waitFor([&] { return reporter().waiting(); }));
        ASSERT_EQ(LiveEndReporter::remembered(), kRemembered);
        ASSERT_TRUE(onTheAir());
    }
    // As above, then the client ends: the end is remembered for the streamer's next launch.
    void rememberAFailedEnd() {
        ASSERT_NO_FATAL_FAILURE(leaveWithTheEndFailed());
        reporter().reset();
        closeAll();
        sandbox_->clearRequests();
    }
    // The next launch of this phone, on the virtual clock: its remembered end is about to go.
    void launch() {
        base::RunLoop::main().useVirtualClock(true);
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
    }
    // The next launch after a kill on the air, with the room live and its details failing: the remembered end waits
    // for a look that gets an answer.
    void launchWithTheDetailsAway() {
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        sandbox_->clearRequests();
        fault(kDetail, "fail", 1000);
        launch();
    }
    // This phone goes on the air, publishing to the ingest; null, and a failure said, when it does not.
    std::shared_ptr<QBOutLiveShowController> publish(std::shared_ptr<ui::ViewController> presenter = nullptr) {
        auto show = goOnAirScreen("竖屏", std::move(presenter));
        if (!show) ADD_FAILURE() << "no on-air screen";
        return show && goOnTheAir(*show) ? show : nullptr;
    }
    // The on-air screen's own start: this phone publishes, and the screen says 直播中. False, and a failure said,
    // when it does not.
    bool goOnTheAir(QBOutLiveShowController& show) {
        auto failed = [](const char* why) {
            ADD_FAILURE() << why;
            return false;
        };
        // The preview's first frame is reported from the mixer's thread: once a frame is out that report is queued
        // on the main loop, and cannot land after "on the air" and take it back.
        // A checked build on a loaded machine may take seconds for the session and its first picture.
        std::shared_ptr<LiveSimpleSession> session;
        if (!waitFor([&] {
                session = LiveStreamSDK::sharedinstance().session();
                return session && session->framesMixed() >= 1;
            }, 30))
            return failed("no preview frame");
        if (!ui::testing::tap(show.liveView->startButton.get())) return failed("no start button");
        if (!waitFor([&] { return pillReads(show, "直播中"); }, 15)) return failed("not on the air");
        // The beauty's hint no longer covers the overlay.
        if (!waitFor([] { return !ui::testing::findText("已开启美颜效果"); })) return failed("the beauty's hint stays");
        return true;
    }
    // `seconds` go by on the virtual clock, each look at the room of the live on the air answered before the clock
    // goes on; `until` ends it early.
    void runOnTheAir(double seconds, const std::function<bool()>& until = {}) {
        auto& loop = base::RunLoop::main();
        const double end = loop.now() + seconds;
        // A look, or a start it sent, may be on its way already: `until` reads the service, which can have handled
        // the request before the client has its answer.
        ASSERT_TRUE(waitFor([&] { return nothingInFlight(); }, 30)) << "a look hangs";
        while (loop.now() < end && !(until && until())) {
            loop.advance(std::min(0.5, end - loop.now()));
            ASSERT_TRUE(waitFor([&] { return nothingInFlight(); }, 30)) << "a look hangs";
        }
    }
    // This phone goes on the air, and its publishing session ends without the streamer or the screen asking, as
    // when its connection is closed: the screen hears it from the session and shows the summary.
    void connectionEndsToTheSummary(std::shared_ptr<ui::ViewController> presenter = nullptr) {
        auto show = publish(std::move(presenter));
        ASSERT_TRUE(show);
        LiveStreamSDK::sharedinstance().disconnect();
        ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10));
        EXPECT_FALSE(reporter().unconfirmed()) << "the end went before the summary's close";
    }
    // This phone goes on the air and exits there, its end sent at once but held by a slow network on its way to
    // the service; the streamer closes the summary and starts again, which waits for that end's answer.
    void startAgainWhileTheEndIsOnItsWay() {
        ASSERT_NO_FATAL_FAILURE(startIngest());
        auto show = publish();
        ASSERT_TRUE(show);
        sandbox_->clearRequests();
        fault(kUpdate, "late", 1);
        confirmExit(*show);
        ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
        ASSERT_TRUE(waitFor([&] { return ui::testing::tap(show->endView->exitButton.get()); }, 10));
        ui::Presentation::finishPending();
        ASSERT_TRUE(waitFor([&] { return onAir() == nullptr; }));
        ASSERT_TRUE(waitFor([&] { return ui::testing::tap(setup->buttonStart.get()); }));
        ASSERT_TRUE(waitFor([&] { return reporter().startWaiting(); }));
    }
    // Every reply the client was waiting for has been handled, and none of them sent another request.
    bool nothingInFlight() {
        base::RunLoop::main().drain();
        return QuibraNetClient::sharedClient().session().pendingCount() == 0;
    }
};

// The same streamer is on the air on another phone when this phone's start is taken back, or when it leaves its
// on-air screen before going on the air. Nothing of this phone's was ever on the room's line, so the media its check
// sees is the other phone's live: no more looks in this run, and a gap in that live (its uplink stalls and its line
// answers with nothing) ends nothing. The next launch looks once more, by the same rule.
TEST_F(GoLiveLateEnd, AnEndOfALiveThisPhoneNeverPublishedSitsOutAGapInTheLiveOfAnotherPhone) {
    struct Way {
        const char* name;
        std::function<void()> go;  // with the other phone on the air, up to the end that waits for the check
    };
    auto tapStart = [&] { ASSERT_TRUE(ui::testing::tap(setup->buttonStart.get())); };
    const Way ways[] = {
        {"a start that failed",
         [&] {
             openSetup();
             fault(kUpdate, "fail");
             tapStart();
         }},
        {"a start answered after the streamer backed out",
         [&] {
             openSetup();
             fault(kUpdate, "hold");
             tapStart();
             ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
             ASSERT_TRUE(ui::testing::back(false));
             ui::Presentation::finishPending();
             sandbox::releaseHeld(sandbox_->state());
         }},
        {"the exit before the air",
         [&] {
             auto show = goOnAirScreen();
             ASSERT_TRUE(show);
             ASSERT_TRUE(ui::testing::tap(show->liveView->backButton.get()));
             ui::Presentation::finishPending();
         }},
    };
    UserManager::setOutLiveScreenType("竖屏");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(startIngest());
        ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        sandbox_->clearRequests();
        base::RunLoop::main().useVirtualClock(true);
        ASSERT_NO_FATAL_FAILURE(way.go());
        ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        EXPECT_FALSE(reporter().unconfirmed()) << "looked at again in this run";

        // The other phone's line answers and carries nothing for 45 s.
        lineIs(nginx.url("live", "stalled"));
        ASSERT_NO_FATAL_FAILURE(runLooks(45, false));
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_EQ(requestsTo(kDetail).size(), 1u);
        EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
        EXPECT_TRUE(otherPhone.running());

        // Its media is back by the next launch, which sees it once and keeps the end; the launch after the other
        // phone's live has ended lets it go.
        lineIs(nginx.url("live", "10001_cn"));
        relaunch();
        ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        EXPECT_EQ(requestsTo(kDetail).size(), 2u);
        ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
        EXPECT_FALSE(onTheAir());
        endRow();
    }
}

// This phone on the air loses its link: its output tries again without a word to the screen, which still says
// 直播中, and finds no ingest. Meanwhile the streamer goes live on another phone under the same stream name. Any
// exit on the air then goes through the room's check, which sees the other phone's media: that live stays, and the
// end, of a live this phone published, is looked at again until the room is off the air.
TEST_F(GoLiveLateEnd, AnExitOnTheAirWithTheLinkDownLeavesTheLiveOfAnotherPhoneOnTheAir) {
    auto app = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(app);
    struct Case {
        const char* name;
        std::function<void(QBOutLiveShowController&)> exit;
    };
    const Case cases[] = {
        {"the exit on the air", [](QBOutLiveShowController& show) { confirmExit(show); }},
        {"going to the background",
         [&](QBOutLiveShowController&) { app->applicationDidEnterBackground(ui::Application::shared()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(nginx.start()) << nginx.errorLog();
        // This phone's link runs through a relay that can be cut.
        auto relay = std::make_unique<testsupport::DelayingProxy>(nginx.port(), 0);
        useIngest("rtmp://127.0.0.1:" + std::to_string(relay->port()) + "/live");
        auto show = publish();
        ASSERT_TRUE(show);
        auto output = std::dynamic_pointer_cast<livecore::LibRtmpSessionMgr>(
            LiveStreamSDK::sharedinstance().session()->outputSession());
        ASSERT_TRUE(output);
        const int closed = nginx.recordingsClosed("10001_cn"), attempts = output->connectAttempts();
        relay.reset();
        ASSERT_TRUE(waitFor([&] { return output->connectAttempts() > attempts + 1 && !output->isConnected(); }, 20));
        output.reset();
        // The ingest has let go of this phone's publish, so the other phone's is taken.
        ASSERT_TRUE(waitFor([&] { return nginx.recordingsClosed("10001_cn") > closed; }, 20)) << nginx.errorLog();
        EXPECT_TRUE(pillReads(*show, "直播中"));
        useIngest(ingestBase(nginx));
        ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        c.exit(*show);
        ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        EXPECT_TRUE(reporter().waiting()) << "not looked at again";
        ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10));
        ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
        EXPECT_FALSE(onTheAir());
        endRow();
    }
}

TEST_F(GoLiveLateEnd, ARememberedEndLeavesTheLiveOfAnotherPhoneOnTheAir) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
    sandbox_->clearRequests();

    // This phone's next launch finds the room published: the end is held back, said, and not sent.
    base::LogCapture log;
    launch();
    EXPECT_TRUE(reporter().checking());
    ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
    EXPECT_EQ(linesWith(log, kDropped), 1u);
    EXPECT_EQ(roomField("3001", "keepStreams"), true);

    // The other phone's live ends when that phone ends it, and this one sends nothing more.
    base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
    EXPECT_TRUE(onTheAir());
    ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
    EXPECT_FALSE(onTheAir());
}

TEST_F(GoLiveLateEnd, ARememberedEndOfALiveNobodyPublishesStillTakesTheRoomOffTheAir) {
    struct Case {
        const char* name;
        bool ingest;               // the line's ingest runs, and nobody publishes to it; else its port is closed
        const char* detailFault;   // the service's answer to the room's details
        bool roomLive;             // the room is still live when the launch asks
        bool watchRunsOut;         // the end waits for the whole watch of the line
        bool sent;
    };
    const Case cases[] = {
        {"a line that shows nothing", true, "", true, true, true},
        {"a line that answers with an error", false, "", true, false, true},
        {"a room no longer live", true, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startIngest());
        ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
        if (!c.ingest) nginx.stop();
        if (!c.roomLive) ASSERT_TRUE(sendUpdate(0));
        sandbox_->clearRequests();
        fault(kDetail, c.detailFault, *c.detailFault ? 1 : 0);

        launch();
        if (c.watchRunsOut) {
            ASSERT_TRUE(waitFor([&] { return watching(); }, 20));
            base::RunLoop::main().advance(LiveOnAirCheck::kWatchSeconds - 0.05);
            EXPECT_TRUE(watching()) << "the watch ended early";
            EXPECT_EQ(endsSent(), 0u);
            EXPECT_EQ(LiveEndReporter::remembered(), kRemembered) << "forgotten while the check runs";
            base::RunLoop::main().advance(0.05);
        }
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
        EXPECT_EQ(requestsTo(kDetail).size(), 1u);
        EXPECT_EQ(endsSent(), c.sent ? 1u : 0u);
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());

        fault(kDetail, "", 0);
        nginx.stop();
        useIngest("");
        base::RunLoop::main().useVirtualClock(false);
        {
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            sandbox_->state().seed();
        }
    }
}

TEST_F(GoLiveLateEnd, AnEndGoingAgainInTheSessionIsDroppedWhileAnotherPhonePublishes) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    ASSERT_NO_FATAL_FAILURE(leaveWithTheEndFailed());
    EXPECT_EQ(endsSent(), 1u);
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());

    // Its pause is over: the room is checked, not ended.
    base::LogCapture log;
    sandbox_->clearRequests();
    base::RunLoop::main().advance(LiveEndReporter::kFirstPause);
    EXPECT_TRUE(reporter().checking());
    ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
    EXPECT_EQ(linesWith(log, kDropped), 1u);
    base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
    EXPECT_EQ(endsSent(), 0u);
    ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
    EXPECT_FALSE(onTheAir());
}

TEST_F(GoLiveLateEnd, ACheckWhoseUserSignedOutChangesNothing) {
    // Signed out while the room's details are on their way (its line then fails: the end would go), or while its
    // line is being watched: the end is neither sent nor forgotten, and stays for the streamer's next launch.
    for (bool duringWatch : {false, true}) {
        SCOPED_TRACE(duringWatch ? "during the watch" : "during the details");
        ASSERT_NO_FATAL_FAILURE(startIngest());
        ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
        if (!duringWatch) fault(kDetail, "hold");
        launch();
        if (duringWatch) {
            ASSERT_TRUE(waitFor([&] { return watching(); }, 20));
        } else {
            ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
        }
        UserManager::setUid("");
        if (duringWatch) {
            base::RunLoop::main().advance(LiveOnAirCheck::kWatchSeconds);
        } else {
            nginx.stop();
            sandbox::releaseHeld(sandbox_->state());
        }
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed() && nothingInFlight(); }, 30));
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
        EXPECT_TRUE(onTheAir());

        nginx.stop();
        base::RunLoop::main().useVirtualClock(false);
        UserManager::setUid("10001");
    }
}

TEST_F(GoLiveLateEnd, ACheckOverTakenByANewLiveOnThisPhoneChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
    fault(kDetail, "hold");
    launch();
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));

    // The streamer goes live again before the room's details come back: the new live stands, and the old end,
    // whatever its check finds, is gone.
    auto setupScreen = openSetup();
    ASSERT_TRUE(ui::testing::tap(setupScreen->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_FALSE(reporter().checking());
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return nothingInFlight(); }));
    base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
    EXPECT_EQ(endsSent(), 0u);
    EXPECT_TRUE(onTheAir());
    // The new live owes the room its own end.
    EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
}

TEST_F(GoLiveLateEnd, ACheckThatAnswersWhileTheNextStartIsOnItsWayLeavesTheRoomOwedToThatStart) {
    ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
    // The room went off the air meanwhile, so the check finds the old end done.
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms["3001"]["is_live"] = "0";
    }
    fault(kDetail, "hold");
    launch();
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
    fault(kUpdate, "hold");
    auto setupScreen = openSetup();
    ASSERT_TRUE(ui::testing::tap(setupScreen->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 2; }));

    // The details land first: the old end is done, but the start on its way still owes the room an end, so a kill
    // now is followed by it at the next launch.
    sandbox::releaseHeld(sandbox_->state(), 1);
    ASSERT_TRUE(waitFor([&] { return !reporter().checking() && sandbox::heldReplies(sandbox_->state()) == 1; }));
    EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
    EXPECT_EQ(endsSent(), 0u);

    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
    EXPECT_EQ(endsSent(), 0u);
}

TEST_F(GoLiveLateEnd, ARefusedStartSendsNothingAndKeepsWhatWasOwedBefore) {
    // The service refused the start and changed nothing: there is nothing to take back, and an end remembered from
    // an earlier live is still owed, for the next launch's check to decide.
    for (bool owedBefore : {false, true}) {
        for (bool published : {true, false}) {
            SCOPED_TRACE(std::string(owedBefore ? "an end owed before" : "nothing owed before") +
                         (published ? ", the other phone publishing" : ", nobody publishing"));
            ASSERT_NO_FATAL_FAILURE(startIngest());
            if (owedBefore) ASSERT_NO_FATAL_FAILURE(rememberAFailedEnd());
            if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
            const bool liveBefore = onTheAir();
            sandbox_->clearRequests();
            base::RunLoop::main().useVirtualClock(true);
            UserManager::setOutLiveScreenType("竖屏");
            auto vc = openSetup();
            fault("refuse", 1);
            ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
            ASSERT_TRUE(waitFor([&] { return hinted("服务器繁忙，请稍后再试") && nothingInFlight(); }));
            base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
            EXPECT_EQ(endsSent(), 0u);
            EXPECT_FALSE(reporter().unconfirmed());
            EXPECT_EQ(onTheAir(), liveBefore);
            EXPECT_EQ(LiveEndReporter::remembered(), owedBefore ? kRemembered : std::vector<End>{});

            if (owedBefore) {
                launch();
                if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
                if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
                else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
                EXPECT_TRUE(LiveEndReporter::remembered().empty());
            }

            otherPhone.stop();
            nginx.stop();
            useIngest("");
            closeAll();
            kits::HintView::resetHistory();
            base::RunLoop::main().useVirtualClock(false);
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            sandbox_->state().seed();
        }
    }
}

// A live whose connection ended on its own leaves its summary up; the streamer may go live on another phone before
// closing it. This phone's publisher stopped when the summary came, so the end its closing sends goes late: only
// when nobody publishes on the room's line.
TEST_F(GoLiveLateEnd, ASummaryClosedLaterEndsTheRoomOnlyWhileNobodyPublishes) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    for (bool published : {true, false}) {
        SCOPED_TRACE(published ? "the other phone publishing" : "nobody publishing");
        ASSERT_NO_FATAL_FAILURE(connectionEndsToTheSummary());
        auto show = onAir();
        if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        ASSERT_TRUE(onTheAir());
        sandbox_->clearRequests();

        base::LogCapture log;
        base::RunLoop::main().useVirtualClock(true);
        ASSERT_TRUE(ui::testing::tap(show->endView->exitButton.get()));
        ui::Presentation::finishPending();
        if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
        EXPECT_EQ(onAir(), nullptr);
        EXPECT_EQ(linesWith(log, kDropped), published ? 1u : 0u);

        if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        closeAll();
        base::RunLoop::main().useVirtualClock(false);
    }
}

// The streamer leaves the on-air screen while this phone is not publishing, by the cover's back before it ever
// went on the air or by the exit after its connection failed, and may have gone live on another phone meanwhile:
// nothing of this phone's is on the room's line, so the end goes only when nobody publishes there.
TEST_F(GoLiveLateEnd, LeavingBeforeThisPhoneWentOnTheAirEndsTheRoomOnlyWhileNobodyPublishes) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    for (bool byTheError : {false, true}) {
        for (bool published : {true, false}) {
            SCOPED_TRACE(std::string(byTheError ? "after the error" : "by the cover") +
                         (published ? ", the other phone publishing" : ", nobody publishing"));
            auto show = goOnAirScreen();
            ASSERT_TRUE(show);
            if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
            // The session's word that its connection failed, as this phone's publisher turned away by the ingest.
            if (byTheError) show->applyConnectionState(5);
            ASSERT_TRUE(onTheAir());
            sandbox_->clearRequests();

            base::LogCapture log;
            base::RunLoop::main().useVirtualClock(true);
            // After the error the overlay's confirmed exit; no publisher of this phone is started, so none can be
            // on the line.
            if (byTheError) show->dismissLiveShowViewController();
            else leaveFromCover(*show);
            ui::Presentation::finishPending();
            if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
            else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
            EXPECT_EQ(linesWith(log, kDropped), published ? 1u : 0u);

            if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
            EXPECT_TRUE(LiveEndReporter::remembered().empty());
            closeAll();
            base::RunLoop::main().useVirtualClock(false);
        }
    }
}

// Quit on the summary of a live whose connection ended on its own: the check of the room does not fit in the
// client's last moments, so the end stays remembered and the next launch's check decides.
TEST_F(GoLiveLateEnd, QuittingOnASummaryLeavesItsEndToTheNextLaunch) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    for (bool published : {true, false}) {
        SCOPED_TRACE(published ? "the other phone publishing" : "nobody publishing");
        runClient([&] {
            ASSERT_NO_FATAL_FAILURE(connectionEndsToTheSummary(CustomTabBarController::share()));
            if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
            sandbox_->clearRequests();
            base::RunLoop::main().useVirtualClock(true);
        });
        // As long as the executable gives it.
        reporter().waitForConfirmation(3);
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);

        reporter().reset();
        closeAll();
        launch();
        if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
        else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        base::RunLoop::main().useVirtualClock(false);
    }
}

// Every way this phone stops its own publisher on the air ends the room at that moment, without the room's check:
// until then the room's line was this phone's, so no other live can be on it. The summary that follows has nothing
// left to send: closed and quit at once, the client leaves the room off the air and owes nothing.
TEST_F(GoLiveLateEnd, StoppingThePublisherOnTheAirEndsTheRoomAtOnceAndItsSummaryOwesNothing) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    struct Case {
        const char* name;
        std::function<void(QBOutLiveShowController&)> stop;
    };
    const Case cases[] = {
        {"the exit on the air", [](QBOutLiveShowController& show) { confirmExit(show); }},
        {"going to the background",
         [](QBOutLiveShowController&) {
             AppDelegate::shared()->applicationDidEnterBackground(ui::Application::shared());
         }},
        {"the network lost",
         [](QBOutLiveShowController&) {
             // The launched client's probe tells it.
             kits::Reachability::setSimulatedStatus(kits::NetworkStatus::NotReachable);
             EXPECT_TRUE(ui::testing::tapText("确定"));  // its alert
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runClient([&] {
            auto show = publish(CustomTabBarController::share());
            ASSERT_TRUE(show);
            ASSERT_TRUE(onTheAir());
            sandbox_->clearRequests();
            ASSERT_NO_FATAL_FAILURE(c.stop(*show));
            ASSERT_TRUE(waitFor([&] { return !show->endView->isHidden(); }, 10));
            // Sent unchecked by the stop, before the summary's close.
            EXPECT_TRUE(reporter().unconfirmed() ? !reporter().checking() : endsSent() == 1);
            ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
            EXPECT_FALSE(onTheAir());
            settle(1.2);  // the dialog's or alert's close
            ASSERT_TRUE(ui::testing::tap(show->endView->exitButton.get()));
        });
        EXPECT_FALSE(reporter().unconfirmed()) << "an end left to confirm at the exit";
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        EXPECT_EQ(endsSent(), 1u);
        EXPECT_TRUE(requestsTo(kDetail).empty()) << "the room was checked";

        reporter().reset();
        kits::Reachability::reset();
        closeAll();
    }
}

// The service, or the phone's network, is away for minutes as a live ends (a lift, a tunnel, an outage), or the
// room's details say neither live nor not: nothing is learnt that could cost another phone its live, so the end is
// looked at again for as long as the client runs, and once the service answers again the room goes off the air
// within a pause. Only `is_live` 0, as text or as a number, lets the end go unsent.
TEST_F(GoLiveLateEnd, AnEndTheServiceDoesNotAnswerForIsLookedAtUntilItDoes) {
    auto setLive = [&](const base::Value& isLive) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        auto& room = sandbox_->state().rooms["3001"];
        if (isLive.is_null()) room.erase("is_live");
        else room["is_live"] = isLive;
    };
    struct Case {
        const char* name;
        bool exitOnTheAir;  // or killed on the air, and launched again
        std::function<void()> away, back;
    };
    const Case cases[] = {
        {"the exit on the air, the service away", true,
         [&] {
             fault(kUpdate, "fail", 1000);
             fault(kDetail, "fail", 1000);
         },
         [&] {
             fault(kUpdate, "", 0);
             fault(kDetail, "", 0);
         }},
        {"a launch after a kill on the air, the service away", false, [&] { fault(kDetail, "fail", 1000); },
         [&] { fault(kDetail, "", 0); }},
        {"a launch after a kill on the air, is_live 2", false, [&] { setLive("2"); }, [&] { setLive("1"); }},
        {"a launch after a kill on the air, no is_live", false, [&] { setLive(nullptr); }, [&] { setLive("1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startIngest());
        if (c.exitOnTheAir) {
            auto show = publish();
            ASSERT_TRUE(show);
            sandbox_->clearRequests();
            c.away();
            base::RunLoop::main().useVirtualClock(true);
            confirmExit(*show);
            ASSERT_TRUE(waitFor([&] { return endsSent() == 1 && reporter().waiting(); }, 20));
        } else {
            ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
            ASSERT_TRUE(sendUpdate(2));
            sandbox_->clearRequests();
            c.away();
            launch();
        }
        ASSERT_NO_FATAL_FAILURE(runLooks(240, false));
        EXPECT_TRUE(reporter().unconfirmed()) << "given up while the service was away";
        EXPECT_GT(requestsTo(kDetail).size(), 8u);
        EXPECT_EQ(endsSent(), c.exitOnTheAir ? 1u : 0u);
        EXPECT_NE(roomField("3001", "is_live"), "0");
        EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);

        c.back();
        ASSERT_NO_FATAL_FAILURE(runLooks(LiveEndReporter::kLongestPause + LiveOnAirCheck::kWatchSeconds + 1, false,
                                         [&] { return !reporter().unconfirmed(); }));
        EXPECT_FALSE(reporter().unconfirmed());
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        endRow();
    }

    for (const base::Value& off : {base::Value("0"), base::Value(0)}) {
        SCOPED_TRACE("is_live " + off.dump());
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        setLive(off);
        sandbox_->clearRequests();
        launch();
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        endRow();
    }
}

// The end goes at once as the streamer leaves the air; they close the summary and go live again while a slow
// network still holds the end on its way. The start goes only once the end has its answer, so the end cannot land
// after it and take the new live off the air.
TEST_F(GoLiveLateEnd, AStartWaitsForTheAnswerOfTheLastLivesEnd) {
    ASSERT_NO_FATAL_FAILURE(startAgainWhileTheEndIsOnItsWay());
    EXPECT_TRUE(screenTypesSent().empty()) << "the start went before the end's answer";

    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }, 15));
    ASSERT_TRUE(waitFor([&] { return nothingInFlight(); }));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"0", "2"}));
    EXPECT_TRUE(onTheAir());
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_EQ(LiveEndReporter::remembered(), kRemembered) << "owed by the new live";

    // The end it waited for was answered: it cannot land later, so nothing looks at the room while on the air.
    auto show = onAir();
    ASSERT_TRUE(goOnTheAir(*show));
    EXPECT_FALSE(reporter().lookingOnTheAir()) << "looked at after an end that was answered";

    // The usual way: the live ends, its end answered at once, the summary closed, and the start after it goes as
    // the streamer taps; nothing looks at the room of that live either.
    confirmExit(*show);
    ASSERT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }));
    ASSERT_TRUE(waitFor([&] { return ui::testing::tap(show->endView->exitButton.get()); }, 10));
    ui::Presentation::finishPending();
    ASSERT_TRUE(waitFor([&] { return onAir() == nullptr; }));
    sandbox_->clearRequests();
    ASSERT_TRUE(waitFor([&] { return ui::testing::tap(setup->buttonStart.get()); }));
    EXPECT_FALSE(reporter().startWaiting());
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2"}));
    ASSERT_TRUE(goOnTheAir(*onAir()));
    base::RunLoop::main().useVirtualClock(true);
    ASSERT_NO_FATAL_FAILURE(runOnTheAir(LiveEndReporter::kLongestPause * 2));
    EXPECT_FALSE(reporter().lookingOnTheAir());
    EXPECT_TRUE(requestsTo(kDetail).empty()) << "looked at while on the air";
}

// A start waiting for the last live's end is dropped when its set-up screen goes, or the client ends, before that
// answer: it never reached the service, so there is nothing to take back, and the end alone decides.
TEST_F(GoLiveLateEnd, AStartStillWaitingWhenItsScreenOrTheClientGoesIsNeverSent) {
    struct Case {
        const char* name;
        std::function<void()> goes;
    };
    const Case cases[] = {
        {"the set-up screen closed", [&] { closeAll(); }},
        {"the client ends", [] { ui::Application::shared().terminate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAgainWhileTheEndIsOnItsWay());

        c.goes();
        sandbox::releaseHeld(sandbox_->state());
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed() && nothingInFlight(); }, 15));
        EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"0"}));
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        EXPECT_EQ(onAir(), nullptr);
        endRow();
    }
}

// An end given up on (its request timed out, the client stopped waiting for it, or went with it on its way) may still
// reach the service after the start of the streamer's next live, and take that live off the air while this phone
// publishes. The room of such a live is looked at while on the air until about 3 min after that end was sent (for
// the last run's, after the launch); a look that finds it off the air sends the start again. The looks end with the
// live, whose own end goes as usual.
TEST_F(GoLiveLateEnd, AnEndThatLandsAfterTheNextStartPutsThatLiveBackOnTheAir) {
    enum class GivenUp {
        WhileTheStartWaits,  // the start waits for the end on its way, and goes once the client stops waiting
        BeforeTheStart,      // the end timed out, and the streamer started again after
        WithTheClient,       // the client was killed with the end on its way, and the next launch goes live
    };
    struct Case {
        const char* name;
        GivenUp givenUp;
        bool landsBeforeTheAir;  // the end lands between the start's answer and 直播中
        bool endsWhileLooking;   // the live ends before its looks have run their time
    };
    const Case cases[] = {
        {"a start that waited for the end given up on", GivenUp::WhileTheStartWaits, false, false},
        {"a start after the end timed out", GivenUp::BeforeTheStart, false, true},
        {"the end landing before this phone is on the air", GivenUp::WhileTheStartWaits, true, false},
        {"a launch after a kill with the end on its way", GivenUp::WithTheClient, false, false},
    };
    auto& session = QuibraNetClient::sharedClient().session();
    // The service applies the end it held; a look may see that and start again before the room's state is read.
    auto land = [&] {
        const size_t ends = endsSent();
        sandbox::releaseHeld(sandbox_->state());
        ASSERT_TRUE(waitFor([&] { return endsSent() > ends; }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startIngest());
        auto show = publish();
        ASSERT_TRUE(show);
        sandbox_->clearRequests();
        fault(kUpdate, "late", 1);
        if (c.givenUp == GivenUp::BeforeTheStart) net::HttpSession::shared().setRequestTimeout(1);
        confirmExit(*show);
        ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
        double sent = base::RunLoop::main().now();
        if (c.givenUp == GivenUp::BeforeTheStart) {
            ASSERT_TRUE(waitFor([&] { return reporter().pause() > 0; })) << "the end did not time out";
            net::HttpSession::shared().setRequestTimeout(15);
        }
        if (c.givenUp == GivenUp::WithTheClient) {
            // Its connection goes with the process; the service already has the request.
            reporter().reset();
            ASSERT_TRUE(waitFor([&] { return session.pendingCount() == 1; }));
            session.cancelAll();
            closeAll();
            AppRegistry::runHook(AppHook::LaunchLiveEnds);
            sent = base::RunLoop::main().now();
            openSetup();
        } else {
            ASSERT_TRUE(waitFor([&] { return ui::testing::tap(show->endView->exitButton.get()); }, 10));
            ui::Presentation::finishPending();
            ASSERT_TRUE(waitFor([&] { return onAir() == nullptr; }));
        }
        ASSERT_TRUE(waitFor([&] { return ui::testing::tap(setup->buttonStart.get()); }));
        if (c.givenUp == GivenUp::WhileTheStartWaits) {
            ASSERT_TRUE(reporter().startWaiting());
            // The client stops waiting for the end, as at its time-out.
            ASSERT_TRUE(waitFor([&] { return session.pendingCount() == 1; }));
            session.cancelAll();
        }
        ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }, 15));
        show = onAir();
        ASSERT_TRUE(waitFor([&] { return LiveStreamSDK::sharedinstance().session() != nullptr; }));
        if (c.landsBeforeTheAir) ASSERT_NO_FATAL_FAILURE(land());
        ASSERT_TRUE(goOnTheAir(*show));
        base::RunLoop::main().useVirtualClock(true);
        if (!c.landsBeforeTheAir) ASSERT_NO_FATAL_FAILURE(land());
        EXPECT_TRUE(pillReads(*show, "直播中"));

        ASSERT_NO_FATAL_FAILURE(runOnTheAir(LiveEndReporter::kLongestPause, [&] { return onTheAir(); }));
        EXPECT_TRUE(onTheAir()) << "the live was left off the air";
        auto types = screenTypesSent();
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(types.end() - 2, types.end()), (std::vector<std::string>{"0", "2"}))
            << "not the late end, then the start again";

        if (!c.endsWhileLooking) {
            // The looks go on until about 3 min after the end was sent, and no longer.
            ASSERT_NO_FATAL_FAILURE(runOnTheAir(sent + LiveEndReporter::kLateEndSeconds +
                                                LiveEndReporter::kLongestPause - base::RunLoop::main().now()));
            EXPECT_FALSE(reporter().lookingOnTheAir());
            EXPECT_GE(requestsTo(kDetail).size(), 6u);
            EXPECT_TRUE(onTheAir());
            EXPECT_EQ(screenTypesSent().size(), types.size()) << "started again with the room on the air";
        } else {
            EXPECT_TRUE(reporter().lookingOnTheAir());
        }

        // The live's own end goes as usual, ends the looks, and leaves nothing owed.
        confirmExit(*show);
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed() && nothingInFlight(); }, 15));
        EXPECT_FALSE(reporter().lookingOnTheAir());
        const size_t looks = requestsTo(kDetail).size();
        ASSERT_NO_FATAL_FAILURE(runOnTheAir(LiveEndReporter::kLateEndSeconds));
        EXPECT_EQ(requestsTo(kDetail).size(), looks) << "looked at with no live on the air";
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        endRow();
        // The next row starts as a new process would: no end of this one may still land.
        reporter().reset();
    }
}

// An end made while the service is away is looked at until the service answers; meanwhile the streamer may go live
// on another phone. Media seen on the room's line once the service answers, ten minutes after this run took the end
// on, cannot be this phone's own last seconds: the first look that sees it ends the looks for this run, so a gap in
// the other phone's live ends nothing. The end stays remembered for the next launch.
TEST_F(GoLiveLateEnd, MediaSeenLongAfterTheEndWasTakenOnIsAnotherPhonesLive) {
    for (bool exitOnTheAir : {true, false}) {
        SCOPED_TRACE(exitOnTheAir ? "the exit on the air" : "a launch after a kill on the air");
        ASSERT_NO_FATAL_FAILURE(startIngest());
        if (exitOnTheAir) {
            auto show = publish();
            ASSERT_TRUE(show);
            sandbox_->clearRequests();
            fault(kUpdate, "fail");
            fault(kDetail, "fail", 1000);
            base::RunLoop::main().useVirtualClock(true);
            confirmExit(*show);
            ASSERT_TRUE(waitFor([&] { return endsSent() == 1 && reporter().waiting(); }, 20));
        } else {
            ASSERT_NO_FATAL_FAILURE(launchWithTheDetailsAway());
        }
        // Ten minutes without the service's word; halfway the streamer goes live on the other phone.
        ASSERT_NO_FATAL_FAILURE(runLooks(300, false));
        ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        ASSERT_NO_FATAL_FAILURE(runLooks(300, false));
        ASSERT_TRUE(reporter().unconfirmed());

        base::LogCapture log;
        fault(kDetail, "", 0);
        ASSERT_NO_FATAL_FAILURE(runLooks(LiveEndReporter::kLongestPause + 1, true,
                                         [&] { return !reporter().unconfirmed(); }));
        EXPECT_FALSE(reporter().unconfirmed()) << "looked at again in this run";
        EXPECT_EQ(linesWith(log, "下次启动再查"), 1u);

        // The other phone's line answers and carries nothing for a while.
        lineIs(nginx.url("live", "stalled"));
        ASSERT_NO_FATAL_FAILURE(runLooks(60, false));
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(endsSent(), exitOnTheAir ? 1u : 0u);
        EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);
        EXPECT_TRUE(otherPhone.running());
        endRow();
    }
}

// After an outage the end only waits for its next look: a quit does not wait for that look. The end stays
// remembered and goes at the next launch. (A look under way is still given its moment.)
TEST_F(GoLiveLateEnd, AQuitDoesNotWaitForTheNextLookOfAnEnd) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    ASSERT_NO_FATAL_FAILURE(launchWithTheDetailsAway());
    ASSERT_NO_FATAL_FAILURE(runLooks(60, false));
    ASSERT_TRUE(reporter().waiting());

    // The limit is far above what a loaded machine needs to return at once.
    const double limit = 20;
    const double waited = testsupport::secondsTaken("the quit's wait", limit * 3, [&] {
        EXPECT_FALSE(reporter().waitForConfirmation(limit));
    });
    EXPECT_LT(waited, limit / 2) << "the quit waited for the end's next look";
    EXPECT_EQ(LiveEndReporter::remembered(), kRemembered);

    fault(kDetail, "", 0);
    relaunch();
    ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}
