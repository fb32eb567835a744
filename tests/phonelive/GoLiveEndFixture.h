#pragma once
// The end of a phone live as the service hears it: the live's updates failed or held on demand, the ends sent,
// the room's state, and runs of the client as the executable runs it.
#include "GoLiveFixture.h"

#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/CustomTabBarController.h"
#include "phonelive/LiveEndReporter.h"
#include "phonelive/LiveOnAirCheck.h"
#include "platform/kits/Reachability.h"
#include "platform/net/HttpSession.h"
#include "support/ChildProcess.h"
#include "support/StreamFixtures.h"

#include <sstream>

class GoLiveEnd : public GoLiveTest {
protected:
    static inline const std::string kUpdate = "/user/updateOutdoorLive";
    using End = LiveEndReporter::End;

    void TearDown() override {
        otherPhone.stop();
        sandbox::scriptFault(sandbox_->state(), kUpdate, "", 0);
        sandbox::releaseHeld(sandbox_->state());
        net::HttpSession::shared().setRequestTimeout(requestTimeout_);
        ui::Application::shared().setDelegate(nullptr);
        CustomTabBarController::resetShared();
        kits::Reachability::reset();
        GoLiveTest::TearDown();
    }
    LiveEndReporter& reporter() { return LiveEndReporter::shared(); }
    void fault(const std::string& mode, int count) { sandbox::scriptFault(sandbox_->state(), kUpdate, mode, count); }
    size_t endsSent() {
        auto types = screenTypesSent();
        return std::count(types.begin(), types.end(), "0");
    }
    bool onTheAir() { return roomField("3001", "is_live") == "1"; }
    // Leaves the on-air screen by the start cover's back button, as far as the dismissal's completion.
    void leaveFromCover(QBOutLiveShowController& show) {
        ASSERT_TRUE(ui::testing::tap(show.liveView->backButton.get()));
        ui::Presentation::finishPending();
    }
    // Goes on air and leaves by the cover while the service fails the end once, on the virtual clock: the end
    // waits for its next sending and the set-up screen is back.
    void leaveWithTheEndFailedOnce() {
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        fault("fail", 1);
        base::RunLoop::main().useVirtualClock(true);
        leaveFromCover(*show);
        ASSERT_TRUE(waitFor([&] { return reporter().waiting(); }));
        ASSERT_TRUE(waitFor([&] { return onAir() == nullptr; }));
    }
    // The room's lines point at this ingest from the next record fetched on.
    void startIngest() {
        ASSERT_TRUE(nginx.start()) << nginx.errorLog();
        useIngest(ingestBase(nginx));
    }
    // The same streamer goes live from another phone: its start update under the same account, then its
    // publisher on the room's line.
    void goLiveOnTheOtherPhone() {
        ASSERT_TRUE(sendUpdate(2));
        std::string file = testsupport::StreamFixtures::flv(4);
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(otherPhone.start(testsupport::rtmpPublishCommand(file, nginx.url("live", "10001_cn"))));
        ASSERT_TRUE(waitFor([&] { return nginx.recordedVideoFrames("10001_cn") > 0; }, 20)) << nginx.errorLog();
        ASSERT_TRUE(onTheAir());
    }
    void endLiveOnTheOtherPhone() {
        otherPhone.stop();
        ASSERT_TRUE(sendUpdate(0));
    }
    bool sendUpdate(int screenType) {
        bool done = false, confirmed = false;
        QBHttpManager::getUpdateOutdoorLiveWithScreenType(screenType, [&](const base::Value& reply, const auto& error) {
            confirmed = !error && base::intValue(base::member(reply, "status")) == 1;
            done = true;
        });
        return waitFor([&] { return done; }) && confirmed;
    }
    // An end that waits for the room's check has its line open in the player.
    bool watching() { return reporter().checking() && reporter().checking()->watching(); }

