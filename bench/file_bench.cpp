// Loading and saving through the file commands on real files in a temporary directory: ^K O of
// a 5 MB text, ^K S of it (with the ".BAK" backup and the commit to the disk), and ^K O of the
// 100,000-line text of 60-character lines up to the first complete window.
#include "bench_support.h"
#include "shell/editor_state.h"

#include <benchmark/benchmark.h>

namespace {

// 85,000 lines of 20 to 99 characters with CR LF ends: about 5 MB.
constexpr int FiveMegabyteLines = 85000;
constexpr char FiveMegabyteFile[] = "FIVE.TXT";
constexpr int HundredThousandLines = 100000;
constexpr char HundredThousandFile[] = "LINES100K.TXT";

int64_t FiveMegabytes()
{
    static const int64_t bytes =
        BenchDir().empty() ? -1 : WriteTextFile(FiveMegabyteFile, FiveMegabyteLines, 20, 99);
    return bytes;
}

// ^K O with the name answered, through the main loop until the idle step has drawn the window.
// Each run replaces the text the last one loaded.
void LoadBench(benchmark::State& state, const char* name, int lines, int64_t bytes)
{
    if (bytes <= 0) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    StartBenchEditor();
    std::string keys = std::string(KeyLoadFile) + name + "\r";
    for (auto _ : state)
        TypeAndRun(keys);
    if (TextLineCount() != lines)
        state.SkipWithError("the text did not load whole");
    else if (!WindowShowsText())
        state.SkipWithError("the window does not show the text");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["lines"] = lines;
}

void BM_LoadFile5MB(benchmark::State& state)
{
    LoadBench(state, FiveMegabyteFile, FiveMegabyteLines, FiveMegabytes());
}
BENCHMARK(BM_LoadFile5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAndShow100000Lines(benchmark::State& state)
{
    static const int64_t bytes =
        BenchDir().empty() ? -1 : WriteTextFile(HundredThousandFile, HundredThousandLines, 60, 60);
    LoadBench(state, HundredThousandFile, HundredThousandLines, bytes);
}
BENCHMARK(BM_LoadAndShow100000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// ^K S of the loaded 5 MB text: the old ".BAK" deleted, the file renamed to it, the text written,
// committed to the disk and closed.
void BM_SaveText5MB(benchmark::State& state)
{
    int64_t bytes = FiveMegabytes();
    if (bytes <= 0) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    StartBenchEditor();
    TypeAndRun(std::string(KeyLoadFile) + FiveMegabyteFile + "\r");
    for (auto _ : state) {
        TextChanged = true;
        TypeAndRun(KeySaveText);
    }
    if (TextChanged)
        state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveText5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
