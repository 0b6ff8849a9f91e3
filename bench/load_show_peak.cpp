// One ^K O of the 100,000-line text of 60-character lines in a fresh process, up to the first
// complete window, with its time and the process's peak resident memory. Run as
//   load_show_peak        writes LINES100K.TXT into a fresh temporary directory and loads it
//   load_show_peak FILE   loads FILE (a name the editor's prompt takes)
// The text file is written by a process of its own first, so that its buffers are not counted.
#include "bench_support.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Lines = 100000;

} // namespace

int main(int argc, char** argv)
{
    std::string name;
    if (argc > 1) {
        name = argv[1];
    } else {
        // Writes the file only, then loads it in a new process.
        std::string self = std::filesystem::absolute(argv[0]).string();
        if (BenchDir().empty() || WriteTextFile("LINES100K.TXT", Lines, 60, 60) <= 0) {
            std::fprintf(stderr, "cannot write the text file\n");
            return 1;
        }
        std::printf("wrote %s/LINES100K.TXT\n", BenchDir().c_str());
        std::fflush(stdout);
        std::string again = self + " " + BenchDir() + "/LINES100K.TXT";
        return std::system(again.c_str()) == 0 ? 0 : 1;
    }
    int64_t startKiB = PeakResidentKiB();
    StartBenchEditor();
    int64_t startedKiB = PeakResidentKiB();
    auto start = std::chrono::steady_clock::now();
    TypeAndRun(std::string(KeyLoadFile) + name + "\r");
    auto end = std::chrono::steady_clock::now();
    int64_t peakKiB = PeakResidentKiB();
    int lines = TextLineCount();
    bool shown = WindowShowsText();
    std::printf("lines loaded            %d%s\n", lines, lines == Lines ? "" : " (NOT WHOLE)");
    std::printf("window drawn            %s\n", shown ? "yes" : "NO");
    std::printf("load and first window   %.2f ms\n",
                std::chrono::duration<double, std::milli>(end - start).count());
    std::printf("heap charged            %.2f MiB (%.1f bytes a line)\n",
                static_cast<double>(HeapInUse()) / (1024 * 1024),
                static_cast<double>(HeapInUse()) / lines);
    std::printf("peak RSS at main        %lld KiB\n", static_cast<long long>(startKiB));
    std::printf("peak RSS editor started %lld KiB\n", static_cast<long long>(startedKiB));
    std::printf("peak RSS after load     %lld KiB (+%lld KiB for the load, %.1f bytes a line)\n",
                static_cast<long long>(peakKiB), static_cast<long long>(peakKiB - startedKiB),
                static_cast<double>(peakKiB - startedKiB) * 1024 / lines);
    std::printf("RSS now                 %lld KiB\n", static_cast<long long>(ResidentKiB()));
    return lines == Lines && shown ? 0 : 1;
}
