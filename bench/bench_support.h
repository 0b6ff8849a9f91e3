#pragma once
// Shared by the view, file and block benchmarks: the editor started on the headless device,
// texts written as real files into a temporary directory that is the current directory, and
// keys worked off by the main loop exactly as typed keys are.

#include <cstdint>
#include <string>

struct LineRec;

// Heap budget of the benchmarks: large enough for the 100,000-line text and a copy of it.
constexpr int64_t BenchHeapBudget = 64 * 1024 * 1024;

// A fresh headless PC with the heap budget and scrivel started on it, drawn and idle.
void StartBenchEditor(int64_t heapBudget = BenchHeapBudget);

// Main-loop passes until every scripted key is worked off and nothing is due: the commands run,
// then the idle step recounts the line number, flags the block and redraws the window.
void RunUntilIdle();

// Each byte of keys typed (control codes as their control keys), then RunUntilIdle.
void TypeAndRun(const std::string& keys);

// A fresh directory under TMPDIR (or /tmp), made the current directory; the same one for the
// whole run. Empty when it cannot be made.
const std::string& BenchDir();

// Writes name in the current directory: lines of the given lengths (each length drawn from
// minLength..maxLength by a fixed sequence, so that every run writes the same bytes), ended by
// CR LF. Returns the bytes written, or -1.
int64_t WriteTextFile(const std::string& name, int lines, int minLength, int maxLength);

// Lines of the text being edited, first to last.
int TextLineCount();

// Every row of the text window in video memory shows its line of the text from TopLine on
// (LeftCol 1), or blanks below the end of the text.
bool WindowShowsText();

// Peak resident set of this process so far (VmHWM), in KiB; -1 when the system does not say.
int64_t PeakResidentKiB();
// Resident set now (VmRSS), in KiB; -1 when the system does not say.
int64_t ResidentKiB();

// Control-key sequences as typed.
constexpr char KeyLoadFile[] = "\x0bo"; // ^K O
constexpr char KeySaveText[] = "\x0bs"; // ^K S
constexpr char KeyBlockBegin[] = "\x0b" // ^K B
                                 "b";
constexpr char KeyBlockEnd[] = "\x0bk"; // ^K K
constexpr char KeyCopyBlock[] = "\x0b"  // ^K C
                                "c";
constexpr char KeyDeleteBlock[] = "\x0by"; // ^K Y
constexpr char KeyTopOfText[] = "\x11r";   // ^Q R
constexpr char KeyEndOfText[] = "\x11"     // ^Q C
                                "c";
constexpr char KeyStartOfLine[] = "\x11s"; // ^Q S
