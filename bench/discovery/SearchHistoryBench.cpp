// One search at 1,000 history entries: the text moves to the front and the whole history file is rewritten
// atomically, beside writing the same 1,000-text array as an XML property list with libplist directly
// (to a temporary file, flushed to disk and renamed over the target, as the history's own write does). Target: at most 1.5 times the direct write.
// Unsanitized RelWithDebInfo build, shared 8-core machine, 3 rounds of 5 repetitions (per-round medians):
// at load average 7-9: wall 0.77/0.82/1.01 ms (min/median/max) against 0.70/0.71/0.82 ms direct (1.17x), CPU 0.54
// against 0.45 ms (1.19x); before the history was written straight from its texts with one table pass: wall 1.04
// against 0.73 ms (1.42x), CPU 0.74 against 0.45 ms (1.63x). At load 14-21 the fsync makes wall times 1.3-10 ms
// either way; CPU there was 1.08-1.14x (before: 1.6-1.7x).
#include "discovery/JSearchDatabase.h"
#include "discovery/JSearchViews.h"
#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/base/testing/ScopedHome.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {

std::vector<std::string> texts()
{
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) out.push_back("搜索记录 " + std::to_string(i));
    return out;
}

void BM_SearchAtThousandEntries(benchmark::State& state)
{
    base::testing::ScopedHome home;
    std::filesystem::create_directories(base::AppFolders::documents());
    JSearchDatabase::share().insertOneHistoryWithRecord(texts());
    auto table = JHistoryTableView::make({0, 0, 375, 553});
    if (table->historyArray().size() != 1000) state.SkipWithError("history not read");
    int i = 0;
    for (auto _ : state) {
        // An older entry comes back to the front each time: remove, insert, whole-file rewrite.
        table->addOneHistoryRecordWithString("搜索记录 " + std::to_string(999 - (i++ % 500)));
    }
}

void BM_LibplistDirectWrite(benchmark::State& state)
{
    base::testing::ScopedHome home;
    std::filesystem::create_directories(base::AppFolders::documents());
    std::string path = JSearchDatabase::historyPath();
    auto list = texts();
    for (auto _ : state) {
        plist_t array = plist_new_array();
        for (const auto& t : list) plist_array_append_item(array, plist_new_string(t.c_str()));
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(array, &xml, &length);
        std::string tmp = path + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "wb");
        std::fwrite(xml, 1, length, f);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
        std::rename(tmp.c_str(), path.c_str());
        std::free(xml);
        plist_free(array);
    }
}

BENCHMARK(BM_SearchAtThousandEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibplistDirectWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
