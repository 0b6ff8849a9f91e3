// scrivel in a real xterm, as a new user runs it: xterm with its default resources on a
// virtual X server (Xvfb), keys and clicks sent through the X server (XTEST, by xdotool), the
// screen read back from the window's pixels (xwd). It needs the Debian packages xvfb, xterm,
// xdotool and x11-apps and is skipped where one is missing.
//
// The run: Alt-B must open the Block menu (out of the box xterm sends Alt as the eighth bit,
// which scrivel asks it to send as an Esc prefix instead); a typed line, a click inside it and
// more typing must land where clicked; ^K X saves; the window title must show scrivel while it
// runs and the probe's own title again afterwards; xterm's modes, asked with DECRQM before and
// after by the probe program around scrivel, must be the same. A screenshot of the open menu
// goes to the build's artifacts.
#include "e2e/x_server.h"
#include "pc/headless/png_writer.h"
#include "support/machine_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int WaitMs = 15000;
constexpr int Cols = 80, Rows = 25;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An X picture: 0xRRGGBB values row by row, and where the window's cells lie in it.
struct ShotRec {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    int Origin = 0; // the first cell's left and top edge
    int CellWidth = 0, CellHeight = 0;
};

uint32_t Big32(const std::string& d, size_t at)
{
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(d[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

int ShiftOf(uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// xwd's format: a header of big-endian words, the colour map, then the pixels (ZPixmap, 32
// bits a pixel on a true-colour screen).
bool ParseXwd(const std::string& d, ShotRec* shot)
{
    if (d.size() < 100)
        return false;
    uint32_t h[25];
    for (int i = 0; i < 25; ++i)
        h[i] = Big32(d, static_cast<size_t>(i) * 4);
    uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
    uint32_t bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15],
             blueMask = h[16], colors = h[19], windowWidth = h[20], windowHeight = h[21],
             border = h[24];
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 4096 ||
        height > 4096)
        return false;
    size_t start = headerSize + static_cast<size_t>(colors) * 12;
    if (d.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return false;
    shot->Width = static_cast<int>(width);
    shot->Height = static_cast<int>(height);
    shot->Pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * 4;
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                uint32_t byte = static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            uint32_t r = (v & redMask) >> ShiftOf(redMask);
            uint32_t g = (v & greenMask) >> ShiftOf(greenMask);
            uint32_t b = (v & blueMask) >> ShiftOf(blueMask);
            shot->Pixels[static_cast<size_t>(y) * width + x] = r << 16 | g << 8 | b;
        }
    }
    // xterm's internal border is 2 pixels inside the window's border.
    shot->Origin = static_cast<int>(border) + 2;
    shot->CellWidth = static_cast<int>(windowWidth - 4) / Cols;
    shot->CellHeight = static_cast<int>(windowHeight - 4) / Rows;
    return shot->CellWidth > 0 && shot->CellHeight > 0;
}

// The share of the pixels in cells rows r0..r1, columns c0..c1 (0-based, inclusive) that
// the test accepts.
double Share(const ShotRec& s, int r0, int r1, int c0, int c1,
             const std::function<bool(int, int, int)>& accept)
{
    int yes = 0, all = 0;
    for (int y = s.Origin + r0 * s.CellHeight; y < s.Origin + (r1 + 1) * s.CellHeight; ++y) {
        for (int x = s.Origin + c0 * s.CellWidth; x < s.Origin + (c1 + 1) * s.CellWidth; ++x) {
            if (x >= s.Width || y >= s.Height)
                continue;
            uint32_t p = s.Pixels[static_cast<size_t>(y) * s.Width + x];
            int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            yes += accept(r, g, b) ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0 : static_cast<double>(yes) / all;
}

bool Blue(int r, int g, int b)
{
    return b > 150 && r < 100 && g < 100;
}

bool Yellow(int r, int g, int b)
{
    return r > 150 && g > 150 && b < 100;
}

// A terminal emulator the tests run scrivel in: its program, how it is given its size, and the
// class its window has.
struct TerminalProgramRec {
    const char* Program;
    const char* Geometry; // the option before "80x25+0+0"
    const char* Class;
    const char* Package;
    std::vector<std::string> Options; // before the test's own: cells from the window's edge on
};
const TerminalProgramRec Xterm = {"xterm", "-geometry", "xterm", "xterm", {}};
const TerminalProgramRec Urxvt = {"urxvt", "-geometry", "URxvt", "rxvt-unicode", {"+sb"}};
const TerminalProgramRec St = {"stterm", "-g", "st-256color", "stterm", {}};

class XtermEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string missing;
        for (const char* name : {"Xvfb", Terminal->Program, "xdotool", "xwd"}) {
            std::string path = ProgramOnPath(name);
            if (path.empty())
                missing += std::string(missing.empty() ? "" : ", ") + name;
            Tools.push_back(path);
        }
        if (!missing.empty())
            GTEST_SKIP() << "the check in " << Terminal->Program
                         << " needs Xvfb, it, xdotool and xwd (Debian packages xvfb, "
                         << Terminal->Package << ", xdotool, x11-apps); missing: " << missing;
        Dir = MakeTempDir("xterm");
    }
    void TearDown() override
    {
        if (XtermPid > 0) {
            kill(XtermPid, SIGTERM);
            int status = 0;
            waitpid(XtermPid, &status, 0);
        }
        StopXServer(&Server);
    }

    // The environment of the X programs: the virtual display, a UTF-8 locale, and a home of
    // its own so that no resources of the user's reach xterm.
    std::vector<std::string> Environment() const
    {
        const char* drop[] = {"DISPLAY=",
                              "TERM=",
                              "LANG=",
                              "LC_ALL=",
                              "LC_CTYPE=",
                              "NO_COLOR=",
                              "COLORTERM=",
                              "TMUX=",
                              "SCRIVEL_DEVICE=",
                              "SCRIVEL_ESC_MS=",
                              "HOME=",
                              "XENVIRONMENT=",
                              "XAPPLRESDIR=",
                              "XUSERFILESEARCHPATH=",
                              "SCRIVEL_CHARGEN=",
                              "STY=",
                              "TERM_PROGRAM="};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            bool keep = true;
            for (const char* d : drop)
                keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
            if (keep)
                env.push_back(*e);
        }
        env.push_back("DISPLAY=" + Display);
        env.push_back("LANG=C.UTF-8");
        env.push_back("HOME=" + Dir);
        // The character generator of the test's own, which glyphin loads.
        env.push_back("SCRIVEL_CHARGEN=" + Dir + "/chargen");
        return env;
    }

    // Starts argv in Dir; out (when not -1) becomes its standard output.
    pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                int out = -1, const std::string& errors = "")
    {
        std::vector<char*> args, envp;
        std::vector<std::string> a = argv, e = env;
        for (std::string& s : a)
            args.push_back(s.data());
        args.push_back(nullptr);
        for (std::string& s : e)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(Dir.c_str()) != 0)
                _exit(126);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(out >= 0 ? out : null, 1);
            int err =
                errors.empty() ? -1 : open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(err >= 0 ? err : null, 2);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    // Runs an X tool to its end and gives its output.
    std::string Run(std::vector<std::string> argv)
    {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            return "";
        pid_t pid = Spawn(argv, Environment(), p[1]);
        close(p[1]);
        std::string out;
        char buf[65536];
        for (;;) {
            ssize_t n = read(p[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        close(p[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return out;
    }
    std::string Xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), Tools[2]);
        return Run(args);
    }

    bool WaitFor(const std::function<bool()>& done, int timeoutMs = WaitMs)
    {
        int64_t end = NowMs() + timeoutMs;
        for (;;) {
            if (done())
                return true;
            if (NowMs() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    bool Shoot(ShotRec* shot) { return ParseXwd(Run({Tools[3], "-id", Window, "-silent"}), shot); }
    // Waits until the window's pixels pass the test.
    bool WaitForShot(const std::function<bool(const ShotRec&)>& test)
    {
        return WaitFor([&] { return Shoot(&Last) && test(Last); });
    }
    std::string WindowName()
    {
        std::string name = Xdotool({"getwindowname", Window});
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        return name;
    }
    // The xdotool command that moves the pointer to the centre of a cell (0-based) of the
    // window; further words (a click) may follow it.
    std::vector<std::string> MouseTo(int row, int col) const
    {
        int x = Last.Origin + col * Last.CellWidth + Last.CellWidth / 2;
        int y = Last.Origin + row * Last.CellHeight + Last.CellHeight / 2;
        return {"mousemove", "--window", Window, std::to_string(x), std::to_string(y)};
    }

    // Starts xterm (with extra options, given before -e) running the probe around scrivel, and
    // waits for scrivel's first screen.
    void StartScrivelInXterm(const std::vector<std::string>& options = {},
                             const char* program = SCRIVEL_BINARY, int readyRow = 1)
    {
        ASSERT_TRUE(StartXServer(&Server, Dir + "/x.log")) << ReadFileBytes(Dir + "/x.log");
        Display = Server.Display;
        Result = Dir + "/modes.txt";
        std::vector<std::string> argv = {Tools[1], Terminal->Geometry, "80x25+0+0"};
        argv.insert(argv.end(), Terminal->Options.begin(), Terminal->Options.end());
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"-e", XTERM_PROBE_BINARY, Result, program});
        std::vector<std::string> env = Environment();
        env.push_back("PC_DEMO_KEYS=" + Dir + "/keys.txt");
        XtermPid = Spawn(argv, env, -1, Dir + "/x.log");
        ASSERT_TRUE(WaitFor([&] {
            std::string found = Xdotool({"search", "--class", Terminal->Class});
            Window = found.substr(0, found.find('\n'));
            return !Window.empty();
        })) << "no xterm window on "
            << Display << ": " << ReadFileBytes(Dir + "/x.log");
        // The menu bar (white and cyan on blue) shows once scrivel has drawn its first screen;
        // pc_demo's first row is blue too.
        ASSERT_TRUE(WaitForShot([&](const ShotRec& s) {
            return Share(s, readyRow, readyRow, 0, 79, Blue) > 0.5;
        })) << "no first screen";
        // Keys go where the pointer is (no window manager): into the xterm, away from the
        // cells the test looks at.
        std::vector<std::string> away = MouseTo(20, 60);
        Xdotool(away);
    }
    // After scrivel has ended: xterm's modes before and after it, which must be the same, and
    // its exit status; the title that came back. Then the probe and xterm end.
    void ExpectTerminalGivenBack(const std::string& wantBefore)
    {
        ASSERT_TRUE(WaitFor([&] { return access(Result.c_str(), F_OK) == 0; }))
            << "scrivel did not end";
        std::string modes = ReadFileBytes(Result);
        size_t b = modes.find("before "), a = modes.find("after "), x = modes.find("exit ");
        ASSERT_TRUE(b != std::string::npos && a != std::string::npos && x != std::string::npos)
            << modes;
        std::string before = modes.substr(b + 7, modes.find('\n', b) - b - 7);
        std::string after = modes.substr(a + 6, modes.find('\n', a) - a - 6);
        EXPECT_EQ(modes.substr(x), "exit 0\n");
        EXPECT_EQ(after, before);
        if (Terminal == &Xterm) {
            EXPECT_EQ(before.find('?'), std::string::npos)
                << "xterm left a mode unanswered: " << before;
            EXPECT_NE(before.find(wantBefore), std::string::npos) << before;
        }
        EXPECT_TRUE(WaitFor([&] { return WindowName() == "scrivel-probe"; })) << WindowName();
        Xdotool({"key", "q"});
        int status = 0;
        EXPECT_TRUE(WaitFor([&] { return waitpid(XtermPid, &status, WNOHANG) == XtermPid; }));
        XtermPid = -1;
    }

    const TerminalProgramRec* Terminal = &Xterm;
    std::string Result;
    std::vector<std::string> Tools;
    std::string Dir, Display, Window;
    XServerRec Server;
    pid_t XtermPid = -1;
    ShotRec Last;
};

TEST_F(XtermEndToEnd, AltKeysClicksAndTheTerminalGivenBack)
{
    StartScrivelInXterm();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return WindowName() == "scrivel"; })) << WindowName();
    auto blockMenu = [](const ShotRec& s) { return Share(s, 4, 9, 12, 30, Blue); };
    ASSERT_LT(blockMenu(Last), 0.1);
    Xdotool({"key", "alt+b"});
    ASSERT_TRUE(WaitForShot([&](const ShotRec& s) { return blockMenu(s) > 0.5; }))
        << "Alt-B opened no Block menu";
    std::filesystem::create_directories(SCRIVEL_ARTIFACTS_DIR);
    std::string png = SCRIVEL_ARTIFACTS_DIR "/xterm-block-menu.png";
    EXPECT_TRUE(WritePng(png.c_str(), Last.Pixels.data(), Last.Width, Last.Height));
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitForShot([&](const ShotRec& s) { return blockMenu(s) < 0.1; }));

    // A line, then a click on its "w" and more typing there.
    Xdotool({"type", "--delay", "20", "hello world"});
    ASSERT_TRUE(WaitForShot([](const ShotRec& s) { return Share(s, 2, 2, 10, 10, Yellow) > 0; }))
        << "the typed line did not show";
    std::vector<std::string> click = MouseTo(2, 6);
    click.insert(click.end(), {"click", "1"});
    Xdotool(click);
    Xdotool({"type", "--delay", "20", "big "});
    ASSERT_TRUE(WaitForShot([](const ShotRec& s) { return Share(s, 2, 2, 14, 14, Yellow) > 0; }))
        << "the typing after the click did not show";

    // ^K X, yes to saving, and a name for the new text; the title names it meanwhile.
    Xdotool({"key", "ctrl+k", "x"});
    Xdotool({"type", "--delay", "20", "y"});
    Xdotool({"type", "--delay", "20", "typed.txt"});
    Xdotool({"key", "Return"});
    // As it comes, xterm sends Alt as the eighth bit: metaSendsEscape is off.
    ExpectTerminalGivenBack("1036=2");
    EXPECT_EQ(ReadFileBytes(Dir + "/typed.txt"), "hello big world\r\n");
}

