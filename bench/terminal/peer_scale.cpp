// The scaling run of peer_bench: scrivel, jstar, e3ws, nano and vim on texts of 1,000 to
// 1,000,000 lines, each size in a fresh process of each editor, the operations of a long
// session one after the other: load, a typed key, a search that finds nothing, the end of the
// text, replace-all, a typed key with the whole text marked as the block, a block copy of half
// the text, a block delete of half, inserting the text's file (^K R) at the top, a save. Every
// time runs from the write of the timed key to the last byte before the screen stood still.
// The work directory is on tmpfs (/dev/shm), so that a save is the editor's work alone;
// PEER_SCALE_DIR puts it elsewhere (on a disk, where a save that fsyncs waits for it).
#include "terminal/peer_scale.h"

#include "e2e/pty_harness.h"
#include "terminal/peer_session.h"
#include "terminal/process_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// How one editor does each operation. A key string is sent as it is; a function drives prompts
// (answered after the screen settles) up to the timed key, which it returns.
struct ScaleEditorRec {
    std::string Name;
    std::string Path;
    bool CrLf = false;
    std::function<void(PtyRunRec*, const std::string&, int)> LoadPrompt; // up to the Enter
    std::string TypePrep, TypeDone; // around typing (vim: insert mode and back)
    std::string Backspace;
    std::string Top, Bottom;
    std::function<void(PtyRunRec*, int, int)> GoToLine; // line, settle ms
    std::string SearchStart, SearchEnd;
    // Up to the timed key; null: the editor has no such operation.
    std::function<std::string(PtyRunRec*, int)> ReplaceAll;
    // What the screen shows once the replace is done, when it then waits (scrivel shows the
    // count for a second before its last redraw): the time runs to its showing.
    std::string ReplaceDone;
    std::string MarkBegin, MarkEnd; // empty: no block that stays marked while typing
    std::string Copy;               // the timed key(s) of a block copy, at the cursor
    std::string Delete;
    // The whole copy or delete of lines 1..n as one command (vim), instead of the marks.
    std::function<std::string(int)> CopyLines, DeleteLines;
    std::function<std::string(PtyRunRec*, const std::string&, int)> Insert; // up to the Enter
    std::function<std::string(PtyRunRec*, int)> Save;
};

