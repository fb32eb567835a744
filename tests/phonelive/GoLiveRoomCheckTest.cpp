// The room's check before a late end reads its line as a viewer would: a slow line is not an empty one, a line
// that still serves the last seconds of a finished live only delays the end, and a line or details that give no
// answer keep the end for a later look; a line that is not an address is not read at all.
#include "GoLiveEndFixture.h"

#include "phonelive/LiveOnAirCheck.h"
#include "phonelive/RtmpPlayAnswer.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "support/CountingFileServer.h"
#include "support/DelayingProxy.h"
#include "support/FlvHttpServer.h"
#include "support/FullListener.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/IngestDouble.h"
#include "support/RawPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

const std::vector<LiveEndReporter::End> kOwed{{"10001", "3001"}};

} // namespace

class GoLiveRoomCheck : public GoLiveEnd {
protected:
    void TearDown() override {
        sandbox::scriptFault(sandbox_->state(), kDetail, "", 0);
        GoLiveEnd::TearDown();
    }
    // As owedFromAnEarlierRun, the room live again with `stale` for its line: the pictures of a finished live.
    void owedWithAStaleLine(testsupport::FlvHttpServer& stale) {
        ASSERT_TRUE(stale.loaded());
        ASSERT_GT(stale.start(), 0);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        lineIs(stale.url("/live.flv"));
        sandbox_->clearRequests();
    }
    // The next launch's check of the room has answered: the end was sent, let go, or waits for a later look.
    bool launchCheckAnswered() {
        return endsSent() > 0 || !reporter().unconfirmed() || (!reporter().checking() && reporter().waiting());
    }
    // The room, owing an end, is on the air with `line` for its line: the next launch's check of it, on the virtual
    // clock, as far as its answer.
    void launchOnTheAirWith(const std::string& line) {
        ASSERT_TRUE(sendUpdate(2));
        lineIs(line);
        sandbox_->clearRequests();
        base::RunLoop::main().useVirtualClock(true);
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 30));
    }
    // A look after the pause, on the virtual clock.
    void lookAgain() {
        ASSERT_TRUE(reporter().waiting());
        base::RunLoop::main().advance(reporter().pause());
        ASSERT_TRUE(reporter().checking());
    }
    // The end waits for a later look, neither sent nor let go.
    void expectKept() {
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
        EXPECT_TRUE(reporter().waiting());
    }
    // The line answers with nobody on it: once the watch runs out the end goes and the room is off the air.
    void expectEndedOnceTheWatchRunsOut() {
        ASSERT_TRUE(waitFor([&] { return watching(); }, 20));
        base::RunLoop::main().advance(LiveOnAirCheck::kWatchSeconds);
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
        EXPECT_EQ(endsSent(), 1u);
        EXPECT_FALSE(onTheAir());
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
    }
};

// Every answer of the ingest comes 1.3 s late: a viewer still watches the other phone's live, a few seconds after
// opening the room. The check runs on the real clock here, as the line does.
TEST_F(GoLiveRoomCheck, ALineWhoseAnswersComeLateStillShowsTheLiveOfAnotherPhone) {
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    testsupport::DelayingProxy far(nginx.port(), 1.3);
    useIngest("rtmp://127.0.0.1:" + std::to_string(far.port()) + "/live");
    ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
    sandbox_->clearRequests();

    AppRegistry::runHook(AppHook::LaunchLiveEnds);
    ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 60));
    base::RunLoop::main().useVirtualClock(true);
    EXPECT_GT(far.connections(), 0) << "the line was read through the far network";
    expectKept();
    EXPECT_TRUE(otherPhone.running());

    ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
    EXPECT_FALSE(onTheAir());
}

// The room's line serves the last seconds of a live whose publisher has stopped (here a finished FLV), and then
// nothing: the end waits while it shows media, and goes once it shows none.
TEST_F(GoLiveRoomCheck, ALineServingAFinishedLiveDelaysTheEndUntilItServesNothing) {
    testsupport::FlvHttpServer stale(testsupport::StreamFixtures::flv(2));
    ASSERT_NO_FATAL_FAILURE(owedWithAStaleLine(stale));

    base::RunLoop::main().useVirtualClock(true);
    AppRegistry::runHook(AppHook::LaunchLiveEnds);
    ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 30));
    expectKept();

    // Still serving at the next look: kept again, after a longer pause.
    const double first = reporter().pause();
    ASSERT_NO_FATAL_FAILURE(lookAgain());
    ASSERT_TRUE(waitFor([&] { return launchCheckAnswered() && !reporter().checking(); }, 30));
    expectKept();
    EXPECT_GT(reporter().pause(), first);

    // The line answers and serves nothing.
    lineIs(stale.url("/live.flv?stopAfter=0&end=hang"));
    ASSERT_NO_FATAL_FAILURE(lookAgain());
    ASSERT_NO_FATAL_FAILURE(expectEndedOnceTheWatchRunsOut());
}

