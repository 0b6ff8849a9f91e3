// Measures the terminal device in a pseudo-terminal (figures only, nothing asserted):
// keystroke-to-screen latency against a bare pty echo, bytes written per typed key in the
// middle of a line and per scrolling line, and CPU used over 10 s of idling.
// Usage: terminal_bench <pc_demo path>, terminal_bench --bytes for the frames' bytes only, or
// terminal_bench --editor <scrivel path> for the real editor
#include "e2e/pty_harness.h"
#include "pc/terminal/terminal_output.h"
#include "terminal/process_figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double NowMicros()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Median microseconds from writing a key to the first byte of the answer.
double MedianLatency(PtyRunRec* run, int keys)
{
    std::vector<double> samples;
    for (int i = 0; i < keys; ++i) {
        (void)PtySettle(run, 30, 2000);
        char key = 'x'; // pc_demo ends on q and acts on b, c, m
        double start = NowMicros();
        if (write(run->Master, &key, 1) != 1)
            break;
        pollfd p{run->Master, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        samples.push_back(NowMicros() - start);
        PtyPump(run, 0);
    }
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? -1 : samples[samples.size() / 2];
}

// Bytes the output writes for a key typed in the middle of a line (the line's tail moves
// right, the status line's column changes, the cursor moves) and for a cursor-down that
// scrolls the text window by one line.
// The bytes as C escapes, for looking at what a frame sends.
std::string Shown(const std::string& bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            text += "\\e";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else {
            text.push_back(static_cast<char>(c));
        }
    }
    return text;
}

bool DumpBytes = false;

void OutputBytes()
{
    static TerminalFrameRec frame;
    static TerminalShownRec shown;
    static TerminalLookRec look;
    BuildTerminalLook(&look, 16, true);
    ForgetShownScreen(&shown);
    frame.Rows = 25;
    frame.Shape = TerminalCursorShape::Block;
    auto put = [&](int row, const std::string& text, uint8_t attr) {
        for (int c = 0; c < 80; ++c)
            frame.Cells[row * 80 + c] = static_cast<uint16_t>(
                attr << 8 | (c < static_cast<int>(text.size()) ? text[c] : ' '));
    };
    put(0, "Line 1     Col 20    Insert", 0x0E);
    for (int r = 2; r < 25; ++r)
        put(r, "line " + std::to_string(r) + ": the quick brown fox jumps over the dog", 0x0E);
    std::string out;
    RenderTerminalFrame(&shown, frame, look, 25, 80, &out);
    out.clear();
    put(0, "Line 1     Col 21    Insert", 0x0E);
    put(10, "line 10: the quick brown xfox jumps over the dog", 0x0E);
    frame.CursorRow = 10;
    frame.CursorCol = 26;
    RenderTerminalFrame(&shown, frame, look, 25, 80, &out);
    std::printf("bytes for a key typed in the middle of a line: %zu\n", out.size());
    if (DumpBytes)
        std::printf("  %s\n", Shown(out).c_str());
    out.clear();
    for (int r = 2; r < 24; ++r)
        std::memcpy(&frame.Cells[r * 80], &frame.Cells[(r + 1) * 80], 160);
    put(24, "line 25: a new line scrolled in at the bottom", 0x0E);
    put(0, "Line 24    Col 21    Insert", 0x0E);
    frame.CursorRow = 24;
    RenderTerminalFrame(&shown, frame, look, 25, 80, &out);
    std::printf("bytes for a cursor-down that scrolls the window: %zu\n", out.size());
    if (DumpBytes)
        std::printf("  %s\n", Shown(out).c_str());
    // The next cursor-down scrolls again: the scroll region is in force already.
    out.clear();
    for (int r = 2; r < 24; ++r)
        std::memcpy(&frame.Cells[r * 80], &frame.Cells[(r + 1) * 80], 160);
    put(24, "line 26: and one more line comes in at the bottom", 0x0E);
    put(0, "Line 25    Col 21    Insert", 0x0E);
    RenderTerminalFrame(&shown, frame, look, 25, 80, &out);
    std::printf("bytes for the next cursor-down that scrolls: %zu\n", out.size());
    if (DumpBytes)
        std::printf("  %s\n", Shown(out).c_str());
}

} // namespace

