// Text going into the search field, whose bar is asked about every change: a paste of 8,000 and of 64,000
// characters (one committed text, as the executable's `type` command puts it in), and the same texts typed
// key by key through the test driver. The per_char counter is the CPU time per character; it should not grow
// with the length (within 2x from 8,000 to 64,000).
// Load: pin it to one core and note `uptime`. Measured pinned (taskset -c 6), load average 24-29 on 8 shared
// cores: key by key took 83 us a character at 8,000 and 615 us at 64,000 while every key rewrote the whole text
// (to UTF-16 and back) and counted it again; now 113-158 ns and 148-152 ns. The paste, one edit either way:
// 12-13 ns a character before, 10-15 ns now.
#include "discovery/JSearchViews.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

#include <benchmark/benchmark.h>

namespace {

// Chinese with a little ASCII, as a pasted chat line: two of every three characters are Chinese.
std::string textOf(int64_t characters)
{
    std::string s;
    for (int64_t i = 0; i < characters; ++i) s += i % 3 == 2 ? "a" : "主";
    return s;
}

struct SearchBarOnScreen {
    SearchBarOnScreen()
    {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        ui::Application::shared().reset();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
        bar = JSearchBar::make({0, 64, 375, 50});
        window->addSubview(bar);
        field().becomeFirstResponder();
    }
    ~SearchBarOnScreen()
    {
        field().resignFirstResponder();
        window.reset();
        ui::Application::shared().reset();
    }
    ui::TextField& field() { return *bar->searchTextField; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<JSearchBar> bar;
};

// `put` gives the whole text to the field's first responder: as one paste, or key by key.
void BM_IntoSearchField(benchmark::State& state, bool (*put)(const std::string&))
{
    SearchBarOnScreen screen;
    const std::string text = textOf(state.range(0));
    for (auto _ : state) {
        screen.field().setText("");
        if (!put(text)) state.SkipWithError("text refused");
    }
    if (screen.field().text() != text) state.SkipWithError("the field does not hold the text");
    state.counters["per_char"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_IntoSearchField, paste, &ui::testing::typeCommitted)
    ->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IntoSearchField, keys, &ui::testing::type)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
