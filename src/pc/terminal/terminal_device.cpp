#include "pc/terminal/terminal_device.h"

#include "pc/machine/chargen.h"
#include "pc/machine/clock.h"
#include "pc/machine/end_signals.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"
#include "pc/machine/program.h"
#include "pc/machine/title.h"
#include "pc/machine/video.h"
#include "pc/speaker/speaker_relay.h"
#include "pc/terminal/console_font.h"
#include "pc/terminal/terminal_decoder.h"
#include "pc/terminal/terminal_input.h"
#include "pc/terminal/terminal_keys.h"
#include "pc/terminal/terminal_kind.h"
#include "pc/terminal/terminal_output.h"
#include "pc/terminal/terminal_terminfo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The smallest screen the editor's layout fits: 80 columns, and the status line, the menu
// bar, a pull-down's height and a few text rows.
constexpr int MinCols = 80;
constexpr int MinRows = 14;
// How long Close reads the input the terminal sent before the modes went off, at most, and how
// long a quiet input counts as drained.
constexpr int DrainMs = 200;
constexpr int DrainQuietMs = 30;
// How long the main thread has to begin its teardown after SIGTERM and its kind.
constexpr int MainThreadGraceMs = 3000;

// Switched on at bring-up, in this order; the mouse modes ask for press and release
// reports, then any motion (1003, where the terminal lacks it 1002 stays), in SGR form.
constexpr char AltScreenOn[] = "\x1b[?1049h"; // the alternate screen (saves the cursor)
constexpr char EnterModes[] = "\x1b[?7l"      // no auto-wrap: the last column is safe
                              "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h"
                              "\x1b[?2004h" // bracketed paste
                              "\x1b[>4;1m"  // modifyOtherKeys
                              "\x1b[?25l";  // the cursor shows once placed
constexpr char KittyQuery[] = "\x1b[?u";
constexpr char KittyPush[] = "\x1b[>1u"; // disambiguate: Esc as CSI 27 u
constexpr char KittyPop[] = "\x1b[<u";
// Everything switched off again, in reverse.
constexpr char LeaveModes[] = "\x1b[>4m"
                              "\x1b[?2004l"
                              "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"
                              "\x1b[0m\x1b[0 q\x1b[?25h"
                              "\x1b[?7h"
                              "\x1b[r"  // the output may have left a scroll region
                              "\x1b[2J" // where there is no alternate screen to leave (the
                                        // Linux console, GNU screen with altscreen off),
                                        // nothing of the editor's stays for the shell
                              "\x1b[?1049l";
// Alt with a key as Esc and the key, also in an xterm as it comes (which sets the eighth bit,
// a character in UTF-8): metaSendsEscape (1036) and, where Alt is a key apart from Meta,
// altSendsEscape (1039). The user's own settings are saved first (XTSAVE) and put back when
// the terminal is given back (XTRESTORE). A terminal keeps one saved value a mode, so the save
// goes once for each time the terminal is taken, never again before it is given back (a
// second one would keep our setting as the user's); setting them again does no harm and is
// part of every taking, also after a stop that gave nothing back (SIGSTOP).
constexpr char AltModesSave[] = "\x1b[?1036;1039s";
constexpr char AltModesOn[] = "\x1b[?1036;1039h";
constexpr char AltModesBack[] = "\x1b[?1036;1039r";
// The user's window title is pushed before the program's is first shown, and popped again.
constexpr char TitlePush[] = "\x1b[22;2t";
constexpr char TitlePop[] = "\x1b[23;2t";

struct TerminalRec {
    int InFd = 0;
    int OutFd = 1;
    bool Opened = false;
    bool TooSmall = false; // at start: the program refuses it as the wrong video mode
    bool Shrunk = false;   // since a resize: a message stands in for the screen, input held
    bool ShrunkShown = false;
    int StartRows = 0, StartCols = 0;
    termios Saved{};
    termios RawMode{};
    int TermRows = 25, TermCols = 80;
    int EscMs = TerminalDefaultEscMs;
    TerminalLookRec Look{};
    TerminalShownRec Shown{};
    TerminalFrameRec Frame{};
    std::string Out;
    std::thread Watcher;
    std::mutex WriteMutex; // output from the main thread, the reader and the watcher
    bool TearingDown = false;
    bool DirectToFont = false; // a Linux virtual console: codes go out as U+F000 + code
    bool TitleOn = false;      // the terminal takes a window title
    uint32_t TitleShown = 0;   // ProgramTitleSerial of the title the terminal shows; 0 none
};