// A user who has set metaSendsEscape gets it back set: put back, not switched off.
TEST_F(XtermEndToEnd, TheUsersOwnAltSettingComesBack)
{
    StartScrivelInXterm({"-xrm", "*metaSendsEscape: true"});
    if (HasFatalFailure())
        return;
    Xdotool({"key", "ctrl+k", "x"});
    ExpectTerminalGivenBack("1036=1");
}

// The keys that lost their Alt in a default xterm, as xterm sends them now, arrive as the PC's
// keys: pc_demo writes the key code of each key it gets.
TEST_F(XtermEndToEnd, AltKeysArriveAsThePcKeys)
{
    StartScrivelInXterm({}, PC_DEMO_BINARY, 0);
    if (HasFatalFailure())
        return;
    struct Case {
        const char* key;
        int code;
    };
    const Case cases[] = {
        {"alt+b", 304}, {"alt+x", 301}, {"alt+shift+h", 291}, {"alt+F2", 361}, {"alt+F9", 368},
        {"alt+1", 376}, {"ctrl+k", 11}, {"F7", 321},          {"q", 113},
    };
    std::string want;
    for (const Case& c : cases) {
        Xdotool({"key", c.key});
        want += std::to_string(c.code) + "\n";
    }
    ExpectTerminalGivenBack("1036=2");
    EXPECT_EQ(ReadFileBytes(Dir + "/keys.txt"), want);
}

} // namespace

