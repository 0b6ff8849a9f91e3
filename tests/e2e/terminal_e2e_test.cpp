// The terminal device end to end: the programs in a pseudo-terminal, read back through
// libvterm. The device's own cases run on pc_demo, a small program on the virtual PC; the
// editor's run on scrivel.
#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vterm.h>

namespace {

class TerminalEndToEnd : public ::testing::Test {
protected:
    void TearDown() override { PtyStop(&Run); }

    // Starts a program and remembers the terminal's settings from before.
    void Start(const char* program, int rows, int cols, std::vector<std::string> env = {})
    {
        ASSERT_TRUE(PtyStart(&Run, program, rows, cols, env));
        SttyBefore = Run.SttyAtStart;
        ASSERT_FALSE(SttyBefore.empty());
    }
    void StartDemo(int rows = 25, int cols = 80, std::vector<std::string> env = {})
    {
        Start(PC_DEMO_BINARY, rows, cols, env);
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "pc_demo mode")) << PtyScreenText(&Run);
    }
    // Sends a key and waits until the demo has counted it.
    int Key(const std::string& bytes)
    {
        ++Keys;
        PtySend(&Run, bytes);
        std::string want = "count " + std::to_string(Keys);
        EXPECT_TRUE(PtyWaitForText(&Run, 8, want)) << PtyScreenText(&Run);
        std::string row = PtyRowText(&Run, 8);
        size_t at = row.find("code ");
        return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 5);
    }
    // The program ended by itself with the exit code and left the terminal as it found it.
    void ExpectCleanExit(int code = 0)
    {
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        ASSERT_TRUE(WIFEXITED(Run.Status));
        EXPECT_EQ(WEXITSTATUS(Run.Status), code);
        ExpectTerminalRestored();
    }
    void ExpectTerminalRestored()
    {
        PtyPump(&Run, 0);
        EXPECT_EQ(PtyStty(&Run), SttyBefore);
        EXPECT_FALSE(Run.AltScreen);
        EXPECT_TRUE(Run.CursorVisible);
        EXPECT_EQ(Run.MouseMode, 0);
        EXPECT_EQ(PtyPendingInput(&Run), 0);
        EXPECT_EQ(ModeChanges(Run.Modes), "");
    }
    PtyRunRec Run;
    std::string SttyBefore;
    int Keys = 0;
};

struct SizeCase {
    int rows, cols;
};

TEST_F(TerminalEndToEnd, DemoFirstScreenAtEverySize)
{
    for (SizeCase size : {SizeCase{25, 80}, SizeCase{24, 80}, SizeCase{40, 120}}) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        StartDemo(size.rows, size.cols);
        ASSERT_TRUE(PtySettle(&Run));
        EXPECT_TRUE(Run.AltScreen);
        EXPECT_EQ(PtyRowText(&Run, 0), "pc_demo mode 3 rows " + std::to_string(size.rows));
        // Code page 437 characters: the smiley, C cedilla, the double corner, blank 255.
        EXPECT_EQ(PtyCell(&Run, 2, 1).Ch, U'\u263A');
        EXPECT_EQ(PtyCell(&Run, 4, 0).Ch, U'\u00C7');
        EXPECT_EQ(PtyCell(&Run, 5, 0xC9 - 0xC0).Ch, U'\u2554');
        EXPECT_EQ(PtyCell(&Run, 5, 63).Ch, U' ');
        // The PC's colours in ANSI's order: blue 1 is ANSI 4, brown 6 is ANSI 3.
        EXPECT_EQ(PtyCell(&Run, 7, 1).Bg, 4);
        EXPECT_EQ(PtyCell(&Run, 7, 26).Fg, 3);
        EXPECT_EQ(PtyCell(&Run, 7, 20 + 14).Fg, 11);
        EXPECT_EQ(PtyCell(&Run, 0, 0).Bg, 4);
        EXPECT_EQ(PtyCell(&Run, 0, 0).Fg, 15);
        // The last row is the terminal's last row; beyond column 80 only the PC's black.
        EXPECT_EQ(PtyRowText(&Run, size.rows - 1), "last row");
        EXPECT_EQ(PtyCell(&Run, size.rows - 1, 79).Bg, 6);
        if (size.cols > 80) {
            EXPECT_EQ(PtyCell(&Run, 0, 80).Bg, 0);
        }
        int row = 0, col = 0;
        PtyCursor(&Run, &row, &col);
        EXPECT_EQ(row, 9);
        EXPECT_EQ(col, 4);
        EXPECT_TRUE(Run.CursorVisible);
        EXPECT_EQ(Run.CursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
        EXPECT_EQ(Run.MouseMode, VTERM_PROP_MOUSE_MOVE);
        // Alt as an Esc prefix, the terminal's own setting saved first; the program's title,
        // the user's pushed first.
        EXPECT_TRUE(ModeOn(Run.Modes, 1036));
        EXPECT_TRUE(ModeOn(Run.Modes, 1039));
        EXPECT_EQ(Run.Modes.Saves, 1);
        EXPECT_EQ(Run.Modes.Title, "pc_demo");
        EXPECT_EQ(Run.Modes.TitlePushes, 1);
        PtySend(&Run, "q");
        ExpectCleanExit();
        PtyStop(&Run);
        Keys = 0;
    }
}