// A client killed with its live's end owed; at its next launch the room's line still serves pictures (here a finished
// FLV) for 25 s, then nothing. Killed on the air, they may be this phone's own last seconds: the end stays owed, is
// looked at again, and takes the room off the air within a minute of the line going empty. Killed before the air,
// they are another phone's live: no more looks in this run, and the launch after looks once more. An end remembered
// by an earlier version, which kept no difference, counts as published.
TEST_F(GoLiveRoomCheck, ALaunchWhoseLineStillServesPicturesKeepsTheEndOwed) {
    testsupport::FlvHttpServer stale(testsupport::StreamFixtures::flv(2));
    ASSERT_TRUE(stale.loaded());
    ASSERT_GT(stale.start(), 0);
    // The client goes while its on-air screen is up, and sends nothing.
    auto kill = [&] {
        closeAll();
        reporter().reset();
    };
    struct Case {
        const char* name;
        std::function<void()> go;  // up to the killed client's remembered end
        bool published;
    };
    const Case cases[] = {
        {"killed on the air",
         [&] {
             auto show = goOnAirScreen();
             ASSERT_TRUE(show);
             show->applyConnectionState(3);  // the session's word that it is on the air
             kill();
         },
         true},
        {"killed before the air",
         [&] {
             ASSERT_TRUE(goOnAirScreen());
             kill();
         },
         false},
        {"remembered by an earlier version",
         [&] {
             ASSERT_TRUE(base::PropertyList::writeFile(base::Value::array({base::Value{{"uid", "10001"}, {"cid", "3001"}}}),
                                                       LiveEndReporter::path()));
             ASSERT_TRUE(sendUpdate(2));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.go());
        ASSERT_EQ(LiveEndReporter::remembered(), kOwed);
        ASSERT_TRUE(onTheAir());
        lineIs(stale.url("/live.flv"));
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        const double launched = base::RunLoop::main().now();
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] { return !reporter().checking(); }, 30));
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
        EXPECT_EQ(reporter().waiting(), c.published) << "looked at again";
        ASSERT_NO_FATAL_FAILURE(runLooks(launched + 25 - base::RunLoop::main().now(), true));
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);

        lineIs(stale.url("/live.flv?stopAfter=0&end=hang"));
        const double empty = base::RunLoop::main().now();
        ASSERT_NO_FATAL_FAILURE(runLooks(60, false, [&] { return !reporter().unconfirmed(); }));
        if (c.published) {
            EXPECT_GT(requestsTo(kDetail).size(), 2u);
            EXPECT_LE(base::RunLoop::main().now() - empty, 60.0);
            EXPECT_EQ(endsSent(), 1u);
            EXPECT_FALSE(onTheAir());
            EXPECT_TRUE(LiveEndReporter::remembered().empty());
        } else {
            EXPECT_EQ(requestsTo(kDetail).size(), 1u);
            EXPECT_EQ(endsSent(), 0u);
            EXPECT_TRUE(onTheAir());
            relaunch();
            ASSERT_NO_FATAL_FAILURE(expectEndedOnceTheWatchRunsOut());
        }

        closeAll();
        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().seed();
    }
}

