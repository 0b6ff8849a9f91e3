#include "bench_support.h"

#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

void StartBenchEditor(int64_t heapBudget)
{
    HeadlessReset();
    HeapInit(heapBudget);
    StartScrivel();
    RunUntilIdle();
}

void RunUntilIdle()
{
    while (!QuitFlag) {
        bool idle = HeadlessPending() == 0 && !InputPending() && KeyHead == KeyTail &&
                    (MenuActive || !RedrawNeeded);
        if (idle)
            return;
        MainLoopPass();
    }
}

void TypeAndRun(const std::string& keys)
{
    HeadlessType(keys.c_str());
    RunUntilIdle();
}

namespace {

std::string& MadeDir()
{
    static std::string dir;
    return dir;
}

// The directory and the files the benchmarks wrote go when the program ends.
void RemoveBenchDir()
{
    std::error_code err;
    std::filesystem::remove_all(MadeDir(), err);
}

} // namespace

const std::string& BenchDir()
{
    static bool tried = false;
    std::string& dir = MadeDir();
    if (tried)
        return dir;
    tried = true;
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path root = base != nullptr && *base != 0 ? base : "/tmp";
    std::error_code err;
    for (int i = 0; i < 1000; ++i) {
        std::filesystem::path candidate = root / ("scrivel-bench-" + std::to_string(i));
        if (!std::filesystem::create_directory(candidate, err))
            continue;
        dir = candidate.string();
        std::atexit(RemoveBenchDir);
        std::filesystem::current_path(candidate, err);
        if (err)
            dir.clear();
        break;
    }
    return dir;
}

int64_t WriteTextFile(const std::string& name, int lines, int minLength, int maxLength)
{
    FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr)
        return -1;
    int64_t written = 0;
    unsigned seed = 1;
    std::string line;
    for (int n = 0; n < lines; ++n) {
        seed = seed * 1103515245 + 12345;
        int span = maxLength - minLength + 1;
        int len = minLength + static_cast<int>((seed >> 16) % static_cast<unsigned>(span));
        line.clear();
        for (int i = 0; i < len; ++i)
            line.push_back(static_cast<char>(i % 7 == 6 ? ' ' : 'a' + (i * 13 + n) % 26));
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
            std::fclose(out);
            return -1;
        }
        written += static_cast<int64_t>(line.size());
    }
    return std::fclose(out) == 0 ? written : -1;
}

int TextLineCount()
{
    const LineRec* line = CurLine;
    while (line->Prev != nullptr)
        line = line->Prev;
    int n = 0;
    for (; line != nullptr; line = line->Next)
        ++n;
    return n;
}

bool WindowShowsText()
{
    const LineRec* line = TopLine;
    for (int row = WinTop + 1; row <= WinBottom; ++row) {
        std::string expect(VideoCols, ' ');
        if (line != nullptr) {
            expect.replace(0, line->Text[0],
                           std::string(reinterpret_cast<const char*>(line->Text + 1), line->Text[0])
                               .substr(0, VideoCols));
            line = line->Next;
        }
        expect.resize(VideoCols, ' ');
        for (int col = 0; col < VideoCols; ++col) {
            if (static_cast<char>(VideoRam[(row - 1) * VideoCols + col] & 0xFF) != expect[col])
                return false;
        }
    }
    return true;
}

namespace {

int64_t StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            int64_t kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

} // namespace

int64_t PeakResidentKiB()
{
    return StatusKiB("VmHWM:");
}

int64_t ResidentKiB()
{
    return StatusKiB("VmRSS:");
}