TEST_F(TerminalEndToEnd, MonochromeWithNoColor)
{
    StartDemo(25, 80, {"NO_COLOR=1"});
    EXPECT_EQ(PtyRowText(&Run, 0), "pc_demo mode 7 rows 25");
    ASSERT_TRUE(PtySettle(&Run));
    // Attribute 30h (background 3, foreground 0) on the monochrome adapter: plain.
    EXPECT_EQ(PtyCell(&Run, 24, 0).Bg, -2);
    EXPECT_EQ(PtyCell(&Run, 0, 0).Fg, -2);
    PtySend(&Run, "q");
    ExpectCleanExit();
}

// Whatever the user's terminal had for Alt (metaSendsEscape 1036, altSendsEscape 1039), the
// program runs with both on and gives back exactly what it found: put back, not switched off.
TEST_F(TerminalEndToEnd, AltModesAreSavedSetAndPutBack)
{
    for (auto [meta, alt] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << "1036 " << meta << " 1039 " << alt);
        ASSERT_TRUE(PtyStart(&Run, PC_DEMO_BINARY, 25, 80));
        SttyBefore = Run.SttyAtStart;
        ModeTrackerBegin(&Run.Modes, {{1036, meta}, {1039, alt}});
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "pc_demo mode")) << PtyScreenText(&Run);
        EXPECT_TRUE(ModeOn(Run.Modes, 1036));
        EXPECT_TRUE(ModeOn(Run.Modes, 1039));
        EXPECT_EQ(Run.Modes.Slots[1036], meta);
        EXPECT_EQ(Run.Modes.Slots[1039], alt);
        EXPECT_EQ(Key("\x1b"
                      "b"),
                  304); // Alt-B as the terminal now sends it
        PtySend(&Run, "q");
        ExpectCleanExit();
        EXPECT_EQ(Run.Modes.Saves, 1);
        EXPECT_EQ(Run.Modes.Restores, 1);
        PtyStop(&Run);
        Keys = 0;
    }
}

struct KeyCase {
    const char* what;
    const char* bytes;
    int code;
};

TEST_F(TerminalEndToEnd, KeysArriveAsTheBiosGivesThem)
{
    // clang-format off
    const KeyCase cases[] = {
        {"a",           "a",           97},
        {"Ctrl-C",      "\x03",        3},
        {"Ctrl-Z",      "\x1a",        26},
        {"Ctrl-S",      "\x13",        19},
        {"Ctrl-Q",      "\x11",        17},
        {"Ctrl-V",      "\x16",        22},
        {"Ctrl-O",      "\x0f",        15},
        {"Enter",       "\r",          13},
        {"Backspace",   "\x7f",        8},
        {"lone Esc",    "\x1b",        27},
        {"Up",          "\x1b[A",      328},
        {"Up SS3",      "\x1bOA",      328},
        {"F1",          "\x1bOP",      315},
        {"F10",         "\x1b[21~",    324},
        {"Shift-F1",    "\x1b[1;2P",   340},
        {"Alt-F10",     "\x1b[21;3~",  369},
        {"Ctrl-PgUp",   "\x1b[5;5~",   388},
        {"Del",         "\x1b[3~",     339},
        {"Alt-X",       "\x1bx",       301},
        {"Shift-Tab",   "\x1b[Z",      271},
        {"e acute",     "\xc3\xa9",    130},
    };
    // clang-format on
    StartDemo();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Key(c.bytes), c.code);
    }
    PtySend(&Run, "q");
    ExpectCleanExit();
}

