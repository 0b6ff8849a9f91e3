// scrivel beside its peer editors (jstar, e3ws, nano, vim), measured from outside in one run:
// each program in an 80x25 pseudo-terminal with TERM=xterm-256color, its output read by a
// terminal emulator (libvterm), the same texts (CR LF line ends for scrivel), three rounds
// in which the programs take turns, the median of the rounds. The floors: `cat` echoing
// through the same pty in raw mode, and floor_editor's start and loads. Figures only; nothing is
// asserted. Usage: peer_bench <scrivel> [rounds [names,...]]; PEER_BENCH_SHOW=1 prints screens; the
// peers are taken from PATH, a missing one is left out. With --scale after <scrivel>, the scaling
// run (peer_scale.h) instead.
#include "e2e/pty_harness.h"
#include "terminal/peer_scale.h"
#include "terminal/peer_session.h"
#include "terminal/process_figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <vterm.h>

namespace {

// How one editor is driven. Prompts are answered after the screen settles; the key whose
// effect is timed is the last one of each command.
struct EditorRec {
    std::string Name;
    std::string Path;
    std::vector<std::string> StartArgs; // on every start (the floor's bytes of first screen)
    bool CrLf = false;
    // Opens a text in a running editor for the session figures (typing, scrolling).
    std::function<void(PtyRunRec*, const std::string&)> Open;
    // Before the timed Enter of a load in a fresh process.
    std::function<void(PtyRunRec*, const std::string&)> LoadPrompt;
    std::string TypePrep;    // before typing (vim: insert mode)
    std::string Backspace;   // takes the typed key back out
    std::string SearchStart; // up to the timed Enter, "absent text" typed into it
    std::string SearchEnd;   // the timed keys of the search
    std::string Top, Bottom; // to the first line; to the end of the text (timed)
    // Deleting the first 150,000 lines of 150,001 as one block, and its undo and redo: the
    // keys up to the timed ones, then the timed ones (empty: not measured).
    std::string MarkBig, DeleteBig, Undo, Redo;
};

std::string FileFor(const EditorRec& e, const std::string& name)
{
    return e.CrLf ? "CR" + name : name;
}

std::vector<EditorRec> Editors(const std::string& scrivel)
{
    std::vector<EditorRec> list;
    EditorRec s;
    s.Name = "scrivel";
    s.Path = scrivel;
    s.CrLf = true;
    s.Open = [](PtyRunRec* run, const std::string& f) {
        Answer(run, "\x0bo");
        Answer(run, f + "\r");
    };
    s.LoadPrompt = [](PtyRunRec* run, const std::string& f) {
        Answer(run, "\x0bo");
        Answer(run, f);
    };
    s.Backspace = "\x7f";
    s.SearchStart = "\x11"
                    "fabsent text\r";
    s.SearchEnd = "\r";
    s.Top = "\x11r";
    s.Bottom = "\x11"
               "c";
    // ^Q R ^K B, ^Q C ^Q S ^K K: the block ends at the start of the last line.
    s.MarkBig = "\x11r\x0b"
                "b\x11"
                "c\x11s\x0bk";
    s.DeleteBig = "\x0by";
    s.Undo = "\x1b\x7f"; // Alt-Backspace as terminals send it
    s.Redo = "\x15";
    list.push_back(s);

    EditorRec j;
    j.Name = "jstar";
    j.Open = nullptr; // the file is given on the command line
    j.LoadPrompt = [](PtyRunRec* run, const std::string& f) {
        Answer(run, "\x0b"
                    "e");
        Answer(run, f);
    };
    j.Backspace = "\x7f";
    j.SearchStart = "\x11"
                    "fabsent text\r";
    j.SearchEnd = "\r";
    j.Top = "\x11r";
    j.Bottom = "\x11"
               "c";
    list.push_back(j);

    EditorRec e = j;
    e.Name = "e3ws";
    // Started without a file it asks for one at once.
    e.LoadPrompt = [](PtyRunRec* run, const std::string& f) { Answer(run, f); };
    list.push_back(e);

    EditorRec n;
    n.Name = "nano";
    n.LoadPrompt = [](PtyRunRec* run, const std::string& f) {
        Answer(run, "\x12");
        Answer(run, f);
    };
    n.Backspace = "\x7f";
    n.SearchStart = "\x17"
                    "absent text";
    n.SearchEnd = "\r";
    n.Top = "\x1b\\";
    n.Bottom = "\x1b/";
    list.push_back(n);

    EditorRec v;
    v.Name = "vim";
    v.LoadPrompt = [](PtyRunRec* run, const std::string& f) { Answer(run, ":e " + f); };
    v.TypePrep = "i";
    v.Backspace = "\x7f";
    v.SearchStart = "/absent text";
    v.SearchEnd = "\r";
    v.Top = "gg";
    v.Bottom = "G";
    v.MarkBig = "gg150000d";
    v.DeleteBig = "d";
    v.Undo = "u";
    v.Redo = "\x12";
    list.push_back(v);

    return Installed(list);
}

// Lines of 58 to 64 characters: a six-digit number, then words.
void WriteTexts()
{
    uint32_t seed = 12345;
    std::vector<std::string> lines;
    for (int i = 1; i <= 150001; ++i)
        lines.push_back(BenchTextLine(i, 6, &seed));
    auto write = [&](const std::string& name, int count) {
        std::ofstream lf(name, std::ios::binary), crlf("CR" + name, std::ios::binary);
        for (int i = 0; i < count; ++i) {
            lf << lines[i] << '\n';
            crlf << lines[i] << "\r\n";
        }
    };
    write("small.txt", 100);
    write("lines20k.txt", 20000);
    write("lines100k.txt", 100000);
    write("lines150k.txt", 150001);
}

// What an editor killed at the end of a session leaves (vim's swap files, joe's locks) would
// make the next one ask questions: only the texts stay.
void RemoveLeftovers()
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() != ".txt" || entry.path().filename().string()[0] == '.')
            std::filesystem::remove_all(entry.path());
}

