// A flood of 20,000 chat pushes from the chat peer into a chat page: lines per second shown in the page's
// chat list, beside the chat connection's own delivery rate (a delegate that only counts) in the same run
// against the same peer.
#include "support/ChatStack.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "chat/SocketChatModel.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "roompanels/QBPlayerLiveBottomChatView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kLines = 20000;

// Counts lines; with a page, also shows each one in its chat list as the room's chat glue does.
struct Room : SocketChatDelegate {
    long long lines = 0;
    bool connected = false;
    std::shared_ptr<QBPlayerLiveBottomChatView> page;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) override {
        if (page) page->chatTableView()->loadingChatRoomDataWithModel(m, 0);
        ++lines;
    }
    void socketOnConnected() override { connected = true; }
};

void flood(benchmark::State& state, bool withPage, const char* cid) {
    auto& h = testsupport::chatStack();
    auto previous = base::setLogSink([](const std::string&) {});
    auto room = std::make_shared<Room>();
    if (withPage) room->page = std::make_shared<QBPlayerLiveBottomChatView>(ui::Rect{0, 0, 375, 300});
    auto model = SocketChatModel::initWithDelegate(room);
    model->connect(cid);
    if (!base::RunLoop::main().runUntil([&] { return room->connected; }, 10)) {
        state.SkipWithError("no chat login");
        base::setLogSink(previous);
        return;
    }
    for (auto _ : state) {
        room->lines = 0;
        h.peer.call("/flood", {{"cid", cid}, {"count", kLines}, {"body", testsupport::chatFloodLine()}});
        if (!base::RunLoop::main().runUntil([&] { return room->lines == kLines; }, 120)) {
            state.SkipWithError("flood not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    model->dispose();
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    base::setLogSink(previous);
}

void BM_ConnectionDelivery(benchmark::State& state) { flood(state, false, "3001"); }
void BM_ChatPageShows(benchmark::State& state) { flood(state, true, "3002"); }
BENCHMARK(BM_ConnectionDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ChatPageShows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
