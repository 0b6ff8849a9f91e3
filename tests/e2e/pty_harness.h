#pragma once
// The end-to-end harness: a program started in a pseudo-terminal of a chosen size, its
// output read through a real terminal emulator (libvterm), keys and mouse reports sent as
// xterm sends them.
// Rules for callers:
// - Every wait has a timeout (a few seconds) and returns false when it runs out; the
//   screen is pumped while waiting, so nothing is ever a fixed sleep.
// - PtyStop kills the program if it still runs; the fixture calls it in TearDown.
// - The harness keeps the terminal's slave side open, so that `stty -g` can be asked of
//   it before and after the program ran.
// - Modes follows what the program's output did to the terminal's settings, as far as the
//   emulator does not show it.
// - PtyStart makes the program the session leader of its pty: its process group is
//   orphaned, and the kernel drops SIGTSTP sent to it. PtyStartJob runs it as a shell runs
//   a foreground job instead: a small job-control parent leads the session, the program is
//   its own process group in the foreground; the parent takes the terminal back when the
//   program stops, and PtyForeground is the shell's `fg`. Run.Pid is the program either way.

#include "e2e/mode_tracker.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyCellRec {
    char32_t Ch; // ' ' for an empty cell
    // The sixteen terminal colours (ANSI order) for the PC's colours, whichever form drew them
    // (the sixteen, the 256-colour palette's stand-ins, the exact RGB values); other palette
    // indices as they are, -2 the terminal's default, -3 another RGB colour.
    int Fg, Bg;
    int RawFg, RawBg;      // as the output gave them: palette index 0..255, -2, -3 (RGB)
    uint32_t FgRgb, BgRgb; // RGB where Raw is -3
    bool Bold, Underline, Reverse;
};

struct PtyRunRec {
    pid_t Pid = -1;
    int Master = -1;
    int Slave = -1;
    std::string SlaveName;
    VTerm* Vt = nullptr;
    VTermScreen* Screen = nullptr;
    int Rows = 0, Cols = 0;
    bool Exited = false;
    int Status = 0;       // waitpid status once Exited
    bool Stopped = false; // the program is stopped (SIGTSTP)
    bool AltScreen = false;
    bool CursorVisible = true;
    int CursorShape = 0; // VTERM_PROP_CURSORSHAPE_*
    int MouseMode = 0;   // VTERM_PROP_MOUSE_*
    // Set before the start: the terminal has no alternate screen (as the Linux console, or GNU
    // screen with altscreen off), so what the program draws is on the screen the shell goes on
    // with.
    bool NoAltScreen = false;
    int Bells = 0;
    size_t BytesRead = 0;    // all output of the program so far
    std::string SttyAtStart; // `stty -g` of the terminal before the program started
    pid_t JobParent = -1;    // PtyStartJob: the job-control parent (the harness's child)
    int JobStatus = -1;      // PtyStartJob: the program's waitpid statuses, from the parent
    int JobControl = -1;     // PtyStartJob: commands to the parent
    // A slow link: the emulator's answers (device attributes and the like) are kept here
    // instead of going back at once; PtyDeliverAnswers sends them late.
    bool HoldAnswers = false;
    std::string HeldAnswers;
    // The operating system commands the emulator did not know (OSC 52, the clipboard, among
    // them), each whole without ESC ] and its end; and the output not yet fed to the emulator
    // because it ends inside one (libvterm keeps only the last piece of a command split
    // across two writes).
    std::vector<std::string> Oscs;
    std::string Unfed;
    // The modes, title and keyboard settings the output set; the terminal's own settings
    // before the program may be given by ModeTrackerBegin right after the start.
    ModeTrackerRec Modes;
};

constexpr int PtyWaitMs = 5000;

// Starts program (argv[0] = path) in a pseudo-terminal of rows x cols with TERM set to
// xterm-256color, a UTF-8 locale and the extra "NAME=value" settings; args follow argv[0].
[[nodiscard]] bool PtyStart(PtyRunRec* run, const std::string& program, int rows, int cols,
                            const std::vector<std::string>& env = {},
                            const std::vector<std::string>& args = {});
// The same with a job-control parent between the harness and the program.
[[nodiscard]] bool PtyStartJob(PtyRunRec* run, const std::string& program, int rows, int cols,
                               const std::vector<std::string>& env = {});
void PtyStop(PtyRunRec* run);
// PtyStartJob only: the program's process group becomes the terminal's foreground group
// again and gets SIGCONT, as the shell's `fg` does.
void PtyForeground(PtyRunRec* run);

// Reads the program's output into the emulator for up to waitMs (0: what is there now).
// Returns true when output arrived.
bool PtyPump(PtyRunRec* run, int waitMs);
// Pumps until done() holds; false on timeout.
[[nodiscard]] bool PtyWaitFor(PtyRunRec* run, const std::function<bool()>& done,
                              int timeoutMs = PtyWaitMs);
// Waits until text shows on row (0-based; -1: any row).
[[nodiscard]] bool PtyWaitForText(PtyRunRec* run, int row, const std::string& text,
                                  int timeoutMs = PtyWaitMs);
// Waits until the program wrote nothing for quietMs.
[[nodiscard]] bool PtySettle(PtyRunRec* run, int quietMs = 150, int timeoutMs = PtyWaitMs);
// Waits for the program to end (or stop, when stopped is true).
[[nodiscard]] bool PtyWaitExit(PtyRunRec* run, int timeoutMs = PtyWaitMs);
[[nodiscard]] bool PtyWaitStopped(PtyRunRec* run, int timeoutMs = PtyWaitMs);

// Sends the answers held back (HoldAnswers) to the terminal's input, as a slow link delivers
// them: after the program may have ended, when a shell would read them.
void PtyDeliverAnswers(PtyRunRec* run);

// Sends bytes as typed, pumping the output meanwhile so that neither side blocks.
void PtySend(PtyRunRec* run, const std::string& bytes);
// The terminal changes size: the program gets SIGWINCH.
void PtyResize(PtyRunRec* run, int rows, int cols);

// The text of a row as UTF-8, trailing blanks removed.
std::string PtyRowText(PtyRunRec* run, int row);
PtyCellRec PtyCell(PtyRunRec* run, int row, int col);
void PtyCursor(PtyRunRec* run, int* row, int* col);
// All rows, for failure messages.
std::string PtyScreenText(PtyRunRec* run);

// `stty -g` of the terminal, as the shell would see it.
std::string PtyStty(PtyRunRec* run);
// Bytes waiting to be read on the terminal's input side (what a shell would get next).
int PtyPendingInput(PtyRunRec* run);

// Keys and mouse reports as xterm sends them.
std::string XtermMouse(int button, int col, int row, bool press); // 1-based cell, SGR
