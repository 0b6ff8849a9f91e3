// The editor in a window, end to end: the real scrivel on a virtual X server (Xvfb), typed at
// through the XTEST extension by xdotool, ended by signals from outside, by a crash signal, by
// the window's close button and by the X server going away. Each time the unsaved text must be
// in the emergency file and the program must end by the signal that ended it (the close button
// and the lost display are hang-ups). And the window offers to take no drops, which it would
// only throw away.
// Skipped where Xvfb or xdotool is not installed, and under the sanitizers (SDL's and X's own
// allocations are not ours to check).
#include "e2e/program_dir_fixture.h"
#include "e2e/x_server.h"
#include "support/machine_fixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status ...) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

namespace fs = std::filesystem;

constexpr int WaitMs = 15000;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts argv with the extra "NAME=value" settings, in dir, standard input from /dev/null and
// its output into the file out (or /dev/null).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& dir = ".", const std::string& out = "/dev/null")
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || chdir(dir.c_str()) != 0)
        _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(o, 2);
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for the process to end; false on timeout.
bool WaitExit(pid_t pid, int* status, int timeoutMs = WaitMs)
{
    int64_t end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        if (waitpid(pid, status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Kill(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// A window that goes away while it is looked at is no failure of the test.
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

// The key map every run starts with: plain keys.
const char KeyMapText[] = "SCRIVEL.MAP\r\n";

class WindowEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (UnderSanitizer || ProgramOnPath("xdotool").empty() || !StartXServer(&Server))
            return;
        Display = Server.Display;
        XSetErrorHandler(IgnoreXError);
    }
    static void TearDownTestSuite() { StopXServer(&Server); }
    void SetUp() override
    {
        if (UnderSanitizer)
            GTEST_SKIP() << "SDL's and X's own allocations are not ours to check";
        if (Display.empty())
            GTEST_SKIP() << "needs Xvfb and xdotool (Debian packages xvfb and xdotool)";
        BinDir = MakeTempDir("window-bin");
        WorkDir = MakeTempDir("window-work");
        Shown = Display;
        ASSERT_FALSE(BinDir.empty());
        ASSERT_FALSE(WorkDir.empty());
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(BinDir, KeyMapText, &Program));
    }
    void TearDown() override
    {
        Kill(Pid);
        std::error_code ec;
        fs::remove_all(BinDir, ec);
        fs::remove_all(WorkDir, ec);
    }

    // xdotool on our display; true when it succeeded.
    bool Xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        int status = 0;
        return WaitExit(Spawn(args, {"DISPLAY=" + Shown}), &status) && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    // The process that owns a window, as its _NET_WM_PID says; 0 when it does not say.
    static pid_t WindowPid(::Display* x, Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        Atom property = XInternAtom(x, "_NET_WM_PID", True);
        if (property != 0 &&
            XGetWindowProperty(x, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr && items == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data != nullptr)
            XFree(data);
        return pid;
    }

    // The window of the program started, once it is shown; 0 on timeout.
    Window FindWindow()
    {
        ::Display* x = XOpenDisplay(Shown.c_str());
        if (x == nullptr)
            return 0;
        Window found = 0;
        for (int64_t end = NowMs() + WaitMs; found == 0 && NowMs() < end;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
                for (unsigned i = 0; i < count && found == 0; ++i) {
                    XWindowAttributes attrs{};
                    if (WindowPid(x, children[i]) == Pid &&
                        XGetWindowAttributes(x, children[i], &attrs) != 0 &&
                        attrs.map_state == IsViewable)
                        found = children[i];
                }
                if (children != nullptr)
                    XFree(children);
            }
            if (found == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(x);
        return found;
    }

    // What a window manager sends when the user clicks the close button.
    bool CloseButton(Window w)
    {
        ::Display* x = XOpenDisplay(Shown.c_str());
        if (x == nullptr)
            return false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        bool sent = XSendEvent(x, w, False, NoEventMask, &e) != 0;
        XFlush(x);
        XCloseDisplay(x);
        return sent;
    }

    // Writes the cursor line as a block to name (^K B at its start, ^K K at its end, ^K W) and
    // waits until the file holds it: every key before has arrived then.
    void WriteLineAsBlock(const std::string& name, const std::string& line)
    {
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+q", "s", "ctrl+k", "b",
                         "ctrl+q", "d", "ctrl+k", "k", "ctrl+k", "w"}));
        ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", name}));
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Return"}));
        int64_t end = NowMs() + WaitMs;
        while (ReadFileBytes(WorkDir + "/" + name) != line + "\r\n" && NowMs() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(ReadFileBytes(WorkDir + "/" + name), line + "\r\n");
    }

    // Starts scrivel in a window and types a line of small letters, which stays unsaved. Keys
    // typed while the window comes up may be lost, so ^K N READY.TXT is typed until that file
    // is there; whatever came through meanwhile is erased by ^K A.
    void StartWithUnsavedText(const std::string& line)
    {
        Kill(Pid);
        // The files an earlier run wrote go, so that no save of this one asks before it
        // replaces them.
        fs::remove(WorkDir + "/ready.txt");
        fs::remove(WorkDir + "/probe.txt");
        Pid = Spawn({Program}, {"DISPLAY=" + Shown, "SCRIVEL_DEVICE=window"}, WorkDir,
                    WorkDir + "/stderr.txt");
        ASSERT_GT(Pid, 0);
        Window w = FindWindow();
        ASSERT_NE(w, 0u) << "no window";
        Win = w;
        ASSERT_TRUE(Xdo({"windowfocus", "--sync", std::to_string(w)}));
        bool ready = false;
        for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
            ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+k", "n"}));
            ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "ready.txt"}));
            ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Return"}));
            for (int64_t end = NowMs() + 1000; !ready && NowMs() < end;) {
                ready = fs::exists(WorkDir + "/ready.txt");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_TRUE(ready) << "the window takes no keys";
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+k", "a"}));
        ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "yes"}));
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Return"}));
        ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", line}));
        ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("probe.txt", line));
    }

    // The program ended by sig, with line alone in the emergency file, named on its standard
    // error.
    void ExpectEndedWithTextSaved(int status, int sig, const std::string& line)
    {
        std::string errors = ReadFileBytes(WorkDir + "/stderr.txt");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status << ": " << errors;
        EXPECT_EQ(ReadFileBytes(WorkDir + "/SCRIVEL.SAV"), line + "\r\n");
        EXPECT_NE(errors.find("SCRIVEL.SAV"), std::string::npos) << errors;
    }

    static inline XServerRec Server;
    static inline std::string Display;
    std::string Shown; // the display the test's program is on
    pid_t Pid = -1;
    Window Win = 0;
    std::string BinDir, WorkDir, Program;
};

} // namespace