// Killed on the air, the next launch finds the killed live's last seconds still served on the room's line; before
// the line empties the streamer tries to go live again and the start fails. Taking that start back keeps what the
// room owed: the end of a live this phone published, looked at again until the line shows nobody.
TEST_F(GoLiveRoomCheck, AFailedStartKeepsTheEndOfACrashedLiveThisPhonePublished) {
    testsupport::FlvHttpServer stale(testsupport::StreamFixtures::flv(2));
    ASSERT_NO_FATAL_FAILURE(owedWithAStaleLine(stale));

    base::RunLoop::main().useVirtualClock(true);
    const double launched = base::RunLoop::main().now();
    AppRegistry::runHook(AppHook::LaunchLiveEnds);
    ASSERT_NO_FATAL_FAILURE(runLooks(5, true));
    ASSERT_TRUE(reporter().waiting());

    UserManager::setOutLiveScreenType("竖屏");
    auto vc = openSetup();
    fault("fail", 1);
    ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] {
        return screenTypesSent() == std::vector<std::string>{"2"} && !reporter().checking() &&
               (reporter().waiting() || !reporter().unconfirmed());
    }, 30));
    EXPECT_TRUE(reporter().waiting()) << "the crashed live's end was taken for one of a live never published";
    EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
    ASSERT_NO_FATAL_FAILURE(runLooks(launched + 25 - base::RunLoop::main().now(), true));
    EXPECT_EQ(endsSent(), 0u);

    lineIs(stale.url("/live.flv?stopAfter=0&end=hang"));
    const double empty = base::RunLoop::main().now();
    ASSERT_NO_FATAL_FAILURE(runLooks(60, false, [&] { return !reporter().unconfirmed(); }));
    EXPECT_LE(base::RunLoop::main().now() - empty, 60.0);
    EXPECT_EQ(endsSent(), 1u);
    EXPECT_FALSE(onTheAir());
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}

// A look that keeps seeing media on the line of a live this phone published is tried again only for about
// kLookingSeconds in a run, counted from the moment the run took the end on (here the launch), however long the
// service was away meanwhile: later media is not this phone's last seconds. Then the end is left to the next launch,
// and the client, which would wait for it at quit, no longer does.
TEST_F(GoLiveRoomCheck, AnEndLookedAtInVainIsLeftToTheNextLaunch) {
    testsupport::FlvHttpServer stale(testsupport::StreamFixtures::flv(2));
    ASSERT_TRUE(stale.loaded());
    ASSERT_GT(stale.start(), 0);
    for (double detailsAway : {0.0, 100.0}) {
        SCOPED_TRACE(detailsAway > 0 ? "details that cannot be had at first" : "a line that serves pictures");
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        lineIs(stale.url("/live.flv"));
        if (detailsAway > 0) sandbox::scriptFault(sandbox_->state(), kDetail, "fail", 1000);
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        const double launched = base::RunLoop::main().now();
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        if (detailsAway > 0) {
            ASSERT_NO_FATAL_FAILURE(runLooks(detailsAway, true));
            sandbox::scriptFault(sandbox_->state(), kDetail, "", 0);
            ASSERT_NO_FATAL_FAILURE(runLooks(LiveEndReporter::kLookingSeconds - detailsAway - 10, true));
            EXPECT_TRUE(reporter().unconfirmed()) << "stopped before its time";
        }
        ASSERT_NO_FATAL_FAILURE(runLooks(
            launched + LiveEndReporter::kLookingSeconds + LiveEndReporter::kLongestPause - base::RunLoop::main().now(),
            true));
        EXPECT_FALSE(reporter().unconfirmed());
        EXPECT_GT(requestsTo(kDetail).size(), 5u);
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), kOwed);

        lineIs(stale.url("/live.flv?stopAfter=0&end=hang"));
        relaunch();
        ASSERT_NO_FATAL_FAILURE(expectEndedOnceTheWatchRunsOut());
        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
    }
}

// A line that never answers, and details that cannot be had, tell nothing: the end waits for a later look, which
// here finds nobody on the line.
TEST_F(GoLiveRoomCheck, NoAnswerKeepsTheEndForALaterLook) {
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    testsupport::SilentServer silent;
    struct Case {
        const char* name;
        std::string line;
        bool detailsFail;
    };
    const Case cases[] = {
        {"an HTTP line that never answers", silent.url("http", "/live.flv"), false},
        {"an RTMP line that never answers", silent.url("rtmp", "/live/10001_cn"), false},
        {"details that cannot be had", nginx.url("live", "10001_cn"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(sendUpdate(2));
        lineIs(c.line);
        sandbox_->clearRequests();
        if (c.detailsFail) sandbox::scriptFault(sandbox_->state(), kDetail, "fail", 1);

        base::RunLoop::main().useVirtualClock(true);
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        if (!c.detailsFail) {
            ASSERT_TRUE(waitFor([&] { return reporter().checking() && reporter().checking()->lineOpen(); }, 20));
            base::RunLoop::main().advance(LiveOnAirCheck::kAnswerSeconds - 0.05);
            EXPECT_TRUE(reporter().checking()) << "the line's answer was not waited for";
            base::RunLoop::main().advance(0.05);
        }
        ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 30));
        expectKept();

        // The next look finds the line answering with nobody on it.
        lineIs(nginx.url("live", "10001_cn"));
        ASSERT_NO_FATAL_FAILURE(lookAgain());
        ASSERT_NO_FATAL_FAILURE(expectEndedOnceTheWatchRunsOut());

        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
        sandbox_->clearRequests();
    }
}