TerminalRec Term;

// On a Linux virtual console every code is written through the console's direct-to-font range,
// so the cell shows the console font's own glyph: the one glyphin loaded there.
char32_t DirectToFontTable[256];

bool OnVirtualConsole(int fd)
{
    const char* console = std::getenv("SCRIVEL_CONSOLE");
    if (console != nullptr && std::strcmp(console, "none") == 0)
        return false;
    const char* name = ttyname(fd);
    return name != nullptr && IsVirtualConsoleName(name);
}

// What the environment says of the terminal (terminal_kind.h).
TerminalNamesRec EnvironmentNames()
{
    TerminalNamesRec names;
    names.Term = std::getenv("TERM");
    names.TermProgram = std::getenv("TERM_PROGRAM");
    names.Tmux = std::getenv("TMUX");
    names.Sty = std::getenv("STY");
    return names;
}

// Whether the title goes to the terminal: only where it keeps a stack of titles, so that the
// user's comes back; never on the Linux console, which leaves OSC 2 alone only in later
// kernels.
bool TerminalTakesTitle()
{
    if (Term.DirectToFont || OnVirtualConsole(Term.OutFd))
        return false;
    return TerminalKeepsTitles(EnvironmentNames());
}

// Whether erasing fills in the background colour in force: by the terminal's name, else as
// terminfo says (a terminal it does not know is taken to lack it).
bool TerminalHasBce()
{
    int known = TerminalErasesInBackground(EnvironmentNames());
    return known >= 0 ? known == 1 : TerminfoFlag(Term.OutFd, "bce") == 1;
}

const char32_t* CharacterTable()
{
    if (!Term.DirectToFont)
        return CharGenUnicode;
    for (int code = 0; code < 256; ++code)
        DirectToFontTable[code] = ConsoleDirectToFont + static_cast<char32_t>(code);
    return DirectToFontTable;
}

// Shared with the signal handlers.
volatile sig_atomic_t RawTaken = 0;    // the terminal is in our modes
volatile sig_atomic_t KittyOn = 0;     // the kitty protocol was pushed
volatile sig_atomic_t AltSaved = 0;    // the user's Alt modes were saved and ours set
volatile sig_atomic_t TitlePushed = 0; // the user's title was pushed
volatile sig_atomic_t EndSignal = 0;   // SIGTERM and its kind, once received
int SignalPipe[2] = {-1, -1};
std::atomic<bool> ResizePending{false};
std::atomic<bool> RepaintPending{false};

const int EndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction OldEnd[4], OldTstp, OldCont, OldWinch;

// The words of a message in lines of at most width characters, each ended by a newline, so
// that a narrow terminal breaks it between words rather than wherever its last column falls.
// A word longer than the width stands on a line of its own.
std::string WrapAtWords(const char* message, int width)
{
    if (width <= 0)
        width = 80;
    std::string out, line;
    const char* p = message;
    while (*p != 0) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end != 0 && *end != ' ')
            ++end;
        if (end == p)
            break;
        std::string word(p, end);
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        p = end;
    }
    return out + line + "\n";
}

void WriteAllRaw(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (w <= 0)
            return; // a terminal that is gone takes nothing more
        data += w;
        n -= static_cast<size_t>(w);
    }
}

void WriteTerminal(const char* data, size_t n)
{
    std::lock_guard<std::mutex> lock(Term.WriteMutex);
    WriteAllRaw(Term.OutFd, data, n);
}

void PipeByte(char c)
{
    int saved = errno;
    if (SignalPipe[1] >= 0) {
        ssize_t ignored = write(SignalPipe[1], &c, 1);
        (void)ignored;
    }
    errno = saved;
}