TEST_F(WindowEndToEnd, EveryWayOfEndingFromOutsideLeavesTheTextInAnEmergencyFile)
{
    rlimit oldCore{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &oldCore), 0);
    rlimit noCore{0, oldCore.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    struct Case {
        const char* what;
        int sig;      // sent from outside; 0: the close button
        int endsWith; // the signal the program ends by
    };
    const Case cases[] = {
        {"sigterm", SIGTERM, SIGTERM},
        {"sighup", SIGHUP, SIGHUP},
        {"sigint", SIGINT, SIGINT},
        {"sigquit", SIGQUIT, SIGQUIT},
        {"the close button", 0, SIGHUP},
        {"a crash by sigsegv", SIGSEGV, SIGSEGV},
        {"a crash by sigabrt", SIGABRT, SIGABRT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"ready.txt", "probe.txt", "SCRIVEL.SAV"})
            fs::remove(WorkDir + "/" + name);
        ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText(std::string("unsaved after ") + c.what));
        if (c.sig != 0) {
            ASSERT_EQ(kill(Pid, c.sig), 0);
        } else {
            ASSERT_TRUE(CloseButton(Win));
        }
        int status = 0;
        ASSERT_TRUE(WaitExit(Pid, &status)) << "still running";
        Pid = -1;
        ExpectEndedWithTextSaved(status, c.endsWith, std::string("unsaved after ") + c.what);
    }
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &oldCore), 0);
}