struct SplitKeyCase {
    const char* what;
    const char* first; // read on its own, held by the decoder
    const char* rest;  // completes the key
    int code;
};

// A key whose bytes come in two reads is one key, whichever thread reads each part: the halted
// program reads the first part, waits for the rest, and takes the two together. The Esc wait is
// long here, so that the pause between the parts never turns the first into keys of its own.
TEST_F(TerminalEndToEnd, AKeySplitAcrossReadsIsOneKey)
{
    // clang-format off
    const SplitKeyCase cases[] = {
        {"Up after Esc",         "\x1b",      "[A",     328},
        {"Up after CSI",         "\x1b[",     "A",      328},
        {"F10 in its number",    "\x1b[2",    "1~",     324},
        {"Shift-F1 at its ;",    "\x1b[1;",   "2P",     340},
        {"Alt-X",                "\x1b",      "x",      301},
        {"e acute in UTF-8",     "\xc3",      "\xa9",   130},
    };
    // clang-format on
    StartDemo(25, 80, {"SCRIVEL_ESC_MS=2000"});
    for (const SplitKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        PtySend(&Run, c.first);
        ASSERT_TRUE(PtySettle(&Run, 50));
        EXPECT_EQ(Key(c.rest), c.code);
    }
    // A mouse report split the same way.
    std::string report = XtermMouse(0, 5, 3, true);
    PtySend(&Run, report.substr(0, 4));
    ASSERT_TRUE(PtySettle(&Run, 50));
    PtySend(&Run, report.substr(4));
    EXPECT_TRUE(PtyWaitForText(&Run, 10, "mouse 03 buttons 1 at 4,2")) << PtyScreenText(&Run);
    PtySend(&Run, "q");
    ExpectCleanExit();
}

// Keys written at once, many more than the program's queue holds (pc_demo keeps 255): every
// one arrives, in order, none twice, however the reading passes between the halted program
// and the reader while the queue fills and empties. The mouse reports among them too.
TEST_F(TerminalEndToEnd, ABurstBeyondTheProgramsQueueArrivesWholeAndInOrder)
{
    std::string dir = MakeTempDir("burst");
    std::string log = dir + "/keys.txt";
    StartDemo(25, 80, {"PC_DEMO_KEYS=" + log});
    const std::string keys = "0123456789adefghijklnoprstuvwxyz"; // none of the demo's commands
    std::string burst, want;
    for (int i = 0; i < 3000; ++i) {
        char key = keys[static_cast<size_t>(i) % keys.size()];
        burst += key;
        want += std::to_string(static_cast<unsigned char>(key)) + "\n";
        if (i % 500 == 499)
            burst += XtermMouse(0, 1 + i / 500, 2, i % 1000 == 499);
    }
    PtySend(&Run, burst);
    ASSERT_TRUE(PtyWaitForText(&Run, 8, "count 3000", 20000)) << PtyScreenText(&Run);
    EXPECT_TRUE(PtyWaitForText(&Run, 10, "mouse 05 buttons 0 at 5,1")) << PtyScreenText(&Run);
    EXPECT_EQ(ReadFileBytes(log), want);
    Keys = 3000;
    EXPECT_EQ(Key("z"), 122);
    PtySend(&Run, "q");
    ExpectCleanExit();
}