// Everything we switched on in the terminal switched off again, the user's Alt modes and title
// put back; async-signal-safe. Every way of giving the terminal back writes this.
void WriteLeaveSequence()
{
    if (KittyOn)
        WriteAllRaw(Term.OutFd, KittyPop, sizeof KittyPop - 1);
    WriteAllRaw(Term.OutFd, LeaveModes, sizeof LeaveModes - 1);
    if (AltSaved) {
        WriteAllRaw(Term.OutFd, AltModesBack, sizeof AltModesBack - 1);
        AltSaved = 0;
    }
    if (TitlePushed) {
        WriteAllRaw(Term.OutFd, TitlePop, sizeof TitlePop - 1);
        TitlePushed = 0;
    }
}

// Gives the terminal back; async-signal-safe.
void RestoreTerminalNow()
{
    if (!RawTaken)
        return;
    WriteLeaveSequence();
    tcsetattr(Term.InFd, TCSANOW, &Term.Saved);
    RawTaken = 0;
}

// Raw mode and our modes in one write; altScreen false where the alternate screen is still on
// (a second switch would save the cursor again, and the shell's would be lost); query asks
// whether the terminal speaks the kitty keyboard protocol.
void TakeTerminalNow(bool altScreen = true, bool query = false)
{
    tcsetattr(Term.InFd, TCSANOW, &Term.RawMode);
    char modes[sizeof AltScreenOn + sizeof EnterModes + sizeof AltModesSave + sizeof AltModesOn +
               sizeof KittyPush + sizeof KittyQuery];
    size_t n = 0;
    auto add = [&](const char* text, size_t len) {
        std::memcpy(modes + n, text, len);
        n += len;
    };
    if (altScreen)
        add(AltScreenOn, sizeof AltScreenOn - 1);
    add(EnterModes, sizeof EnterModes - 1);
    if (!AltSaved)
        add(AltModesSave, sizeof AltModesSave - 1);
    add(AltModesOn, sizeof AltModesOn - 1);
    if (KittyOn)
        add(KittyPush, sizeof KittyPush - 1);
    if (query)
        add(KittyQuery, sizeof KittyQuery - 1);
    WriteAllRaw(Term.OutFd, modes, n);
    AltSaved = 1;
    RawTaken = 1;
    // The title goes with the next frame (the user's is pushed first again after a stop).
    Term.TitleShown = 0;
}

void InstallHandler(int sig, void (*handler)(int), struct sigaction* old, int flags = 0)
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, old);
}

void OnEndSignal(int sig)
{
    if (EndSignal != 0) {
        // A second request: no more waiting for the main thread. The terminal back, the
        // emergency file tried from here (as after a crash), then the signal's course.
        RestoreTerminalNow();
        if (EmergencySaveHook != nullptr)
            EmergencySaveHook();
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    EndSignal = sig;
    PipeByte('T');
}

void OnStopSignal(int)
{
    PipeByte('Z');
}

// On the watcher: SIGTSTP from outside. The terminal is given back between two frames, never
// in the middle of one, then the process stops.
void StopForShell()
{
    std::lock_guard<std::mutex> lock(Term.WriteMutex);
    if (RawTaken == 0)
        return;
    RestoreTerminalNow();
    RawTaken = 2; // to be taken again
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    InstallHandler(SIGTSTP, OnStopSignal, nullptr);
    // Continued, or never stopped: the kernel drops the stop of an orphaned process group
    // (no shell to continue it). Either way we run again, so the terminal is ours again.
    TakeTerminalNow();
    RepaintPending = true;
    RaiseInputInterrupt();
}

void OnContSignal(int)
{
    PipeByte('C');
}

void OnResizeSignal(int)
{
    PipeByte('W');
}

void InstallSignals()
{
    for (int i = 0; i < 4; ++i)
        InstallHandler(EndSignals[i], OnEndSignal, &OldEnd[i]);
    InstallCrashSignals(RestoreTerminalNow);
    InstallHandler(SIGTSTP, OnStopSignal, &OldTstp);
    InstallHandler(SIGCONT, OnContSignal, &OldCont, SA_RESTART);
    InstallHandler(SIGWINCH, OnResizeSignal, &OldWinch, SA_RESTART);
}

void RemoveSignals()
{
    for (int i = 0; i < 4; ++i)
        sigaction(EndSignals[i], &OldEnd[i], nullptr);
    RemoveCrashSignals();
    sigaction(SIGTSTP, &OldTstp, nullptr);
    sigaction(SIGCONT, &OldCont, nullptr);
    sigaction(SIGWINCH, &OldWinch, nullptr);
}

void ReadSize(int* rows, int* cols)
{
    winsize ws{};
    if (ioctl(Term.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        *rows = ws.ws_row;
        *cols = ws.ws_col;
    } else {
        *rows = 25;
        *cols = 80;
    }
}

bool LocaleIsUtf8()
{
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != 0)
            return strcasestr(v, "utf-8") != nullptr || strcasestr(v, "utf8") != nullptr;
    }
    return false;
}