// The X server going away (the desktop session ending, a remote display's connection broken),
// or closing the window's connection (xkill), is a hang-up: the text goes to the emergency file.
TEST_F(WindowEndToEnd, LosingTheDisplayLeavesTheTextInAnEmergencyFile)
{
    for (bool killServer : {true, false}) {
        const char* what = killServer ? "the server ended" : "the client killed";
        SCOPED_TRACE(what);
        fs::remove(WorkDir + "/SCRIVEL.SAV");
        XServerRec own;
        ASSERT_TRUE(StartXServer(&own));
        Shown = own.Display;
        ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText(std::string("unsaved as ") + what));
        if (killServer)
            StopXServer(&own);
        else
            ASSERT_TRUE(Xdo({"windowkill", std::to_string(Win)}));
        int status = 0;
        ASSERT_TRUE(WaitExit(Pid, &status)) << "still running";
        Pid = -1;
        StopXServer(&own);
        ExpectEndedWithTextSaved(status, SIGHUP, std::string("unsaved as ") + what);
    }
}

// A display that stops answering (its server frozen) holds the window's main thread in its
// next call to it, so a SIGTERM waits in vain for it: the watcher tries the emergency file
// once the main thread's grace of 3 seconds is over, a second signal at once, and the program
// ends by that signal.
TEST_F(WindowEndToEnd, ASignalSavesTheTextWhenTheDisplayHoldsTheProgram)
{
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "two signals" : "one signal");
        fs::remove(WorkDir + "/SCRIVEL.SAV");
        XServerRec own;
        ASSERT_TRUE(StartXServer(&own));
        Shown = own.Display;
        ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText("unsaved on a frozen display"));
        ASSERT_EQ(kill(own.Pid, SIGSTOP), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the cursor blinks
        ASSERT_EQ(kill(Pid, SIGTERM), 0);
        int status = 0;
        if (twice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(ReadFileBytes(WorkDir + "/SCRIVEL.SAV"), ""); // the grace still runs
            ASSERT_EQ(kill(Pid, SIGTERM), 0);
        }
        bool ended = WaitExit(Pid, &status);
        kill(own.Pid, SIGCONT);
        StopXServer(&own);
        ASSERT_TRUE(ended) << "still running";
        Pid = -1;
        ExpectEndedWithTextSaved(status, SIGTERM, "unsaved on a frozen display");
    }
}

TEST_F(WindowEndToEnd, TheWindowOffersToTakeNoDrops)
{
    Pid = Spawn({Program}, {"DISPLAY=" + Shown, "SCRIVEL_DEVICE=window"}, WorkDir,
                WorkDir + "/stderr.txt");
    ASSERT_GT(Pid, 0);
    Window w = FindWindow();
    ASSERT_NE(w, 0u) << "no window";
    ::Display* x = XOpenDisplay(Shown.c_str());
    ASSERT_NE(x, nullptr);
    // What a file manager looks for before it lets a file be dropped on a window.
    Atom aware = XInternAtom(x, "XdndAware", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int got = XGetWindowProperty(x, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                 &after, &data);
    if (data != nullptr)
        XFree(data);
    XCloseDisplay(x);
    ASSERT_EQ(got, Success);
    EXPECT_EQ(type, static_cast<Atom>(None)) << "the window says it takes dragged files";
}

// The clipboard selection's text as UTF-8, asked of its owner as any desktop program asks it;
// false when nobody holds it or gave it within the wait.
bool ReadClipboard(const std::string& display, std::string* text)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return false;
    Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom into = XInternAtom(x, "SCRIVEL_TEST_CLIPBOARD", False);
    XConvertSelection(x, clipboard, utf8, into, w, CurrentTime);
    XFlush(x);
    bool got = false;
    for (int64_t end = NowMs() + WaitMs; !got && NowMs() < end;) {
        if (XPending(x) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent e;
        XNextEvent(x, &e);
        if (e.type != SelectionNotify)
            continue;
        if (e.xselection.property == None)
            break; // nobody holds the clipboard, or its holder has no UTF-8 for it
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, w, into, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr) {
            text->assign(reinterpret_cast<char*>(data), items);
            got = true;
        }
        if (data != nullptr)
            XFree(data);
    }
    XDestroyWindow(x, w);
    XCloseDisplay(x);
    return got;
}

// ^K E puts the block on the desktop's clipboard through SDL, where another program reads it;
// ^K P pastes it back.
TEST_F(WindowEndToEnd, TheBlockGoesToTheDesktopsClipboardAndComesBack)
{
    const std::string line = "copied out and pasted back";
    ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText(line));
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+k", "e"}));
    std::string text;
    for (int64_t end = NowMs() + WaitMs; text != line && NowMs() < end;) {
        text.clear();
        (void)ReadClipboard(Shown, &text);
    }
    EXPECT_EQ(text, line);
    // Pasted back on a line of its own, written out as that line's block.
    ASSERT_TRUE(
        Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+q", "d", "Return", "ctrl+k", "p"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("back.txt", line));
}

