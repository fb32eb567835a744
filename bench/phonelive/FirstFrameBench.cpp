// Time to the first picture of a phone live, from nginx over RTMP, two ways in the same run and on the
// same URL:
//   Bare      a media::MediaPlayer made and started on the URL, until its first decoded video frame;
//   Room      the phone-live viewer room presented (room detail from the in-process sandbox, chat
//             connection started, overlay built, player made from the reply), until the first decoded
//             video frame of its player.
// Load: one nginx-rtmp ingest fed by `ffmpeg -re -stream_loop -1 -c copy` with a 320x240 30 fps H.264
// + AAC file (keyframe every second); each iteration is one cold open; the chat peer is not running, so
// the room's chat attempt fails quietly and costs only its token request. Target: Room within 1.3x Bare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "SandboxApi.h"
#include "app/AppBundle.h"
#include "app/AppRegistry.h"
#include "phonelive/OutLiveRoomController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/media/MediaPlayer.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/testing/Controllers.h"
#include "support/NginxRtmp.h"
#include "support/StreamFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

bool decoded(const std::shared_ptr<media::MediaPlayer>& p) { return p && p->stats().videoFramesDecoded > 0; }

struct Ingest {
    testsupport::NginxRtmp nginx;
    std::unique_ptr<testsupport::StreamProcess> publisher;
    std::string url;
    bool ok = false;
    Ingest() {
        std::string file = testsupport::StreamFixtures::flv(4, 320, 240, 30, true);
        if (file.empty() || !nginx.start()) return;
        url = nginx.url("live", "phone");
        publisher = std::make_unique<testsupport::StreamProcess>(testsupport::rtmpPublishCommand(file, url));
        base::RunLoop::main().runUntil([] { return false; }, 2.0);  // the publisher is on the air
        ok = true;
    }
};

Ingest& ingest() {
    static Ingest i;
    return i;
}

void Bare(benchmark::State& state) {
    auto& in = ingest();
    if (!in.ok) return state.SkipWithError("no ingest");
    for (auto _ : state) {
        auto start = Clock::now();
        auto player = media::MediaPlayer::create(in.url, media::MediaPlayerOptions::defaultOptions());
        player->prepareToPlay();
        player->play();
        bool got = base::RunLoop::main().runUntil([&] { return decoded(player); }, 15);
        state.SetIterationTime(seconds(start));
        player->shutdown();
        if (!got) return state.SkipWithError("no frame");
    }
}
BENCHMARK(Bare)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void Room(benchmark::State& state) {
    auto& in = ingest();
    if (!in.ok) return state.SkipWithError("no ingest");
    base::testing::ScopedHome home;
    sandbox::SandboxServer sandbox;
    sandbox.start();
    {
        std::lock_guard<std::mutex> lock(sandbox.state().mu);
        auto& room = sandbox.state().rooms["3002"];
        room["streamList"] = base::Value::array({base::Value{{"HD", in.url}}});
        room["keepStreams"] = true;
    }
    ::setenv("QUIBRA_API_BASE", sandbox.baseUrl().c_str(), 1);
    AppBundle::loadImageRecords();
    AppRegistry::reset();
    registerPhoneLiveViewerScreens();
    auto root = std::make_shared<ui::ViewController>();
    auto window = ui::testing::showInKeyWindow(root);
    for (auto _ : state) {
        auto start = Clock::now();
        auto room = std::dynamic_pointer_cast<OutLiveRoomController>(
            AppRegistry::makeScreen(AppScreen::PhoneLiveRoom, base::Value{{"cid", "3002"}, {"landscape", false}}));
        root->presentViewController(room, false);
        ui::Presentation::finishPending();
        bool got = base::RunLoop::main().runUntil(
            [&] { return room->streamPlayer && decoded(room->streamPlayer->mediaPlayer()); }, 15);
        state.SetIterationTime(seconds(start));
        room->dismissViewControllerAnimated(false);
        ui::Presentation::finishPending();
        if (!got) return state.SkipWithError("no frame");
    }
    ui::testing::resetControllers();
    AppRegistry::reset();
    ::unsetenv("QUIBRA_API_BASE");
}
BENCHMARK(Room)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
