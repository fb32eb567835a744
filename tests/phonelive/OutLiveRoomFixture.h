/*
 * A gtest fixture for the phone-live viewer room, built on SandboxScreenTest, whose in-process
 * sandbox service it reseeds before every test. One ChatPeer serves the whole suite; each test
 * resets it and points the sandbox's chat at its control port. SetUp rebuilds the screen registry
 * with the viewer screens and a bare login controller, and TearDown closes any open room, then
 * waits for every chat socket to close. Between them, tests open a room as a list entry would,
 * through openRoom or openJoined, read chat rows and shown hints, and change a room's sandbox
 * record with setRoom.
 */
#pragma once
// The phone-live viewer room against the in-process sandbox and the Node chat peer: a fresh home, run loop,
// key window and sandbox state per test, the room opened as a list entry opens it.
#include "support/ChatPeer.h"
#include "support/SandboxScreenTest.h"
#include "support/StreamFixtures.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "app/AppBundle.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "chat/SocketChatModel.h"
#include "phonelive/OutLiveRoomController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace viewertest {

using quibra::testing::ChatPeer;

class OutLiveRoomFixture : public testsupport::SandboxScreenTest {
protected:
    // The base suite is set up before the peer is created and torn down after the peer is deleted,
    // the reverse order.
    static void SetUpTestSuite() {
        SandboxScreenTest::SetUpTestSuite();
        peer_ = new ChatPeer();
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
        SandboxScreenTest::TearDownTestSuite();
    }
    void SetUp() override {
        // Resetting the peer first keeps chat lines from an earlier test out of this one.
        peer_->call("/reset");
        sandbox::setChatPeer("127.0.0.1", peer_->controlPort());
        {
            // The seed and the stream file are changed under the state's own mutex, as every other
            // write to that state in these tests is.
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            sandbox_->state().seed();
            sandbox_->state().streamFile.clear();
        }
        sandbox_->clearRequests();
        isCellularNetwork = false;
        AppRegistry::reset();
        registerPhoneLiveViewerScreens();
        // The sign-in screen is a plain stand-in here; its own tests live with it.
        AppRegistry::setScreen(AppScreen::Login, [](const base::Value&) { return std::make_shared<ui::ViewController>(); });
        root = window->rootViewController();
    }
    void TearDown() override {
        // The room is closed first, because its teardown is what closes the chat socket; the loop
        // then gets up to 5 s for the live count to drop to 0, and the test fails if a socket is
        // still open.
        closeRoom();
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u) << "a chat socket was left open";
        AppRegistry::reset();
        ui::Device::current().reset();
        ui::Keyboard::shared().reset();
        isCellularNetwork = false;
    }

    bool waitFor(const std::function<bool()>& pred, double seconds = 8) {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // The predicate never holds, so this always runs the loop for the full time, letting timers,
    // animations and replies due in that window fire.
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

    std::shared_ptr<OutLiveRoomController> openRoom(const std::string& cid, bool landscape = false) {
        // The registry's screen is cast to OutLiveRoomController, so a different class yields null
        // here. It is presented over root without animation, finishPending completes the
        // presentation at once, and room keeps it so that TearDown closes it.
        auto vc = std::dynamic_pointer_cast<OutLiveRoomController>(
            AppRegistry::makeScreen(AppScreen::PhoneLiveRoom, base::Value{{"cid", cid}, {"landscape", landscape}}));
        root->presentViewController(vc, false);
        ui::Presentation::finishPending();
        room = vc;
        return vc;
    }
    void closeRoom() {
        // This does nothing when no room is held. The dismiss runs only while the room is still
        // presented, so a room that already dismissed itself is just released.
        if (!room) return;
        if (room->presentingViewController()) room->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        room.reset();
    }
    // Opens the room and waits until its detail reply and its chat login have both arrived.
    std::shared_ptr<OutLiveRoomController> openJoined(const std::string& cid, bool landscape = false) {
        auto vc = openRoom(cid, landscape);
        // This is an EXPECT, not an ASSERT, so the room is returned even after a timeout and the
        // caller's own checks still run.
        EXPECT_TRUE(waitFor([&] { return vc->liveinfo != nullptr && OutLiveBottomView::chatConnected(); }));
        return vc;
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        // Counts requests whose path matches exactly; each match adds true as 1.
        for (auto& r : sandbox_->requests()) n += r.path == path;
        return n;
    }
    void setRoom(const std::string& cid, const std::string& key, const base::Value& v) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms[cid][key] = v;
    }
    // Both helpers compare the whole hint text against the HintView history, not just a part of
    // it.
    static bool hinted(const std::string& text) {
        const auto& h = kits::HintView::history();
        return std::any_of(h.begin(), h.end(), [&](const auto& r) { return r.text == text; });
    }
    static size_t hintCount(const std::string& text) {
        const auto& h = kits::HintView::history();
        return size_t(std::count_if(h.begin(), h.end(), [&](const auto& r) { return r.text == text; }));
    }
    static std::vector<std::string> chatRows(OutLiveRoomController& vc) {
        std::vector<std::string> rows;
        // The chat table is dropped while the login screen covers the room, so this gives no rows
        // then rather than failing.
        if (!vc.chatTableView) return rows;
        for (auto& row : vc.chatTableView->messageArray()) rows.push_back(row->text());
        return rows;
    }
    static bool chatShows(OutLiveRoomController& vc, const std::string& part) {
        for (auto& row : chatRows(vc))
            if (row.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<OutLiveRoomController> room;
    // A raw pointer owned by the suite: it is created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static inline ChatPeer* peer_ = nullptr;
};

} // namespace viewertest