// The reader stands aside for a while after a halt; a program at work that looks at its input,
// and one that sleeps, still get the keys typed meanwhile.
TEST_F(TerminalEndToEnd, KeysReachAProgramThatWorksOrSleeps)
{
    StartDemo();
    for (std::string what : {"working", "sleeping"}) {
        SCOPED_TRACE(what);
        PtySend(&Run, what == "working" ? "W" : "S");
        ASSERT_TRUE(PtyWaitForText(&Run, 14, what)) << PtyScreenText(&Run);
        PtySend(&Run, "x");
        EXPECT_TRUE(PtyWaitForText(&Run, 14, "a key came while " + what)) << PtyScreenText(&Run);
    }
    PtySend(&Run, "q");
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, MouseReportsAndThePointer)
{
    StartDemo();
    PtySend(&Run, XtermMouse(0, 5, 3, true));
    EXPECT_TRUE(PtyWaitForText(&Run, 10, "mouse 03 buttons 1 at 4,2")) << PtyScreenText(&Run);
    PtySend(&Run, XtermMouse(0, 5, 3, false));
    EXPECT_TRUE(PtyWaitForText(&Run, 10, "mouse 04 buttons 0 at 4,2")) << PtyScreenText(&Run);
    PtySend(&Run, XtermMouse(35, 9, 4, true));
    EXPECT_TRUE(PtyWaitForText(&Run, 10, "mouse 01 buttons 0 at 8,3")) << PtyScreenText(&Run);
    // The pointer is drawn at present time in attribute 7Fh over the character.
    Key("m");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 3, 8).Bg == 7; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(PtyCell(&Run, 3, 8).Fg, 15);
    EXPECT_EQ(PtyCell(&Run, 3, 8).Ch, U'H'); // code 200 - 192 = 8 on row 3: 'H' is 72
    PtySend(&Run, "q");
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, ALargePasteArrivesWhole)
{
    StartDemo();
    std::string text;
    while (text.size() < 200000)
        text += "the quick brown fox jumps over the lazy dog, again and again and again\r";
    text.resize(200000);
    PtySend(&Run, "\x1b[200~" + text + "\x1b[201~");
    EXPECT_TRUE(PtyWaitForText(&Run, 12, "paste 200000 ended 1", 20000)) << PtyScreenText(&Run);
    // Typing goes on afterwards.
    EXPECT_EQ(Key("z"), 122);
    PtySend(&Run, "q");
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, ToneRingsTheBellAndCursorTakesItsShape)
{
    StartDemo();
    Key("b");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.Bells == 1; }));
    Key("c"); // lines 4-7: half, a block
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.CursorShape == VTERM_PROP_CURSORSHAPE_BLOCK; }));
    Key("c"); // 1-7: a block
    Key("c"); // 1-0: hidden
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return !Run.CursorVisible; }));
    PtySend(&Run, "q");
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, NarrowOrShortTerminalIsTheWrongVideoMode)
{
    for (SizeCase size : {SizeCase{25, 79}, SizeCase{13, 80}}) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        Start(PC_DEMO_BINARY, size.rows, size.cols);
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyPump(&Run, 50);
        EXPECT_EQ(PtyRowText(&Run, 0), "Wrong video mode");
        std::string second = PtyRowText(&Run, 1) + PtyRowText(&Run, 2);
        EXPECT_NE(second.find("at least 80 columns"), std::string::npos) << PtyScreenText(&Run);
        EXPECT_NE(second.find(std::to_string(size.cols) + " columns and " +
                              std::to_string(size.rows) + " rows"),
                  std::string::npos)
            << PtyScreenText(&Run);
        ASSERT_TRUE(WIFEXITED(Run.Status));
        EXPECT_EQ(WEXITSTATUS(Run.Status), 0);
        ExpectTerminalRestored();
        PtyStop(&Run);
    }
}

TEST_F(TerminalEndToEnd, SignalsFromOutsideRestoreTheTerminal)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        StartDemo();
        ASSERT_TRUE(PtySettle(&Run));
        kill(Run.Pid, sig);
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        ASSERT_TRUE(WIFSIGNALED(Run.Status));
        EXPECT_EQ(WTERMSIG(Run.Status), sig);
        ExpectTerminalRestored();
        PtyStop(&Run);
    }
}

