// What the chat views pay per message. The chat list: one message through the list (row with badges, name
// and emoji runs; the cap, which drops the oldest 15 rows at every 66th; telling the table about the new row;
// the scroll to the end) with the list at its 65-row steady state, beside laying out the same text alone in a
// bare rich-text container. At that steady state the list composes new rows in the storage and badges of the
// rows it dropped (as it does in a busy room); the bare container is a new one each time. Load: one core, no
// I/O. The comment engine: a feed
// tick that starts a comment in a free lane, one that finds every lane busy, and starting a comment alone.
#include "chat/QBDanmu.h"
#include "chat/QBDanmuChannel.h"
#include "chat/QBDanmuHolder.h"
#include "chat/QBDanmuVO.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/ui/RichText.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<ChatMsgVO> line(int i) {
    auto m = std::make_shared<ChatMsgVO>();
    m->setValuesForKeysWithDictionary(base::Value{{"uid", "9"}, {"username", "观众" + std::to_string(i)},
                                                  {"content", "主播好厉害[f:1]今天玩什么游戏呀[f:2]"},
                                                  {"fan_lv", "5"}, {"fan_name", "铁粉"}, {"is_fg", 1}});
    return m;
}

void BM_ChatListMessage(benchmark::State& state) {
    base::testing::ScopedHome home;
    auto list = std::make_shared<QBPlayerLiveBottomChatTableView>(ui::Rect{0, 0, 375, 260});
    std::vector<std::shared_ptr<ChatMsgVO>> lines;
    for (int i = 0; i < 100; ++i) lines.push_back(line(i));
    for (int i = 0; i < 65; ++i) list->loadingChatRoomDataWithModel(lines[size_t(i)], 0);
    size_t i = 0;
    for (auto _ : state) list->loadingChatRoomDataWithModel(lines[i++ % lines.size()], 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatListMessage);

// Composing and laying out the row alone (its badges built new), without the table's part that follows it.
void BM_ChatRowCompose(benchmark::State& state) {
    base::testing::ScopedHome home;
    auto list = std::make_shared<QBPlayerLiveBottomChatTableView>(ui::Rect{0, 0, 375, 260});
    auto m = line(1);
    for (auto _ : state) benchmark::DoNotOptimize(list->creatTextContainerWithModel(*m, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatRowCompose);

// The same visible text and emoji laid out alone: the floor the list is measured against.
void BM_BareContainerLayout(benchmark::State& state) {
    const std::string name = " 观众1: ", text = "主播好厉害[f:1]今天玩什么游戏呀[f:2]";
    for (auto _ : state) {
        ui::RichTextContainer row;
        row.appendText(name, ui::Font::system(13));
        row.appendText(text, ui::Font::system(13));
        row.addImage("a1", {17, 17}, {6 + 5, 5});
        row.addImage("a2", {17, 17}, {6 + 18, 5});
        row.characterSpacing = 0;
        benchmark::DoNotOptimize(row.layoutForWidth(375));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareContainerLayout);

std::shared_ptr<QBDanmuVO> comment(int i) {
    auto m = std::make_shared<ChatMsgVO>();
    m->content = "第" + std::to_string(i) + "条弹幕[f:3]";
    return QBDanmuVO::initWithBaseVO(m);
}

// A tick that hands a comment to a free lane (9 lanes of a 375-point layer; lanes are freed by hand so
// every tick finds one).
void BM_FeedTickStartsComment(benchmark::State& state) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useVirtualClock(true);
    QBDanmu danmu;
    danmu.danmuHolder()->initFrame({0, 0, 667, 375});
    int i = 0;
    for (auto _ : state) {
        danmu.addDanmu(comment(i++));
        danmu.feed();
        state.PauseTiming();
        for (const auto& lane : danmu.danmuHolder()->channelList()) lane->setIsBusy(false);
        if (i % 1000 == 0) base::RunLoop::main().advance(20);  // let runs end so pools recycle
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    danmu.dispose();
    base::RunLoop::main().reset();
}
BENCHMARK(BM_FeedTickStartsComment);

// A tick that finds every lane busy with 100 comments waiting.
void BM_FeedTickAllBusy(benchmark::State& state) {
    base::RunLoop::main().reset();
    base::RunLoop::main().useVirtualClock(true);
    QBDanmu danmu;
    danmu.danmuHolder()->initFrame({0, 0, 667, 375});
    for (const auto& lane : danmu.danmuHolder()->channelList()) lane->setIsBusy(true);
    for (int i = 0; i < 100; ++i) danmu.addDanmu(comment(i));
    for (auto _ : state) danmu.feed();
    state.SetItemsProcessed(state.iterations());
    danmu.dispose();
    base::RunLoop::main().reset();
}
BENCHMARK(BM_FeedTickAllBusy);

} // namespace

BENCHMARK_MAIN();
