// The pending-receipt store on disk. Load: a store already holding N records (N = 1 to 10,000), each with a
// receipt body of about 1 KiB of Base64, as a user with many unconfirmed purchases would have; each write merges
// the writer's one new record with all of them and replaces the file atomically. Compared like with like: the
// same store sizes for the launch read, the screen's merged write and the confirmation's delete.
//
// Launch read, per record at 100 / 1,000 / 10,000 records (optimised unsanitised clang build, taskset -c 6,
// 3 rounds interleaved with the build before, load 8.4-9.5 on 8 cores):
//   libplist's binary parser and its tree, then the value: 2.7-3.3 / 2.7-3.3 / 5.5-5.9 us (10,000 at 1.8-2.0x
//     of 100; the growth was the allocator and page faults of the second tree and its copies, not an algorithm)
//   our own reader straight into the value:               1.7 / 1.1-1.3 / 1.4-1.8 us (0.9-1.1x)
#include "me/RechargeDatabase.h"
#include "platform/base/Log.h"
#include "platform/base/testing/ScopedHome.h"

#include <benchmark/benchmark.h>

namespace {

RechargeDatabase::Records records(int n)
{
    RechargeDatabase::Records list;
    std::string body = "{\"receipt-data\":\"" + std::string(1024, 'Q') + "\"}";
    for (int i = 0; i < n; ++i)
        list.push_back(ModelRechargeRecords::initWithOrderid("QB" + std::to_string(i), body, "10001"));
    return list;
}

void BM_LaunchRead(benchmark::State& state)
{
    base::testing::ScopedHome home;
    RechargeDatabase::share().insertOneRechargeRecord(records(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(RechargeDatabase::share().readAllRechargeRecords());
}

void BM_MergedWrite(benchmark::State& state)
{
    base::testing::ScopedHome home;
    RechargeDatabase::share().insertOneRechargeRecord(records(static_cast<int>(state.range(0))));
    auto mine = records(1);
    for (auto _ : state) RechargeDatabase::share().insertOneRechargeRecord(mine);
}

void BM_ConfirmedDelete(benchmark::State& state)
{
    base::testing::ScopedHome home;
    auto stored = records(static_cast<int>(state.range(0)));
    RechargeDatabase::share().insertOneRechargeRecord(stored);
    auto extra = records(1);
    for (auto _ : state) {
        state.PauseTiming();
        RechargeDatabase::share().insertOneRechargeRecord(extra);
        state.ResumeTiming();
        RechargeDatabase::share().deleteRechargeRecords({extra[0]->recordId});
    }
}

} // namespace

BENCHMARK(BM_LaunchRead)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergedWrite)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfirmedDelete)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv)
{
    // The store logs every write; the console is not what is measured.
    base::setLogSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
