// ^K C of a 10,000-line block through the main loop, with the idle step that follows it (the
// line recount, the block flags of the new block and the window redraw).
#include "bench_support.h"
#include "pc/headless/headless_device.h"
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

namespace {

constexpr int BigBlockLines = 150000;
// Room for the text (some 10 MB in the heap's terms) and its copies while the block is taken.
constexpr int64_t BigBlockHeap = 256 * 1024 * 1024;
constexpr uint16_t BiosKeyAltBackspace = 0x0E00;
constexpr uint16_t BiosKeyRedo = 0x1615; // ^U
constexpr char BigFile[] = "BLOCK150K.TXT";

// The 150,001-line text loaded, lines 1..150,000 marked as the block (its end mark in column 1
// of the last line); false when it could not be set up.
bool LoadAndMarkTheBigBlock()
{
    static const bool written =
        !BenchDir().empty() && WriteTextFile(BigFile, BigBlockLines + 1, 20, 99) > 0;
    if (!written)
        return false;
    StartBenchEditor(BigBlockHeap);
    TypeAndRun(std::string(KeyLoadFile) + BigFile + "\r");
    MarkTheBlock();
    return TextLineCount() == BigBlockLines + 1;
}

void Undo()
{
    HeadlessKey(BiosKeyAltBackspace);
    RunUntilIdle();
}

void Redo()
{
    HeadlessKey(BiosKeyRedo);
    RunUntilIdle();
}

// ^K Y of 150,000 lines, the idle redraw included; between the rounds an undo, untimed.
void BM_DeleteBlock150000Lines(benchmark::State& state)
{
    if (!LoadAndMarkTheBigBlock()) {
        state.SkipWithError("cannot load and mark the 150,000 lines");
        return;
    }
    for (auto _ : state) {
        TypeAndRun(KeyDeleteBlock);
        state.PauseTiming();
        bool deleted = TextLineCount() == 1;
        Undo();
        if (!deleted || TextLineCount() != BigBlockLines + 1)
            state.SkipWithError("^K Y or its undo did not take the 150,000 lines");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BigBlockLines);
}
BENCHMARK(BM_DeleteBlock150000Lines)->Unit(benchmark::kMillisecond);

// The undo of that ^K Y (Alt-Backspace), the idle redraw included; between the rounds a redo.
void BM_UndoDeleteBlock150000Lines(benchmark::State& state)
{
    if (!LoadAndMarkTheBigBlock()) {
        state.SkipWithError("cannot load and mark the 150,000 lines");
        return;
    }
    TypeAndRun(KeyDeleteBlock);
    for (auto _ : state) {
        Undo();
        state.PauseTiming();
        bool back = TextLineCount() == BigBlockLines + 1;
        Redo();
        if (!back || TextLineCount() != 1)
            state.SkipWithError("the undo or its redo did not take the 150,000 lines");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BigBlockLines);
}
BENCHMARK(BM_UndoDeleteBlock150000Lines)->Unit(benchmark::kMillisecond);

// The redo of it (^U).
void BM_RedoDeleteBlock150000Lines(benchmark::State& state)
{
    if (!LoadAndMarkTheBigBlock()) {
        state.SkipWithError("cannot load and mark the 150,000 lines");
        return;
    }
    TypeAndRun(KeyDeleteBlock);
    Undo();
    for (auto _ : state) {
        Redo();
        state.PauseTiming();
        bool gone = TextLineCount() == 1;
        Undo();
        if (!gone || TextLineCount() != BigBlockLines + 1)
            state.SkipWithError("the redo or its undo did not take the 150,000 lines");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BigBlockLines);
}
BENCHMARK(BM_RedoDeleteBlock150000Lines)->Unit(benchmark::kMillisecond);

} // namespace
