#pragma once
// The end of a phone live as the service hears it: the live's updates failed or held on demand, the ends sent,
// the room's state, and runs of the client as the executable runs it.
#include "GoLiveFixture.h"

#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/CustomTabBarController.h"
#include "phonelive/LiveEndReporter.h"
#include "platform/kits/Reachability.h"
#include "platform/net/HttpSession.h"

#include <sstream>

class GoLiveEnd : public GoLiveTest {
protected:
    static inline const std::string kUpdate = "/user/updateOutdoorLive";
    using End = LiveEndReporter::End;

    void TearDown() override {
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

private:
    double requestTimeout_ = net::HttpSession::shared().requestTimeout();
};
