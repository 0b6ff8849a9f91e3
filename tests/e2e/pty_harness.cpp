/*
 * Runs a program in a pseudo-terminal and plays the terminal for it. OpenPty prepares the pty, a
 * libvterm emulator and the child's environment; a forked child then takes the slave side as its
 * controlling terminal and executes the program. Output comes in through PtyPump, which hands it
 * to the emulator and the mode tracker, while the emulator's callbacks record properties, bells
 * and commands in the caller's PtyRunRec. No thread reads in the background: the waits pump and
 * test in turn, so the record is as fresh as the last pump. The emulator holds a pointer to the
 * record, which must therefore stay at one address until PtyStop.
 */
#include "e2e/pty_harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

extern char** environ;

namespace {

// The steady clock keeps timeouts right when the wall clock is set.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int OnTermProp(VTermProp prop, VTermValue* val, void* user)
{
    auto* run = static_cast<PtyRunRec*>(user);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN: run->AltScreen = val->boolean; break;
    case VTERM_PROP_CURSORVISIBLE: run->CursorVisible = val->boolean; break;
    case VTERM_PROP_CURSORSHAPE: run->CursorShape = val->number; break;
    case VTERM_PROP_MOUSE: run->MouseMode = val->number; break;
    default: break;
    }
    return 1;
}

int OnBell(void* user)
{
    ++static_cast<PtyRunRec*>(user)->Bells;
    return 1;
}

// The text comes with a length, not a terminating null, and is copied because the pointer is
// libvterm's. It arrives in one piece because PtyPump holds back unfinished commands.
int OnOsc(const char* command, size_t n, void* user)
{
    static_cast<PtyRunRec*>(user)->Oscs.emplace_back(command, n);
    return 1;
}

// libvterm stores the pointer to this table, not a copy, so the table must outlive every emulator.
VTermParserCallbacks Fallbacks = [] {
    VTermParserCallbacks c{};
    c.osc = OnOsc;
    return c;
}();

// How much of the output can go to the emulator now: all of it, unless it ends inside an
// operating system command, which waits for its end (a few megabytes at most).
size_t WholeCommands(const std::string& out)
{
    // Only the last command can still be open. Past 8 MiB the wait is given up and the bytes go on
    // as they are.
    size_t start = out.rfind("\x1b]");
    if (start == std::string::npos || out.size() - start > (8u << 20))
        return out.size();
    bool ended = out.find('\a', start) != std::string::npos ||
                 out.find("\x1b\\", start) != std::string::npos;
    // With "ab" followed by ESC ]0;x and no end yet, start is 2: "ab" is fed now and the command
    // waits for a later read to bring its BEL or ESC \.
    return ended ? out.size() : start;
}

VTermScreenCallbacks Callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = OnTermProp;
    c.bell = OnBell;
    return c;
}();

// Answers of the emulator (device attributes and the like) go back to the program.
void Answer(PtyRunRec* run)
{
    char buf[256];
    size_t n;
    while ((n = vterm_output_read(run->Vt, buf, sizeof buf)) > 0) {
        // Held answers are still drained from the emulator, so the loop ends in both cases.
        if (run->HoldAnswers) {
            run->HeldAnswers.append(buf, n);
            continue;
        }
        ssize_t w = write(run->Master, buf, n);
        (void)w;
    }
}

void NoteStatus(PtyRunRec* run, int status)
{
    if (WIFSTOPPED(status)) {
        run->Stopped = true;
    } else if (WIFCONTINUED(status)) {
        run->Stopped = false;
    } else {
        // Both a normal exit and death by a signal end up here; Status keeps the raw waitpid word,
        // to be taken apart with WIFEXITED and the like.
        run->Exited = true;
        run->Status = status;
    }
}

void CheckChild(PtyRunRec* run)
{
    // After the end has been noted the process is reaped, and there is nothing left to wait for.
    if (run->Exited || run->Pid < 0)
        return;
    int status = 0;
    if (run->JobParent > 0) {
        // The job parent sends one int per status. The pipe is non-blocking while the program
        // runs, so the loop ends when it is empty; it also ends at the exit status or when the
        // parent has closed its end.
        while (!run->Exited && read(run->JobStatus, &status, sizeof status) == sizeof status)
            NoteStatus(run, status);
        return;
    }
    pid_t p = waitpid(run->Pid, &status, WNOHANG | WUNTRACED | WCONTINUED);
    if (p == run->Pid)
        NoteStatus(run, status);
}

