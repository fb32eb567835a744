// Room visit against the in-process sandbox (HTTP-FLV stream of a 4 s 320x240 30 fps file with audio,
// looped live-paced), the Node chat peer and the application's own window: seconds from the room's
// appearance to its first decoded video frame and to its chat login, beside the player alone on the same
// stream URL and the chat connection alone on the same peers, in the same run. A second benchmark makes
// 50 visits (open, full screen, every side panel, one room switch, close) and reports the resident memory
// after 5 and after 50 visits.
#include "support/ChatPeer.h"
#include "support/StreamFixtures.h"
#include "ChatRoutes.h"
#include "SandboxApi.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "chat/SocketChatModel.h"
#include "liveroom/QBPlayerViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/net/WebSocket.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/testing/Controllers.h"
#include "room/PlayerRoomVideoView.h"
#include "service/UserManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from t to now as a double; the room benchmarks take t just before opening the room or
// starting the player or chat, so each timing includes that call.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident size in KiB from the VmRSS line of /proc/self/status; atol skips the spaces after the
// six-character "VmRSS:" prefix and stops at " kB". It gives 0 when the file or line is missing.
long residentKiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The chat peer, the sandbox, a scoped home and a root controller in the key window, set up once
// and shared by every benchmark here.
struct Stack {
    quibra::testing::ChatPeer peer;
    sandbox::SandboxServer sandbox;
    base::testing::ScopedHome home;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;

    Stack()
    {
        sandbox.start();
        sandbox.state().recordRequests = false;
        sandbox.state().streamFile = testsupport::StreamFixtures::flv(4);
        ::setenv("QUIBRA_API_BASE", sandbox.baseUrl().c_str(), 1);
        sandbox::setChatPeer("127.0.0.1", peer.controlPort());
        AppRegistry::reset();
        registerLiveRoomScreens();
        UserManager::setUid("10002");
        root = std::make_shared<ui::ViewController>();
        window = ui::testing::showInKeyWindow(root);
    }
    // The first benchmark to call this pays the whole startup, but before its timed loop begins.
    static Stack& get()
    {
        static Stack* s = new Stack();  // lives for the process; peers stop at exit
        return *s;
    }
    std::shared_ptr<QBPlayerViewController> open(const std::string& cid)
    {
        // The room is made through the registry as the app makes it, then wrapped in a navigation
        // controller and presented without animation. finishPending runs before return, so the
        // room has appeared when timing starts waiting.
        auto vc = std::dynamic_pointer_cast<QBPlayerViewController>(
            AppRegistry::makeScreen(AppScreen::StreamRoom, base::Value{{"cid", cid}}));
        root->presentViewController(std::make_shared<KWNavigationController>(vc), false);
        ui::Presentation::finishPending();
        return vc;
    }
    void close(const std::shared_ptr<QBPlayerViewController>& vc)
    {
        vc->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        // Waits up to 5 s for every WebSocket to close, so the next visit's chat login does not
        // overlap the last one's connection. A timeout here is ignored.
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
    }
};

// Drives the main loop until pred holds or the time runs out (15 s by default), and returns false
// on timeout.
bool waitFor(const std::function<bool()>& pred, double seconds = 15) { return base::RunLoop::main().runUntil(pred, seconds); }

