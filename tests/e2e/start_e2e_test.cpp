// The editor's start and end as a new user meets them, on the real scrivel in a pseudo-terminal:
// the file named on the command line, --help and --version, a wrong command line, a quit whose
// save wrote nothing, a key map that SCRIVEL_MAP names and that is not there, a terminal too
// small; and a window that cannot be made, which must end the program at once with its reason.
#include "e2e/program_dir_fixture.h"
#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"
#include "support/program_run.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Enter = "\r";
std::string Ctrl(char letter)
{
    return std::string(1, static_cast<char>(letter & 0x1F));
}

const char KeyMapText[] = "SCRIVEL.MAP\r\n"
                          "a 224 alpha\r\n";

constexpr char NotSaved[] = "Not saved, so not quitting";

class StartEndToEnd : public ProgramDirTest {
protected:
    StartEndToEnd() : ProgramDirTest(KeyMapText) {}

    // Starts scrivel in WorkDir with the arguments, in a terminal of rows x cols.
    void Launch(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                int rows = 25, int cols = 80)
    {
        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(WorkDir.c_str()), 0);
        bool started = PtyStart(&Run, Program, rows, cols, env, args);
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
    }
    // Launches the editor and waits for its status line to show the name.
    void StartEditing(const std::vector<std::string>& args, const std::string& name,
                      const std::vector<std::string>& env = {})
    {
        ASSERT_NO_FATAL_FAILURE(Launch(args, env));
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            return PtyRowText(&Run, 0).rfind(name + " ", 0) == 0 &&
                   PtyRowText(&Run, 0).find("Lin. 1") != std::string::npos &&
                   PtyRowText(&Run, 1).find("Quit") != std::string::npos;
        })) << PtyScreenText(&Run);
    }
    // Waits for the end and gives the exit code (-1 when the program did not end by itself).
    int ExitCode()
    {
        EXPECT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyPump(&Run, 50);
        return Run.Exited && WIFEXITED(Run.Status) ? WEXITSTATUS(Run.Status) : -1;
    }
    // Every row the program left on the terminal, as one text.
    std::string Screen() { return PtyScreenText(&Run); }
    void Send(const std::string& keys, int row, const std::string& text)
    {
        PtySend(&Run, keys);
        EXPECT_TRUE(PtyWaitForText(&Run, row, text)) << "waiting for \"" << text << "\"\n"
                                                     << Screen();
    }
    // ^K X, y and an empty name, or the key that ends a failed save's message: the editor stays
    // with the text and says so on row 1.
    void ExpectStillEditing(const std::string& text)
    {
        EXPECT_TRUE(PtyWaitForText(&Run, 0, NotSaved)) << Screen();
        EXPECT_FALSE(Run.Exited);
        EXPECT_EQ(PtyRowText(&Run, 2), text);
    }
    std::string File(const std::string& name) { return ReadFileBytes(WorkDir + "/" + name); }
};

TEST_F(StartEndToEnd, AFileNamedOnTheCommandLineIsLoadedAsKOLoadsIt)
{
    const std::string original = "first line\r\nsecond line\r\n";
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.TXT", original));
    // Typed in small letters, as a name at ^K O: the file is found and the name shown in capitals.
    ASSERT_NO_FATAL_FAILURE(StartEditing({"notes.txt"}, "NOTES.TXT"));
    EXPECT_TRUE(PtyWaitForText(&Run, 3, "second line")) << Screen();
    EXPECT_EQ(PtyRowText(&Run, 2), "first line");
    // A loaded text is not a changed one: ^K X ends at once, and the file is as it was.
    PtySend(&Run, Ctrl('K') + "x");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(File("NOTES.TXT"), original);
}

