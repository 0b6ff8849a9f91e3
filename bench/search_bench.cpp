// Search and replace through the largest text we promise to handle, 100,000 lines, on the
// headless PC: finds of a text that is not there (every line scanned) and quiet global
// replaces of a frequent word.
#include "display/prompt_line.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "search/search_replace.h"
#include "shell/editor_state.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

namespace {

constexpr int TextLines = 100000;

// Four lines of prose, about 60 characters each with the line number; "the" stands seven
// times in every four lines, so a replace of it makes 175,000 changes.
const char* const Phrases[] = {
    "the quick brown fox jumps over the lazy dog near the river",
    "a stitch in time saves nine, as the old saying goes today",
    "pack my box with five dozen liquor jugs and then the rest",
    "how vexingly quick daft zebras jump when the night is cold",
};

bool StoreLine(LineRec* line, const std::string& s)
{
    if (!GrowLine(line, static_cast<int16_t>(s.size())))
        return false;
    std::memcpy(ChangeText(line) + 1, s.data(), s.size());
    ChangeText(line)[0] = static_cast<uint8_t>(s.size());
    return true;
}

// Starts the editor once and gives it the 100,000 lines; false when the heap cannot hold them.
bool StartWithText()
{
    static bool started = false;
    static bool ok = false;
    if (started)
        return ok;
    started = true;
    HeadlessReset();
    HeapInit(DefaultHeapBudget);
    StartScrivel();
    LineRec* last = CurLine;
    if (!StoreLine(last, Phrases[0] + std::string(" 0")))
        return false;
    for (int n = 1; n < TextLines; ++n) {
        std::string s = Phrases[n % 4] + std::string(" ") + std::to_string(n);
        LineRec* line = NewLine(static_cast<int16_t>(s.size()));
        if (line == nullptr || !StoreLine(line, s))
            return false;
        line->Prev = last;
        last->Next = line;
        last = line;
    }
    ok = true;
    return ok;
}

LineRec* FirstLine()
{
    LineRec* line = CurLine;
    while (line->Prev != nullptr)
        line = line->Prev;
    return line;
}

LineRec* LastLine()
{
    LineRec* line = CurLine;
    while (line->Next != nullptr)
        line = line->Next;
    return line;
}

void CursorTo(LineRec* line)
{
    TopLine = line;
    CurLine = line;
    CurRow = 1;
    CurCol = 1;
}

// The state the prompts of ^Q F or ^Q A leave behind.
void Prepare(bool replace, const std::string& text, const std::string& with,
             const std::string& options)
{
    LastWasReplace = replace;
    SearchText = text;
    SearchLen = static_cast<int16_t>(text.size());
    ReplaceText = with;
    ReplaceGrowth = static_cast<int16_t>(with.size() - text.size());
    SearchOptions = options;
    ParseOptions();
}

void FindAbsent(benchmark::State& state, const char* text, const char* options, bool fromEnd)
{
    if (!StartWithText()) {
        state.SkipWithError("the heap does not hold the text");
        return;
    }
    Prepare(false, text, "", options);
    LineRec* start = fromEnd ? LastLine() : FirstLine();
    for (auto _ : state) {
        CursorTo(start);
        FindNext(true, false);
        benchmark::DoNotOptimize(SearchFound);
    }
    state.SetItemsProcessed(state.iterations() * TextLines);
}

void BM_FindAbsentText(benchmark::State& state)
{
    FindAbsent(state, "absent text", "", false);
}

void BM_FindAbsentTextNoCase(benchmark::State& state)
{
    FindAbsent(state, "ABSENT TEXT", "N", false);
}

void BM_FindAbsentWord(benchmark::State& state)
{
    FindAbsent(state, "quic", "W", false); // only inside "quick"
}

void BM_FindAbsentTextBackward(benchmark::State& state)
{
    FindAbsent(state, "absent text", "B", true);
}

// Each iteration replaces every "the" and the next one puts them back, so that all do the
// same work; the quiet run's one-second pause passes in virtual time.
void ReplaceBackAndForth(benchmark::State& state, const char* word, const char* with)
{
    if (!StartWithText()) {
        state.SkipWithError("the heap does not hold the text");
        return;
    }
    bool forth = true;
    auto replace = [&forth, word, with] {
        Prepare(true, forth ? word : with, forth ? with : word, "G");
        forth = !forth;
        CursorTo(FirstLine());
        ReplaceLoop(true);
    };
    for (auto _ : state)
        replace();
    state.SetItemsProcessed(state.iterations() * TextLines);
    state.counters["changes"] = std::stod(PromptLine); // "175000 changes made"
    // The next benchmark finds the text as it was.
    if (!forth)
        replace();
}

void BM_ReplaceAllSameLength(benchmark::State& state)
{
    ReplaceBackAndForth(state, "the", "teh");
}

void BM_ReplaceAllGrowingAndBack(benchmark::State& state)
{
    ReplaceBackAndForth(state, "the", "thee");
}

} // namespace

BENCHMARK(BM_FindAbsentText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAbsentTextNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAbsentWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAbsentTextBackward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllSameLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllGrowingAndBack)->Unit(benchmark::kMillisecond);
