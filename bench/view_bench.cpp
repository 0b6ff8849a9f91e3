// The screen view on a long text: the window redraw and the line recount with the cursor on the
// last of 30,000 lines, and what a cursor key there costs through the main loop.
#include "bench_support.h"
#include "display/screen_view.h"
#include "pc/headless/headless_device.h"
#include "shell/editor_state.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ViewLines = 30000;
constexpr char ViewFile[] = "VIEW30K.TXT";

// The editor with the 30,000-line text loaded by ^K O and the cursor at its end (^Q C).
bool StartAtEndOf30000Lines(benchmark::State& state)
{
    static const bool written =
        !BenchDir().empty() && WriteTextFile(ViewFile, ViewLines, 20, 99) > 0;
    if (!written) {
        state.SkipWithError("cannot write the text file");
        return false;
    }
    StartBenchEditor();
    TypeAndRun(std::string(KeyLoadFile) + ViewFile + "\r");
    TypeAndRun(KeyEndOfText);
    if (TextLineCount() != ViewLines || CurLineNo != ViewLines) {
        state.SkipWithError("the text did not load whole");
        return false;
    }
    return true;
}

void BM_Redraw30000LinesAtEnd(benchmark::State& state)
{
    if (!StartAtEndOf30000Lines(state))
        return;
    for (auto _ : state)
        Redraw();
    state.counters["rows"] = WinBottom - WinTop;
}
BENCHMARK(BM_Redraw30000LinesAtEnd)->Unit(benchmark::kMicrosecond);

void BM_CountLineNo30000LinesAtEnd(benchmark::State& state)
{
    if (!StartAtEndOf30000Lines(state))
        return;
    for (auto _ : state) {
        CountLineNo();
        benchmark::DoNotOptimize(CurLineNo);
    }
    if (CurLineNo != ViewLines)
        state.SkipWithError("CountLineNo gave a wrong figure");
    state.SetItemsProcessed(state.iterations() * ViewLines);
}
BENCHMARK(BM_CountLineNo30000LinesAtEnd)->Unit(benchmark::kMicrosecond);

// Left and Right by turns on the last line: each key worked off, then the idle step's line
// recount and window redraw.
void BM_CursorKeyAt30000LinesEnd(benchmark::State& state)
{
    if (!StartAtEndOf30000Lines(state))
        return;
    bool left = true;
    for (auto _ : state) {
        HeadlessKey(left ? 0x4B00 : 0x4D00);
        left = !left;
        RunUntilIdle();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorKeyAt30000LinesEnd)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

constexpr int MillionLines = 1000000;
constexpr char MillionFile[] = "LINES1M.TXT";

// Enter in the middle of the last of 1,000,000 lines of 60 characters, then Backspace, which
// joins them again: two steps of the undo history that change the links, each worked off to
// the idle editor. What the history adds here is the list of the text's lines it keeps.
void BM_EnterAndBackspaceAt1000000LinesEnd(benchmark::State& state)
{
    static const bool written =
        !BenchDir().empty() && WriteTextFile(MillionFile, MillionLines, 60, 60) > 0;
    if (!written) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    StartBenchEditor(256 * 1024 * 1024);
    TypeAndRun(std::string(KeyLoadFile) + MillionFile + "\r");
    TypeAndRun(std::string(KeyEndOfText) + KeyStartOfLine + "\x0fi30\r"); // ^O I 30
    if (TextLineCount() != MillionLines) {
        state.SkipWithError("the text did not load whole");
        return;
    }
    for (auto _ : state) {
        TypeAndRun("\r\x08");
    }
    if (TextLineCount() != MillionLines)
        state.SkipWithError("Enter and Backspace did not give the text back");
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EnterAndBackspaceAt1000000LinesEnd)->Unit(benchmark::kMillisecond);

} // namespace