TEST_F(StartEndToEnd, AMissingFileStartsANewTextOfThatName)
{
    ASSERT_NO_FATAL_FAILURE(StartEditing({"MISSING.TXT"}, "MISSING.TXT"));
    EXPECT_EQ(PtyRowText(&Run, 2), "");
    EXPECT_FALSE(fs::exists(WorkDir + "/MISSING.TXT")) << "nothing is written before a save";
    // ^K S saves under that name without asking for one.
    PtySend(&Run, "new" + Ctrl('K') + "s");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return File("MISSING.TXT") == "new\r\n"; })) << Screen();
    PtySend(&Run, Ctrl('K') + "x");
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(StartEndToEnd, HelpVersionAndAWrongCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shown; // text the terminal shows
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: scrivel [FILE]"},
        {{"--version"}, 0, "scrivel 0.1"},
        {{"-x"}, 2, "scrivel: unknown option '-x'"},
        {{"--helpme"}, 2, "scrivel: unknown option '--helpme'"},
        {{"--help", "A.TXT"}, 2, "scrivel: --help stands alone on the command line"},
        {{"A.TXT", "B.TXT"}, 2, "scrivel: one file at a time: 'A.TXT' and 'B.TXT' were given"},
        {{""}, 2, "scrivel: the file's name is empty"},
        {{std::string(81, 'N')}, 2, "scrivel: a file's name has at most 80 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_NO_FATAL_FAILURE(Launch(c.args));
        EXPECT_EQ(ExitCode(), c.code);
        EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
        // Nothing of the editor was started: the terminal never left its normal screen.
        EXPECT_FALSE(Run.AltScreen);
        PtyStop(&Run);
    }
    // "--" ends the options: a file may have a name that starts with "-".
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/-DASH.TXT", "dash\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartEditing({"--", "-dash.txt"}, "-DASH.TXT"));
    EXPECT_TRUE(PtyWaitForText(&Run, 2, "dash")) << Screen();
    PtySend(&Run, Ctrl('K') + "x");
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(StartEndToEnd, AQuitWhoseSaveIsGivenNoNameKeepsTheText)
{
    ASSERT_NO_FATAL_FAILURE(StartEditing({}, "*NEW FILE*"));
    PtySend(&Run, "keep me");
    EXPECT_TRUE(PtyWaitForText(&Run, 2, "keep me")) << Screen();
    Send(Ctrl('K') + "x", 0, "Save changes (y/n)?");
    Send("y", 0, "Save to file:");
    PtySend(&Run, Enter);
    ExpectStillEditing("keep me");
    // The next key takes the words away and does its work; the text is still changed, so the
    // next quit asks again, and n ends without a file.
    PtySend(&Run, "!");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 0).rfind("*NEW FILE* ", 0) == 0 &&
               PtyRowText(&Run, 2) == "keep me!";
    })) << Screen();
    Send(Ctrl('K') + "x", 0, "Save changes (y/n)?");
    PtySend(&Run, "n");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(fs::is_empty(WorkDir));
}

TEST_F(StartEndToEnd, AQuitWhoseSaveFailsOnAFullDiskKeepsTheText)
{
    std::string disk = WorkDir + "/disk";
    ASSERT_TRUE(fs::create_directory(disk));
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16384") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a small disk";
    struct Unmount {
        std::string Dir;
        ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } unmount{disk};
    ASSERT_TRUE(WriteFileBytes(disk + "/FILLER", std::string(16384, 'f')));
    std::string text(70, 'x');
    ASSERT_NO_FATAL_FAILURE(StartEditing({"disk/notes.txt"}, "DISK/NOTES.TXT"));
    for (int i = 0; i < 3; ++i)
        PtySend(&Run, text + Enter);
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 4) == text; })) << Screen();
    Send(Ctrl('K') + "x", 0, "Save changes (y/n)?");
    Send("y", 0, "Out of disk space???");
    PtySend(&Run, " "); // the message waits for a key, which it takes
    ExpectStillEditing(text);
    EXPECT_EQ(PtyRowText(&Run, 4), text);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"FILLER"}) << "no part of a file is left";
    // Room on the disk again: the same quit saves and ends.
    ASSERT_TRUE(fs::remove(disk + "/FILLER"));
    Send(Ctrl('K') + "x", 0, "Save changes (y/n)?");
    PtySend(&Run, "y");
    EXPECT_EQ(ExitCode(), 0);
    // A new file gets the name as it was typed.
    EXPECT_EQ(File("disk/notes.txt"), text + "\r\n" + text + "\r\n" + text + "\r\n\r\n");
}

TEST_F(StartEndToEnd, AKeyMapNamedBySCRIVEL_MAPThatIsMissingIsNamedOnRow1)
{
    ASSERT_NO_FATAL_FAILURE(Launch({}, {"SCRIVEL_MAP=CYRILIC.MAP"}));
    std::string words = "Key map not found: " + BinDir + "/CYRILIC.MAP";
    ASSERT_TRUE(PtyWaitForText(&Run, 0, words)) << Screen();
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.Bells > 0; })) << "the tone sounds as well";
    // Until the next key, which types as ever: the status line is back.
    PtySend(&Run, "a");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 0).rfind("*NEW FILE* ", 0) == 0 && PtyRowText(&Run, 2) == "a";
    })) << Screen();
    Send(Ctrl('K') + "x", 0, "Save changes (y/n)?");
    PtySend(&Run, "n");
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(StartEndToEnd, AMissingSCRIVEL_MAPBesideTheProgramHasTheToneAlone)
{
    ASSERT_TRUE(fs::remove(BinDir + "/SCRIVEL.MAP"));
    ASSERT_NO_FATAL_FAILURE(StartEditing({}, "*NEW FILE*"));
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.Bells > 0; })) << Screen();
    EXPECT_EQ(PtyRowText(&Run, 0).find("Key map"), std::string::npos) << Screen();
    PtySend(&Run, Ctrl('K') + "x");
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(StartEndToEnd, ATerminalTooSmallIsTheWrongVideoModeAndExitCode1)
{
    ASSERT_NO_FATAL_FAILURE(Launch({}, {}, 20, 70));
    EXPECT_EQ(ExitCode(), 1);
    EXPECT_EQ(PtyRowText(&Run, 0), "Wrong video mode") << Screen();
}