// A program stuck where it looks at nothing: a signal from outside still gives the terminal
// back and writes the emergency file, once the main thread had 3 seconds to do it, or at once
// when a second signal follows.
TEST_F(TerminalEndToEnd, AStuckProgramStillSavesWhenASignalEndsIt)
{
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "two signals" : "one signal");
        std::string dir = MakeTempDir("stuck");
        std::string save = dir + "/demo.sav";
        StartDemo(25, 80, {"PC_DEMO_SAVE=" + save});
        ASSERT_TRUE(PtySettle(&Run));
        PtySend(&Run, "H");
        ASSERT_TRUE(PtyWaitForText(&Run, 14, "hanging")) << PtyScreenText(&Run);
        kill(Run.Pid, SIGTERM);
        if (twice) {
            PtyPump(&Run, 300);
            EXPECT_EQ(ReadFileBytes(save), ""); // the main thread still has its time
            kill(Run.Pid, SIGTERM);
        }
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        EXPECT_TRUE(WIFSIGNALED(Run.Status) && WTERMSIG(Run.Status) == SIGTERM) << Run.Status;
        EXPECT_EQ(ReadFileBytes(save), "saved\n");
        ExpectTerminalRestored();
        PtyStop(&Run);
        std::filesystem::remove_all(dir);
    }
}

// A crash gives the terminal back as well, the Alt modes and the title put back, before the
// signal takes its course (no core file: the limit is 0 for the programs started here).
TEST_F(TerminalEndToEnd, ACrashGivesTheTerminalBack)
{
    rlimit oldCore{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &oldCore), 0);
    rlimit noCore{0, oldCore.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        StartDemo();
        ASSERT_TRUE(PtySettle(&Run));
        ASSERT_EQ(Run.Modes.Title, "pc_demo");
        kill(Run.Pid, sig);
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        EXPECT_TRUE(WIFSIGNALED(Run.Status) && WTERMSIG(Run.Status) == sig) << Run.Status;
        ExpectTerminalRestored();
        PtyStop(&Run);
    }
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &oldCore), 0);
}

// SIGTSTP from outside, as a shell's job control sees it: the terminal is given back before
// the program stops; `fg` makes it take the terminal again and repaint everything.
TEST_F(TerminalEndToEnd, StopAndContinue)
{
    ASSERT_TRUE(PtyStartJob(&Run, PC_DEMO_BINARY, 25, 80));
    SttyBefore = Run.SttyAtStart;
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "pc_demo mode")) << PtyScreenText(&Run);
    ASSERT_TRUE(PtySettle(&Run));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kill(Run.Pid, SIGTSTP);
        ASSERT_TRUE(PtyWaitStopped(&Run));
        PtyPump(&Run, 50);
        EXPECT_EQ(PtyStty(&Run), SttyBefore);
        EXPECT_FALSE(Run.AltScreen);
        EXPECT_TRUE(Run.CursorVisible);
        EXPECT_EQ(Run.MouseMode, 0);
        EXPECT_EQ(ModeChanges(Run.Modes), "");
        EXPECT_EQ(Run.Modes.Restores, round + 1);
        // Meanwhile another full-screen program wipes the alternate screen: only a repaint
        // brings the rows back.
        const char wipe[] = "\x1b[?1049h\x1b[2J\x1b[?1049l";
        vterm_input_write(Run.Vt, wipe, sizeof wipe - 1);
        PtyForeground(&Run);
        ASSERT_TRUE(PtyWaitFor(&Run, [&] { return Run.AltScreen && !Run.Stopped; }));
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "pc_demo mode 3")) << PtyScreenText(&Run);
        EXPECT_TRUE(PtyWaitForText(&Run, 24, "last row")) << PtyScreenText(&Run);
        EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.MouseMode == VTERM_PROP_MOUSE_MOVE; }));
        EXPECT_NE(PtyStty(&Run), SttyBefore);
        EXPECT_EQ(Key("x"), 120);
        // Taken again once: a second save would keep our own setting as the user's, a
        // second push would leave a title of ours on the stack.
        EXPECT_TRUE(ModeOn(Run.Modes, 1036));
        EXPECT_EQ(Run.Modes.Saves, round + 2);
        EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.Modes.Title == "pc_demo"; }));
        EXPECT_EQ(Run.Modes.TitlePushes, round + 2);
    }
    PtySend(&Run, "q");
    ExpectCleanExit();
}

