// Decode and dispatch of a flood of pushed chat lines: lines per second reaching the delegate,
// beside a Node client on pomelo-protocol decoding the same flood from the same peer (baseline).
// The peer writes its flood in batches, so neither side is limited by the peer's writes.
#include "support/ChatStack.h"
#include "chat/SocketChatModel.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstdlib>

namespace {

constexpr int kLines = 20000;

struct Counter : SocketChatDelegate {
    long long lines = 0;
    bool connected = false;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) override {
        if (m->messageType == 1) ++lines;
    }
    void socketOnConnected() override { connected = true; }
};

void BM_ClientFlood(benchmark::State& state) {
    auto& h = testsupport::chatStack();
    auto previous = base::setLogSink([](const std::string&) {});
    auto counter = std::make_shared<Counter>();
    auto model = SocketChatModel::initWithDelegate(counter);
    model->connect("3001");
    if (!base::RunLoop::main().runUntil([&] { return counter->connected; }, 10)) {
        state.SkipWithError("no chat login");
        return;
    }
    for (auto _ : state) {
        counter->lines = 0;
        h.peer.call("/flood", {{"cid", "3001"}, {"count", kLines}, {"body", testsupport::chatFloodLine()}});
        if (!base::RunLoop::main().runUntil([&] { return counter->lines == kLines; }, 60)) {
            state.SkipWithError("flood not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    model->dispose();
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    base::setLogSink(previous);
}
BENCHMARK(BM_ClientFlood)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Peak resident growth while one million pushes arrive as fast as the peer writes them: the socket
// is read only as fast as the main loop takes the messages, so the growth stays flat.
void BM_FloodMemory(benchmark::State& state) {
    constexpr int kFlood = 1000000;
    auto& h = testsupport::chatStack();
    auto previous = base::setLogSink([](const std::string&) {});
    auto counter = std::make_shared<Counter>();
    auto model = SocketChatModel::initWithDelegate(counter);
    model->connect("3002");
    if (!base::RunLoop::main().runUntil([&] { return counter->connected; }, 10)) {
        state.SkipWithError("no chat login");
        return;
    }
    for (auto _ : state) {
        counter->lines = 0;
        long before = statusKb("VmRSS:"), peak = before;
        long long sampled = 0;
        h.peer.call("/flood", {{"cid", "3002"}, {"count", kFlood}, {"body", testsupport::chatFloodLine()}});
        bool delivered = base::RunLoop::main().runUntil([&] {
            if (counter->lines - sampled >= 5000) {  // resident size sampled every 5000 lines
                sampled = counter->lines;
                peak = std::max(peak, statusKb("VmRSS:"));
            }
            return counter->lines == kFlood;
        }, 300);
        if (!delivered) {
            state.SkipWithError("flood not delivered");
            break;
        }
        state.counters["rss_before_MiB"] = before / 1024.0;
        state.counters["peak_growth_MiB"] = (peak - before) / 1024.0;
    }
    state.SetItemsProcessed(state.iterations() * kFlood);
    model->dispose();
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    base::setLogSink(previous);
}
BENCHMARK(BM_FloodMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NodeClientFlood(benchmark::State& state) {
    auto& h = testsupport::chatStack();
    std::string cmd = "node " + std::string(QUIBRA_SOURCE_DIR) + "/sandbox/chat/flood-client.js " +
                      std::to_string(h.peer.controlPort()) + " " + std::to_string(kLines) + " 1";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        char buf[256] = {0};
        bool ok = p && fgets(buf, sizeof buf, p);
        if (p) pclose(p);
        auto out = nlohmann::json::parse(ok ? buf : "", nullptr, false);
        if (out.is_discarded()) {
            state.SkipWithError("node client failed");
            break;
        }
        state.SetIterationTime(out["seconds"].get<double>());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_NodeClientFlood)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace

BENCHMARK_MAIN();