#if HAVE_SDL2

// A window that cannot be made ends the program within seconds, with the reason on standard
// error: it never hangs with nothing shown.
class WindowStartFails : public ::testing::Test {
protected:
    void SetUp() override
    {
        BinDir = MakeTempDir("window-fails");
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(BinDir, KeyMapText, &Program));
    }
    void TearDown() override
    {
        unsetenv("SCRIVEL_DEVICE");
        std::error_code ec;
        fs::remove_all(BinDir, ec);
    }
    // Runs scrivel with the window asked for on display (empty: none named); the time it took
    // goes to *seconds.
    ProgramRunRec RunWindow(const std::string& display, double* seconds)
    {
        const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char* name : names) {
            if (const char* value = std::getenv(name))
                kept.emplace_back(name, value);
            unsetenv(name);
        }
        setenv("SCRIVEL_DEVICE", "window", 1);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        auto start = std::chrono::steady_clock::now();
        ProgramRunRec run = RunProgram({Program});
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        unsetenv("DISPLAY");
        for (const auto& [name, value] : kept)
            setenv(name.c_str(), value.c_str(), 1);
        return run;
    }
    std::string BinDir, Program;
};

TEST_F(WindowStartFails, ADisplayThatIsNotThereOrNotNamedEndsTheProgramAtOnce)
{
    struct Case {
        std::string display;
        std::string said;
    };
    const Case cases[] = {
        {":99.7", "scrivel: the display DISPLAY=:99.7 cannot be opened"},
        {"", "scrivel: no display is named for a window (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        double seconds = 0;
        ProgramRunRec run = RunWindow(c.display, &seconds);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_LT(seconds, 10);
        EXPECT_NE(run.Err.find(c.said), std::string::npos) << run.Err;
    }
}

// A display that takes the connection and never answers, as a hung X server does.
TEST_F(WindowStartFails, ADisplayThatDoesNotAnswerEndsTheProgramWithinSeconds)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int number = -1;
    for (int n = 40; n < 100 && number < 0; ++n) {
        where.sin_port = htons(static_cast<uint16_t>(6000 + n));
        if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0)
            number = n;
    }
    ASSERT_GE(number, 0) << "no free port for a display";
    ASSERT_EQ(listen(listener, 4), 0);
    std::string display = "127.0.0.1:" + std::to_string(number);
    double seconds = 0;
    ProgramRunRec run = RunWindow(display, &seconds);
    close(listener);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_LT(seconds, 10);
    EXPECT_NE(run.Err.find("scrivel: the display DISPLAY=" + display +
                           " did not answer within 5 seconds"),
              std::string::npos)
        << run.Err;
}

// A library of SDL's name that the loader cannot take stands for one that is not there.
TEST_F(WindowStartFails, WithoutTheSdlLibraryTheProgramSaysSo)
{
    std::string libs = BinDir + "/libs";
    ASSERT_TRUE(fs::create_directory(libs));
    ASSERT_TRUE(WriteFileBytes(libs + "/libSDL2-2.0.so.0", ""));
    const char* old = std::getenv("LD_LIBRARY_PATH");
    std::string kept = old != nullptr ? old : "";
    setenv("LD_LIBRARY_PATH", libs.c_str(), 1);
    double seconds = 0;
    ProgramRunRec run = RunWindow(":0", &seconds);
    if (old != nullptr)
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_LT(seconds, 10);
    EXPECT_NE(run.Err.find("scrivel: the SDL2 library cannot be loaded (" + libs +
                           "/libSDL2-2.0.so.0: file too short)"),
              std::string::npos)
        << run.Err;
}

TEST_F(WindowStartFails, WithoutScrivelWindowBesideItTheProgramSaysSo)
{
    if (!SCRIVEL_IS_STATIC)
        GTEST_SKIP() << "this scrivel opens its windows itself";
    ASSERT_TRUE(fs::remove(BinDir + "/scrivel-window"));
    double seconds = 0;
    ProgramRunRec run = RunWindow(":0", &seconds);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_LT(seconds, 10);
    EXPECT_NE(run.Err.find("scrivel: a window needs scrivel-window beside the program, and " +
                           BinDir + "/scrivel-window is not there"),
              std::string::npos)
        << run.Err;
}

#endif

} // namespace