// Without a shell (the program leads its session) the kernel drops the stop: the program
// goes on, the terminal still in its modes.
TEST_F(TerminalEndToEnd, StopWithoutAShellGoesOn)
{
    StartDemo();
    ASSERT_TRUE(PtySettle(&Run));
    std::string raw = PtyStty(&Run);
    kill(Run.Pid, SIGTSTP);
    EXPECT_EQ(Key("x"), 120);
    ASSERT_TRUE(PtySettle(&Run));
    EXPECT_FALSE(Run.Stopped);
    EXPECT_EQ(PtyStty(&Run), raw);
    EXPECT_TRUE(Run.AltScreen);
    EXPECT_EQ(Run.MouseMode, VTERM_PROP_MOUSE_MOVE);
    EXPECT_EQ(PtyRowText(&Run, 24), "last row");
    PtySend(&Run, "q");
    ExpectCleanExit();
}

// SIGSTOP gives nothing back; after SIGCONT the modes are set again, in case another program
// changed them meanwhile, but the user's settings are not saved a second time: the one save
// still holds them, and the end puts them back.
TEST_F(TerminalEndToEnd, StopByAnotherHandSavesTheUsersSettingsOnce)
{
    StartDemo();
    ASSERT_TRUE(PtySettle(&Run));
    kill(Run.Pid, SIGSTOP);
    ASSERT_TRUE(PtyWaitStopped(&Run));
    const char meanwhile[] = "\x1b[?1036l\x1b[?1000l";
    ModeTrackerFeed(&Run.Modes, meanwhile, sizeof meanwhile - 1);
    kill(Run.Pid, SIGCONT);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return ModeOn(Run.Modes, 1036) && !Run.Stopped; }));
    EXPECT_TRUE(ModeOn(Run.Modes, 1000));
    EXPECT_EQ(Run.Modes.Saves, 1);
    EXPECT_EQ(Key("x"), 120);
    PtySend(&Run, "q");
    ExpectCleanExit();
    EXPECT_EQ(Run.Modes.Restores, 1);
}

TEST_F(TerminalEndToEnd, ResizeRepaintsWithTheTerminalsRows)
{
    StartDemo();
    ASSERT_TRUE(PtySettle(&Run));
    PtyResize(&Run, 30, 100);
    // The repaint clears the terminal first; the PC's screen has 30 rows now, and the rows that
    // came into view show what video memory holds there (blanks, as the demo wrote nothing).
    // The columns past 80 are blank in the PC's black.
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 24) == "last row" && PtyCell(&Run, 24, 90).Bg == 0 &&
               PtyRowText(&Run, 0) == "pc_demo mode 3 rows 25" && PtyRowText(&Run, 29).empty() &&
               PtyCell(&Run, 29, 10).Bg == 0;
    })) << PtyScreenText(&Run);
    PtySend(&Run, "q");
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, LateMouseReportsNeverReachTheShell)
{
    StartDemo();
    std::string burst = "q";
    for (int i = 0; i < 20; ++i)
        burst += XtermMouse(35, 1 + i, 1, true);
    PtySend(&Run, burst);
    ExpectCleanExit();
}

TEST_F(TerminalEndToEnd, ScrivelEndsWithCodeZeroAndTheTerminalAsItWas)
{
    Start(SCRIVEL_BINARY, 25, 80);
    ASSERT_TRUE(PtyWaitForText(&Run, 1, "File")) << PtyScreenText(&Run);
    PtySend(&Run, "\x0bx"); // ^K X: quit, nothing to save
    ExpectCleanExit();
}

// The window title shows the program and its file while it runs; the user's comes back.
TEST_F(TerminalEndToEnd, ScrivelShowsItsTitleAndGivesTheUsersBack)
{
    Start(SCRIVEL_BINARY, 25, 80);
    ASSERT_TRUE(PtyWaitForText(&Run, 1, "File")) << PtyScreenText(&Run);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return Run.Modes.Title == "scrivel"; })) << Run.Modes.Title;
    EXPECT_EQ(Run.Modes.TitlePushes, 1);
    // ^K O with a new name pasted with characters beyond ASCII: each code shows as the
    // character pasted (cent is code 9Bh, which as a byte would begin a control sequence).
    PtySend(&Run, "\x0bo");
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "Load file:")) << PtyScreenText(&Run);
    PtySend(&Run, "\x1b[200~Caf\xc3\xa9\xc2\xa2.txt\x1b[201~");
    ASSERT_TRUE(PtyWaitForText(&Run, 0, ".txt")) << PtyScreenText(&Run);
    PtySend(&Run, "\r");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return Run.Modes.Title == "scrivel - Caf\xc3\xa9\xc2\xa2.txt";
    })) << Run.Modes.Title;
    PtySend(&Run, "\x0bx");
    ExpectCleanExit();
    EXPECT_EQ(Run.Modes.TitlePushes, 1);
    EXPECT_EQ(Run.Modes.TitlePops, 1);
}

