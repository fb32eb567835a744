// A 1,000-room list reply: raw JSON parse (baseline) against reading the reply as the client does
// (validation, null removal) and building the room models.
#include "platform/base/Log.h"
#include "room/QBModelLive.h"
#include "service/BaseModel.h"
#include "service/JSONResponseSerializerWithData.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the reply text once, on the first call, and hands every benchmark the same string, so
// building it is never timed.
const std::string& listReply() {
    static const std::string text = [] {
        base::Value list = base::Value::array();
        for (int i = 0; i < 1000; ++i) {
            std::string cid = std::to_string(3000 + i);
            // Each room mixes numbers sent as strings, plain numbers and a null activity_url, so
            // the reader's null removal has members to drop; is_live is "1" for two of every three
            // rooms (i % 3 nonzero).
            base::Value r = {{"cid", cid}, {"uid", std::to_string(20000 + i)}, {"channel", "房间标题 " + cid},
                             {"content", "欢迎来到直播间，今晚一起上分"}, {"gid", std::to_string(i % 12)},
                             {"gname", "王者荣耀"}, {"username", "主播" + cid}, {"headimg", "/uploads/avatar/" + cid + ".png"},
                             {"img", "/uploads/cover/" + cid + ".jpg"}, {"views", std::to_string(i * 37)},
                             {"is_live", i % 3 ? "1" : "0"}, {"desrc_count", std::to_string(i)},
                             {"experience", std::to_string(i * 11)}, {"defaultBitRate", "SD"}, {"cdn_key", 0},
                             {"cdn_count", "2"}, {"is_activity", "0"}, {"activity_url", nullptr}, {"next_key", 1},
                             {"next_times", 180}};
            list.push_back(r);
        }
        // Status 1 with the room array under data, the shape BaseModel::parsingJSonWithData reads
        // in the second benchmark.
        base::Value reply = {{"status", 1}, {"message", "成功"}, {"data", list}};
        return reply.dump();
    }();
    return text;
}

void BM_RawJsonParse(benchmark::State& state) {
    const std::string& text = listReply();
    for (auto _ : state) benchmark::DoNotOptimize(base::Value::parse(text));
    // Bytes per iteration are the reply's length, so both benchmarks report throughput over the
    // same text.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_RawJsonParse)->Unit(benchmark::kMillisecond);

void BM_ReplyToRoomModels(benchmark::State& state) {
    net::HttpResponse response;
    response.status = 200;
    response.contentType = "application/json";
    // The response is built once outside the loop; each iteration times only reading the reply and
    // building the models.
    response.body = listReply();
    JSONResponseSerializerWithData reader;
    for (auto _ : state) {
        std::optional<QBNetError> error;
        base::Value reply = reader.responseObjectForResponse(response, &error);
        auto rooms = BaseModel::parsingJSonWithData<QBModelLive>(reply);
        // Any count other than 1,000 marks the run failed, so a read that dropped rooms is never
        // reported as fast.
        if (rooms.size() != 1000) state.SkipWithError("wrong room count");
        benchmark::DoNotOptimize(rooms);
    }
    state.SetBytesProcessed(state.iterations() * response.body.size());
}
BENCHMARK(BM_ReplyToRoomModels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
