// The main loop's cost per typed key on the headless device: each key worked off and the
// window redrawn after it, and keys typed ahead in a burst, drawn once at the end.
#include "bench_support.h"
#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"

#include <benchmark/benchmark.h>

namespace {

void StartOnHeadless()
{
    StartBenchEditor(DefaultHeapBudget);
}

// Keys typed into one text before it is started afresh: 100 lines, so that the cost per key
// does not depend on how long the benchmark runs (the line count walks the text).
constexpr int KeysPerText = 61 * 100;

// Scripts one key of a typing pattern, 60 letters and then Enter; every KeysPerText keys the
// editor starts afresh, outside the timing.
void ScriptNextKey(benchmark::State& state, int& n)
{
    if (++n % KeysPerText == 0) {
        state.PauseTiming();
        StartOnHeadless();
        state.ResumeTiming();
    }
    HeadlessKey(n % 61 == 0 ? 0x1C0D : AsciiBiosKey(static_cast<uint8_t>('a' + n % 26)));
}

void BM_TypedKeyWithRedraw(benchmark::State& state)
{
    StartOnHeadless();
    int n = 0;
    for (auto _ : state) {
        ScriptNextKey(state, n);
        RunUntilIdle();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedKeyWithRedraw);

void BM_TypedAheadBurstOf100(benchmark::State& state)
{
    StartOnHeadless();
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            ScriptNextKey(state, n);
        RunUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TypedAheadBurstOf100);

} // namespace