void BM_RoomVisit(benchmark::State& state)
{
    auto& s = Stack::get();
    double frame = 0, chat = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto vc = s.open("3001");
        // -1 means not yet seen. The predicate runs on each loop pass, and each time is taken only
        // on the first pass where its condition holds.
        double tf = -1, tc = -1;
        waitFor([&] {
            auto p = vc->playerView()->player;
            if (tf < 0 && p && p->stats().videoFramesDecoded > 0) tf = since(t0);
            if (tc < 0 && vc->socketConnectSuccess) tc = since(t0);
            return tf >= 0 && tc >= 0;
        });
        if (tf < 0 || tc < 0) state.SkipWithError("no frame or no chat login");
        frame += tf;
        chat += tc;
        s.close(vc);
    }
    // Means over the iterations: with 5 iterations, totals of 1.5 s and 0.5 s give 0.3 s and 0.1
    // s.
    state.counters["first_frame_s"] = frame / state.iterations();
    state.counters["chat_login_s"] = chat / state.iterations();
}
BENCHMARK(BM_RoomVisit)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayerAlone(benchmark::State& state)
{
    auto& s = Stack::get();
    // The same stream the sandbox serves for room 3001, played by a bare player view with no room
    // around it.
    std::string url = s.sandbox.baseUrl() + "/stream/cdn1/3001_SD.flv";
    double frame = 0;
    for (auto _ : state) {
        auto view = std::make_shared<PlayerRoomVideoView>(ui::Rect{0, 0, 375, 211});
        auto t0 = Clock::now();
        view->initWithPlayerUrl(url);
        double tf = -1;
        waitFor([&] {
            if (view->player && view->player->stats().videoFramesDecoded > 0) tf = since(t0);
            return tf >= 0;
        });
        if (tf < 0) state.SkipWithError("no frame");
        frame += tf;
        view->endPlaying();
    }
    state.counters["first_frame_s"] = frame / state.iterations();
}
BENCHMARK(BM_PlayerAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Joined : SocketChatDelegate {
    bool connected = false;
    void socketOnConnected() override { connected = true; }
};

void BM_ChatAlone(benchmark::State& state)
{
    // Called only so the peer and sandbox are running; this benchmark connects its own chat model.
    Stack::get();
    double chat = 0;
    for (auto _ : state) {
        auto owner = std::make_shared<Joined>();
        auto model = SocketChatModel::initWithDelegate(owner);
        auto t0 = Clock::now();
        model->connect("3001");
        double tc = -1;
        waitFor([&] {
            if (owner->connected) tc = since(t0);
            return tc >= 0;
        });
        if (tc < 0) state.SkipWithError("no chat login");
        chat += tc;
        model->dispose();
        // Same wait as Stack::close, so each login starts with no connection open.
        base::RunLoop::main().runUntil([] { return net::WebSocket::liveConnections() == 0; }, 5);
    }
    state.counters["chat_login_s"] = chat / state.iterations();
}
BENCHMARK(BM_ChatAlone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void visit(Stack& s, int i)
{
    // Even visits open 3001 and odd ones 3002. The switch below goes to the other room, so visit 3
    // opens 3002 and ends in 3001.
    auto vc = s.open(i % 2 ? "3002" : "3001");
    waitFor([&] { return vc->socketConnectSuccess; }, 5);
    auto overlay = vc->liveView;
    // Goes to full screen through the half-screen view's delegate call, then opens each side panel
    // of the full-screen layer in turn, ending with its back button.
    overlay->halfScreenViewDidSelectFullScreenButton(*overlay->halfScreenView(), *overlay->halfScreenView()->fullScreenButton);
    auto layer = overlay->fullScreenView();
    layer->onClickReportButton();
    layer->onClickStreamChooseButton();
    layer->onClickRecommandButton();
    layer->onClickSettingButton();
    layer->onClickHotWordButton();
    layer->onClickBackButton();
    vc->playerLiveViewDidSendMessage(overlay.get(), 1, std::string(i % 2 ? "3001" : "3002"));
    waitFor([&] { return vc->socketConnectSuccess; }, 5);
    s.close(vc);
}

void BM_FiftyVisits(benchmark::State& state)
{
    auto& s = Stack::get();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) visit(s, i);
        long after5 = residentKiB();
        for (int i = 5; i < 50; ++i) visit(s, i);
        long after50 = residentKiB();
        state.counters["rss_after_5_KiB"] = double(after5);
        state.counters["rss_after_50_KiB"] = double(after50);
        // Growth from 5 to 50 visits, e.g. 200,000 then 210,000 KiB gives 5%. It is 0 when the
        // first reading failed and returned 0.
        state.counters["growth_pct"] = after5 ? 100.0 * double(after50 - after5) / double(after5) : 0;
    }
}
BENCHMARK(BM_FiftyVisits)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