// Colours the terminal offers (terminal_output.h): direct colour where COLORTERM says so, 256
// where TERM or terminfo does, else 16, 8 or 0 (monochrome) as terminfo says.
int TerminalColors()
{
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor != nullptr && *noColor != 0)
        return 0;
    const char* colorTerm = std::getenv("COLORTERM");
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        return TerminalDirectColours;
    // A name that says 256 colours spares reading the terminfo database at start-up.
    const char* term = std::getenv("TERM");
    size_t len = term != nullptr ? std::strlen(term) : 0;
    if (len > 9 && std::strcmp(term + len - 9, "-256color") == 0)
        return 256;
    int colors = TerminfoColors(Term.OutFd);
    if (colors >= TerminalDirectColours)
        return TerminalDirectColours;
    if (colors >= 256)
        return 256;
    if (colors >= 16 || (colorTerm != nullptr && *colorTerm != 0))
        return 16;
    if (colors >= 8)
        return 8;
    return 0;
}

// The terminal answered the query for the kitty keyboard protocol: switch it on.
void OnKittyAnswer()
{
    if (KittyOn)
        return;
    std::lock_guard<std::mutex> lock(Term.WriteMutex);
    if (RawTaken == 1) {
        WriteAllRaw(Term.OutFd, KittyPush, sizeof KittyPush - 1);
        KittyOn = 1;
    }
}

// The terminal hung up: as good as SIGHUP.
void OnHangUp()
{
    if (EndSignal == 0) {
        EndSignal = SIGHUP;
        PipeByte('T');
    }
}

void WatcherLoop()
{
    // The continue and resize handlers write the byte this thread waits for: let the other
    // threads take those signals, so that a handler never stands in line behind the read it
    // is to end (a run time that defers handlers until the read returns would never write
    // it). The stop and end signals stay open here: this thread raises them on itself.
    sigset_t handledElsewhere;
    sigemptyset(&handledElsewhere);
    sigaddset(&handledElsewhere, SIGCONT);
    sigaddset(&handledElsewhere, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &handledElsewhere, nullptr);
    for (;;) {
        char c = 0;
        ssize_t n = read(SignalPipe[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == 'Q')
            return;
        if (c == 'Z') {
            StopForShell();
        } else if (c == 'W') {
            ResizePending = true;
            RaiseInputInterrupt();
        } else if (c == 'C') {
            {
                std::lock_guard<std::mutex> lock(Term.WriteMutex);
                // Whoever stopped us (SIGSTOP too), the shell may have changed the modes
                // meanwhile; the alternate screen is still on unless we left it.
                if (RawTaken != 0)
                    TakeTerminalNow(RawTaken == 2);
            }
            RepaintPending = true;
            RaiseInputInterrupt();
        } else if (c == 'T') {
            RaiseInputInterrupt();
            pollfd p{SignalPipe[0], POLLIN, 0};
            int64_t deadline = MachineMicros() + MainThreadGraceMs * 1000LL;
            for (;;) {
                int64_t left = (deadline - MachineMicros()) / 1000;
                if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
                    // The main thread is stuck: give the terminal back, try the emergency
                    // file (it takes no lock and trusts no link), and end.
                    RestoreTerminalNow();
                    if (EmergencySaveHook != nullptr)
                        EmergencySaveHook();
                    int sig = EndSignal;
                    signal(sig, SIG_DFL);
                    raise(sig);
                    _exit(128 + sig);
                }
                char q = 0;
                if (read(SignalPipe[0], &q, 1) == 1 && q == 'Q')
                    return;
            }
        }
    }
}

