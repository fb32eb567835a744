// Reading a reply whose data is one wide object (every fourth member null), as the client reads every reply:
// parsed, then its null members removed. 100,000 keys should take at most about 15 times as long as 10,000.
#include "service/JSONResponseSerializerWithData.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReadWideReply(benchmark::State& state) {
    const int64_t keys = state.range(0);
    base::Value::object_t data;
    for (int64_t i = 0; i < keys; ++i)
        data.emplace_back("key" + std::to_string(i), i % 4 == 0 ? base::Value() : base::Value("value " + std::to_string(i)));
    net::HttpResponse response;
    response.status = 200;
    response.contentType = "application/json";
    response.body = base::Value{{"status", 1}, {"data", base::Value(std::move(data))}}.dump();
    JSONResponseSerializerWithData reader;
    auto read = [&] {
        std::optional<QBNetError> error;
        return reader.responseObjectForResponse(response, &error)["data"].size();
    };
    size_t kept = read(); // untimed: the first read of a size mostly waits for fresh memory
    for (auto _ : state) {
        kept = read();
        benchmark::DoNotOptimize(kept);
    }
    if (kept != static_cast<size_t>(keys - (keys + 3) / 4)) state.SkipWithError("wrong member count");
    state.SetComplexityN(keys);
}
BENCHMARK(BM_ReadWideReply)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