std::vector<ScaleEditorRec> ScaleEditors(const std::string& scrivel)
{
    std::vector<ScaleEditorRec> list;
    ScaleEditorRec s;
    s.Name = "scrivel";
    s.Path = scrivel;
    s.CrLf = true;
    s.LoadPrompt = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, "\x0bo", settle);
        Answer(run, f, settle);
    };
    s.Backspace = "\x7f";
    s.Top = "\x11r";
    s.Bottom = "\x11"
               "c";
    s.GoToLine = [](PtyRunRec* run, int line, int settle) {
        Answer(run, "\x0fn", settle);
        Answer(run, std::to_string(line) + "\r", settle);
    };
    s.SearchStart = "\x11"
                    "fabsent text\r";
    s.SearchEnd = "\r";
    s.ReplaceAll = [](PtyRunRec* run, int settle) {
        Answer(run,
               "\x11"
               "a",
               settle);
        Answer(run, "lorem\r", settle);
        Answer(run, "LOREM\r", settle);
        Answer(run, "g", settle);
        return std::string("\r");
    };
    s.ReplaceDone = " changes made";
    s.MarkBegin = "\x0b"
                  "b";
    s.MarkEnd = "\x0b"
                "k";
    s.Copy = "\x0b"
             "c";
    s.Delete = "\x0by";
    s.Insert = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, "\x0br", settle);
        Answer(run, f, settle);
        return std::string("\r");
    };
    s.Save = [](PtyRunRec*, int) { return std::string("\x0bs"); };
    list.push_back(s);
    // PEER_SCALE_BEFORE: an earlier build of scrivel beside this one, for before and after.
    if (const char* before = getenv("PEER_SCALE_BEFORE")) {
        ScaleEditorRec b = s;
        b.Name = "before";
        b.Path = before;
        list.push_back(b);
    }

    ScaleEditorRec j = s;
    j.Name = "jstar";
    j.Path = "";
    j.CrLf = false;
    j.LoadPrompt = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run,
               "\x0b"
               "e",
               settle);
        Answer(run, f, settle);
    };
    j.GoToLine = [](PtyRunRec* run, int line, int settle) {
        Answer(run, "\x11i", settle);
        Answer(run, std::to_string(line) + "\r", settle);
    };
    j.ReplaceAll = [](PtyRunRec* run, int settle) {
        Answer(run,
               "\x11"
               "a",
               settle);
        Answer(run, "lorem\r", settle);
        Answer(run, "r\r", settle);
        // It asks at the first match; R does the rest.
        Answer(run, "LOREM\r", settle);
        return std::string("r");
    };
    j.Save = [](PtyRunRec* run, int settle) {
        Answer(run,
               "\x0b"
               "d",
               settle);
        return std::string("\r");
    };
    list.push_back(j);

    ScaleEditorRec e = j;
    e.Name = "e3ws";
    // Started without a file it asks for one at once.
    e.LoadPrompt = [](PtyRunRec* run, const std::string& f, int settle) { Answer(run, f, settle); };
    e.ReplaceAll = nullptr;
    e.ReplaceDone.clear();
    e.Save = [](PtyRunRec*, int) { return std::string("\x0bs"); };
    list.push_back(e);

    ScaleEditorRec n;
    n.Name = "nano";
    n.LoadPrompt = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, "\x12", settle);
        Answer(run, f, settle);
    };
    n.Backspace = "\x7f";
    n.Top = "\x1b\\";
    n.Bottom = "\x1b/";
    n.GoToLine = [](PtyRunRec* run, int line, int settle) {
        Answer(run, "\x1f", settle);
        Answer(run, std::to_string(line) + "\r", settle);
    };
    n.SearchStart = "\x17"
                    "absent text";
    n.SearchEnd = "\r";
    n.ReplaceAll = [](PtyRunRec* run, int settle) {
        Answer(run, "\x1c", settle);
        Answer(run, "lorem\r", settle);
        Answer(run, "LOREM\r", settle);
        return std::string("a");
    };
    n.MarkBegin = "\x1b"
                  "a";
    n.MarkEnd = "";
    // The marked text into the cut buffer and back at the cursor: nano's copy.
    n.Copy = "\x1b"
             "6";
    n.Delete = "\x0b";
    n.Insert = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, "\x12", settle);
        Answer(run, f, settle);
        return std::string("\r");
    };
    n.Save = [](PtyRunRec* run, int settle) {
        // The text read into the empty buffer has no name yet.
        Answer(run, "\x0f", settle);
        Answer(run, "saved.txt", settle);
        return std::string("\r");
    };
    list.push_back(n);

    ScaleEditorRec v;
    v.Name = "vim";
    v.LoadPrompt = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, ":e " + f, settle);
    };
    v.TypePrep = "i";
    v.TypeDone = "\x1b";
    v.Backspace = "\x7f";
    v.Top = "gg";
    v.Bottom = "G";
    v.GoToLine = [](PtyRunRec* run, int line, int settle) {
        Answer(run, ":" + std::to_string(line) + "\r", settle);
    };
    v.SearchStart = "/absent text";
    v.SearchEnd = "\r";
    v.ReplaceAll = [](PtyRunRec* run, int settle) {
        Answer(run, ":%s/lorem/LOREM/g", settle);
        return std::string("\r");
    };
    v.CopyLines = [](int lines) { return ":1," + std::to_string(lines) + "t$\r"; };
    v.DeleteLines = [](int lines) { return ":1," + std::to_string(lines) + "d\r"; };
    v.Insert = [](PtyRunRec* run, const std::string& f, int settle) {
        Answer(run, ":0r " + f, settle);
        return std::string("\r");
    };
    v.Save = [](PtyRunRec* run, int settle) {
        Answer(run, ":w", settle);
        return std::string("\r");
    };
    list.push_back(v);

    return Installed(list);
}

std::string TextName(int lines, bool crlf)
{
    return std::string(crlf ? "CR" : "") + "scale" + std::to_string(lines) + ".txt";
}

