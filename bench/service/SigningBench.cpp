// Signing a typical request: the parameters of a room-detail request of a signed-in user.
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"

#include <benchmark/benchmark.h>

static void BM_SignRoomDetailRequest(benchmark::State& state) {
    const std::string url = HttpConstant::get_api_channelDetail();
    // The parameters of a signed-in user's room-detail request; the temporary openid is computed
    // once here, outside the timed loop.
    base::Value params = {{"refer", "ios"}, {"cid", "3001"}, {"post_data", "1"}, {"uid", "10001"},
                          {"mp_openid", QBHttpManager::getTempOpenid("10001")}};
    // Each iteration signs the same URL and parameters, so only getEncryptedURL is timed.
    for (auto _ : state) benchmark::DoNotOptimize(HttpEncryptHelper::getEncryptedURL(url, params));
}
BENCHMARK(BM_SignRoomDetailRequest);

static void BM_SignSearchWithChineseText(benchmark::State& state) {
    const std::string url = HttpConstant::get_api_searchList();
    // Chinese text containing a space as the keyword, beside the ASCII-only parameters of the
    // first benchmark.
    base::Value params = {{"refer", "ios"}, {"kw", "王者荣耀 今晚上分"}, {"total_page", "2"}};
    for (auto _ : state) benchmark::DoNotOptimize(HttpEncryptHelper::getEncryptedURL(url, params));
}
BENCHMARK(BM_SignSearchWithChineseText);

BENCHMARK_MAIN();
