// ^K C of a 10,000-line block through the main loop, with the idle step that follows it (the
// line recount, the block flags of the new block and the window redraw).
#include "bench_support.h"
#include "shell/editor_state.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int BlockLines = 10000;
constexpr char BlockFile[] = "BLOCK10K.TXT";

// The block: lines 1..10,000 whole (its end mark in column 1 of line 10,001, the last line);
// the cursor at the start of the last line, where ^K C puts the copy.
void MarkTheBlock()
{
    TypeAndRun(std::string(KeyTopOfText) + KeyBlockBegin + KeyEndOfText + KeyStartOfLine +
               KeyBlockEnd);
}

void BM_CopyBlock10000Lines(benchmark::State& state)
{
    static const bool written =
        !BenchDir().empty() && WriteTextFile(BlockFile, BlockLines + 1, 20, 99) > 0;
    if (!written) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    StartBenchEditor();
    TypeAndRun(std::string(KeyLoadFile) + BlockFile + "\r");
    MarkTheBlock();
    // One copy and its removal, checked, before the timing.
    TypeAndRun(KeyCopyBlock);
    bool copied = TextLineCount() == 2 * BlockLines + 1;
    TypeAndRun(KeyDeleteBlock);
    if (!copied || TextLineCount() != BlockLines + 1) {
        state.SkipWithError("^K C did not copy the 10,000 lines");
        return;
    }
    MarkTheBlock();
    for (auto _ : state) {
        TypeAndRun(KeyCopyBlock);
        state.PauseTiming();
        // The copy is the shown block now: ^K Y takes it out again.
        TypeAndRun(KeyDeleteBlock);
        MarkTheBlock();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BlockLines);
}
BENCHMARK(BM_CopyBlock10000Lines)->Unit(benchmark::kMillisecond);

} // namespace