// The real editor in an 80x25 pty, in a fresh directory holding a 100-line text: latency and
// bytes for a key typed in the middle of a line, bytes for a cursor-down that scrolls, CPU
// while idle. Keys are sent one at a time, each once the screen has settled.
int MeasureEditor(const char* scrivel)
{
    char dir[] = "/tmp/terminal-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0)
        return 1;
    {
        std::ofstream text("TEXT.TXT", std::ios::binary);
        for (int i = 1; i <= 100; ++i)
            text << "line " << i << ": the quick brown fox jumps over the lazy dog\r\n";
    }
    PtyRunRec run;
    if (!PtyStart(&run, scrivel, 25, 80) || !PtyWaitForText(&run, 1, "Quit"))
        return 1;
    PtySend(&run, "\x0bo");
    if (!PtyWaitForText(&run, 0, "Load file"))
        return 1;
    PtySend(&run, "text.txt\r");
    if (!PtyWaitForText(&run, 0, "TEXT.TXT"))
        return 1;
    // To column 20 of line 1: typing there moves the rest of the line right.
    PtySend(&run, std::string(19, '\x04'));
    (void)PtySettle(&run, 100, 5000);
    std::vector<double> latency;
    std::vector<size_t> typedBytes;
    for (int i = 0; i < 100; ++i) {
        size_t before = run.BytesRead;
        double start = NowMicros();
        char key = 'x';
        if (write(run.Master, &key, 1) != 1)
            break;
        pollfd p{run.Master, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        latency.push_back(NowMicros() - start);
        (void)PtySettle(&run, 30, 2000);
        typedBytes.push_back(run.BytesRead - before);
        // Keep the line short of 255 characters: take the character back out unmeasured.
        PtySend(&run, "\x08");
        (void)PtySettle(&run, 30, 2000);
    }
    // Down to the last row of the window, then cursor-downs that scroll.
    PtySend(&run, std::string(22, '\x18'));
    (void)PtySettle(&run, 100, 5000);
    std::vector<size_t> scrollBytes;
    for (int i = 0; i < 50; ++i) {
        size_t before = run.BytesRead;
        PtySend(&run, "\x18");
        (void)PtySettle(&run, 30, 2000);
        scrollBytes.push_back(run.BytesRead - before);
    }
    double cpu0 = CpuSeconds(run.Pid);
    usleep(10 * 1000 * 1000);
    double cpu1 = CpuSeconds(run.Pid);
    std::sort(latency.begin(), latency.end());
    std::sort(typedBytes.begin(), typedBytes.end());
    std::sort(scrollBytes.begin(), scrollBytes.end());
    if (latency.empty() || scrollBytes.empty())
        return 1;
    std::printf("scrivel keystroke-to-screen, median latency: %.1f us\n",
                latency[latency.size() / 2]);
    std::printf("scrivel bytes for a key typed in the middle of a line (median): %zu\n",
                typedBytes[typedBytes.size() / 2]);
    std::printf("scrivel bytes for a cursor-down that scrolls (median): %zu\n",
                scrollBytes[scrollBytes.size() / 2]);
    std::printf("scrivel CPU over 10 s idle: %.3f s\n", cpu1 - cpu0);
    PtySend(&run, "\x0bxn");
    (void)PtyWaitExit(&run);
    PtyStop(&run);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: terminal_bench <pc_demo> | --bytes | --editor <scrivel>\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--editor") == 0)
        return argc < 3 ? 2 : MeasureEditor(argv[2]);
    DumpBytes = std::strcmp(argv[1], "--bytes") == 0;
    OutputBytes();
    if (DumpBytes)
        return 0;

    PtyRunRec echo;
    if (PtyStart(&echo, "/bin/cat", 25, 80)) {
        (void)PtySettle(&echo, 100, 2000);
        std::printf("bare pty echo (cat), median latency: %.1f us\n", MedianLatency(&echo, 200));
        PtyStop(&echo);
    }

    // First screen: from the fork (PtyStart returns right after it; the pty, the emulator
    // and `stty -g` are set up before) to the last row shown; the median of 21 starts.
    std::vector<double> starts;
    for (int i = 0; i < 21; ++i) {
        PtyRunRec first;
        if (!PtyStart(&first, argv[1], 25, 80))
            return 1;
        double start = NowMicros();
        if (!PtyWaitForText(&first, 24, "last row"))
            return 1;
        starts.push_back((NowMicros() - start) / 1000);
        PtySend(&first, "q");
        (void)PtyWaitExit(&first);
        PtyStop(&first);
    }
    std::sort(starts.begin(), starts.end());
    std::printf("first screen complete after (median of 21): %.2f ms\n", starts[10]);
    PtyRunRec run;
    if (!PtyStart(&run, argv[1], 25, 80) || !PtyWaitForText(&run, 24, "last row"))
        return 1;
    std::printf("pc_demo keystroke-to-screen, median latency: %.1f us\n", MedianLatency(&run, 200));
    (void)PtySettle(&run, 200, 5000);
    double cpu0 = CpuSeconds(run.Pid);
    usleep(10 * 1000 * 1000);
    double cpu1 = CpuSeconds(run.Pid);
    std::printf("CPU over 10 s idle: %.3f s\n", cpu1 - cpu0);
    PtySend(&run, "q");
    (void)PtyWaitExit(&run);
    PtyStop(&run);
    return 0;
}