namespace {

// Within `within` of an RGB value in every channel.
bool Near(int r, int g, int b, uint32_t rgb, int within)
{
    return std::abs(r - static_cast<int>(rgb >> 16)) <= within &&
           std::abs(g - static_cast<int>(rgb >> 8 & 0xFF)) <= within &&
           std::abs(b - static_cast<int>(rgb & 0xFF)) <= within;
}

// In a 256-colour xterm the menu bar's hot letters are the PC's light cyan on the PC's blue,
// drawn from the palette's cube whatever the terminal's sixteen colours are (each within 6 of
// the PC's values, the cube's nearest). Then the window is made 14 rows high, Ctrl-End and
// typing go to the last line on its last row, and grown again the typed text is still there,
// on the screen and, after ^K X, in the file; an open menu stays open through a resize.
TEST_F(XtermEndToEnd, A256ColourXtermShowsThePcsColoursAndFollowsAResize)
{
    StartScrivelInXterm({"-tn", "xterm-256color"});
    if (HasFatalFailure())
        return;
    const uint32_t PcBlue = 0x0000AA, PcLightCyan = 0x55FFFF;
    double blue =
        Share(Last, 1, 1, 2, 2, [&](int r, int g, int b) { return Near(r, g, b, PcBlue, 6); });
    double cyan = Share(Last, 1, 1, 2, 2,
                        [&](int r, int g, int b) { return Near(r, g, b, PcLightCyan, 12); });
    EXPECT_GT(blue, 0.5) << "the F of File is not on the PC's blue";
    EXPECT_GT(cyan, 0.05) << "the F of File is not in the PC's light cyan";
    EXPECT_GT(blue + cyan, 0.97) << "other colours in the hot letter's cell";

    // 30 lines, each ended by Return but the last (a line feed would be ^J).
    for (int i = 1; i <= 30; ++i) {
        Xdotool({"type", "--delay", "5", "line " + std::to_string(i)});
        if (i < 30)
            Xdotool({"key", "Return"});
    }
    ShotRec full = Last;
    // The cells keep their size: measure the later shots with the first one's cells.
    auto shootAs = [&](ShotRec* s) {
        if (!Shoot(s))
            return false;
        s->Origin = full.Origin;
        s->CellWidth = full.CellWidth;
        s->CellHeight = full.CellHeight;
        return true;
    };
    auto waitShot = [&](const std::function<bool(const ShotRec&)>& test) {
        return WaitFor([&] { return shootAs(&Last) && test(Last); });
    };
    ASSERT_TRUE(waitShot([](const ShotRec& s) { return Share(s, 24, 24, 0, 3, Yellow) > 0; }))
        << "the typed lines did not show";
    Xdotool({"windowsize", "--usehints", Window, "80", "14"});
    // The keys go where the pointer is: into the smaller window.
    std::vector<std::string> inside = MouseTo(5, 60);
    Xdotool(inside);
    Xdotool({"key", "ctrl+Home", "ctrl+End"});
    Xdotool({"type", "--delay", "20", "END"});
    ASSERT_TRUE(waitShot([](const ShotRec& s) { return Share(s, 13, 13, 7, 8, Yellow) > 0.05; }))
        << "the text typed at the end is not on the last of 14 rows";
    Xdotool({"windowsize", "--usehints", Window, "80", "25"});
    ASSERT_TRUE(waitShot([&](const ShotRec& s) {
        return s.Height >= full.Height && Share(s, 13, 13, 7, 8, Yellow) > 0.05 &&
               Share(s, 14, 24, 0, 79, Yellow) == 0 && Share(s, 1, 1, 0, 79, Blue) > 0.5;
    })) << "grown, the cursor's line is not where it was";
    // A menu stays open through a shrink and a grow, and closes as ever.
    auto blockMenu = [](const ShotRec& s) { return Share(s, 4, 9, 12, 30, Blue); };
    Xdotool({"key", "alt+b"});
    ASSERT_TRUE(waitShot([&](const ShotRec& s) { return blockMenu(s) > 0.5; }));
    Xdotool({"windowsize", "--usehints", Window, "80", "16"});
    Xdotool({"windowsize", "--usehints", Window, "80", "25"});
    ASSERT_TRUE(waitShot([&](const ShotRec& s) {
        return s.Height >= full.Height && blockMenu(s) > 0.5 &&
               Share(s, 13, 13, 7, 8, Yellow) > 0.05;
    })) << "the menu or the text around it did not come back";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(waitShot([&](const ShotRec& s) { return blockMenu(s) < 0.1; }));
    // A prompt keeps its answer through a shrink and a grow: ^O N, 1, shrink, 2, grow, Enter
    // goes to line 12, where Home and < mark it.
    Xdotool({"key", "ctrl+o", "n"});
    Xdotool({"type", "--delay", "20", "1"});
    Xdotool({"windowsize", "--usehints", Window, "80", "16"});
    ASSERT_TRUE(waitShot([&](const ShotRec& s) { return s.Height < full.Height; }))
        << "the window did not shrink while the prompt read its answer";
    Xdotool({"type", "--delay", "20", "2"});
    Xdotool({"windowsize", "--usehints", Window, "80", "25"});
    Xdotool({"key", "Return", "Home"});
    Xdotool({"type", "--delay", "20", "<"});
    Xdotool({"key", "ctrl+k", "x"});
    Xdotool({"type", "--delay", "20", "y"});
    Xdotool({"type", "--delay", "20", "lines.txt"});
    Xdotool({"key", "Return"});
    ExpectTerminalGivenBack("1036=2");
    std::string text = ReadFileBytes(Dir + "/lines.txt");
    EXPECT_NE(text.find("line 29\r\nline 30END\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("line 11\r\n<line 12\r\n"), std::string::npos) << text;
}

} // namespace

namespace {

// The same run in the terminals that are not xterm: rxvt-unicode and st, each with its own
// key forms (rxvt's, st's outside keypad mode), neither with a title stack.
class OtherTerminalEndToEnd : public XtermEndToEnd,
                              public ::testing::WithParamInterface<const TerminalProgramRec*> {
protected:
    OtherTerminalEndToEnd() { Terminal = GetParam(); }

    // The pixels of a cell that are yellow (the text's foreground), as a mask.
    std::vector<bool> YellowMask(int row, int col) const
    {
        std::vector<bool> mask;
        for (int y = 0; y < Last.CellHeight; ++y)
            for (int x = 0; x < Last.CellWidth; ++x) {
                int px = Last.Origin + col * Last.CellWidth + x;
                int py = Last.Origin + row * Last.CellHeight + y;
                uint32_t p = Last.Pixels[static_cast<size_t>(py) * Last.Width + px];
                mask.push_back(Yellow(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
            }
        return mask;
    }
};

// Alt-B opens the Block menu; typing, a click into the line and more typing land where
// clicked; Home, Del and End in the terminal's own forms; with the Greek font loaded by glyphin,
// the special alphabet shows its letters through the font's .UNI table (the cell of an alpha is
// neither an a nor the stand-in ?); ^K X saves, and the terminal is given back with the
// editor's screen gone.
TEST_P(OtherTerminalEndToEnd, KeysAltBAClickGreekAndTheEnd)
{
    ASSERT_TRUE(WaitFor([&] {
        int status = 0;
        pid_t pid =
            Spawn({GLYPHIN_BINARY, std::string(SAMPLE_ALPHABET_DIR) + "/GREEK"}, Environment());
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }));
    StartScrivelInXterm();
    if (HasFatalFailure())
        return;
    auto blockMenu = [](const ShotRec& s) { return Share(s, 4, 9, 12, 30, Blue); };
    ASSERT_LT(blockMenu(Last), 0.1);
    Xdotool({"key", "alt+b"});
    ASSERT_TRUE(WaitForShot([&](const ShotRec& s) { return blockMenu(s) > 0.5; }))
        << "Alt-B opened no Block menu";
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitForShot([&](const ShotRec& s) { return blockMenu(s) < 0.1; }));

    Xdotool({"type", "--delay", "20", "hello world"});
    ASSERT_TRUE(WaitForShot([](const ShotRec& s) { return Share(s, 2, 2, 10, 10, Yellow) > 0; }))
        << "the typed line did not show";
    std::vector<std::string> click = MouseTo(2, 6);
    click.insert(click.end(), {"click", "1"});
    Xdotool(click);
    Xdotool({"type", "--delay", "20", "big "});
    // Home and Del take the h; End goes on after the line.
    Xdotool({"key", "--delay", "20", "Home", "Delete", "End", "Return"});
    // On the next line a plain a and ?, then the alphabet switched (^O A) and an a: alpha.
    Xdotool({"type", "--delay", "20", "a?"});
    Xdotool({"key", "--delay", "20", "ctrl+o", "a", "a"});
    ASSERT_TRUE(WaitForShot([](const ShotRec& s) {
        return Share(s, 2, 2, 13, 13, Yellow) > 0 && Share(s, 2, 2, 14, 14, Yellow) == 0 &&
               Share(s, 3, 3, 2, 2, Yellow) > 0;
    })) << "the typing after the click, Del or the alpha did not show";
    std::vector<bool> a = YellowMask(3, 0), question = YellowMask(3, 1), alpha = YellowMask(3, 2);
    EXPECT_NE(alpha, a);
    EXPECT_NE(alpha, question);

    Xdotool({"key", "ctrl+k", "x"});
    Xdotool({"type", "--delay", "20", "y"});
    Xdotool({"type", "--delay", "20", "typed.txt"});
    Xdotool({"key", "Return"});
    // Once scrivel has ended (the probe has written the modes), its screen is gone.
    ASSERT_TRUE(WaitFor([&] { return access(Result.c_str(), F_OK) == 0; })) << "no end";
    EXPECT_TRUE(WaitForShot([](const ShotRec& s) { return Share(s, 1, 1, 0, 79, Blue) < 0.1; }))
        << "the editor's screen stayed";
    ExpectTerminalGivenBack("");
    EXPECT_EQ(ReadFileBytes(Dir + "/typed.txt"), "ello big world\r\na?\x98\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, OtherTerminalEndToEnd, ::testing::Values(&Urxvt, &St),
                         [](const ::testing::TestParamInfo<const TerminalProgramRec*>& param) {
                             return std::string(param.param == &Urxvt ? "Urxvt" : "St");
                         });

} // namespace