// Where TERM names a terminal that may not know OSC, or one that keeps no stack of titles to
// give the user's back (rxvt, st, GNU screen), or the host is xterm.js, no title is sent at all.
TEST_F(TerminalEndToEnd, NoTitleWhereTheTerminalMayNotTakeIt)
{
    const std::vector<std::vector<std::string>> envs = {
        {"TERM=linux"},
        {"TERM=dumb"},
        {"TERM=vt100"},
        {"TERM=rxvt-unicode-256color"},
        {"TERM=st-256color"},
        {"TERM=screen-256color", "STY=1234.pts-0.host"},
        {"TERM=xterm-256color", "TERM_PROGRAM=vscode"},
    };
    for (const std::vector<std::string>& env : envs) {
        SCOPED_TRACE(env.back());
        Start(SCRIVEL_BINARY, 25, 80, env);
        ASSERT_TRUE(PtyWaitForText(&Run, 1, "File")) << PtyScreenText(&Run);
        ASSERT_TRUE(PtySettle(&Run));
        PtySend(&Run, "\x0bx");
        ExpectCleanExit();
        EXPECT_EQ(Run.Modes.TitleSets, 0);
        EXPECT_EQ(Run.Modes.TitlePushes, 0);
        PtyStop(&Run);
    }
}

// A terminal without an alternate screen keeps what the program drew: it is cleared at the end,
// so that the shell does not print over the editor's picture.
TEST_F(TerminalEndToEnd, WithoutAnAlternateScreenTheEndLeavesItClear)
{
    Run.NoAltScreen = true;
    Start(SCRIVEL_BINARY, 25, 80, {"TERM=screen-256color", "STY=1234.pts-0.host"});
    ASSERT_TRUE(PtyWaitForText(&Run, 1, "File")) << PtyScreenText(&Run);
    PtySend(&Run, "\x0bx");
    ExpectCleanExit();
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(PtyRowText(&Run, row), "") << PtyScreenText(&Run);
}

TEST_F(TerminalEndToEnd, ScrivelOnANarrowTerminalIsTheWrongVideoMode)
{
    Start(SCRIVEL_BINARY, 25, 79);
    ASSERT_TRUE(PtyWaitExit(&Run));
    PtyPump(&Run, 50);
    EXPECT_EQ(PtyRowText(&Run, 0), "Wrong video mode");
    EXPECT_NE(PtyRowText(&Run, 1).find("at least 80 columns"), std::string::npos);
    ExpectCleanExit(1); // the editor did not run
}

// However narrow the terminal, the explanation breaks between words: its rows, each within
// the width, read as the one sentence again.
TEST_F(TerminalEndToEnd, TheNarrowTerminalMessageBreaksBetweenWords)
{
    for (int cols : {79, 60, 40, 24}) {
        SCOPED_TRACE(testing::Message() << cols << " columns");
        Start(SCRIVEL_BINARY, 25, cols);
        ASSERT_TRUE(PtyWaitExit(&Run));
        PtyPump(&Run, 50);
        EXPECT_EQ(PtyRowText(&Run, 0), "Wrong video mode");
        std::string joined;
        for (int row = 1; row < 25; ++row) {
            std::string text = PtyRowText(&Run, row);
            if (text.empty())
                break;
            EXPECT_NE(text.front(), ';') << PtyScreenText(&Run);
            joined += (joined.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(joined, "The screen must be at least 80 columns wide and 14 rows high; this "
                          "terminal has " +
                              std::to_string(cols) + " columns and 25 rows.")
            << PtyScreenText(&Run);
        ExpectCleanExit(1);
        PtyStop(&Run);
    }
}

} // namespace