// Lines of 58 to 64 characters: a seven-digit number, then words (with "lorem" in most).
void WriteScaleTexts(const std::vector<int>& sizes)
{
    for (int size : sizes) {
        uint32_t seed = 12345;
        std::ofstream lf("orig/" + TextName(size, false), std::ios::binary);
        std::ofstream crlf("orig/" + TextName(size, true), std::ios::binary);
        for (int i = 1; i <= size; ++i) {
            std::string line = BenchTextLine(i, 7, &seed);
            lf << line << '\n';
            crlf << line << "\r\n";
        }
    }
}

// Every session starts from the text as written, alone in the directory: what an editor saved,
// or left behind (vim's swap files, joe's locks), is gone.
void FreshDirectory(const std::string& file)
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "orig")
            std::filesystem::remove_all(entry.path());
    std::filesystem::copy_file("orig/" + file, file);
}

// Watches the directory for files written, so that a save is timed to its last write.
int WatchWrites()
{
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0)
        inotify_add_watch(fd, ".", IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY);
    return fd;
}

// Whether a file other than a swap file was written since the last look.
bool WrittenSince(int fd)
{
    bool written = false;
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            std::string name = ev->len > 0 ? ev->name : "";
            if (name.size() < 4 || (name.compare(name.size() - 4, 4, ".swp") != 0 &&
                                    name.compare(name.size() - 4, 4, ".swx") != 0))
                written = true;
            p += sizeof(inotify_event) + ev->len;
        }
    }
    return written;
}