// A phone on a network that drops the ingest's port while the streamer is live from another phone: the line's connect
// is never completed, and FFmpeg gives it up after a bound of its own. That is no answer, not nobody: the other
// phone's live stays, and the end waits for a later look.
TEST_F(GoLiveRoomCheck, AConnectNeverCompletedIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(startIngest());
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
    testsupport::FullListener dropped;
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"an RTMP line", dropped.url("rtmp", "/live/10001_cn")},
        {"an HTTP-FLV line", dropped.url("http", "/live/10001_cn.flv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_TRUE(onTheAir());
        lineIs(c.line);
        sandbox_->clearRequests();

        // Nothing runs out on the main loop's clock: the check answers on the player's finish.
        base::RunLoop::main().useVirtualClock(true);
        base::LogCapture logs;
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 60));
        EXPECT_TRUE(logs.contains("Connection timed out")) << logs.joined();
        expectKept();
        EXPECT_TRUE(otherPhone.running());

        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
    }
}

// A room line with what librtmp reads as its own options after it, or whitespace in it, tells nothing of the room:
// nothing is fetched or connected, and the end waits for a later look, where librtmp fetched the file (and the
// client crashed in its hash when the file came slowly, at every launch).
TEST_F(GoLiveRoomCheck, ALineThatIsNotAnAddressIsNotReadAndKeepsTheEnd) {
    testsupport::CountingFileServer files;
    testsupport::IngestDouble ingest(testsupport::answerWith(""));
    const std::string swf = files.url("/player.swf");
    const std::string lines[] = {ingest.url() + " swfUrl=" + swf + " swfVfy=1",
                                 ingest.url() + "\tswfUrl=" + swf + "\tswfVfy=1"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        base::LogCapture logs;
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        ASSERT_NO_FATAL_FAILURE(launchOnTheAirWith(line));
        expectKept();
        EXPECT_TRUE(logs.contains("the room's line is not an address")) << logs.joined();
        EXPECT_EQ(files.requests(), 0);
        EXPECT_EQ(ingest.handshakes(), 0);

        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
        sandbox_->clearRequests();
    }
}

// A room line with whitespace at its ends, as the service may write it, is read as the address it holds, where it
// was taken for no address and the end kept: with nobody publishing on it the owed end goes once the watch runs out;
// with another phone publishing on it the check sees that phone's live, and the end stays owed.
TEST_F(GoLiveRoomCheck, ALineWithWhitespaceAtItsEndsIsReadAsItsAddress) {
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    for (bool published : {false, true}) {
        SCOPED_TRACE(published ? "another phone publishing on it" : "nobody publishing on it");
        base::LogCapture logs;
        ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
        if (published) {
            ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        } else {
            ASSERT_TRUE(sendUpdate(2));
        }
        lineIs(nginx.url("live", "10001_cn") + "\n");
        sandbox_->clearRequests();

        base::RunLoop::main().useVirtualClock(true);
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        if (published) {
            ASSERT_TRUE(waitFor([&] { return launchCheckAnswered(); }, 60));
            expectKept();
            EXPECT_TRUE(logs.contains("有直播在推流")) << logs.joined();
            EXPECT_TRUE(otherPhone.running());
        } else {
            ASSERT_NO_FATAL_FAILURE(expectEndedOnceTheWatchRunsOut());
        }
        EXPECT_FALSE(logs.contains("not an address")) << logs.joined();

        reporter().reset();
        base::RunLoop::main().useVirtualClock(false);
        sandbox_->clearRequests();
    }
}