void TerminalClose();

// On the main thread: a signal asked the program to end.
void CheckEndRequest()
{
    int sig = EndSignal;
    if (sig == 0 || Term.TearingDown)
        return;
    Term.TearingDown = true;
    EndBySignal(sig);
}

// Waits until the terminal has taken all output, the modes switched off included, then reads
// and drops the input it sent meanwhile (mouse reports in flight) until it is quiet. Nothing is
// asked of the terminal: an answer that came after the program ended would reach the shell.
void DrainInput()
{
    (void)tcdrain(Term.OutFd);
    int64_t deadline = MachineMicros() + DrainMs * 1000LL;
    char buf[1024];
    for (;;) {
        int left = static_cast<int>((deadline - MachineMicros()) / 1000);
        if (left <= 0)
            return;
        pollfd p{Term.InFd, POLLIN, 0};
        if (poll(&p, 1, left < DrainQuietMs ? left : DrainQuietMs) <= 0)
            return;
        if (read(Term.InFd, buf, sizeof buf) <= 0)
            return;
    }
}

bool TerminalOpen()
{
    if (!isatty(Term.InFd) || !isatty(Term.OutFd))
        return false;
    Term.EscMs = TerminalEscWaitMs();
    ReadSize(&Term.TermRows, &Term.TermCols);
    Term.StartRows = Term.TermRows;
    Term.StartCols = Term.TermCols;
    int rows = Term.TermRows > VideoMaxRows ? VideoMaxRows : Term.TermRows;
    Term.TearingDown = false;
    EndSignal = 0;
    if (Term.TermCols < MinCols || Term.TermRows < MinRows) {
        // Like a 40-column text mode: the program refuses it with its own message.
        Term.TooSmall = true;
        Term.Opened = true;
        VideoReset(1, static_cast<uint8_t>(rows));
        MouseAttached = false;
        return true;
    }
    if (tcgetattr(Term.InFd, &Term.Saved) != 0)
        return false;
    Term.TooSmall = false;
    Term.Shrunk = false;
    Term.ShrunkShown = false;
    int colors = TerminalColors();
    bool utf8 = LocaleIsUtf8();
    CharGenRefresh();
    Term.DirectToFont = utf8 && OnVirtualConsole(Term.OutFd);
    BuildTerminalLook(&Term.Look, colors, utf8, CharacterTable());
    Term.Look.Bce = TerminalHasBce();
    Term.TitleOn = TerminalTakesTitle();
    ForgetShownScreen(&Term.Shown);
    VideoReset(colors == 0 ? 7 : 3, static_cast<uint8_t>(rows));
    MouseAttached = true;

    termios raw = Term.Saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    Term.RawMode = raw;

    if (pipe2(SignalPipe, O_CLOEXEC) != 0)
        return false;
    KittyOn = 0;
    AltSaved = 0;
    TitlePushed = 0;
    ResizePending = false;
    RepaintPending = false;
    InstallSignals();
    {
        std::lock_guard<std::mutex> lock(Term.WriteMutex);
        TakeTerminalNow(true, true);
    }
    TerminalInputSetupRec input;
    input.Fd = Term.InFd;
    input.Utf8 = utf8;
    input.EscMs = Term.EscMs;
    input.PasteQuietMs = TerminalPasteQuietMs;
    input.KittyAnswer = OnKittyAnswer;
    input.ExtraKeys = TerminfoKeyTable;
    input.HangUp = OnHangUp;
    if (!StartTerminalInput(input)) {
        RestoreTerminalNow();
        RemoveSignals();
        close(SignalPipe[0]);
        close(SignalPipe[1]);
        SignalPipe[0] = SignalPipe[1] = -1;
        return false;
    }
    Term.Opened = true;
    Term.Watcher = std::thread(WatcherLoop);
    return true;
}

