// A start update puts the room on the air as soon as the service applies it, whatever becomes of its answer: the
// room is remembered from the start's sending, and a start that no live follows is taken back by an end.
#include "GoLiveEndFixture.h"

#include <functional>

class GoLiveStart : public GoLiveEnd {
protected:
    // The set-up screen sends its start; the service applies it and holds its answer.
    void startHeld(std::shared_ptr<ui::ViewController> presenter = nullptr) {
        UserManager::setOutLiveScreenType("竖屏");
        auto vc = openSetup(base::Value(), std::move(presenter));
        ASSERT_TRUE(vc);
        fault("hold", 1);
        ASSERT_TRUE(ui::testing::tap(vc->buttonStart.get()));
        ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}})) << "owed from the sending";
    }
    // The indicator covers the screen's own back button: the way out is the system's.
    void backOut() {
        ASSERT_TRUE(ui::testing::back(false));
        ui::Presentation::finishPending();
        ASSERT_FALSE(setup->isVisible());
    }
    // The client has gone when the start's answer comes; the next launch starts from its home.
    void goneBeforeTheAnswer() {
        reporter().reset();
        closeAll();
        sandbox::releaseHeld(sandbox_->state());
        ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 0; }));
        sandbox_->clearRequests();
    }
    // Waits for the room to be off the air with nothing left to send or remember.
    void expectTakenBack() {
        EXPECT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }, 30));
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        EXPECT_EQ(onAir(), nullptr) << "no on-air screen for a start taken back";
    }
};

TEST_F(GoLiveStart, AStartWhoseAnswerNeverReachesTheSetupScreenIsTakenBack) {
    // Backed out: the answer lands on a screen that is gone. No end goes before it, so none can overtake the start.
    ASSERT_NO_FATAL_FAILURE(startHeld());
    ASSERT_NO_FATAL_FAILURE(backOut());
    base::RunLoop::main().drain();
    EXPECT_EQ(endsSent(), 0u);
    sandbox::releaseHeld(sandbox_->state());
    expectTakenBack();
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0"}));
    closeAll();
    sandbox_->clearRequests();

    // Timed out on the screen: the screen stays as it was, the indicator gone.
    net::HttpSession::shared().setRequestTimeout(1);
    ASSERT_NO_FATAL_FAILURE(startHeld());
    expectTakenBack();
    EXPECT_TRUE(setup->isVisible());
    EXPECT_TRUE(ui::testing::findText("保存设置"));
    EXPECT_TRUE(waitFor([] { return !ui::testing::findText("正在开播"); }));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0"}));
}

TEST_F(GoLiveStart, AStartOnItsWayWhenTheClientQuitsIsTakenBack) {
    runClient([&] { ASSERT_NO_FATAL_FAILURE(startHeld(CustomTabBarController::share())); });
    // Without the start's answer, once the room's check finds nobody on its line (here it fails at once).
    EXPECT_TRUE(reporter().waitForConfirmation(10));
    EXPECT_FALSE(onTheAir());
    // Whether the start reached the service before that end is not known: the room stays owed.
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0"}));

    // Its answer, should it still come, cannot tell whether it was applied before that end: it is taken back again,
    // and the check finds the room off the air.
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return requestsTo(kDetail).size() == 2; }));
    expectTakenBack();
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0"}));
}

TEST_F(GoLiveStart, AStartThatReachesTheServiceAfterTheEndAtQuitIsEndedAtTheNextLaunch) {
    runClient([&] { ASSERT_NO_FATAL_FAILURE(startHeld(CustomTabBarController::share())); });
    ASSERT_TRUE(reporter().waitForConfirmation(10));
    ASSERT_FALSE(onTheAir());
    // The start, slower than the end that took it back, is applied once the client has gone.
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms["3001"]["is_live"] = "1";
    }
    ASSERT_NO_FATAL_FAILURE(goneBeforeTheAnswer());

    // The next launch finds the room live with nobody on its line, and ends it.
    AppRegistry::runHook(AppHook::LaunchLiveEnds);
    ASSERT_TRUE(waitFor([&] { return endsSent() == 1 && !reporter().unconfirmed(); }, 60));
    EXPECT_FALSE(onTheAir());
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}

TEST_F(GoLiveStart, AFailedStartIsTakenBackAndARefusedOneLeftAsItWas) {
    // The seeded room is live with a line that shows nothing. Refused, the start changed nothing and nothing is
    // sent; failed, it may have been applied, and its end goes once the check finds nobody on the line.
    struct Case {
        const char* mode;
        std::vector<std::string> sent;
    };
    UserManager::setOutLiveScreenType("竖屏");
    auto vc = openSetup();
    for (const Case& c : {Case{"refuse", {"2"}}, Case{"fail", {"2", "0"}}}) {
        SCOPED_TRACE(c.mode);
        sandbox_->clearRequests();
        fault(c.mode, 1);
        // Once the last round's toast no longer covers the button.
        ASSERT_TRUE(waitFor([&] { return ui::testing::tap(vc->buttonStart.get()); }));
        ASSERT_TRUE(waitFor([&] {
            return screenTypesSent() == c.sent && LiveEndReporter::remembered().empty() && !reporter().unconfirmed();
        }, 30));
        EXPECT_EQ(onTheAir(), c.sent.size() == 1);
        EXPECT_EQ(onAir(), nullptr);
        EXPECT_TRUE(waitFor([] { return !ui::testing::findText("正在开播"); }));
    }
    EXPECT_TRUE(hinted("服务器繁忙，请稍后再试"));
}

