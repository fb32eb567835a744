/*
 * Fixture for the stream room tests. A single ChatPeer and SandboxServer are created for the whole
 * suite and shared by every test. Each test gets a fresh main run loop, controllers, hint history
 * and home directory, plus QUIBRA_API_BASE pointed at the sandbox, reseeded sandbox state with
 * cleared requests, re-registered screens and a root controller shown in the key window. openRoom
 * builds the room through AppRegistry and remembers it, so that closeRoom and TearDown can dismiss
 * it. TearDown then stops the shared sleep and box timers and waits up to 5 s for chat sockets to
 * close, failing the test if one is left open.
 */
#pragma once
// The stream room opened as a list opens it, against the in-process sandbox and the Node chat peer
// (one of each per test process), with a fresh home, run loop and key window per test.
#include "support/ChatPeer.h"
#include "support/StreamFixtures.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "chat/QBDanmu.h"
#include "chat/QBDanmuHolder.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "liveroom/QBPlayerViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Device.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "room/PlayManager.h"
#include "room/QBPlayerLiveSettingTimer.h"
#include "roompanels/QBPlayerLiveBottomDetailView.h"
#include "roompanels/QBPlayerLiveBoxTimeModel.h"
#include "roompanels/QBPlayerLiveViewRecommendModel.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace liveroomtest {

using quibra::testing::ChatPeer;


// Sets an environment variable for its own lifetime, then restores the earlier value, or unsets
// the variable if it had none. Only the pointer is kept in name_, so the caller's string must
// outlive this object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Left empty when the variable was unset before construction, which tells the destructor to
    // unset it again.
    std::optional<std::string> previous_;
};

class LiveRoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once per suite and deleted in TearDownTestSuite. Every test therefore talks to the
        // same sandbox and peer, which is why SetUp resets both.
        peer_ = new ChatPeer();
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
    }
    static void TearDownTestSuite()
    {
        delete sandbox_;
        delete peer_;
    }
    void SetUp() override
    {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        kits::HintView::resetHistory();
        home = std::make_unique<base::testing::ScopedHome>();
        // Replaced per test; when TearDown resets this pointer, the destructor restores whatever
        // value the process had before.
        api = std::make_unique<ScopedEnv>("QUIBRA_API_BASE", sandbox_->baseUrl());
        peer_->call("/reset");
        // Tells the sandbox where the peer's control port listens.
        sandbox::setChatPeer("127.0.0.1", peer_->controlPort());
        {
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            // Reseeds the room data under the sandbox mutex, because the server thread reads the
            // same state.
            sandbox_->state().seed();
        }
        sandbox_->clearRequests();
        AppRegistry::reset();
        registerLiveRoomScreens();
        root = std::make_shared<ui::ViewController>();
        window = ui::testing::showInKeyWindow(root);
    }
    void TearDown() override
    {
        // Closes the room first so that it can release its chat socket before the live-connection
        // wait below.
        closeRoom();
        QBPlayerLiveSettingTimer::sharedInstance().setupTimeDestroy();
        QBPlayerLiveBoxTimeModel::sharedInstance().reset();
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
        EXPECT_EQ(net::WebSocket::liveConnections(), 0u) << "a chat socket was left open";
        ui::testing::resetControllers();
        AppRegistry::reset();
        window.reset();
        base::RunLoop::main().reset();
        api.reset();
        home.reset();
    }
    // Runs the main loop until pred returns true or seconds have passed, and returns false on
    // timeout.
    bool waitFor(const std::function<bool()>& pred, double seconds = 8)
    {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // The predicate is never true, so this always runs the loop for the full time given.
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

    std::shared_ptr<QBPlayerViewController> openRoom(const std::string& cid)
    {
        auto vc = std::dynamic_pointer_cast<QBPlayerViewController>(
            AppRegistry::makeScreen(AppScreen::StreamRoom, base::Value{{"cid", cid}}));
        root->presentViewController(std::make_shared<KWNavigationController>(vc), false);
        ui::Presentation::finishPending();
        room = vc;
        return vc;
    }
    void closeRoom()
    {
        // A null room does nothing. A room that is already hidden, for example one closed by the
        // sleep timer, is not dismissed a second time.
        if (!room) return;
        if (room->isVisible()) room->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        room.reset();
    }
    size_t detailRequests()
    {
        size_t n = 0;
        for (auto& r : sandbox_->requests()) n += r.path == "/channels/channelDetail";
        return n;
    }
    std::string stateLine() { return room->liveBottomView()->chatView->chatTableView()->socketStateLabel()->text(); }
    // Changes one field of a seeded room under the mutex, so that the next detail reply for that
    // cid carries the new value.
    void setRoom(const std::string& cid, const std::string& key, const base::Value& v)
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().rooms[cid][key] = v;
    }

    std::unique_ptr<base::testing::ScopedHome> home;
    std::unique_ptr<ScopedEnv> api;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QBPlayerViewController> room;
    static inline ChatPeer* peer_ = nullptr;
    static inline sandbox::SandboxServer* sandbox_ = nullptr;
};

} // namespace liveroomtest