// Example for the three-byte form: U+2588 becomes E2 96 88.
void AppendUtf8(std::string* out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | c >> 6));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | c >> 12));
        out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

int ColorIndex(const VTermColor& c, bool fg)
{
    // The default test has to come first: a default colour also carries an indexed or RGB type and
    // would otherwise be reported as that.
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return -2;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return -3;
}

// The 256-colour palette's colours that stand for the PC's sixteen, in the PC's order, and
// the PC's own values (direct colour).
const int Pc256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
const uint32_t PcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The PC has blue in bit 0 and red in bit 2, ANSI the reverse, so those two swap while green (2)
// and intensity (8) stay. PC 1 (blue) becomes 4, PC 6 (brown) becomes 3, PC 12 (light red) becomes
// 9.
int AnsiOfPc(int pc)
{
    return (pc & 8) | (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2;
}

// The colour as one of the sixteen terminal colours (ANSI order) where it is a PC colour as
// the 256-colour or the direct form gives it; otherwise as ColorIndex gives it.
int AsSixteen(const VTermColor& c, bool fg, int* raw)
{
    *raw = ColorIndex(c, fg);
    // Palette index 19 is entry 1 and gives ANSI 4. The table's lowest index is 16, so indices 0
    // to 15 match nothing and come back unchanged, being in ANSI order already.
    for (int pc = 0; pc < 16; ++pc) {
        if (*raw == Pc256[pc])
            return AnsiOfPc(pc);
        // The RGB members share storage with the palette index, so they are compared only when the
        // colour is known to be direct.
        if (*raw == -3 && (static_cast<uint32_t>(c.rgb.red) << 16 |
                           static_cast<uint32_t>(c.rgb.green) << 8 | c.rgb.blue) == PcRgb[pc])
            return AnsiOfPc(pc);
    }
    return *raw;
}

// The pty, the emulator and the program's environment; the program is not started yet.
struct PtyLaunchRec {
    std::vector<std::string> Vars;
    // Points into Vars, as Argv points into Path and Args. The strings must be complete before the
    // pointers are taken, and the record must not be copied or moved afterwards.
    std::vector<char*> Envp;
    std::string Path;
    std::vector<std::string> Args;
    std::vector<char*> Argv;
};

// On failure, whatever was opened stays in run for PtyStop to release. Everything the child needs
// is built here, before the fork.
bool OpenPty(PtyRunRec* run, PtyLaunchRec* launch, const std::string& program, int rows, int cols,
             const std::vector<std::string>& env, const std::vector<std::string>& args = {})
{
    bool noAltScreen = run->NoAltScreen; // the caller's choice outlives the reset
    *run = PtyRunRec{};
    run->NoAltScreen = noAltScreen;
    run->Rows = rows;
    run->Cols = cols;
    // O_NOCTTY keeps the pty from becoming the harness's own controlling terminal; O_CLOEXEC keeps
    // this descriptor out of the program.
    run->Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run->Master < 0 || grantpt(run->Master) != 0 || unlockpt(run->Master) != 0)
        return false;
    run->SlaveName = ptsname(run->Master);
    run->Slave = open(run->SlaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run->Slave < 0)
        return false;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(run->Master, TIOCSWINSZ, &ws);
    // Reads and writes on the master must not block, since the same thread has to serve both
    // directions.
    fcntl(run->Master, F_SETFL, fcntl(run->Master, F_GETFL) | O_NONBLOCK);

    ModeTrackerBegin(&run->Modes);
    run->Vt = vterm_new(rows, cols);
    vterm_set_utf8(run->Vt, 1);
    run->Screen = vterm_obtain_screen(run->Vt);
    vterm_screen_set_callbacks(run->Screen, &Callbacks, run);
    vterm_screen_set_unrecognised_fallbacks(run->Screen, &Fallbacks, run);
    vterm_screen_enable_altscreen(run->Screen, run->NoAltScreen ? 0 : 1);
    // The hard reset puts the emulator into its initial state before any input. It comes after the
    // callbacks are set, so the starting properties reach run too.
    vterm_screen_reset(run->Screen, 1);

    // These would make the result depend on the terminal the tests are started from. The "=" makes
    // the prefix match whole names: "TERM=" removes TERM but leaves TERMINFO.
    const char* drop[] = {
        "TERM=",           "LANG=",           "LC_ALL=", "LC_CTYPE=", "NO_COLOR=",    "COLORTERM=",
        "SCRIVEL_DEVICE=", "SCRIVEL_ESC_MS=", "TMUX=",   "STY=",      "TERM_PROGRAM="};
    for (char** e = environ; *e != nullptr; ++e) {
        bool keep = true;
        for (const char* d : drop)
            keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
        if (keep)
            launch->Vars.push_back(*e);
    }
    launch->Vars.push_back("TERM=xterm-256color");
    launch->Vars.push_back("LANG=C.UTF-8");
    // A setting given replaces the harness's own of that name.
    for (const std::string& v : env) {
        // The name keeps its "=", so "LANG=C" replaces LANG and not LANGUAGE. Of two settings with
        // one name in env, the later wins.
        std::string name = v.substr(0, v.find('=') + 1);
        std::erase_if(launch->Vars,
                      [&](const std::string& old) { return old.rfind(name, 0) == 0; });
        launch->Vars.push_back(v);
    }
    for (std::string& v : launch->Vars)
        launch->Envp.push_back(v.data());
    launch->Envp.push_back(nullptr);
    launch->Path = program;
    launch->Args = args;
    launch->Argv.push_back(launch->Path.data());
    for (std::string& a : launch->Args)
        launch->Argv.push_back(a.data());
    launch->Argv.push_back(nullptr);
    // Taken before the fork, so the program cannot have changed the settings yet.
    run->SttyAtStart = PtyStty(run);
    return true;
}