    // A checked end has been decided: sent, or its check answered.
    bool checkedEndDecided() {
        return endsSent() > 0 || (!requestsTo(kDetail).empty() && !reporter().unconfirmed());
    }
    // An end that waits for the room's check: with the other phone publishing on the room's line its live stays;
    // with nobody on it the room ends once the watch of the line has run out (the virtual clock is on).
    void expectCheckedEnd(bool published) {
        if (!published) {
            ASSERT_TRUE(waitFor([&] { return watching() || endsSent() > 0; }, 20));
            EXPECT_EQ(endsSent(), 0u) << "sent before its check";
            base::RunLoop::main().advance(LiveOnAirCheck::kWatchSeconds);
        }
        ASSERT_TRUE(waitFor([&] { return checkedEndDecided(); }, 30));
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
        EXPECT_EQ(onTheAir(), published);
        EXPECT_EQ(endsSent(), published ? 0u : 1u);
        if (published) EXPECT_TRUE(otherPhone.running());
    }
    static inline const std::string kDetail = "/channels/channelDetail";
    // An end that waits for the room's check while the other phone publishes on the room's line: the check sees its
    // media, and the end is neither sent nor let go. It waits for the next look when this phone published in its
    // live; when it never did, the next launch looks once more.
    void expectCheckedEndKept() {
        ASSERT_TRUE(waitFor([&] { return endsSent() > 0 || (!requestsTo(kDetail).empty() && lookedAt()); }, 30));
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
        EXPECT_TRUE(otherPhone.running());
    }
    // The check of a kept end has answered: the end waits for its next look, or for the next launch.
    bool lookedAt() { return !reporter().checking() && (reporter().waiting() || !reporter().unconfirmed()); }
    // The other phone ends its live: the next look, after its pause (the virtual clock is on), or the next launch's,
    // finds the room off the air and lets the end go unsent. A look under way still sees the other phone's media.
    void endLiveOnTheOtherPhoneAndLetTheEndGo() {
        ASSERT_TRUE(waitFor([&] { return !reporter().checking(); }, 30));
        ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhone());
        if (reporter().waiting()) {
            base::RunLoop::main().advance(reporter().pause());
        } else {
            ASSERT_FALSE(reporter().unconfirmed());
            relaunch();
        }
        ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed(); }, 30));
        EXPECT_EQ(endsSent(), 1u) << "the other phone's own only";
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
    }
    // A client that went on the air and was killed there: the room is owed an end of a live it published, for the
    // next launch to send.
    void owedFromAnEarlierRun() {
        reporter().liveStarting(2, [](unsigned long long) {});
        reporter().livePublishing();
        reporter().reset();
        ASSERT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    }
    // The next launch of this phone, as far as its remembered end is concerned.
    void relaunch() {
        reporter().reset();
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
    }
    // The room's line, in every quality, is `url` from its next details on.
    void lineIs(const std::string& url) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms["3001"]["streamList"] =
            base::Value::array({base::Value{{"BD", url}, {"SD", url}, {"HD", url}}});
    }
    // `seconds` go by on the virtual clock, and every look at the room that comes due meanwhile runs to its answer:
    // on a line that serves media (`lineServes`) once the media comes, on one that serves nothing once its watch has
    // run out on the same clock. `until` ends it early.
    void runLooks(double seconds, bool lineServes, const std::function<bool()>& until = {}) {
        auto& loop = base::RunLoop::main();
        const double end = loop.now() + seconds;
        // An end sent on a look has its reply before the clock goes on.
        auto settled = [&] { return !reporter().unconfirmed() || reporter().waiting() || reporter().checking(); };
        while (loop.now() < end && !(until && until())) {
            loop.advance(std::min(0.5, end - loop.now()));
            if (reporter().checking() && !lineServes) {
                ASSERT_TRUE(waitFor([&] { return !reporter().checking() || watching(); }, 30)) << "a look hangs";
                if (watching()) loop.advance(LiveOnAirCheck::kWatchSeconds);
            }
            ASSERT_TRUE(waitFor([&] { return !reporter().checking() && settled(); }, 30)) << "a look hangs";
        }
    }

    // Back to a room off the air, nothing published, failed or held, and the real clock.
    void endRow() {
        fault("", 0);
        sandbox::releaseHeld(sandbox_->state());
        otherPhone.stop();
        nginx.stop();
        useIngest("");
        closeAll();
        base::RunLoop::main().useVirtualClock(false);
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().seed();
    }

    // One run of the client as the executable runs it: launch, `whileUp`, then `quit`.
    void runClient(const std::function<void()>& whileUp = {}) {
        CustomTabBarController::resetShared();
        std::ostringstream out;
        bool asked = false;
        int code = AppMain([&](std::string& line) {
            if (!std::exchange(asked, true) && whileUp) whileUp();
            line = "quit";
            return true;
        }, out);
        EXPECT_EQ(code, 0);
    }

    testsupport::NginxRtmp nginx;
    testsupport::StreamProcess otherPhone;

private:
    double requestTimeout_ = net::HttpSession::shared().requestTimeout();
};