bool Start(PtyRunRec* run, const EditorRec& e, std::vector<std::string> args = {})
{
    RemoveLeftovers();
    args.insert(args.begin(), e.StartArgs.begin(), e.StartArgs.end());
    return PtyStart(run, e.Path, 25, 80, {}, args);
}

// The figures of one round, by name.
using Figures = std::map<std::string, double>;

// A session with a text open: the session's file is given on the command line, or through
// the editor's own command.
bool OpenSession(PtyRunRec* run, const EditorRec& e, const std::string& file)
{
    if (e.Open == nullptr) {
        if (!Start(run, e, {file}))
            return false;
        (void)QuietAfter(run, NowMs(), 300);
    } else {
        if (!Start(run, e))
            return false;
        (void)QuietAfter(run, NowMs(), 300);
        e.Open(run, file);
    }
    return !run->Exited;
}

void MeasureStartup(const EditorRec& e, Figures* f)
{
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        PtyRunRec run;
        double start = NowMs();
        if (!Start(&run, e))
            return;
        starts.push_back(QuietAfter(&run, start, 250) - start);
        PtyStop(&run);
    }
    (*f)["startup"] = Median(starts);
}

void MeasureTyping(const EditorRec& e, Figures* f)
{
    PtyRunRec run;
    if (!OpenSession(&run, e, FileFor(e, "small.txt")))
        return;
    (*f)["rss_small"] = static_cast<double>(PeakRssKiB(run.Pid)) * 1024 / 1e6;
    Answer(&run, e.TypePrep);
    std::string right = KeyBytes(&run, VTERM_KEY_RIGHT);
    for (int i = 0; i < 19; ++i)
        Send(&run, right);
    (void)QuietAfter(&run, NowMs(), 200);
    std::vector<double> latency, bytes;
    for (int i = 0; i < 100; ++i) {
        size_t before = run.BytesRead;
        double ms = Latency(&run, "x", 30);
        if (ms < 0)
            break;
        latency.push_back(ms);
        bytes.push_back(static_cast<double>(run.BytesRead - before));
        Answer(&run, e.Backspace);
    }
    if (getenv("PEER_BENCH_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n", PtyScreenText(&run).c_str());
    (*f)["echo"] = Median(latency);
    (*f)["typed_bytes"] = Mean(bytes);
    PtyStop(&run);
}

// 200 cursor-downs from the top of 20,000 lines; the figures of keys 31 to 200, which scroll
// in every editor. Then idle CPU.
void MeasureScrolling(const EditorRec& e, Figures* f)
{
    PtyRunRec run;
    if (!OpenSession(&run, e, FileFor(e, "lines20k.txt")))
        return;
    std::vector<double> latency, bytes;
    for (int i = 0; i < 200; ++i) {
        std::string down = KeyBytes(&run, VTERM_KEY_DOWN);
        size_t before = run.BytesRead;
        double ms = Latency(&run, down, 30);
        if (ms < 0)
            break;
        if (i >= 30) {
            latency.push_back(ms);
            bytes.push_back(static_cast<double>(run.BytesRead - before));
        }
    }
    if (getenv("PEER_BENCH_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n", PtyScreenText(&run).c_str());
    (*f)["down"] = Median(latency);
    (*f)["down_bytes"] = Mean(bytes);
    (void)QuietAfter(&run, NowMs(), 500);
    double cpu0 = CpuSeconds(run.Pid);
    usleep(3 * 1000 * 1000);
    PtyPump(&run, 0);
    (*f)["idle_cpu"] = CpuSeconds(run.Pid) - cpu0;
    PtyStop(&run);
}

// A load in a fresh process, from the Enter after the file name to the screen standing still;
// on 100,000 lines, also the peak RSS, a search that finds nothing and the end of the text.
void MeasureLoad(const EditorRec& e, const std::string& file, const std::string& key, Figures* f,
                 bool more)
{
    PtyRunRec run;
    if (!Start(&run, e))
        return;
    (void)QuietAfter(&run, NowMs(), 300);
    e.LoadPrompt(&run, FileFor(e, file));
    (*f)[key] = TimeToStable(&run, "\r");
    if (more) {
        (*f)["rss_100k"] = static_cast<double>(PeakRssKiB(run.Pid)) * 1024 / 1e6;
        Answer(&run, e.Top);
        Answer(&run, e.SearchStart);
        (*f)["search"] = TimeToStable(&run, e.SearchEnd);
        Answer(&run, e.Top);
        (*f)["end"] = TimeToStable(&run, e.Bottom);
        if (getenv("PEER_BENCH_SHOW") != nullptr)
            std::fprintf(stderr, "%s\n", PtyScreenText(&run).c_str());
    }
    PtyStop(&run);
}

// The first 150,000 of 150,001 lines deleted as one block (scrivel ^K Y, vim 150000dd), then
// the undo of it and the redo, each to the screen standing still.
void MeasureUndo(const EditorRec& e, Figures* f)
{
    if (e.DeleteBig.empty())
        return;
    PtyRunRec run;
    if (!OpenSession(&run, e, FileFor(e, "lines150k.txt")))
        return;
    (void)QuietAfter(&run, NowMs(), 500);
    for (char c : e.MarkBig)
        Answer(&run, std::string(1, c));
    (*f)["delete_150k"] = TimeToStable(&run, e.DeleteBig);
    bool deleted = PtyScreenText(&run).find("000001") == std::string::npos;
    (*f)["undo_150k"] = TimeToStable(&run, e.Undo);
    bool back = PtyScreenText(&run).find("000001") != std::string::npos;
    (*f)["redo_150k"] = TimeToStable(&run, e.Redo);
    if (!deleted || !back)
        std::fprintf(stderr, "%s: the delete or its undo did not show\n%s\n", e.Name.c_str(),
                     PtyScreenText(&run).c_str());
    if (getenv("PEER_BENCH_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n", PtyScreenText(&run).c_str());
    PtyStop(&run);
}

double EchoFloor()
{
    PtyRunRec run;
    if (!PtyStart(&run, "/bin/sh", 25, 80, {}, {"-c", "stty raw -echo; exec cat"}))
        return NAN;
    (void)QuietAfter(&run, NowMs(), 200);
    std::vector<double> latency;
    for (int i = 0; i < 200; ++i) {
        double ms = Latency(&run, "x", 10);
        if (ms >= 0)
            latency.push_back(ms);
    }
    PtyStop(&run);
    return Median(latency);
}

// The bytes of scrivel's first screen, which the start's floor writes.
size_t StartBytes(const EditorRec& scrivel)
{
    PtyRunRec run;
    if (!Start(&run, scrivel))
        return 0;
    (void)QuietAfter(&run, NowMs(), 250);
    size_t bytes = run.BytesRead;
    PtyStop(&run);
    return bytes;
}

// The floors of one round: cat echoing, and floor_editor (beside peer_bench) starting with a
// first screen of scrivel's size and loading the texts as an editor must at least, timed as the
// editors are.
Figures Floors(const std::string& floorProgram, size_t startBytes)
{
    Figures f;
    f["echo"] = EchoFloor();
    EditorRec fl;
    fl.Name = "floor";
    fl.Path = floorProgram;
    fl.StartArgs = {std::to_string(startBytes)};
    fl.LoadPrompt = [](PtyRunRec* run, const std::string& name) { Answer(run, name); };
    MeasureStartup(fl, &f);
    MeasureLoad(fl, "lines20k.txt", "load_20k", &f, false);
    MeasureLoad(fl, "lines100k.txt", "load_100k", &f, false);
    return f;
}

struct MetricRec {
    const char* Key;
    const char* Label;
    const char* Format;
};

const MetricRec Metrics[] = {
    {"startup", "startup to a stable screen (ms)", "%.1f"},
    {"echo", "keystroke echo, median (ms)", "%.3f"},
    {"typed_bytes", "bytes per typed key", "%.1f"},
    {"down", "cursor down while scrolling, median (ms)", "%.3f"},
    {"down_bytes", "bytes per cursor-down while scrolling", "%.1f"},
    {"load_20k", "load 20,000 lines, fresh process (ms)", "%.1f"},
    {"load_100k", "load 100,000 lines (6 MB), fresh process (ms)", "%.1f"},
    {"search", "search miss, 100,000 lines (ms)", "%.1f"},
    {"end", "end of text, 100,000 lines (ms)", "%.2f"},
    {"rss_100k", "peak RSS, 100,000 lines (MB)", "%.2f"},
    {"rss_small", "peak RSS, small file (MB)", "%.2f"},
    {"idle_cpu", "CPU over 3 s idle (s)", "%.2f"},
    {"delete_150k", "delete 150,000 lines as one block (ms)", "%.1f"},
    {"undo_150k", "undo of that delete (ms)", "%.1f"},
    {"redo_150k", "redo of it (ms)", "%.1f"},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: peer_bench <scrivel> [rounds]\n");
        return 2;
    }
    std::string scrivel = std::filesystem::absolute(argv[1]).string();
    if (argc > 2 && std::string(argv[2]) == "--scale") {
        std::vector<int> sizes = {1000, 10000, 150000, 1000000};
        if (argc > 5) {
            sizes.clear();
            for (const char* p = argv[5]; *p != 0;) {
                sizes.push_back(std::atoi(p));
                const char* comma = std::strchr(p, ',');
                p = comma != nullptr ? comma + 1 : p + std::strlen(p);
            }
        }
        return RunScale(scrivel, argc > 3 ? std::atoi(argv[3]) : 3, argc > 4 ? argv[4] : "", sizes);
    }
    int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string floorProgram =
        (std::filesystem::absolute(argv[0]).parent_path() / "floor_editor").string();
    char dir[] = "/tmp/peer-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0)
        return 1;
    // The peers start with their installed defaults: no settings of the user's.
    setenv("HOME", dir, 1);
    // scrivel reads its key map from its own directory.
    WriteTexts();
    std::vector<EditorRec> editors = Editors(scrivel);
    if (argc > 3) // only these, e.g. "scrivel,vim"
        std::erase_if(editors, [&](const EditorRec& e) {
            return std::string(",").append(argv[3]).append(",").find("," + e.Name + ",") ==
                   std::string::npos;
        });
    std::vector<std::vector<Figures>> all(editors.size());
    size_t startBytes =
        editors.empty() || editors[0].Name != "scrivel" ? 608 : StartBytes(editors[0]);
    std::vector<Figures> floors;
    for (int r = 0; r < rounds; ++r) {
        floors.push_back(Floors(floorProgram, startBytes));
        for (size_t k = 0; k < editors.size(); ++k) {
            size_t i = (k + static_cast<size_t>(r)) % editors.size();
            const EditorRec& e = editors[i];
            std::fprintf(stderr, "round %d: %s\n", r + 1, e.Name.c_str());
            Figures f;
            MeasureStartup(e, &f);
            MeasureTyping(e, &f);
            MeasureScrolling(e, &f);
            MeasureLoad(e, "lines20k.txt", "load_20k", &f, false);
            MeasureLoad(e, "lines100k.txt", "load_100k", &f, true);
            MeasureUndo(e, &f);
            all[i].push_back(f);
        }
    }
    std::printf("floors, medians of rounds: the echo raw `cat`; the start and the loads "
                "floor_editor, a static program on the same C library writing scrivel's %zu "
                "bytes of first screen, then reading the text whole into fresh memory\n\n",
                startBytes);
    std::printf("| metric | ");
    for (const EditorRec& e : editors)
        std::printf("%s | ", e.Name.c_str());
    std::printf("best peer | scrivel / best | floor | scrivel / floor | scrivel's rounds |\n|---|");
    for (size_t i = 0; i < editors.size(); ++i)
        std::printf("---|");
    std::printf("---|---|---|---|---|\n");
    for (const MetricRec& m : Metrics) {
        std::printf("| %s | ", m.Label);
        double best = NAN;
        std::string bestName;
        double own = NAN;
        std::string spread; // scrivel's figure in each round, for how noisy it is
        for (size_t i = 0; i < editors.size(); ++i) {
            std::vector<double> v;
            for (const Figures& f : all[i]) {
                auto it = f.find(m.Key);
                if (it != f.end())
                    v.push_back(it->second);
            }
            if (editors[i].Name == "scrivel") {
                for (double x : v) {
                    char one[32];
                    std::snprintf(one, sizeof one, m.Format, x);
                    spread += (spread.empty() ? "" : " / ") + std::string(one);
                }
            }
            double x = Median(v);
            if (std::isnan(x))
                std::printf("- | ");
            else
                std::printf(m.Format, x), std::printf(" | ");
            if (editors[i].Name == "scrivel")
                own = x;
            else if (!std::isnan(x) && (std::isnan(best) || x < best))
                best = x, bestName = editors[i].Name;
        }
        std::printf("%s | ", bestName.c_str());
        if (best > 0 && !std::isnan(own))
            std::printf("%.2f | ", own / best);
        else
            std::printf("- | ");
        std::vector<double> fv;
        for (const Figures& f : floors)
            if (auto it = f.find(m.Key); it != f.end())
                fv.push_back(it->second);
        double floor = Median(fv);
        if (std::isnan(floor)) {
            std::printf("- | - | ");
        } else {
            std::printf(m.Format, floor);
            std::printf(" | %.2f | ", own / floor);
        }
        std::printf("%s |\n", spread.c_str());
    }
    std::filesystem::remove_all(dir);
    return 0;
}