// In a new session's child: the pty becomes the controlling terminal and standard I/O.
int TakePty(const std::string& slaveName)
{
    // Only a session leader without a controlling terminal can acquire one, so this precedes
    // TIOCSCTTY.
    setsid();
    // Opened without O_CLOEXEC: if it happens to be descriptor 0, 1 or 2 already, dup2 onto itself
    // would leave that flag set and execve would close it.
    int fd = open(slaveName.c_str(), O_RDWR);
    if (fd < 0)
        _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    return fd;
}

// Does not return. A failed execve shows as exit status 127, and _exit skips the exit handlers and
// stdio buffers inherited from the test process.
void ExecProgram(int fd, PtyLaunchRec* launch)
{
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2)
        close(fd);
    // An ignored signal stays ignored across execve, so a setting made in the test process would
    // otherwise reach the program.
    signal(SIGPIPE, SIG_DFL);
    execve(launch->Path.c_str(), launch->Argv.data(), launch->Envp.data());
    _exit(127);
}

// The job-control parent: starts the program as the foreground job, passes on its waitpid
// statuses, takes the terminal back while it is stopped and runs `fg` when asked.
[[noreturn]] void RunJobParent(PtyRunRec* run, PtyLaunchRec* launch, int statusFd, int controlFd)
{
    close(run->Master);
    close(run->Slave);
    int fd = TakePty(run->SlaveName);
    // The parent calls tcsetpgrp from a background group when it takes the terminal back; with the
    // default SIGTTOU action that would stop it.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    sigset_t chld, old;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    // Blocked before the fork so that even a program that ends at once is seen: signalfd delivers
    // only signals that are blocked.
    sigprocmask(SIG_BLOCK, &chld, &old);
    int childSignals = signalfd(-1, &chld, SFD_CLOEXEC);
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        // Done while SIGTTOU is still ignored, as the new group is in the background until this
        // call succeeds. The defaults are restored only afterwards, for the program.
        tcsetpgrp(fd, getpid());
        signal(SIGTTOU, SIG_DFL);
        signal(SIGTTIN, SIG_DFL);
        signal(SIGTSTP, SIG_DFL);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        ExecProgram(fd, launch);
    }
    if (job < 0)
        _exit(125);
    // Parent and child both set the group and the foreground, so it holds whichever of them runs
    // first.
    setpgid(job, job);
    tcsetpgrp(fd, job);
    // The pid goes first on the pipe; PtyStartJob reads it before any status.
    if (write(statusFd, &job, sizeof job) != sizeof job)
        _exit(125);
    for (;;) {
        pollfd p[2] = {{childSignals, POLLIN, 0}, {controlFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0)
            continue;
        if (p[0].revents != 0) {
            signalfd_siginfo info;
            ssize_t ignored = read(childSignals, &info, sizeof info);
            (void)ignored;
            int status = 0;
            // Several SIGCHLDs can merge into one, so a single wake-up collects every status there
            // is.
            while (waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED) == job) {
                if (write(statusFd, &status, sizeof status) != sizeof status)
                    _exit(125);
                if (WIFSTOPPED(status))
                    tcsetpgrp(fd, getpgrp());
                else if (!WIFCONTINUED(status))
                    _exit(0);
            }
        }
        if (p[1].revents != 0) {
            char command = 0;
            // End of file means that the harness closed its end or died; the whole process group
            // is then killed so that no program is left behind.
            if (read(controlFd, &command, 1) != 1) {
                kill(-job, SIGKILL); // the harness is gone
                _exit(0);
            }
            if (command == 'F') {
                // The terminal is handed over before SIGCONT. The other way round, the program
                // could touch it while still in the background and be stopped again.
                tcsetpgrp(fd, job);
                kill(-job, SIGCONT);
            }
        }
    }
}

} // namespace