void TerminalClose()
{
    SpeakerRelay.Close();
    if (!Term.Opened)
        return;
    Term.Opened = false;
    if (Term.TooSmall) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "The screen must be at least %d columns wide and %d rows high; "
                      "this terminal has %d columns and %d rows.",
                      MinCols, MinRows, Term.StartCols, Term.StartRows);
        std::string text = WrapAtWords(line, Term.StartCols);
        std::fflush(stdout);
        WriteAllRaw(Term.OutFd, text.data(), text.size());
        return;
    }
    // The program has ended and takes no more events.
    StopTerminalInput();
    PipeByte('Q');
    if (Term.Watcher.joinable())
        Term.Watcher.join();
    RemoveSignals();
    {
        std::lock_guard<std::mutex> lock(Term.WriteMutex);
        if (RawTaken != 0) {
            WriteLeaveSequence();
            // Still raw: drain what the terminal sent before the modes went off, so that
            // no late mouse report reaches the shell; then the user's modes, flushing.
            DrainInput();
            tcsetattr(Term.InFd, TCSAFLUSH, &Term.Saved);
            RawTaken = 0;
            KittyOn = 0;
        }
    }
    close(SignalPipe[0]);
    close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

// Renders video memory, the pointer and the cursor as they stand, and writes what changed.
void WriteFrame()
{
    TerminalFrameRec& f = Term.Frame;
    f.Rows = BiosScreenRows;
    f.Mono = BiosVideoMode == 7;
    std::memcpy(f.Cells, VideoRam, sizeof(uint16_t) * VideoCols * f.Rows);
    // Until the terminal has reported the mouse it may have none, and the pointer's place is
    // only where the program put it: the terminal shows no pointer of the PC's own then.
    if (MousePointerShown() && TerminalMouseReported()) {
        int row = MousePointerY() / 8, col = MousePointerX() / 8;
        if (row < f.Rows && col < VideoCols) {
            uint16_t& cell = f.Cells[row * VideoCols + col];
            cell = static_cast<uint16_t>((cell & MouseScreenMask()) ^ MouseCursorMask());
        }
    }
    f.CursorRow = BiosCursorRow;
    f.CursorCol = BiosCursorCol;
    f.Shape = CursorShapeOf(BiosCursorFirstLine, BiosCursorLastLine, f.Mono);
    Term.Out.clear();
    RenderTerminalFrame(&Term.Shown, f, Term.Look, Term.TermRows, Term.TermCols, &Term.Out);
    uint32_t title = Term.TitleOn ? ProgramTitleSerial() : 0;
    if (!Term.Out.empty() || title != 0) {
        std::lock_guard<std::mutex> lock(Term.WriteMutex);
        if (RawTaken == 1) {
            if (title != Term.TitleShown) {
                if (!TitlePushed)
                    Term.Out.append(TitlePush);
                AppendTerminalTitle(ProgramTitle(), Term.Look, &Term.Out);
                TitlePushed = 1;
                Term.TitleShown = title;
            }
            WriteAllRaw(Term.OutFd, Term.Out.data(), Term.Out.size());
        } else {
            ForgetShownScreen(&Term.Shown); // stopped: paint everything when continued
        }
    }
}

// The terminal changed size: the PC's screen takes its rows (the program follows them), and a
// terminal too small for the editor's screen shows a message in its place, its input held until
// it grows back, so that no key is lost and none acts on a screen nobody sees.
void FollowTerminalSize()
{
    ReadSize(&Term.TermRows, &Term.TermCols);
    ForgetShownScreen(&Term.Shown);
    bool shrunk = Term.TermCols < MinCols || Term.TermRows < MinRows;
    if (shrunk != Term.Shrunk) {
        Term.Shrunk = shrunk;
        HoldTerminalInput(shrunk);
    }
    Term.ShrunkShown = false;
    if (shrunk)
        return;
    int rows = Term.TermRows > VideoMaxRows ? VideoMaxRows : Term.TermRows;
    if (rows != BiosScreenRows) {
        VideoSetRows(static_cast<uint8_t>(rows));
        // The program learns of it when it looks at its input: wake it.
        RaiseInputInterrupt();
    }
}

