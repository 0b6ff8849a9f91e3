// Reading a 5 MB text file into the scratch list.
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A text of 5 MB in lines of 20 to 99 characters with CR LF ends; returns its path.
std::string WriteFiveMegabytes()
{
    const char* base = std::getenv("TMPDIR");
    std::string path =
        std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/scrivel-bench-5mb.txt";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return std::string();
    long written = 0;
    unsigned seed = 1;
    while (written < 5L * 1024 * 1024) {
        seed = seed * 1103515245 + 12345;
        int len = 20 + static_cast<int>(seed >> 16) % 80;
        std::string line;
        for (int i = 0; i < len; ++i)
            line.push_back(static_cast<char>(i % 7 == 6 ? ' ' : 'a' + (i * 13 + len) % 26));
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        written += static_cast<long>(line.size());
    }
    std::fclose(out);
    return path;
}

void BM_ReadTextFile5MB(benchmark::State& state)
{
    static const std::string path = WriteFiveMegabytes();
    if (path.empty()) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    HeadlessReset();
    HeapInit(64 * 1024 * 1024);
    MemReserve = 4096;
    ScratchFirst = nullptr;
    ScratchLast = nullptr;
    int64_t lines = 0;
    for (auto _ : state) {
        ReadTextFile(path);
        lines = 0;
        for (LineRec* line = ScratchFirst; line != nullptr; line = line->Next)
            ++lines;
        FreeScratch();
    }
    state.SetBytesProcessed(state.iterations() * 5L * 1024 * 1024);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadTextFile5MB)->Unit(benchmark::kMillisecond);

} // namespace
