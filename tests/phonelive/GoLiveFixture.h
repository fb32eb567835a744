/*
 * A gtest fixture for the streamer's phone-live screens. The sandbox service and chat peer are
 * created once per suite. Each test's SetUp clears the global UI, registry, reporter and run-loop
 * state and reseeds the sandbox. Helpers then drive the set-up and on-air screens by taps, run the
 * main loop until a condition holds, and read back what the sandbox recorded. Most helpers rely on
 * `setup` and `nav`, which only `openSetup` fills and `closeAll` clears.
 */
#pragma once
// The streamer's screens against the in-process sandbox and the Node chat peer: a fresh home, run loop, key
// window and registry per test, signed in as the sandbox streamer zeririro (uid 10001, room 3001).
#include "SandboxApi.h"
#include "ChatRoutes.h"
#include "support/ChatPeer.h"
#include "support/NginxRtmp.h"

#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "app/AppBundle.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "phonelive/LiveEndReporter.h"
#include "phonelive/QBOutLiveController.h"
#include "phonelive/QBOutLiveShowController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

class GoLiveTest : public ::testing::Test {
protected:
    using ChatPeer = quibra::testing::ChatPeer;

    // Static, so every test in the suite shares one sandbox and one peer; SetUp reseeds their
    // state instead of restarting them.
    static void SetUpTestSuite() {
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
        peer_ = new ChatPeer();
    }
    // The peer goes before the sandbox, and both pointers are nulled so a later suite starts from
    // nothing.
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
        delete sandbox_;
        sandbox_ = nullptr;
    }

    // The order matters: global state is reset before screens are registered, and the sandbox's
    // address is exported before any request can read it.
    void SetUp() override {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        kits::HintView::resetHistory();
        AppBundle::loadImageRecords();
        home = std::make_unique<base::testing::ScopedHome>();
        ::setenv("QUIBRA_API_BASE", sandbox_->baseUrl().c_str(), 1);
        // The peer is reset first, then the sandbox is pointed at its control port on the loopback
        // address.
        peer_->call("/reset");
        sandbox::setChatPeer("127.0.0.1", peer_->controlPort());
        {
            // The sandbox state is guarded by its mutex, held here as in useIngest and roomField.
            // Clearing rtmpBase leaves publish addresses unset until useIngest names an ingest.
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            sandbox_->state().seed();
            sandbox_->state().rtmpBase.clear();
        }
        sandbox_->clearRequests();
        isCellularNetwork = false;
        AppRegistry::reset();
        // Dropping the reporter's state keeps an end left by an earlier test from being sent in
        // this one.
        LiveEndReporter::shared().reset();
        registerPhoneLiveStreamerScreens();
        UserManager::setUid("10001");
        UserManager::setUserCid("3001");
        root = std::make_shared<ui::ViewController>();
        window = ui::testing::showInKeyWindow(root);
    }
    // Screens close first so their chat sockets can shut down. The loop runs up to 5 s for that
    // before the open-socket count is checked.
    void TearDown() override {
        closeAll();
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u) << "a chat socket was left open";
        LiveStreamSDK::sharedinstance().LiveRelease();
        // An end still being sent belongs to this test's service and home.
        LiveEndReporter::shared().reset();
        ui::testing::resetControllers();
        AppRegistry::reset();
        window.reset();
        root.reset();
        base::RunLoop::main().reset();
        ui::Screen::mainScreen().reset();
        ui::Device::current().reset();
        ui::Keyboard::shared().reset();
        ui::Application::shared().setIdleTimerDisabled(false);
        isCellularNetwork = false;
        ::unsetenv("QUIBRA_API_BASE");
        home.reset();
    }

    // Runs the main run loop until `pred` is true or `seconds` pass, and returns whether it became
    // true.
    bool waitFor(const std::function<bool()>& pred, double seconds = 8) {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // The predicate is never true, so this always runs the loop for the full time.
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

    // The signed-in user's record as the personal centre fetches it (the reply's `data`).
    base::Value fetchUserData() {
        base::Value data;
        bool done = false;
        QBHttpManager::getUserInfoWithUid(base::Value("10001"), [&](const base::Value& reply, const auto&) {
            data = base::member(reply, "data");
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return data;
    }
    // The set-up screen as the personal centre presents it: root of a modal navigation controller, over the
    // fixture's root or the given screen.
    std::shared_ptr<QBOutLiveController> openSetup(base::Value data = base::Value(),
                                                   std::shared_ptr<ui::ViewController> presenter = nullptr) {
        // A null `data` costs a round trip to the sandbox for the signed-in user's record.
        if (data.is_null()) data = fetchUserData();
        auto vc = std::dynamic_pointer_cast<QBOutLiveController>(
            AppRegistry::makeScreen(AppScreen::GoLive, base::Value{{"user", data}}));
        EXPECT_TRUE(vc);
        nav = std::make_shared<KWNavigationController>(vc);
        (presenter ? presenter : root)->presentViewController(nav, false);
        // Settles the unanimated presentation so the controllers' presenting links are in place
        // before the helper returns.
        ui::Presentation::finishPending();
        setup = vc;
        return vc;
    }
    // The on-air screen the set-up screen presented, once it is there.
    std::shared_ptr<QBOutLiveShowController> onAir() {
        // Null before openSetup, while nothing is presented, or when the presented screen is of
        // another type.
        if (!setup) return nullptr;
        return std::dynamic_pointer_cast<QBOutLiveShowController>(setup->presentedViewController());
    }
    // Points the sandbox's publish addresses at the ingest.
    void useIngest(const std::string& base) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rtmpBase = base;
    }
    static std::string ingestBase(const testsupport::NginxRtmp& n) {
        return "rtmp://127.0.0.1:" + std::to_string(n.port()) + "/live";
    }
    // Set-up screen, room type, start: the on-air screen with its preview running.
    std::shared_ptr<QBOutLiveShowController> goOnAirScreen(const char* roomType = "竖屏",
                                                           std::shared_ptr<ui::ViewController> presenter = nullptr) {
        UserManager::setOutLiveScreenType(roomType);
        auto vc = openSetup(base::Value(), std::move(presenter));
        EXPECT_TRUE(ui::testing::tap(vc->buttonStart.get()));
        EXPECT_TRUE(waitFor([&] { return onAir() != nullptr; }));
        auto show = onAir();
        // Waiting for the SDK's session means the preview has started, not that anything is
        // published.
        EXPECT_TRUE(waitFor([&] { return show && LiveStreamSDK::sharedinstance().session() != nullptr; }));
        return show;
    }
    // The overlay's exit on air, confirmed: the publisher stops and the summary follows.
    static void confirmExit(QBOutLiveShowController& show) {
        // In this void helper a failed ASSERT returns from the helper only. The calling test
        // carries on unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(ui::testing::tap(show.liveView->exitButton.get()));
        ASSERT_TRUE(ui::testing::findText("确定退出直播吗?"));
        ASSERT_TRUE(ui::testing::tapText("确定"));
    }
    static bool pillReads(QBOutLiveShowController& show, const std::string& text) {
        // An exact match on the status pill's text.
        return show.liveView->timeLabel->stateView->text() == text;
    }
    void closeAll() {
        // Dismisses only while nav is still presented. A second call finds nav null and only
        // settles pending presentations.
        if (nav && nav->presentingViewController()) root->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        setup.reset();
        nav.reset();
    }

    std::vector<sandbox::RecordedRequest> requestsTo(const std::string& path) {
        // Copies of the recorded requests whose path matches exactly, in the order the sandbox
        // kept them.
        std::vector<sandbox::RecordedRequest> out;
        for (auto& r : sandbox_->requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    static std::string query(const sandbox::RecordedRequest& r, const std::string& key) {
        // Query parameters are searched before form fields, and the first match wins. A missing
        // key gives "", which looks the same as an empty value.
        for (auto& [k, v] : r.query)
            if (k == key) return v;
        for (auto& [k, v] : r.form)
            if (k == key) return v;
        return "";
    }
    // The screenType values sent to /user/updateOutdoorLive, in order.
    std::vector<std::string> screenTypesSent() {
        std::vector<std::string> out;
        // Goes through query, so a screenType sent either in the query or in the form is counted.
        for (auto& r : requestsTo("/user/updateOutdoorLive")) out.push_back(query(r, "screenType"));
        return out;
    }
    base::Value roomField(const std::string& cid, const std::string& key) {
        // Read under the state mutex.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        return base::member(sandbox_->state().rooms[cid], key);
    }
    static bool hinted(const std::string& text) {
        // Searches every hint shown since the last resetHistory, not just the latest one.
        const auto& h = kits::HintView::history();
        return std::any_of(h.begin(), h.end(), [&](const auto& r) { return r.text == text; });
    }

    std::unique_ptr<base::testing::ScopedHome> home;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KWNavigationController> nav;
    std::shared_ptr<QBOutLiveController> setup;
    // Static inline pointers, set only between SetUpTestSuite and TearDownTestSuite.
    static inline sandbox::SandboxServer* sandbox_ = nullptr;
    static inline ChatPeer* peer_ = nullptr;
};