// A room line over HTTP with whitespace at its ends, as the service may write it, is read as the address it holds:
// it serves a live, so the owed end is kept and the room stays on the air, whether this phone published in the live
// that owes it or not. The line was asked for with its whitespace escaped, answered 404, and the end went.
TEST_F(GoLiveRoomCheck, AnHttpLineWithWhitespaceAtItsEndsIsReadAsItsAddress) {
    testsupport::FlvHttpServer live(testsupport::StreamFixtures::flv(2));
    ASSERT_TRUE(live.loaded());
    ASSERT_GT(live.start(), 0);
    struct Ends {
        const char* before;
        const char* after;
    };
    for (bool published : {true, false}) {
        for (const Ends& ends : {Ends{"", "\n"}, Ends{"", " "}, Ends{"", "\r\n"}, Ends{"", "\t"}, Ends{" \t", "\n"}}) {
            const std::string line = ends.before + live.url("/live.flv") + ends.after;
            SCOPED_TRACE(line + (published ? " (published)" : " (never published)"));
            base::LogCapture logs;
            ASSERT_TRUE(base::PropertyList::writeFile(
                base::Value::array({base::Value{{"uid", "10001"}, {"cid", "3001"}, {"published", published}}}),
                LiveEndReporter::path()));
            ASSERT_NO_FATAL_FAILURE(launchOnTheAirWith(line));
            EXPECT_EQ(endsSent(), 0u);
            EXPECT_TRUE(onTheAir());
            EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
            EXPECT_EQ(reporter().waiting(), published) << "looked at again";
            EXPECT_TRUE(logs.contains("有直播在推流")) << logs.joined();

            reporter().reset();
            base::RunLoop::main().useVirtualClock(false);
        }
    }
}

// The ingest's acceptance of a play, which the player does not tell, marks an RTMP line as answered; a play or a
// link refused marks it as failed; a connect never answered, or a line not read, tells nothing, and says so.
TEST_F(GoLiveRoomCheck, AnRtmpIngestsAnswerToAPlayIsToldOnTheMainLoop) {
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    quibra::testing::RawPeer refusing(quibra::testing::RawPeer::Mode::Refuse);
    testsupport::IngestDouble hostile(testsupport::hostileAnswers().front().answer);
    testsupport::FullListener dropping;
    EXPECT_TRUE(RtmpPlayAnswer::handles(nginx.url("live", "x")));
    EXPECT_FALSE(RtmpPlayAnswer::handles("http://127.0.0.1/live.flv"));
    using Word = RtmpPlayAnswer::Word;
    struct Case {
        const char* name;
        std::string url;
        Word word;
    };
    const Case cases[] = {
        {"a play accepted with nobody publishing", nginx.url("live", "nobody"), Word::Accepted},
        {"the same, its line ending in a newline", nginx.url("live", "nobody") + "\r\n", Word::Accepted},
        {"a connection refused", "rtmp://127.0.0.1:" + std::to_string(refusing.port()) + "/live/x", Word::Refused},
        {"a connect answered with what the guarded reader refuses", hostile.url(), Word::Refused},
        {"a connect never answered", dropping.url("rtmp", "/live/x"), Word::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Word> told;
        RtmpPlayAnswer answer(c.url, [&](Word word) { told = word; });
        ASSERT_TRUE(waitFor([&] { return told.has_value(); }, 20));
        EXPECT_EQ(int(*told), int(c.word));
    }

    // A line that is not an address is not read.
    {
        base::LogCapture logs;
        std::optional<Word> told;
        RtmpPlayAnswer answer(hostile.url() + " swfVfy=1", [&](Word word) { told = word; });
        ASSERT_TRUE(waitFor([&] { return told.has_value(); }, 20));
        EXPECT_EQ(int(*told), int(Word::Nothing));
        EXPECT_TRUE(logs.contains("RTMP play: the line is not an address")) << logs.joined();
        EXPECT_EQ(hostile.handshakes(), 1) << "only the case above reached the ingest";
    }

    // Gone while it waits on an ingest that never answers: it goes at once, and tells nothing.
    testsupport::SilentServer silent;
    bool told = false;
    auto answer = std::make_unique<RtmpPlayAnswer>(silent.url("rtmp", "/live/x"), [&](Word) { told = true; });
    answer.reset();
    base::RunLoop::main().drain();
    EXPECT_FALSE(told);
}

// Quit while the room's line is being looked up, by a resolver that does not answer: the check goes at once, as
// quit stops it, and the end waits for the next launch.
TEST_F(GoLiveRoomCheck, AQuitWhileTheLinesNameIsLookedUpStopsTheCheckAtOnce) {
    testsupport::HeldLookup resolver;
    testsupport::SilentServer silent;
    ASSERT_NO_FATAL_FAILURE(owedFromAnEarlierRun());
    ASSERT_TRUE(sendUpdate(2));
    lineIs("rtmp://localhost:" + std::to_string(silent.port()) + "/live/10001_cn");
    sandbox_->clearRequests();

    AppRegistry::runHook(AppHook::LaunchLiveEnds);
    ASSERT_TRUE(waitFor([&] {
        return reporter().checking() && reporter().checking()->lineOpen() && resolver.entered() >= 1;
    }, 20));
    // What quit does once the client is down, here without giving the end any time.
    const double waited = testsupport::secondsTaken("the quit's stop of the check", 60, [&] {
        reporter().waitForConfirmation(0);
    });
    std::printf("[ measured ] the check's stop held the main thread %.3f s\n", waited);
    std::fflush(stdout);
    EXPECT_EQ(resolver.returned(), 0) << "the stop waited for the lookup";
    EXPECT_FALSE(reporter().checking());
    EXPECT_EQ(endsSent(), 0u);
    EXPECT_EQ(LiveEndReporter::remembered(), kOwed);
}

namespace {

// A descriptor of this process connected to 127.0.0.1:port, or -1.
int descriptorConnectedTo(int port) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (e->d_name[0] == '.' || fd == ::dirfd(dir)) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
            found = fd;
    }
    ::closedir(dir);
    return found;
}

} // namespace

