// The end of a phone live reaching the service: sent again until it is confirmed, remembered across the end of
// the client and sent at the next launch for its own user and room only, and sent when the client ends on air.
#include "GoLiveEndFixture.h"

#include <sys/stat.h>

TEST_F(GoLiveEnd, AFailedEndGoesAgainAfterGrowingPausesUntilTheRoomIsOffTheAir) {
    struct Case {
        const char* mode;
        int failures;
    };
    for (Case c : {Case{"fail", 1}, Case{"refuse", 1}, Case{"fail", 3}}) {
        SCOPED_TRACE(std::string(c.mode) + " x" + std::to_string(c.failures));
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        ASSERT_TRUE(onTheAir());
        kits::HintView::resetHistory();
        fault(c.mode, c.failures);
        base::RunLoop::main().useVirtualClock(true);
        const double left = base::RunLoop::main().now();
        leaveFromCover(*show);
        double pause = LiveEndReporter::kFirstPause;
        for (int i = 0; i < c.failures; ++i, pause *= 2) {
            ASSERT_TRUE(waitFor([&] { return reporter().waiting(); })) << "failure " << i;
            EXPECT_EQ(reporter().pause(), pause);
            EXPECT_EQ(endsSent(), size_t(i + 1));
            EXPECT_TRUE(onTheAir());
            EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
            base::RunLoop::main().advance(pause - 0.05);
            EXPECT_TRUE(reporter().waiting()) << "sent before its pause was over";
            base::RunLoop::main().advance(0.05);
        }
        ASSERT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }));
        EXPECT_LE(base::RunLoop::main().now() - left, 7.0);
        EXPECT_EQ(roomField("3001", "keepStreams"), false);
        EXPECT_EQ(endsSent(), size_t(c.failures + 1));
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        EXPECT_FALSE(reporter().waiting());
        // The streamer is not told.
        EXPECT_TRUE(kits::HintView::history().empty());
        base::RunLoop::main().useVirtualClock(false);
        closeAll();
        sandbox_->clearRequests();
    }
}

TEST_F(GoLiveEnd, AnEndWaitingToGoAgainGivesWayToTheNextLive) {
    ASSERT_NO_FATAL_FAILURE(leaveWithTheEndFailedOnce());

    // The streamer goes live again from the set-up screen; its update is handled but its reply held while the
    // old end's pause runs out: that end is not sent under it.
    fault("hold", 1);
    ASSERT_TRUE(ui::testing::tap(setup->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
    base::RunLoop::main().advance(LiveEndReporter::kFirstPause);
    EXPECT_FALSE(reporter().waiting());
    EXPECT_EQ(endsSent(), 1u);
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));

    // Confirmed, the new live stands: the old end is never sent again, and the room stays remembered for the new
    // live's own end.
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
    EXPECT_EQ(endsSent(), 1u);
    EXPECT_TRUE(onTheAir());
    EXPECT_EQ(screenTypesSent().back(), "2");
    base::RunLoop::main().useVirtualClock(false);
    leaveFromCover(*onAir());
    ASSERT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }));
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}

TEST_F(GoLiveEnd, AnEndRefusedOnceGoesAgainWhenTheNextLiveCannotStart) {
    ASSERT_NO_FATAL_FAILURE(leaveWithTheEndFailedOnce());
    // The new live's update is refused: no live runs, and the old end still goes.
    fault("refuse", 1);
    ASSERT_TRUE(ui::testing::tap(setup->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return hinted("服务器繁忙，请稍后再试"); }));
    base::RunLoop::main().advance(LiveEndReporter::kFirstPause);
    ASSERT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }));
    EXPECT_EQ(onAir(), nullptr);
    base::RunLoop::main().useVirtualClock(false);
}

TEST_F(GoLiveEnd, AnEndWaitingToGoAgainIsNotSentForAnotherUser) {
    ASSERT_NO_FATAL_FAILURE(leaveWithTheEndFailedOnce());
    // Signed out, then another user signs in before the pause is over: nothing goes under their name, and the end
    // stays remembered for its own user.
    UserManager::setUid("");
    UserManager::setUid("20002");
    UserManager::setUserCid("3002");
    base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
    base::RunLoop::main().drain();
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_EQ(endsSent(), 1u);
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    EXPECT_TRUE(onTheAir());
    base::RunLoop::main().useVirtualClock(false);
}

TEST_F(GoLiveEnd, QuittingOnAirEndsTheLiveAndAnUnconfirmedEndGoesAtTheNextLaunchOfItsUser) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start());
    useIngest(ingestBase(nginx));
    auto goOnAir = [&] {
        auto show = goOnAirScreen("竖屏", CustomTabBarController::share());
        ASSERT_TRUE(show);
        ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
        ASSERT_TRUE(waitFor([&] { return pillReads(*show, "直播中"); }, 15));
        ASSERT_TRUE(onTheAir());
    };

    // `quit` on air: the publisher goes and the room is off the air once the end is confirmed.
    runClient(goOnAir);
    EXPECT_EQ(LiveStreamSDK::sharedinstance().session(), nullptr);
    EXPECT_TRUE(reporter().waitForConfirmation(10));
    EXPECT_FALSE(onTheAir());
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
    closeAll();

    // Again while the service fails every end: the client ends with it unconfirmed, and it stays remembered,
    // readable by its owner only.
    runClient([&] {
        goOnAir();
        fault("fail", 1000);
    });
    ASSERT_TRUE(waitFor([&] { return reporter().waiting(); }));
    EXPECT_TRUE(onTheAir());
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    struct stat st {};
    ASSERT_EQ(::stat(LiveEndReporter::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    reporter().reset();  // the process is gone
    closeAll();
    fault("", 0);
    sandbox_->clearRequests();

    // Launches signed out, as another user, and as the streamer with another room send nothing for it.
    struct Other {
        const char *uid, *cid;
    };
    for (Other o : {Other{"", ""}, Other{"20002", "3002"}, Other{"10001", "3002"}}) {
        SCOPED_TRACE(std::string(o.uid) + "/" + o.cid);
        UserManager::setUid(o.uid);
        UserManager::setUserCid(o.cid);
        runClient();
        EXPECT_FALSE(reporter().unconfirmed());
        EXPECT_TRUE(requestsTo(kUpdate).empty());
        EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    }
    EXPECT_TRUE(onTheAir());

    // The streamer's next launch sends it.
    UserManager::setUid("10001");
    UserManager::setUserCid("3001");
    runClient();
    EXPECT_TRUE(reporter().waitForConfirmation(10));
    EXPECT_FALSE(onTheAir());
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(query(requestsTo(kUpdate)[0], "cid"), "3001");
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}
