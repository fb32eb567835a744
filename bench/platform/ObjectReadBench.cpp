// Reading one wide object (a reply or a stored list of many keys) from JSON and from both property-list forms,
// the same value each time. The read should grow with the keys: 100,000 of them in at most about 15 times the
// time of 10,000 (each report's BigO line fits the growth over the sizes run).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/PropertyList.h"
#include "platform/base/Value.h"

namespace {

base::Value wideObject(int64_t keys) {
    base::Value::object_t members;
    members.reserve(static_cast<size_t>(keys));
    // Kept in the container directly: inserting key by key is what is being measured elsewhere.
    for (int64_t i = 0; i < keys; ++i) {
        base::Value v = i % 2 ? base::Value(i) : base::Value("value " + std::to_string(i));
        members.emplace_back("key" + std::to_string(i), std::move(v));
    }
    return base::Value(std::move(members));
}

enum class Form { Json, Xml, Binary };

std::string encoded(const base::Value& v, Form form) {
    switch (form) {
    case Form::Json: return v.dump();
    case Form::Xml: return base::PropertyList::serialize(v, base::PropertyList::Format::Xml);
    case Form::Binary: return base::PropertyList::serialize(v, base::PropertyList::Format::Binary);
    }
    return {};
}

void readWide(benchmark::State& state, Form form) {
    const int64_t keys = state.range(0);
    const std::string bytes = encoded(wideObject(keys), form);
    // One read first, untimed: the first read of a size mostly waits for the system to hand the process fresh
    // memory (a 100,000-key XML list, more than ten times as long as the reads after it).
    auto read = [&] {
        auto v = form == Form::Json ? base::parseJson(bytes) : base::PropertyList::parse(bytes);
        return v && v->is_object() ? v->size() : 0;
    };
    size_t keysRead = read();
    for (auto _ : state) {
        keysRead = read();
        benchmark::DoNotOptimize(keysRead);
    }
    if (keysRead != static_cast<size_t>(keys)) state.SkipWithError("the object did not read whole");
    state.SetComplexityN(keys);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadJsonObject(benchmark::State& state) { readWide(state, Form::Json); }
void BM_ReadXmlDict(benchmark::State& state) { readWide(state, Form::Xml); }
void BM_ReadBinaryDict(benchmark::State& state) { readWide(state, Form::Binary); }

#define WIDE(bm) BENCHMARK(bm)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond)
WIDE(BM_ReadJsonObject);
WIDE(BM_ReadXmlDict);
WIDE(BM_ReadBinaryDict);

} // namespace

BENCHMARK_MAIN();
