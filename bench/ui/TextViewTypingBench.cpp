// Typing into a text view key by key, 8,000 and 64,000 characters through the test driver: each key is one
// edit, which measures the view's content height. The per_char counter is the CPU time per character; it
// should not grow with the length (within 2x from 8,000 to 64,000).
// Load: pin it to one core and note `uptime`. Measured pinned (taskset -c 6), load average 15-16 on 8 shared
// cores: 129 us a character at 8,000 and 759 us at 64,000 while every key measured the whole text again;
// 114-115 ns and 115-116 ns with the wrapping carried on from the end of the text.
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

#include <benchmark/benchmark.h>

namespace {

void BM_KeysIntoTextView(benchmark::State& state)
{
    base::RunLoop::main().reset();
    base::RunLoop::main().useVirtualClock(true);
    ui::Application::shared().reset();
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    auto view = std::make_shared<ui::TextView>(ui::Rect{10, 100, 355, 120});
    window->addSubview(view);
    view->becomeFirstResponder();
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) text += i % 3 == 2 ? "a" : "主";
    for (auto _ : state) {
        view->setText("");
        if (!ui::testing::type(text)) state.SkipWithError("key refused");
    }
    if (view->text() != text) state.SkipWithError("the view does not hold the keys");
    state.counters["per_char"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    view->resignFirstResponder();
    window.reset();
    ui::Application::shared().reset();
}

BENCHMARK(BM_KeysIntoTextView)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