// librtmp closes its descriptor of a link that fails, and another thread's next socket may take the number at once:
// the play link going away shuts down the socket it holds itself, never that number. Its thread is held in
// librtmp's line on the failed handshake, right after that close.
TEST(RtmpPlayLink, ItsStopShutsDownOnlyASocketItHolds) {
    // It ends its side as it accepts the link and reads on: the handshake finds the link closed while the link is
    // still open at the ingest.
    quibra::testing::RawPeer ingest(quibra::testing::RawPeer::Mode::EndsItsSide);
    std::mutex mu;
    std::condition_variable cv;
    bool inTheWindow = false, released = false;
    base::LogSink previous = base::setLogSink([&](const std::string& line) {
        if (line.find("handshake failed") == std::string::npos) return;
        std::unique_lock<std::mutex> lk(mu);
        inTheWindow = true;
        cv.notify_all();
        cv.wait_for(lk, std::chrono::seconds(60), [&] { return released; });
    });
    auto release = [&] {
        std::lock_guard<std::mutex> lk(mu);
        released = true;
        cv.notify_all();
    };
    bool told = false;
    auto answer = std::make_unique<RtmpPlayAnswer>("rtmp://127.0.0.1:" + std::to_string(ingest.port()) + "/live/x",
                                                   [&](RtmpPlayAnswer::Word) { told = true; });
    struct Unhold {
        std::function<void()> unhold;
        ~Unhold() { unhold(); }
    } unhold{[&] {
        release();
        base::setLogSink(previous);
    }};
    {
        std::unique_lock<std::mutex> lk(mu);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(20), [&] { return inTheWindow; }));
    }
    // The link's own socket, if it still holds one; then another thread's sockets on the freed numbers.
    const int own = descriptorConnectedTo(ingest.port());
    std::vector<int> others;
    for (int i = 0; i < 16; ++i) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        others.insert(others.end(), pair, pair + 2);
    }
    std::thread goes([&] { answer.reset(); });
    // Until the stop has shut a socket down: the link's own, or one of the others.
    bool ownShut = false;
    std::vector<int> othersShut;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ownShut && othersShut.empty() && std::chrono::steady_clock::now() < limit) {
        std::vector<pollfd> fds;
        for (int fd : others) fds.push_back({fd, 0, 0});
        if (own >= 0) fds.push_back({own, 0, 0});
        ::poll(fds.data(), fds.size(), 100);
        for (size_t i = 0; i < others.size(); ++i)
            if (fds[i].revents & POLLHUP) othersShut.push_back(others[i]);
        ownShut = own >= 0 && (fds.back().revents & POLLHUP);
    }
    release();
    testsupport::secondsTaken("the play link's going", 60, [&] { goes.join(); });
    for (int fd : others) ::close(fd);
    EXPECT_GE(own, 0) << "the link held no descriptor of its own";
    EXPECT_TRUE(ownShut) << "the stop did not shut the link's own socket down";
    EXPECT_TRUE(othersShut.empty()) << othersShut.size() << " sockets of another thread were shut down";
    base::RunLoop::main().drain();
    EXPECT_FALSE(told);
}