bool PtyStart(PtyRunRec* run, const std::string& program, int rows, int cols,
              const std::vector<std::string>& env, const std::vector<std::string>& args)
{
    PtyLaunchRec launch;
    if (!OpenPty(run, &launch, program, rows, cols, env, args))
        return false;
    run->Pid = fork();
    if (run->Pid < 0)
        return false;
    // The child never leaves this call, so only the harness goes on to the return.
    if (run->Pid == 0)
        ExecProgram(TakePty(run->SlaveName), &launch);
    return true;
}

bool PtyStartJob(PtyRunRec* run, const std::string& program, int rows, int cols,
                 const std::vector<std::string>& env)
{
    PtyLaunchRec launch;
    if (!OpenPty(run, &launch, program, rows, cols, env))
        return false;
    int status[2], control[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return false;
    if (pipe2(control, O_CLOEXEC) != 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    run->JobParent = fork();
    if (run->JobParent == 0) {
        close(status[0]);
        close(control[1]);
        RunJobParent(run, &launch, status[1], control[0]);
    }
    // Each side keeps only its own ends; otherwise neither would see end of file when the other is
    // gone.
    close(status[1]);
    close(control[0]);
    run->JobStatus = status[0];
    run->JobControl = control[1];
    if (run->JobParent < 0)
        return false;
    pollfd p{run->JobStatus, POLLIN, 0};
    pid_t job = -1;
    if (poll(&p, 1, PtyWaitMs) != 1 || read(run->JobStatus, &job, sizeof job) != sizeof job)
        return false;
    run->Pid = job;
    // The pid was read in blocking mode, bounded by the poll; from here CheckChild drains the pipe
    // and must not wait.
    fcntl(run->JobStatus, F_SETFL, fcntl(run->JobStatus, F_GETFL) | O_NONBLOCK);
    return true;
}

// Does nothing for a program started with PtyStart, whose JobControl is -1. Stopped clears only
// when a later pump reads the continued status.
void PtyForeground(PtyRunRec* run)
{
    char command = 'F';
    if (run->JobControl >= 0 && write(run->JobControl, &command, 1) != 1)
        return;
}

void PtyStop(PtyRunRec* run)
{
    if (run->JobParent > 0) {
        if (!run->Exited) {
            kill(run->Pid, SIGKILL);
            kill(run->Pid, SIGCONT);
        }
        // The parent ends once the program has.
        int status = 0;
        waitpid(run->JobParent, &status, 0);
        if (!run->Exited) {
            // The parent has ended, so the pipe holds its last statuses and then end of file: a
            // blocking read cannot hang here.
            fcntl(run->JobStatus, F_SETFL, fcntl(run->JobStatus, F_GETFL) & ~O_NONBLOCK);
            CheckChild(run);
        }
        run->Exited = true;
        close(run->JobStatus);
        close(run->JobControl);
        // With the handles back at -1 and Exited set, a second PtyStop finds nothing to do.
        run->JobParent = run->JobStatus = run->JobControl = -1;
    } else if (run->Pid > 0 && !run->Exited) {
        kill(run->Pid, SIGKILL);
        kill(run->Pid, SIGCONT);
        int status = 0;
        waitpid(run->Pid, &status, 0);
        run->Exited = true;
        run->Status = status;
    }
    // Screen belongs to Vt and goes with it, so cells and cursor can be read only before this. The
    // recorded flags, Oscs and Status remain.
    if (run->Vt != nullptr)
        vterm_free(run->Vt);
    run->Vt = nullptr;
    if (run->Master >= 0)
        close(run->Master);
    if (run->Slave >= 0)
        close(run->Slave);
    run->Master = run->Slave = -1;
}

void PtyDeliverAnswers(PtyRunRec* run)
{
    if (!run->HeldAnswers.empty() && run->Master >= 0) {
        ssize_t w = write(run->Master, run->HeldAnswers.data(), run->HeldAnswers.size());
        (void)w;
    }
    run->HeldAnswers.clear();
}

bool PtyPump(PtyRunRec* run, int waitMs)
{
    bool got = false;
    int64_t end = NowMs() + waitMs;
    for (;;) {
        int left = static_cast<int>(end - NowMs());
        pollfd p{run->Master, POLLIN, 0};
        // Only the first poll waits; once output has come, the loop takes what is there and
        // returns. With waitMs 20 and output after 5 ms it is back after about 5 ms.
        int n = poll(&p, 1, got ? 0 : (left > 0 ? left : 0));
        if (n <= 0)
            break;
        char buf[65536];
        ssize_t r = read(run->Master, buf, sizeof buf);
        if (r <= 0)
            break;
        run->Unfed.append(buf, static_cast<size_t>(r));
        size_t whole = WholeCommands(run->Unfed);
        vterm_input_write(run->Vt, run->Unfed.data(), whole);
        run->Unfed.erase(0, whole);
        // The tracker gets this read's bytes rather than Unfed, where held-back bytes would be
        // counted again; it keeps its own parser state between reads.
        ModeTrackerFeed(&run->Modes, buf, static_cast<size_t>(r));
        run->BytesRead += static_cast<size_t>(r);
        got = true;
        // Answered inside the loop, so a program waiting for a reply gets it as soon as its query
        // has been fed.
        Answer(run);
    }
    CheckChild(run);
    return got;
}

// done() is tested before the first pump and again after the last, so a condition that already
// holds costs no wait, and output arriving in the final pump still counts.
bool PtyWaitFor(PtyRunRec* run, const std::function<bool()>& done, int timeoutMs)
{
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        if (done())
            return true;
        int64_t left = end - NowMs();
        if (left <= 0)
            return false;
        // Wake at least every 20 ms to look at the child's state as well.
        PtyPump(run, left < 20 ? static_cast<int>(left) : 20);
    }
}

// The text must lie within one row. Rows lose their trailing blanks, so text that ends in a blank
// matches only where something follows it.
bool PtyWaitForText(PtyRunRec* run, int row, const std::string& text, int timeoutMs)
{
    return PtyWaitFor(
        run,
        [&] {
            for (int r = 0; r < run->Rows; ++r)
                if ((row < 0 || r == row) && PtyRowText(run, r).find(text) != std::string::npos)
                    return true;
            return false;
        },
        timeoutMs);
}

bool PtySettle(PtyRunRec* run, int quietMs, int timeoutMs)
{
    int64_t end = NowMs() + timeoutMs;
    // Silence counts from the call, not from earlier output. With quietMs 150 and a last output 40
    // ms in, this returns true at about 190 ms; timeoutMs must be the larger of the two.
    int64_t lastOutput = NowMs();
    while (NowMs() < end) {
        if (PtyPump(run, 10))
            lastOutput = NowMs();
        else if (NowMs() - lastOutput >= quietMs)
            return true;
    }
    return false;
}

bool PtyWaitExit(PtyRunRec* run, int timeoutMs)
{
    return PtyWaitFor(
        run, [&] { return run->Exited; }, timeoutMs);
}

bool PtyWaitStopped(PtyRunRec* run, int timeoutMs)
{
    return PtyWaitFor(
        run, [&] { return run->Stopped; }, timeoutMs);
}

void PtySend(PtyRunRec* run, const std::string& bytes)
{
    size_t pos = 0;
    int64_t end = NowMs() + 30000;
    while (pos < bytes.size() && NowMs() < end) {
        ssize_t w = write(run->Master, bytes.data() + pos, bytes.size() - pos);
        // A write may take only part of the bytes; pos moves on by what was accepted. A full input
        // queue gives EAGAIN and is tried again until the 30 s are over.
        if (w > 0)
            pos += static_cast<size_t>(w);
        else if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (pos < bytes.size()) {
            pollfd p[1] = {{run->Master, POLLOUT, 0}};
            poll(p, 1, 5);
            // A program blocked on its own output would not read its input, so the output is
            // drained between writes.
            PtyPump(run, 0);
        }
    }
}

void PtyResize(PtyRunRec* run, int rows, int cols)
{
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    vterm_set_size(run->Vt, rows, cols);
    run->Rows = rows;
    run->Cols = cols;
    // The kernel sends SIGWINCH to the foreground process group, and only when the size really
    // differs.
    ioctl(run->Master, TIOCSWINSZ, &ws);
}

PtyCellRec PtyCell(PtyRunRec* run, int row, int col)
{
    VTermScreenCell cell;
    vterm_screen_get_cell(run->Screen, VTermPos{row, col}, &cell);
    PtyCellRec c;
    // An untouched cell has no character and reads as a blank. Of a cell with combining marks only
    // the base character is kept.
    c.Ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    c.Fg = AsSixteen(cell.fg, true, &c.RawFg);
    c.Bg = AsSixteen(cell.bg, false, &c.RawBg);
    c.FgRgb = cell.fg.rgb.red << 16 | cell.fg.rgb.green << 8 | cell.fg.rgb.blue;
    c.BgRgb = cell.bg.rgb.red << 16 | cell.bg.rgb.green << 8 | cell.bg.rgb.blue;
    c.Bold = cell.attrs.bold != 0;
    c.Underline = cell.attrs.underline != 0;
    c.Reverse = cell.attrs.reverse != 0;
    return c;
}

std::string PtyRowText(PtyRunRec* run, int row)
{
    std::string text;
    for (int c = 0; c < run->Cols; ++c)
        AppendUtf8(&text, PtyCell(run, row, c).Ch);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void PtyCursor(PtyRunRec* run, int* row, int* col)
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(run->Vt), &pos);
    *row = pos.row;
    *col = pos.col;
}

std::string PtyScreenText(PtyRunRec* run)
{
    std::string all;
    for (int r = 0; r < run->Rows; ++r)
        all += PtyRowText(run, r) + "\n";
    return all;
}

// The shell opens the slave as stty's standard input, the terminal stty reports on. The result
// keeps its newline, so compare it with SttyAtStart as it is; it is empty when the command cannot
// be started.
std::string PtyStty(PtyRunRec* run)
{
    std::string cmd = "stty -g < " + run->SlaveName;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return "";
    char buf[512];
    std::string out;
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    pclose(p);
    return out;
}

// Counts without consuming. While the terminal is in line mode, Linux counts only finished lines.
int PtyPendingInput(PtyRunRec* run)
{
    int n = 0;
    ioctl(run->Slave, FIONREAD, &n);
    return n;
}

// Column comes before row: button 0 at column 5, row 3 gives ESC [<0;5;3M when pressed and the
// same with a final m when released.
std::string XtermMouse(int button, int col, int row, bool press)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%d%c", button, col, row, press ? 'M' : 'm');
    return buf;
}