// The message that stands in for the screen on a terminal too small for it, centred, broken
// between words where the terminal is narrower than it.
void ShowShrunkMessage()
{
    if (Term.ShrunkShown)
        return;
    char message[120];
    std::snprintf(message, sizeof message, "scrivel needs at least %dx%d; this terminal is %dx%d",
                  MinCols, MinRows, Term.TermCols, Term.TermRows);
    std::string lines = WrapAtWords(message, Term.TermCols);
    std::vector<std::string> rows;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        rows.push_back(lines.substr(at, end - at));
        at = end + 1;
    }
    std::string out = "\x1b[r\x1b[0m\x1b[2J\x1b[?25l";
    int top = (Term.TermRows - static_cast<int>(rows.size())) / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        int width = static_cast<int>(rows[i].size());
        int col = width < Term.TermCols ? (Term.TermCols - width) / 2 : 0;
        out += "\x1b[" + std::to_string(std::max(top, 0) + static_cast<int>(i) + 1) + ";" +
               std::to_string(col + 1) + "H" + rows[i];
    }
    std::lock_guard<std::mutex> lock(Term.WriteMutex);
    if (RawTaken == 1) {
        WriteAllRaw(Term.OutFd, out.data(), out.size());
        Term.ShrunkShown = true;
    }
}

void TerminalPresent()
{
    CheckEndRequest();
    if (!Term.Opened || Term.TooSmall)
        return;
    if (ResizePending.exchange(false))
        FollowTerminalSize();
    if (RepaintPending.exchange(false)) {
        ForgetShownScreen(&Term.Shown);
        Term.ShrunkShown = false;
    }
    if (Term.Shrunk) {
        ShowShrunkMessage();
        return;
    }
    WriteFrame();
    // A font loaded by glyphin meanwhile brings its own characters: show them at once, in a
    // second frame. The look at the file system comes after the first, where it does not stand
    // between a key and its answer.
    if (CharGenRefresh()) {
        BuildTerminalLook(&Term.Look, Term.Look.Colors, Term.Look.Utf8, CharacterTable());
        ForgetShownScreen(&Term.Shown);
        WriteFrame();
    }
}

void TerminalWaitInput(uint32_t stamp, int64_t timeoutMicros)
{
    CheckEndRequest();
    HaltOnTerminalInput(stamp, timeoutMicros);
    CheckEndRequest();
}

void TerminalSleep(int64_t micros)
{
    TerminalInputSleeps();
    int64_t end = MachineMicros() + micros;
    for (;;) {
        CheckEndRequest();
        int64_t left = end - MachineMicros();
        if (left <= 0)
            return;
        WaitForInterruptAfter(InputInterruptStamp(), left);
    }
}

// Without an audio device each tone rings the bell once; the program's waits keep its time.
// The sound card plays the note where one opens; otherwise the terminal rings its bell once
// per note, and the note still takes its full time in the program's waits.
void TerminalToneOn(int hz)
{
    if (SpeakerRelay.ToneOn(hz))
        return;
    if (Term.Opened && !Term.TooSmall)
        WriteTerminal("\a", 1);
}

void TerminalToneOff()
{
    SpeakerRelay.ToneOff();
}

// The clipboard through OSC 52, which xterm (with its window ops allowed), tmux (with
// set-clipboard), kitty, foot and others take; a terminal that does not take it ignores it.
CopyResult TerminalCopyText(const std::string& utf8)
{
    if (!Term.Opened || RawTaken != 1)
        return CopyResult::NoClipboard;
    if (utf8.size() > TerminalClipboardMax)
        return CopyResult::TooLong;
    std::string out;
    AppendClipboardCopy(utf8, &out);
    WriteTerminal(out.data(), out.size());
    return CopyResult::Copied;
}

} // namespace

int TerminalEscWaitMs()
{
    const char* v = std::getenv("SCRIVEL_ESC_MS");
    if (v == nullptr || *v == 0)
        return TerminalDefaultEscMs;
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    if (*end != 0 || ms < 0 || ms > 2000)
        return TerminalDefaultEscMs;
    return static_cast<int>(ms);
}

const Device TerminalDevice = {
    .Name = "terminal",
    .Open = TerminalOpen,
    .Close = TerminalClose,
    .Present = TerminalPresent,
    .WaitInput = TerminalWaitInput,
    .Sleep = TerminalSleep,
    .ToneOn = TerminalToneOn,
    .ToneOff = TerminalToneOff,
    .Busy = TerminalInputBusy,
    .CopyText = TerminalCopyText,
};
