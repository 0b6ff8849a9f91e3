// Search and replace through the largest text we promise to handle: 100,000 lines on the
// headless PC. Prints the best and the median time of each operation.

#include "pc/headless_device.h"
#include "pc/heap.h"
#include "search/search_replace.h"
#include "shell/editor_state.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int TextLines = 100000;
// 100,000 lines of about 60 characters take about 8 MB of records and buffers.
constexpr int64_t BenchHeap = 32 * 1024 * 1024;
constexpr int Runs = 15;

const char* const Phrases[] = {
    "the quick brown fox jumps over the lazy dog near the river",
    "a stitch in time saves nine, as the old saying goes today",
    "pack my box with five dozen liquor jugs and then the rest",
    "how vexingly quick daft zebras jump when the night is cold",
};

bool BuildText()
{
    LineRec* last = CurLine;
    for (int n = 0; n < TextLines; ++n) {
        std::string s = Phrases[n % 4] + std::string(" ") + std::to_string(n);
        LineRec* line = n == 0 ? last : NewLine(static_cast<int16_t>(s.size()));
        if (line == nullptr || !GrowLine(line, static_cast<int16_t>(s.size())))
            return false;
        std::memcpy(line->Text + 1, s.data(), s.size());
        line->Text[0] = static_cast<uint8_t>(s.size());
        if (n > 0) {
            line->Prev = last;
            last->Next = line;
            last = line;
        }
    }
    return true;
}

LineRec* FirstLine()
{
    LineRec* line = CurLine;
    while (line->Prev != nullptr)
        line = line->Prev;
    return line;
}

void ToStart()
{
    TopLine = FirstLine();
    CurLine = TopLine;
    CurRow = 1;
    CurCol = 1;
}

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

template <typename Step> void Measure(const char* what, Step step)
{
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run) {
        ToStart();
        auto start = std::chrono::steady_clock::now();
        step();
        auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s best %8.3f ms   median %8.3f ms\n", what, ms.front(), ms[ms.size() / 2]);
}

} // namespace

int main()
{
    HeadlessReset();
    HeapInit(BenchHeap);
    StartScrivel();
    if (!BuildText()) {
        std::printf("the heap does not hold %d lines\n", TextLines);
        return 1;
    }
    std::printf("%d lines, %lld bytes of heap in use\n", TextLines,
                static_cast<long long>(HeapInUse()));

    Prepare(false, "absent text", "", "");
    Measure("find an absent text", [] { FindNext(true, false); });
    Prepare(false, "ABSENT TEXT", "", "N");
    Measure("find an absent text, N", [] { FindNext(true, false); });
    Prepare(false, "absent", "", "W");
    Measure("find an absent word, W", [] { FindNext(true, false); });
    Prepare(false, "absent text", "", "B");
    Measure("find an absent text backward, from the last line", [] {
        while (CurLine->Next != nullptr)
            CurLine = CurLine->Next;
        TopLine = CurLine;
        FindNext(true, false);
    });

    // "the" stands once or twice in three lines of four: about 150,000 matches. Each run
    // replaces them and the next run puts them back, so every run does the same work.
    bool forth = true;
    Measure("global replace the -> teh (same length), quiet", [&forth] {
        Prepare(true, forth ? "the" : "teh", forth ? "teh" : "the", "GW");
        forth = !forth;
        ReplaceLoop(true);
    });
    forth = true;
    Measure("global replace the -> thee (growing), quiet", [&forth] {
        Prepare(true, forth ? "the" : "thee", forth ? "thee" : "the", "GW");
        forth = !forth;
        ReplaceLoop(true);
    });
    return 0;
}