TEST_F(WindowEndToEnd, AltBackspaceUndoesAndCtrlURedoes)
{
    ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText("taken back"));
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+y", "alt+BackSpace"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("undone.txt", "taken back"));
    // Deleted again, undone, redone: the line is empty, and what is typed now is all it holds.
    ASSERT_TRUE(
        Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+y", "alt+BackSpace", "ctrl+u"}));
    ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "after"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("redone.txt", "after"));
}

namespace {

// Lines "line 1" .. "line n" as a DOS text.
std::string NumberedText(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

// In the window too the wheel scrolls the text three lines a step (the cursor, on the top row,
// goes with it), and a window made shorter gives the editor fewer rows: a page is then shorter.
TEST_F(WindowEndToEnd, TheWheelScrollsAndTheRowsFollowTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWithUnsavedText("x"));
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/LINES.TXT", NumberedText(60)));
    // ^K O on the unsaved text: no to saving it, then the name.
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+k", "o", "n"}));
    ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "LINES.TXT"}));
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Return"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("first.txt", "line 1"));
    // Two steps toward the end: the top row shows line 7, and the cursor is on it.
    ASSERT_TRUE(Xdo({"mousemove", "--window", std::to_string(Win), "300", "300"}));
    ASSERT_TRUE(Xdo({"click", "5", "click", "5"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("wheel.txt", "line 7"));
    // 25 rows: a page from the top is 22 lines. At 15 rows (the window's scale 2, 480 pixels
    // high) it is 12.
    ASSERT_TRUE(Xdo({"windowsize", "--sync", std::to_string(Win), "1280", "480"}));
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+q", "r", "ctrl+c"}));
    ASSERT_NO_FATAL_FAILURE(WriteLineAsBlock("page.txt", "line 13"));
}

// With the Greek font loaded, the block goes out as the font's characters: typed through the key
// map (its dead key ; for the tonos), copied with ^K E, read from the desktop's clipboard.
TEST_F(WindowEndToEnd, TheClipboardTakesTheLoadedFontsCharacters)
{
    std::string chargen = WorkDir + "/chargen";
    for (const char* ext : {".MAP", ".FNT", ".UNI"}) {
        std::error_code ec;
        fs::copy_file(std::string(SAMPLE_ALPHABET_DIR) + "/GREEK" + ext, BinDir + "/GREEK" + ext,
                      ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    int status = 0;
    ASSERT_TRUE(WaitExit(Spawn({GLYPHIN_BINARY, BinDir + "/GREEK"}, {"SCRIVEL_CHARGEN=" + chargen}),
                         &status));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Pid = Spawn({Program},
                {"DISPLAY=" + Shown, "SCRIVEL_DEVICE=window", "SCRIVEL_CHARGEN=" + chargen,
                 "SCRIVEL_MAP=GREEK.MAP"},
                WorkDir, WorkDir + "/stderr.txt");
    ASSERT_GT(Pid, 0);
    Window w = FindWindow();
    ASSERT_NE(w, 0u) << "no window";
    ASSERT_TRUE(Xdo({"windowfocus", "--sync", std::to_string(w)}));
    // Keys typed while the window comes up may be lost: ^O A, the word, and the block marked
    // round it, until the clipboard holds it.
    const std::string word = "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"; // Καλημέρα
    std::string text;
    for (int attempt = 0; attempt < 10 && text != word; ++attempt) {
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+k", "a"}));
        ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "yes"}));
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "--delay", "10", "Return", "ctrl+o", "a"}));
        ASSERT_TRUE(Xdo({"type", "--clearmodifiers", "--delay", "10", "Kalhm;era"}));
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "--delay", "10", "ctrl+k", "k", "ctrl+q", "s",
                         "ctrl+k", "b", "ctrl+k", "e"}));
        for (int64_t end = NowMs() + 1000; text != word && NowMs() < end;) {
            text.clear();
            (void)ReadClipboard(Shown, &text);
        }
    }
    EXPECT_EQ(text, word);
}
