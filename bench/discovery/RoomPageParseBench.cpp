// A 1,000-room /channels/channelpage reply turned into room entries, beside a plain parse of the same text
// into a JSON value (the floor any reader pays). Both start from the reply's text; the entries side also
// fills one model per room through the field table. Target: entries at most twice the plain parse.
// Unsanitized RelWithDebInfo build, shared 8-core machine at load average 10-12, 5 rounds of 5 repetitions
// (per-round medians, min/median/max): entries 8.9/10.0/11.1 ms, the client's own parse 8.9/9.2/9.7 ms (1.08x),
// nlohmann's default JSON type 8.0/8.3/8.5 ms (1.21x).
#include "discovery/RoomListEntries.h"
#include "platform/base/Value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

const std::string& replyText()
{
    static const std::string text = [] {
        base::Value list = base::Value::array();
        for (int i = 0; i < 1000; ++i) {
            std::string cid = std::to_string(4000 + i);
            list.push_back(base::Value{{"id", cid}, {"cid", cid}, {"uid", std::to_string(20000 + i)},
                                       {"channel", "刀塔天梯局" + std::to_string(i)}, {"gid", "23"}, {"gname", "DOTA2"},
                                       {"username", "主播" + std::to_string(i)}, {"nickname", "主播" + std::to_string(i)},
                                       {"img", "http://127.0.0.1:8080/uploads/discovery/cover/" + cid + ".png"},
                                       {"image", "http://127.0.0.1:8080/uploads/discovery/cover/" + cid + ".png"},
                                       {"head_img", "http://127.0.0.1:8080/uploads/discovery/avatar/1.png"},
                                       {"views", std::to_string(1000 + i)}, {"is_live", i % 5 ? "1" : "0"},
                                       {"screenType", 0}});
        }
        base::Value reply{{"status", 1}, {"message", "成功"}, {"data", base::Value{{"list", list}, {"allPage", 84}}}};
        return reply.dump();
    }();
    return text;
}

void BM_PlainParse(benchmark::State& state)
{
    const std::string& text = replyText();
    for (auto _ : state) {
        auto value = base::Value::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// The same text into nlohmann's default JSON type (sorted objects), which the client does not use: the floor of
// a raw parse with no insertion order kept.
void BM_RawNlohmannParse(benchmark::State& state)
{
    const std::string& text = replyText();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ReplyToEntries(benchmark::State& state)
{
    const std::string& text = replyText();
    for (auto _ : state) {
        auto entries = NewRoomListModel::parsingJSonWithData(base::Value::parse(text));
        benchmark::DoNotOptimize(entries);
        if (entries.size() != 1000) state.SkipWithError("wrong number of entries");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawNlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyToEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