// Milliseconds from writing keys to the last byte of the screen or the last write of a file,
// whichever came later, before quietMs of neither.
double TimeToSaved(PtyRunRec* run, const std::string& keys, int quietMs, int watch)
{
    (void)WrittenSince(watch);
    double start = NowMs();
    if (write(run->Master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        return -1;
    double last = start;
    double end = start + 30000;
    while (!run->Exited) {
        double now = NowMs();
        int wait = static_cast<int>(std::ceil(quietMs - (now - last)));
        if (wait <= 0 || now > end)
            break;
        pollfd p[2] = {{run->Master, POLLIN, 0}, {watch, POLLIN, 0}};
        if (poll(p, 2, wait) > 0) {
            if ((p[0].revents & POLLIN) != 0 && PtyPump(run, 0))
                last = NowMs();
            if ((p[1].revents & POLLIN) != 0 && WrittenSince(watch))
                last = NowMs();
        }
    }
    return last - start;
}

using Figures = std::map<std::string, double>;

// PEER_BENCH_SHOW=2: the screen after every operation.
void ShowAfter(PtyRunRec* run, const char* what)
{
    const char* show = getenv("PEER_BENCH_SHOW");
    if (show != nullptr && std::string(show) == "2")
        std::fprintf(stderr, "after %s:\n%s\n", what, PtyScreenText(run).c_str());
}

// The median of n typed keys, each taken back out unmeasured, to the screen standing still.
double TypedKeys(PtyRunRec* run, const ScaleEditorRec& e, int n)
{
    Answer(run, e.TypePrep);
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        double ms = TimeToStable(run, "x", 30);
        if (ms < 0)
            break;
        times.push_back(ms);
        Answer(run, e.Backspace, 30);
    }
    Answer(run, e.TypeDone);
    return Median(times);
}

// One size in a fresh process of one editor: every operation, in the order of the header.
void MeasureSize(const ScaleEditorRec& e, int lines, Figures* f)
{
    // A long text makes every editor slower to answer; the quiet that ends an operation grows
    // with it, so that no long pause inside one is taken for its end.
    int quiet = lines >= 1000000 ? 1500 : lines >= 100000 ? 500 : 300;
    int settle = lines >= 1000000 ? 600 : lines >= 100000 ? 250 : 150;
    std::string file = TextName(lines, e.CrLf);
    PtyRunRec run;
    // An operation that rang the bell (scrivel's tone for memory short) was refused or cut.
    int bells = 0;
    auto noteBell = [&](const char* key) {
        if (run.Bells > bells)
            (*f)[std::string(key) + "_bell"] = 1;
        bells = run.Bells;
    };
    FreshDirectory(file);
    if (!PtyStart(&run, e.Path, 25, 80, {}, {}))
        return;
    (void)QuietAfter(&run, NowMs(), 300);
    e.LoadPrompt(&run, file, settle);
    (*f)["load"] = TimeToStable(&run, "\r", quiet);
    noteBell("load");
    ShowAfter(&run, "load");
    (*f)["key"] = TypedKeys(&run, e, 20);
    Answer(&run, e.Top, settle);
    Answer(&run, e.SearchStart, settle);
    (*f)["search"] = TimeToStable(&run, e.SearchEnd, quiet);
    ShowAfter(&run, "search");
    Answer(&run, e.Top, settle);
    (*f)["end"] = TimeToStable(&run, e.Bottom, quiet);
    // Every line begins with its number: the last one on the screen, or the line after it in a
    // status line (e3ws shows the end of the text alone, on an empty screen), means the whole
    // text came.
    bool whole = false;
    for (int row = 0; row < 25; ++row) {
        std::string text = PtyRowText(&run, row);
        whole = whole || text.find(std::to_string(lines)) != std::string::npos ||
                text.find(std::to_string(lines + 1)) != std::string::npos;
    }
    (*f)["loaded"] = whole ? 100 : 0;
    ShowAfter(&run, "end");
    if (e.ReplaceAll != nullptr) {
        Answer(&run, e.Top, settle);
        std::string key = e.ReplaceAll(&run, settle);
        if (e.ReplaceDone.empty()) {
            (*f)["replace"] = TimeToStable(&run, key, quiet);
        } else {
            double start = NowMs();
            Send(&run, key);
            if (PtyWaitForText(&run, 0, e.ReplaceDone, 30000))
                (*f)["replace"] = NowMs() - start;
            (void)QuietAfter(&run, NowMs(), quiet);
        }
        ShowAfter(&run, "replace");
    }
    if (!e.MarkBegin.empty()) {
        // The whole text as the block; the key typed at its top (nano: its end, where the
        // mark's region ends at the cursor).
        Answer(&run, e.Top, settle);
        Answer(&run, e.MarkBegin, settle);
        Answer(&run, e.Bottom, settle);
        if (!e.MarkEnd.empty()) {
            Answer(&run, e.MarkEnd, settle);
            Answer(&run, e.Top, settle);
        }
        (*f)["key_block"] = TypedKeys(&run, e, 20);
        if (e.MarkEnd.empty())
            Answer(&run, e.MarkBegin, settle); // the mark off again
    }
    // A copy of the first half to the end of the text.
    int half = lines / 2;
    if (e.CopyLines != nullptr) {
        Answer(&run, e.Top, settle);
        (*f)["copy"] = TimeToStable(&run, e.CopyLines(half), quiet);
    } else {
        Answer(&run, e.Top, settle);
        Answer(&run, e.MarkBegin, settle);
        e.GoToLine(&run, half + 1, settle);
        if (!e.MarkEnd.empty()) {
            Answer(&run, e.MarkEnd, settle);
            Answer(&run, e.Bottom, settle);
            (*f)["copy"] = TimeToStable(&run, e.Copy, quiet);
        } else {
            double cut = TimeToStable(&run, e.Copy, quiet);
            Answer(&run, e.Bottom, settle);
            (*f)["copy"] = cut + TimeToStable(&run, "\x15", quiet);
        }
    }
    noteBell("copy");
    ShowAfter(&run, "copy");
    (*f)["key_copy"] = TypedKeys(&run, e, 10);
    // The first half deleted.
    if (e.DeleteLines != nullptr) {
        Answer(&run, e.Top, settle);
        (*f)["delete"] = TimeToStable(&run, e.DeleteLines(half), quiet);
    } else {
        Answer(&run, e.Top, settle);
        Answer(&run, e.MarkBegin, settle);
        e.GoToLine(&run, half + 1, settle);
        if (!e.MarkEnd.empty())
            Answer(&run, e.MarkEnd, settle);
        (*f)["delete"] = TimeToStable(&run, e.Delete, quiet);
    }
    noteBell("delete");
    ShowAfter(&run, "delete");
    // The text's own file inserted at the top.
    Answer(&run, e.Top, settle);
    std::string enter = e.Insert(&run, file, settle);
    (*f)["insert"] = TimeToStable(&run, enter, quiet);
    noteBell("insert");
    ShowAfter(&run, "insert");
    (*f)["key_insert"] = TypedKeys(&run, e, 10);
    std::string save = e.Save(&run, settle);
    int watch = WatchWrites();
    (*f)["save"] = TimeToSaved(&run, save, quiet, watch);
    close(watch);
    (*f)["rss"] = static_cast<double>(PeakRssKiB(run.Pid)) * 1024 / 1e6;
    // The session ends with the text twice over (half copied, half deleted, the file read in):
    // the largest file saved (swap files aside) holds that much when the editor kept all of it.
    uintmax_t saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            saved = std::max(saved, entry.file_size());
    (*f)["kept"] = 100.0 * static_cast<double>(saved) /
                   (2.0 * static_cast<double>(std::filesystem::file_size("orig/" + file)));
    if (getenv("PEER_BENCH_SHOW") != nullptr)
        std::fprintf(stderr, "%s %d:\n%s\n", e.Name.c_str(), lines, PtyScreenText(&run).c_str());
    PtyStop(&run);
}

struct ScaleMetricRec {
    const char* Key;
    const char* Label;
    // Timed on the text as an earlier operation left it: of no worth where the editor did not
    // keep the whole text. Every figure is of no worth where the text did not load whole.
    bool AfterChanges;
};

const ScaleMetricRec ScaleMetrics[] = {
    {"load", "load (ms)", false},
    {"key", "typed key after the load (ms)", false},
    {"search", "search that finds nothing (ms)", false},
    {"end", "end of text (ms)", false},
    {"replace", "replace-all, \"lorem\" (ms)", false},
    {"key_block", "typed key, whole text marked (ms)", false},
    {"copy", "block copy of half (ms)", true},
    {"key_copy", "typed key after the copy (ms)", true},
    {"delete", "block delete of half (ms)", true},
    {"insert", "^K R of the text's file at the top (ms)", true},
    {"key_insert", "typed key after ^K R (ms)", true},
    {"save", "save (ms)", true},
    {"rss", "peak RSS at the end (MB)", true},
    {"kept", "the text saved, % of what it should be", false},
};

} // namespace