TEST_F(GoLiveStart, TheAnswerOfAStartOvertakenByALaterOneChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(startHeld());
    ASSERT_NO_FATAL_FAILURE(backOut());
    closeAll();
    // The streamer comes back and goes live before the first answer lands.
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 0; }));
    base::RunLoop::main().drain();
    EXPECT_FALSE(reporter().unconfirmed());
    EXPECT_EQ(endsSent(), 0u);
    EXPECT_TRUE(onTheAir());
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
}

// An earlier live's end still on its way when the streamer starts again holds the start back until its answer, and
// ends the earlier live only: its confirmation leaves the room owed by the start that follows.
TEST_F(GoLiveStart, AnEndConfirmedWhileTheNextStartWaitsLeavesTheRoomOwed) {
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    fault("hold", 2);
    leaveFromCover(*show);
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
    ASSERT_TRUE(waitFor([&] { return onAir() == nullptr; }));
    ASSERT_TRUE(ui::testing::tap(setup->buttonStart.get()));
    ASSERT_TRUE(waitFor([&] { return reporter().startWaiting(); }));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0"}));

    // The end's answer lets the start go, which the service applies and holds the answer of.
    sandbox::releaseHeld(sandbox_->state(), 1);
    ASSERT_TRUE(waitFor([&] { return !reporter().unconfirmed() && sandbox::heldReplies(sandbox_->state()) == 1; }));
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return onAir() != nullptr; }));
    EXPECT_TRUE(onTheAir());
    EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));
    EXPECT_EQ(screenTypesSent(), (std::vector<std::string>{"2", "0", "2"}));

    // The new live's end forgets it.
    leaveFromCover(*onAir());
    ASSERT_TRUE(waitFor([&] { return !onTheAir() && !reporter().unconfirmed(); }));
    EXPECT_TRUE(LiveEndReporter::remembered().empty());
}

// A start that no live follows is taken back by an end that names only the room: the streamer may be live on
// another phone by then, so it goes only when the room's line shows nobody publishing.
TEST_F(GoLiveStart, AStartNoLiveFollowsIsTakenBackOnlyWhileNobodyPublishesOnTheRoomsLine) {
    struct Way {
        const char* name;
        std::function<void()> go;  // from the set-up screen to the start's answer
    };
    auto tapStart = [&] { ASSERT_TRUE(ui::testing::tap(setup->buttonStart.get())); };
    const Way ways[] = {
        {"an HTTP failure",
         [&] {
             openSetup();
             fault("fail", 1);
             tapStart();
         }},
        {"a timeout",
         [&] {
             openSetup();
             net::HttpSession::shared().setRequestTimeout(1);
             fault("hold", 1);
             tapStart();
         }},
        {"an answer after the streamer backed out",
         [&] {
             ASSERT_NO_FATAL_FAILURE(startHeld());
             ASSERT_NO_FATAL_FAILURE(backOut());
             sandbox::releaseHeld(sandbox_->state());
         }},
        {"a record without the line's publish address",
         [&] {
             auto data = fetchUserData();
             data.erase("stream_url_cn");
             openSetup(data);
             tapStart();
         }},
    };
    UserManager::setOutLiveScreenType("竖屏");
    for (bool published : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (published ? ", the other phone publishing" : ", nobody publishing"));
            ASSERT_NO_FATAL_FAILURE(startIngest());
            // The other phone's start; with nobody publishing it is all the room has.
            if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
            else ASSERT_TRUE(sendUpdate(2));
            sandbox_->clearRequests();
            base::RunLoop::main().useVirtualClock(true);
            ASSERT_NO_FATAL_FAILURE(way.go());
            if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
            else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
            EXPECT_EQ(onAir(), nullptr);
            base::RunLoop::main().advance(LiveEndReporter::kLongestPause * 4);
            EXPECT_EQ(endsSent(), published ? 0u : 1u) << "sent again";
            if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
            EXPECT_TRUE(LiveEndReporter::remembered().empty());
            net::HttpSession::shared().setRequestTimeout(15);
            endRow();
        }
    }
}

// At quit the take-back's check does not fit in the client's last moments: the room stays remembered, and the next
// launch's check decides.
TEST_F(GoLiveStart, AStartOnItsWayAtQuitIsTakenBackAtTheNextLaunchOnlyWhileNobodyPublishes) {
    for (bool published : {true, false}) {
        SCOPED_TRACE(published ? "the other phone publishing" : "nobody publishing");
        ASSERT_NO_FATAL_FAILURE(startIngest());
        if (published) ASSERT_NO_FATAL_FAILURE(goLiveOnTheOtherPhone());
        sandbox_->clearRequests();
        base::RunLoop::main().useVirtualClock(true);
        runClient([&] { ASSERT_NO_FATAL_FAILURE(startHeld(CustomTabBarController::share())); });
        // As long as the executable gives it.
        reporter().waitForConfirmation(3);
        EXPECT_EQ(endsSent(), 0u);
        EXPECT_TRUE(onTheAir());
        EXPECT_EQ(LiveEndReporter::remembered(), (std::vector<End>{{"10001", "3001"}}));

        ASSERT_NO_FATAL_FAILURE(goneBeforeTheAnswer());
        AppRegistry::runHook(AppHook::LaunchLiveEnds);
        if (published) ASSERT_NO_FATAL_FAILURE(expectCheckedEndKept());
        if (published) ASSERT_NO_FATAL_FAILURE(endLiveOnTheOtherPhoneAndLetTheEndGo());
        else ASSERT_NO_FATAL_FAILURE(expectCheckedEnd(false));
        EXPECT_TRUE(LiveEndReporter::remembered().empty());
        endRow();
    }
}
