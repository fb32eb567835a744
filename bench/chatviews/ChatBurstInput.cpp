// A burst of 100,000 chat pushes from the chat peer into a chat page, as a room shows them, while commands arrive
// on a pipe read by a descriptor source of the main loop (as the executable reads its standard input): the time
// from a command written to its line being read (mean and worst of ten, written at every 10,000th line shown),
// and the burst's total time. The peer writes its burst in batches, so it is not what limits the burst.
// Load: the peer (Node) and this process on the same machine; pin both, note `uptime`.
// Measured pinned to two cores (taskset -c 6,7), load average 7-9 on 8 shared cores, six interleaved rounds of
// three bursts: before the loop's bounded batches a command waited 235-445 ms on average and up to 0.65-1.1 s;
// with them 0.8-1.3 ms on average and at most 2.6-3.8 ms. The burst took 0.90-1.49 s before and 1.13-1.57 s
// after (rounds overlap: the peer, the socket thread and the loop share the two cores).
#include "support/ChatStack.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "chat/SocketChatModel.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "roompanels/QBPlayerLiveBottomChatView.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kCommandEvery = 10000;

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Room : SocketChatDelegate {
    long long lines = 0;
    bool connected = false;
    int commandFd = -1;
    std::vector<double> written;  // when each command went into the pipe
    std::shared_ptr<QBPlayerLiveBottomChatView> page = std::make_shared<QBPlayerLiveBottomChatView>(ui::Rect{0, 0, 375, 300});
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) override {
        page->chatTableView()->loadingChatRoomDataWithModel(m, 0);
        if (++lines % kCommandEvery == 0 && write(commandFd, "tree\n", 5) == 5) written.push_back(seconds());
    }
    void socketOnConnected() override { connected = true; }
};

void BM_CommandDuringChatBurst(benchmark::State& state) {
    auto& h = testsupport::chatStack();
    auto& loop = base::RunLoop::main();
    auto previous = base::setLogSink([](const std::string&) {});
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    auto room = std::make_shared<Room>();
    room->commandFd = fds[1];
    std::vector<double> answers;
    std::string pending;
    auto input = loop.addFdSource(fds[0], base::RunLoop::Readable, [&](unsigned) {
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) pending.append(buf, size_t(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            answers.push_back(seconds() - room->written[answers.size()]);
    });
    auto model = SocketChatModel::initWithDelegate(room);
    model->connect("3003");
    if (!loop.runUntil([&] { return room->connected; }, 10)) state.SkipWithError("no chat login");
    std::vector<double> all;
    for (auto _ : state) {
        room->lines = 0;
        room->written.clear();
        answers.clear();
        h.peer.call("/flood", {{"cid", "3003"}, {"count", kLines}, {"body", testsupport::chatFloodLine()}});
        if (!loop.runUntil([&] { return room->lines == kLines && answers.size() == room->written.size(); }, 600)) {
            state.SkipWithError("burst not delivered");
            break;
        }
        all.insert(all.end(), answers.begin(), answers.end());
    }
    if (!all.empty()) {
        double sum = 0;
        for (double a : all) sum += a;
        state.counters["answer_mean_ms"] = 1000 * sum / double(all.size());
        state.counters["answer_max_ms"] = 1000 * *std::max_element(all.begin(), all.end());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    model->dispose();
    loop.removeSource(input);
    loop.runUntil([] { return false; }, 0.2);
    close(fds[0]);
    close(fds[1]);
    base::setLogSink(previous);
}
BENCHMARK(BM_CommandDuringChatBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
