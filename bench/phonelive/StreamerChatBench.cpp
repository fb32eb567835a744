// The streamer's chat list under a flood from the chat peer. Load per iteration: 4,000 chat lines carrying an
// emoji code, 500 bean gifts and 500 paid gifts (5,000 pushes) into one room. BM_ConnectionDelivery counts
// what the chat connection delivers to a delegate that does nothing else; BM_StreamerChatList hands every
// message to a LiveDMTableView 200 x 330 points (the portrait on-air size), which appends, trims above 65 rows,
// reloads the whole list, measures every row and lays out the visible rows' rich text, as each message does
// on screen. Same peer, same run; compare lines per second (items_per_second).
#include "support/ChatStack.h"
#include "chat/SocketChatModel.h"
#include "phonelive/LiveDMTableView.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kChat = 4000, kBeans = 500, kGifts = 500;
constexpr int kLines = kChat + kBeans + kGifts;

const nlohmann::json& chatLine() {
    static const nlohmann::json line = {
        {"msg_type", "msg"},
        {"msg_content", {{"content", "主播好厉害[f:3]再来一把[f:27]"}, {"uid", "42"}, {"username", "amy"},
                         {"level", 7}, {"fan_lv", "3"}, {"fan_name", "铁粉"}, {"is_vip", 1}}}};
    return line;
}
const nlohmann::json& beanLine() {
    static const nlohmann::json line = {
        {"msg_type", "beans"}, {"msg_content", {{"uid", "43"}, {"username", "bob"}, {"amount", "1"}, {"level", 3}}}};
    return line;
}
const nlohmann::json& giftLine() {
    static const nlohmann::json line = {
        {"msg_type", "gift"},
        {"msg_content", {{"uid", "44"}, {"username", "cat"}, {"gift", "2"}, {"gift_name", "跑车"}, {"amount", "1"},
                         {"send_gift_now_num", "1"}, {"send_gift_bef_num", "0"}, {"gift_url", "/g/2.png"}}}};
    return line;
}

// Counts every message; with a list, hands it on as the list's own connection would.
struct Room : SocketChatDelegate {
    long long lines = 0;
    bool connected = false;
    std::shared_ptr<LiveDMTableView> list;
    void show(const std::function<void()>& hand) {
        if (list) {
            hand();
            list->layoutIfNeeded();
        }
        ++lines;
    }
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) override { show([&] { list->socketOnChatMessage(m); }); }
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> m) override { show([&] { list->socketOnGiftMessage(m); }); }
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> m) override {
        show([&] { list->socketOnNewGiftMessage(m); });
    }
    void socketOnConnected() override { connected = true; }
};

void flood(benchmark::State& state, bool withList, const char* cid) {
    auto& h = testsupport::chatStack();
    auto previous = base::setLogSink([](const std::string&) {});
    auto room = std::make_shared<Room>();
    if (withList) room->list = std::make_shared<LiveDMTableView>(ui::Rect{10, 333, 200, 323});
    auto model = SocketChatModel::initWithDelegate(room);
    model->connect(cid);
    if (!base::RunLoop::main().runUntil([&] { return room->connected; }, 10)) {
        state.SkipWithError("no chat login");
        base::setLogSink(previous);
        return;
    }
    size_t maxRows = 0;
    for (auto _ : state) {
        room->lines = 0;
        h.peer.call("/flood", {{"cid", cid}, {"count", kChat}, {"body", chatLine()}});
        h.peer.call("/flood", {{"cid", cid}, {"count", kBeans}, {"body", beanLine()}});
        h.peer.call("/flood", {{"cid", cid}, {"count", kGifts}, {"body", giftLine()}});
        if (!base::RunLoop::main().runUntil(
                [&] {
                    if (room->list) maxRows = std::max(maxRows, room->list->messageArray().size());
                    return room->lines == kLines;
                },
                300)) {
            state.SkipWithError("flood not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    if (withList) state.counters["max_rows"] = double(maxRows);
    model->dispose();
    if (room->list) room->list->timeInvalied();
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    base::setLogSink(previous);
}

void BM_ConnectionDelivery(benchmark::State& state) { flood(state, false, "3001"); }
void BM_StreamerChatList(benchmark::State& state) { flood(state, true, "3002"); }
BENCHMARK(BM_ConnectionDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StreamerChatList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