int RunScale(const std::string& scrivel, int rounds, const std::string& names,
             const std::vector<int>& sizes)
{
    // PEER_SCALE_DIR: where the work directory goes instead (a disk, for saves that fsync).
    const char* parent = getenv("PEER_SCALE_DIR");
    std::string pattern =
        std::string(parent != nullptr ? parent : "/dev/shm") + "/peer-scale-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (mkdtemp(dir.data()) == nullptr || chdir(dir.data()) != 0)
        return 1;
    std::printf("work directory: %s\n", dir.data());
    setenv("HOME", dir.data(), 1);
    std::filesystem::create_directory("orig");
    WriteScaleTexts(sizes);
    std::vector<ScaleEditorRec> editors = ScaleEditors(scrivel);
    if (!names.empty())
        std::erase_if(editors, [&](const ScaleEditorRec& e) {
            return ("," + names + ",").find("," + e.Name + ",") == std::string::npos;
        });
    // all[size][editor]: the figures of each round.
    std::vector<std::vector<std::vector<Figures>>> all(
        sizes.size(), std::vector<std::vector<Figures>>(editors.size()));
    for (int r = 0; r < rounds; ++r) {
        for (size_t z = 0; z < sizes.size(); ++z) {
            for (size_t k = 0; k < editors.size(); ++k) {
                size_t i = (k + static_cast<size_t>(r)) % editors.size();
                std::fprintf(stderr, "round %d: %s, %d lines\n", r + 1, editors[i].Name.c_str(),
                             sizes[z]);
                Figures f;
                MeasureSize(editors[i], sizes[z], &f);
                all[z][i].push_back(f);
            }
        }
    }
    // One table a size; then every median as "size editor metric value" for the plots.
    std::string data;
    for (size_t z = 0; z < sizes.size(); ++z) {
        std::printf("\n%d lines, median of %d rounds\n\n| operation | ", sizes[z], rounds);
        for (const ScaleEditorRec& e : editors)
            std::printf("%s | ", e.Name.c_str());
        std::printf("best peer | scrivel / best |\n|---|");
        for (size_t i = 0; i < editors.size(); ++i)
            std::printf("---|");
        std::printf("---|---|\n");
        for (const ScaleMetricRec& m : ScaleMetrics) {
            std::printf("| %s | ", m.Label);
            double best = NAN, own = NAN;
            std::string bestName;
            for (size_t i = 0; i < editors.size(); ++i) {
                std::vector<double> keptRounds;
                for (const Figures& f : all[z][i])
                    if (f.count("kept") != 0)
                        keptRounds.push_back(f.at("kept"));
                double kept = Median(keptRounds);
                bool lost = m.AfterChanges && !(kept > 99.5 && kept < 100.5);
                int cut = 0;
                for (const Figures& f : all[z][i])
                    cut += f.count("loaded") != 0 && f.at("loaded") < 100 ? 1 : 0;
                lost = lost || (cut > 0 && std::string(m.Key) != "kept");
                std::vector<double> v;
                for (const Figures& f : all[z][i]) {
                    auto it = f.find(m.Key);
                    if (it != f.end() && it->second >= 0)
                        v.push_back(it->second);
                }
                double x = Median(v);
                if (std::isnan(x)) {
                    std::printf("- | ");
                    continue;
                }
                int belled = 0;
                for (const Figures& f : all[z][i])
                    belled += f.count(std::string(m.Key) + "_bell") != 0 ? 1 : 0;
                std::printf(x < 10 ? "%.2f" : "%.1f", x);
                if (belled > 0)
                    std::printf(" (bell in %d)", belled);
                if (cut > 0)
                    std::printf(" (not all loaded) | ");
                else
                    std::printf(lost ? " (text lost) | " : " | ");
                if (lost)
                    continue;
                char line[160];
                std::snprintf(line, sizeof line, "%d %s %s %.4f\n", sizes[z],
                              editors[i].Name.c_str(), m.Key, x);
                data += line;
                if (editors[i].Name == "scrivel")
                    own = x;
                else if (editors[i].Name != "before" && std::string(m.Key) != "kept" &&
                         (std::isnan(best) || x < best))
                    best = x, bestName = editors[i].Name;
            }
            std::printf("%s | ", bestName.c_str());
            if (best > 0 && !std::isnan(own))
                std::printf("%.2f |\n", own / best);
            else
                std::printf("- |\n");
        }
    }
    // How each time grows: the slope of log time against log lines between two sizes (1: in
    // proportion to the lines, 0: not at all, 2: with their square).
    if (sizes.size() >= 3) {
        std::printf("\ngrowth slopes, %d -> %d / %d -> %d lines\n\n| operation | ",
                    sizes[sizes.size() - 3], sizes[sizes.size() - 2], sizes[sizes.size() - 2],
                    sizes.back());
        for (const ScaleEditorRec& e : editors)
            std::printf("%s | ", e.Name.c_str());
        std::printf("\n|---|");
        for (size_t i = 0; i < editors.size(); ++i)
            std::printf("---|");
        std::printf("\n");
        for (const ScaleMetricRec& m : ScaleMetrics) {
            if (std::string(m.Key) == "kept")
                continue;
            std::printf("| %s | ", m.Label);
            for (size_t i = 0; i < editors.size(); ++i) {
                std::vector<double> at;
                for (size_t z = sizes.size() - 3; z < sizes.size(); ++z) {
                    std::vector<double> v;
                    for (const Figures& f : all[z][i])
                        if (f.count(m.Key) != 0 && f.at(m.Key) > 0)
                            v.push_back(f.at(m.Key));
                    at.push_back(Median(v));
                }
                auto slope = [&](size_t a, size_t b) {
                    return std::log(at[b] / at[a]) /
                           std::log(static_cast<double>(sizes[sizes.size() - 3 + b]) /
                                    static_cast<double>(sizes[sizes.size() - 3 + a]));
                };
                double s1 = slope(0, 1), s2 = slope(1, 2);
                if (std::isnan(s1) || std::isnan(s2))
                    std::printf("- | ");
                else
                    std::printf("%.2f / %.2f | ", s1, s2);
            }
            std::printf("\n");
        }
    }
    if (const char* out = getenv("PEER_SCALE_DATA")) {
        std::ofstream(out) << data;
    }
    std::filesystem::remove_all(dir.data());
    return 0;
}
