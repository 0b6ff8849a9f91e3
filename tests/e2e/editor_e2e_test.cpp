// The editor end to end: the real scrivel in a pseudo-terminal, typed at as a user types,
// its screen read back through libvterm and its files checked on disk.
//
// Every run gets a program directory of its own, holding a hard link to (or a copy of) the
// scrivel binary and a good SCRIVEL.MAP, since the key map is read from the directory of the
// running executable; a missing key map would sound its error tone at every start. The editor
// runs with a fresh temporary directory as its current directory.
#include "e2e/program_dir_fixture.h"
#include "e2e/pty_harness.h"
#include "support/disk_audio.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keys as a terminal sends them.
const std::string Esc = "\x1b";
const std::string Enter = "\r";
const std::string F10 = "\x1b[21~";
const std::string Down = "\x1b[B";
const std::string Right = "\x1b[C";
const std::string AltF = "\x1b"
                         "f";
std::string Ctrl(char letter)
{
    return std::string(1, static_cast<char>(letter & 0x1F));
}

// The key map every run starts with: a and b remapped, the rest plain.
const char KeyMapText[] = "SCRIVEL.MAP\r\n"
                          "a 224 alpha, a letter\r\n"
                          "b -200 a corner, not a letter\r\n";

// Menu colours as the terminal shows them: the PC's blue 1 is ANSI 4, its red 4 is ANSI 1.
constexpr int MenuBg = 4;
constexpr int HighlightBg = 1;

class EditorEndToEnd : public ProgramDirTest {
protected:
    EditorEndToEnd() : ProgramDirTest(KeyMapText) {}

    // Starts scrivel in WorkDir and waits for its first screen.
    void Start(int rows = 25, int cols = 80, const std::vector<std::string>& env = {})
    {
        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(WorkDir.c_str()), 0);
        bool started = PtyStart(&Run, Program, rows, cols, env);
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            return StatusField(LinCol).rfind("Lin. 1", 0) == 0 &&
                   PtyRowText(&Run, 1).find("Quit") != std::string::npos;
        })) << PtyScreenText(&Run);
        ASSERT_EQ(Run.Bells, 0) << "the key map was not taken";
    }

    // Sends keys and waits until the screen holds text on row (0-based; -1 any row).
    // Rows are read without their trailing blanks, so a wanted text loses its own too.
    void SendAndWait(const std::string& keys, int row, std::string text)
    {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        PtySend(&Run, keys);
        EXPECT_TRUE(PtyWaitForText(&Run, row, text)) << "waiting for \"" << text << "\"\n"
                                                     << PtyScreenText(&Run);
    }

    // The status line from a 0-based column on.
    std::string StatusField(int col)
    {
        std::string row = PtyRowText(&Run, 0);
        return col < static_cast<int>(row.size()) ? row.substr(static_cast<size_t>(col)) : "";
    }
    // Waits until the status line shows the line and column.
    void ExpectLinCol(int lineNo, int col)
    {
        std::string lin = "Lin. " + std::to_string(lineNo);
        std::string colText = "Col." + std::to_string(col);
        EXPECT_TRUE(PtyWaitFor(&Run,
                               [&] {
                                   return StatusField(LinCol).rfind(lin + " ", 0) == 0 &&
                                          StatusField(ColCol).rfind(colText + " ", 0) == 0;
                               }))
            << "waiting for " << lin << " " << colText << "\n"
            << PtyScreenText(&Run);
    }

    // Quits with ^K X (answering the save question when there is one) and checks the end.
    void Quit(const std::string& answer = "")
    {
        if (!answer.empty())
            SendAndWait(Ctrl('K') + "x", 0, "Save changes (y/n)? ");
        PtySend(&Run, answer.empty() ? Ctrl('K') + "x" : answer);
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        ASSERT_TRUE(WIFEXITED(Run.Status));
        EXPECT_EQ(WEXITSTATUS(Run.Status), 0);
        PtyPump(&Run, 0);
        EXPECT_FALSE(Run.AltScreen);
        EXPECT_EQ(ModeChanges(Run.Modes), "");
    }

    // n cells of a row from a 0-based column, each as its character when it is ASCII, else "?".
    std::string Cells(int row, int col, size_t n)
    {
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            char32_t ch = PtyCell(&Run, row, col + static_cast<int>(i)).Ch;
            text.push_back(ch < 128 ? static_cast<char>(ch) : '?');
        }
        return text;
    }

    std::string File(const std::string& name) { return ReadFileBytes(WorkDir + "/" + name); }

    // Columns of the status fields, 0-based.
    static constexpr int LinCol = 51;
    static constexpr int ColCol = 61;
};

TEST_F(EditorEndToEnd, TypingAParagraphShowsItWithLineAndColumn)
{
    Start();
    PtySend(&Run, "The quick brown fox" + Enter + "jumps over" + Enter + "the lazy dog.");
    ExpectLinCol(3, 14);
    EXPECT_EQ(PtyRowText(&Run, 2), "The quick brown fox");
    EXPECT_EQ(PtyRowText(&Run, 3), "jumps over");
    EXPECT_EQ(PtyRowText(&Run, 4), "the lazy dog.");
    EXPECT_NE(PtyRowText(&Run, 0).find("*NEW FILE*"), std::string::npos);
    int row = 0, col = 0;
    PtyCursor(&Run, &row, &col);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 13);
    // Up and to the start of the line: the status follows.
    PtySend(&Run, "\x1b[A\x1b[H");
    ExpectLinCol(2, 1);
    Quit("n");
}

// How often the editor's threads other than the main one have gone to sleep and been woken.
long OtherThreadsWakeUps(pid_t pid)
{
    long sum = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        if (task.path().filename() == std::to_string(pid))
            continue;
        std::string status = ReadFileBytes(task.path().string() + "/status");
        size_t at = status.find("voluntary_ctxt_switches:");
        if (at != std::string::npos)
            sum += std::atol(status.c_str() + at + std::strlen("voluntary_ctxt_switches:"));
    }
    return sum;
}

// A key answered at once wakes the main thread alone: the terminal's reader, which reads
// while the editor works, sleeps through keys typed one at a time.
TEST_F(EditorEndToEnd, KeysTypedOneAtATimeWakeOnlyTheMainThread)
{
    Start();
    ASSERT_TRUE(PtySettle(&Run, 200));
    long before = OtherThreadsWakeUps(Run.Pid);
    constexpr int Keys = 40;
    for (int i = 1; i <= Keys; ++i) {
        PtySend(&Run, "x");
        ExpectLinCol(1, i + 1);
    }
    long wakeUps = OtherThreadsWakeUps(Run.Pid) - before;
    // A key whose answer took long (a busy machine) may let the reader go, once; a reader
    // woken by every key would show two or more a key.
    EXPECT_LT(wakeUps, Keys);
    Quit("n");
}

TEST_F(EditorEndToEnd, TypingThroughTheKeyMapAfterAltA)
{
    Start();
    PtySend(&Run, "ab");
    ExpectLinCol(1, 3);
    PtySend(&Run, Ctrl('O') + "a" + "ab");
    ExpectLinCol(1, 5);
    // Code 224 shows as alpha and 200 as a double corner (code page 437).
    EXPECT_EQ(PtyRowText(&Run, 2), "ab\u03b1\u255a");
    // ^O A again: back to the plain alphabet.
    PtySend(&Run, Ctrl('O') + "a" + "a");
    ExpectLinCol(1, 6);
    EXPECT_EQ(PtyRowText(&Run, 2), "ab\u03b1\u255aa");
    SendAndWait(Ctrl('K') + "s", 0, "Save to file: ");
    PtySend(&Run, "map.txt" + Enter);
    EXPECT_TRUE(PtyWaitForText(&Run, 0, "MAP.TXT")) << PtyScreenText(&Run);
    EXPECT_EQ(File("map.txt"), "ab\xe0\xc8"
                               "a\r\n");
    Quit();
}

TEST_F(EditorEndToEnd, ALargePasteArrivesWholeAndIsSavedByteForByte)
{
    Start();
    // Pasted as UTF-8, stored as code page 437 codes: e acute is 130, u diaeresis 129.
    std::string sent = "caf\xc3\xa9 \xc3\xbc\r";
    std::string text = "caf\x82 \x81\r";
    int lines = 1;
    while (text.size() < 200000) {
        std::string line =
            "the quick brown fox jumps over the lazy dog " + std::to_string(lines) + "\r";
        sent += line;
        text += line;
        ++lines;
    }
    PtySend(&Run, "\x1b[200~" + sent + "\x1b[201~");
    // The paste ended with a line end: the cursor stands on a new empty last line.
    ExpectLinCol(lines + 1, 1);
    SendAndWait(Ctrl('K') + "s", 0, "Save to file: ");
    PtySend(&Run, "PASTE.TXT" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "PASTE.TXT")) << PtyScreenText(&Run);
    std::string expected;
    for (char c : text)
        expected += c == '\r' ? std::string("\r\n") : std::string(1, c);
    expected += "\r\n"; // the empty last line
    std::string saved = File("PASTE.TXT");
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected);
    // Typing goes on after the paste.
    PtySend(&Run, "end");
    ExpectLinCol(lines + 1, 4);
    Quit("n");
}

// A paste that memory cannot hold: what went in stays, the rest of the paste is dropped with one
// tone, and row 1 says how many of its lines went in and how many did not.
TEST_F(EditorEndToEnd, APasteBeyondMemorySaysHowManyLinesWentIn)
{
    Start(25, 80, {"SCRIVEL_HEAP=400000"});
    const int lines = 40000;
    std::string sent;
    for (int i = 1; i <= lines; ++i)
        sent += "line " + std::to_string(i) + " of the paste\r";
    PtySend(&Run, "\x1b[200~" + sent + "\x1b[201~");
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "Out of memory: ", 20000)) << PtyScreenText(&Run);
    unsigned long in = 0, out = 0;
    std::string notice = PtyRowText(&Run, 0);
    ASSERT_EQ(std::sscanf(notice.c_str(),
                          "Out of memory: %lu lines of the paste went in, %lu did not.", &in, &out),
              2)
        << notice;
    EXPECT_EQ(in + out, static_cast<unsigned long>(lines));
    EXPECT_GT(in, 1000u);
    EXPECT_GT(out, 1000u);
    // The lines that went in are the paste's first lines, whole.
    PtySend(&Run, Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    for (unsigned long n : {1ul, in / 2, in}) {
        std::string want = "line " + std::to_string(n) + " of the paste";
        SendAndWait(Ctrl('O') + "n", 0, "Go to line #");
        PtySend(&Run, std::to_string(n) + Enter);
        ExpectLinCol(static_cast<int>(n), 1);
        int row = 0, col = 0;
        PtyCursor(&Run, &row, &col);
        EXPECT_EQ(PtyRowText(&Run, row), want);
    }
    Quit("n");
}

// A paste start with no end marker after it: once the terminal is silent the keys are keys
// again, so ^K X still quits instead of being typed into the text.
TEST_F(EditorEndToEnd, APasteThatNeverEndsGivesTheKeysBack)
{
    Start();
    PtySend(&Run, "\x1b[200~pasted");
    ASSERT_TRUE(PtyWaitForText(&Run, 2, "pasted")) << PtyScreenText(&Run);
    // Twice the silence that ends a paste.
    ASSERT_TRUE(PtySettle(&Run, 4000, 20000));
    PtySend(&Run, Ctrl('K') + "x");
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "Save changes (y/n)?", 20000)) << PtyScreenText(&Run);
    EXPECT_EQ(PtyRowText(&Run, 2), "pasted");
    PtySend(&Run, "n");
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
}

TEST_F(EditorEndToEnd, APasteWaitsWhileAMenuIsOpen)
{
    Start();
    PtySend(&Run, "<>" + std::string("\x1b[D")); // Left: between the brackets
    ExpectLinCol(1, 2);
    SendAndWait(Esc + "q", 3, " Not yet");
    PtySend(&Run, "\x1b[200~pasted\rtext\x1b[201~");
    ASSERT_TRUE(PtySettle(&Run, 100));
    EXPECT_EQ(PtyRowText(&Run, 2).substr(0, 2), "<>");
    PtySend(&Run, Esc);
    ExpectLinCol(2, 5);
    EXPECT_EQ(PtyRowText(&Run, 2), "<pasted");
    EXPECT_EQ(PtyRowText(&Run, 3), "text>");
    Quit("n");
}

TEST_F(EditorEndToEnd, LoadEditSaveAndQuit)
{
    const std::string original = "first line\r\nsecond line\r\n";
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.TXT", original));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "notes.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 3, "second line")) << PtyScreenText(&Run);
    EXPECT_TRUE(PtyWaitForText(&Run, 0, "NOTES.TXT"));
    EXPECT_EQ(PtyRowText(&Run, 2), "first line");
    // To the end of line 2 and type there; then save.
    PtySend(&Run, Down + "\x1b[F" + " edited");
    ExpectLinCol(2, 19);
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("NOTES.TXT") != original; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("NOTES.TXT"), "first line\r\nsecond line edited\r\n");
    EXPECT_EQ(File("NOTES.BAK"), original);
    // One more change, then ^K X saves on y.
    PtySend(&Run, Enter + "third");
    ExpectLinCol(3, 6);
    Quit("y");
    EXPECT_EQ(File("NOTES.TXT"), "first line\r\nsecond line edited\r\nthird\r\n");
    EXPECT_EQ(File("NOTES.BAK"), "first line\r\nsecond line edited\r\n");
}

// The PC's pointer is drawn by the terminal only once the terminal has sent a mouse report:
// before that it may have no mouse, and the cell where ^K O put the pointer is plain text.
TEST_F(EditorEndToEnd, ATonePlaysOnTheSoundCardOrRingsTheTerminalsBell)
{
    if (UnderSanitizer)
        GTEST_SKIP() << "the sound card's library's own allocations are not ours to check";
    struct Case {
        const char* what;
        const char* driver;
        bool card;
    };
    const Case cases[] = {
        {"a sound card: the player plays the notes and the terminal stays quiet", "disk", true},
        {"no sound card: the terminal rings its bell", "no-such-driver", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string audio = WorkDir + "/audio.raw";
        fs::remove(audio);
        ASSERT_NO_FATAL_FAILURE(Start(
            25, 80, {std::string("SDL_AUDIODRIVER=") + c.driver, "SDL_DISKAUDIOFILE=" + audio}));
        // Typed up to column 75, the margin bell: two notes of 2560 Hz.
        SendAndWait(std::string(74, 'x'), -1, std::string(74, 'x'));
        ExpectLinCol(1, 75);
        if (!c.card) {
            EXPECT_TRUE(PtyWaitFor(&Run, [&] { return Run.Bells == 2; })) << Run.Bells;
        }
        PtyPump(&Run, 300);
        // The sound library went into the player, not into the editor; a static editor maps
        // no shared library at all.
        std::string maps = ReadFileBytes("/proc/" + std::to_string(Run.Pid) + "/maps");
        EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
        if (SCRIVEL_IS_STATIC) {
            EXPECT_EQ(maps.find(".so"), std::string::npos) << maps;
        }
        ASSERT_NO_FATAL_FAILURE(Quit("n"));
        std::vector<Note> notes = NotesIn(ReadFileBytes(audio));
        if (c.card) {
            EXPECT_EQ(Run.Bells, 0);
            ASSERT_EQ(notes.size(), 2u);
            for (const Note& note : notes)
                EXPECT_NEAR(note.Hz, 2560, 2560 * 0.002);
        } else {
            EXPECT_TRUE(notes.empty());
        }
        PtyStop(&Run);
    }
}

TEST_F(EditorEndToEnd, ThePointerShowsOnceTheTerminalHasReportedTheMouse)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.TXT", "first line\r\nsecond line\r\n"));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "notes.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 3, "second line")) << PtyScreenText(&Run);
    auto isPointer = [&](int row, int col) {
        return PtyCell(&Run, row, col).Bg == 7 && PtyCell(&Run, row, col).Fg == 15;
    };
    for (int row = 2; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            ASSERT_FALSE(isPointer(row, col)) << "row " << row << " col " << col;
    // A move over "second line": the pointer shows there in bright white on light grey.
    PtySend(&Run, XtermMouse(35, 3, 4, true));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return isPointer(3, 2); })) << PtyScreenText(&Run);
    EXPECT_EQ(PtyCell(&Run, 3, 2).Ch, U'c');
    EXPECT_FALSE(isPointer(2, 0));
    Quit();
}

TEST_F(EditorEndToEnd, ALineOver255CharactersLoadsAsTwoAndASaveKeepsEveryByte)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/LONG.TXT", std::string(300, 'x') + "\r\nend\r\n"));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "long.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "LONG.TXT")) << PtyScreenText(&Run);
    ASSERT_TRUE(PtyWaitForText(&Run, 4, "end")) << PtyScreenText(&Run);
    EXPECT_EQ(PtyRowText(&Run, 3), std::string(45, 'x'));
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("LONG.BAK") != ""; })) << PtyScreenText(&Run);
    EXPECT_EQ(File("LONG.TXT"),
              std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\nend\r\n");
    EXPECT_EQ(File("LONG.BAK"), std::string(300, 'x') + "\r\nend\r\n");
    Quit();
}

// A text of a million lines (60 MB) loads whole, shows its last line number whole, takes in a
// copy of its first quarter and is saved byte for byte.
TEST_F(EditorEndToEnd, AMillionLinesLoadWholeTakeACopyOfAQuarterAndSaveByteForByte)
{
    constexpr int Lines = 1000000;
    constexpr int Quarter = Lines / 4;
    std::string text;
    size_t quarterBytes = 0;
    text.reserve(61000000);
    for (int i = 1; i <= Lines; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "line %07d of a million, with words to fill sixty%s\r\n",
                      i, i % 3 == 0 ? " or so" : "");
        text += line;
        if (i == Quarter)
            quarterBytes = text.size();
    }
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/MILLION.TXT", text));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "million.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "MILLION.TXT", 60000)) << PtyScreenText(&Run);
    PtySend(&Run, Ctrl('Q') + "c");
    ASSERT_TRUE(PtyWaitFor(
        &Run, [&] { return StatusField(LinCol).rfind("Lin. 1000000Col.", 0) == 0; }, 30000))
        << PtyScreenText(&Run);
    EXPECT_EQ(PtyRowText(&Run, 24).substr(0, 17), "line 1000000 of a");

    // The first quarter as the block, copied to the start of the text.
    PtySend(&Run, Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    PtySend(&Run, Ctrl('K') + "b");
    SendAndWait(Ctrl('O') + "n", 0, "Go to line #");
    PtySend(&Run, std::to_string(Quarter + 1) + Enter);
    ASSERT_TRUE(PtyWaitFor(
        &Run, [&] { return StatusField(LinCol).rfind("Lin. 250001Col.1 ", 0) == 0; }, 30000))
        << PtyScreenText(&Run);
    PtySend(&Run, Ctrl('K') + "k" + Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    PtySend(&Run, Ctrl('K') + "c" + Ctrl('K') + "s");
    std::string expected = text.substr(0, quarterBytes) + text;
    ASSERT_TRUE(PtyWaitFor(
        &Run,
        [&] {
            std::error_code ec;
            return fs::exists(WorkDir + "/MILLION.BAK", ec) &&
                   fs::file_size(WorkDir + "/MILLION.TXT", ec) == expected.size();
        },
        60000))
        << PtyScreenText(&Run);
    ASSERT_TRUE(PtySettle(&Run, 300, 30000));
    EXPECT_TRUE(File("MILLION.TXT") == expected);
    EXPECT_TRUE(File("MILLION.BAK") == text);
    EXPECT_EQ(Run.Bells, 0) << "a tone: memory ran short";
    Quit();
}

TEST_F(EditorEndToEnd, SavesOnAFullDiskFailAgainAndAgainUntilThereIsRoom)
{
    std::string disk = WorkDir + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=65536") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a small disk";
    struct Unmount {
        std::string Dir;
        ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::string old;
    for (int i = 0; i < 400; ++i)
        old += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    ASSERT_TRUE(WriteFileBytes(disk + "/NOTES.TXT", old));
    ASSERT_TRUE(WriteFileBytes(disk + "/NOTES.BAK", "older\r\n"));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "disk/notes.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "DISK/NOTES.TXT")) << PtyScreenText(&Run);
    PtySend(&Run, "more ");
    ExpectLinCol(1, 6);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        SendAndWait(Ctrl('K') + "s", 0, "Out of disk space???");
        EXPECT_EQ(File("disk/NOTES.TXT"), old);
        EXPECT_EQ(File("disk/NOTES.BAK"), "older\r\n");
        // Any key goes on; the message leaves the top row.
        PtySend(&Run, " ");
        EXPECT_TRUE(PtyWaitFor(&Run, [&] {
            return PtyRowText(&Run, 0).find("Out of disk space???") == std::string::npos;
        })) << PtyScreenText(&Run);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NOTES.BAK", "NOTES.TXT"}));
    // Room again: the save holds the whole text, the backup the version loaded.
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, "size=1048576"), 0);
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("disk/NOTES.BAK") == old; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("disk/NOTES.TXT"), "more " + old);
    Quit();
}

TEST_F(EditorEndToEnd, AClosedTerminalLeavesTheUnsavedTextInAnEmergencyFile)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.TXT", "kept\r\n"));
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.SAV", "someone else's\r\n"));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "notes.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 0, "NOTES.TXT")) << PtyScreenText(&Run);
    PtySend(&Run, "unsaved " + Enter + "lines");
    ExpectLinCol(2, 6);
    ASSERT_EQ(kill(Run.Pid, SIGHUP), 0);
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    // The file itself is untouched, an existing .SAV is never written over, and the text is
    // in a free name, named on the screen given back and readable by its owner alone.
    EXPECT_EQ(File("NOTES.TXT"), "kept\r\n");
    EXPECT_EQ(File("NOTES.SAV"), "someone else's\r\n");
    std::string saved;
    for (const auto& entry : fs::directory_iterator(WorkDir))
        if (entry.path().filename().string().rfind("NOTES-", 0) == 0)
            saved = entry.path().string();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileBytes(saved), "unsaved\r\nlineskept\r\n");
    PtyPump(&Run, 0);
    std::string screen = PtyScreenText(&Run);
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    EXPECT_NE(screen.find("written to " + saved), std::string::npos) << PtyScreenText(&Run);
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A FIFO named at ^K R would keep the editor waiting for a writer for ever; in a read-only
// current directory the emergency file goes to the home directory.
TEST_F(EditorEndToEnd, AFifoInsertsNothingAndAReadOnlyDirectorySendsTheTextHome)
{
    std::string disk = WorkDir + "/ro", home = WorkDir + "/home";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    struct Unmount {
        std::string Dir;
        ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } unmount{disk};
    ASSERT_EQ(mkfifo((disk + "/PIPE").c_str(), 0600), 0);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    std::string back = fs::current_path().string();
    ASSERT_EQ(chdir(disk.c_str()), 0);
    bool started = PtyStart(&Run, Program, 25, 80, {"HOME=" + home});
    ASSERT_EQ(chdir(back.c_str()), 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(PtyWaitForText(&Run, 1, "Quit")) << PtyScreenText(&Run);
    PtySend(&Run, "kept");
    SendAndWait(Ctrl('K') + "r", 0, "Insert file: ");
    // Refused with its reason; a key takes the message away.
    SendAndWait("pipe" + Enter, 0, "Cannot read PIPE: Not a regular file");
    PtySend(&Run, Esc);
    PtySend(&Run, " more");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "kept more"; }))
        << PtyScreenText(&Run);
    ASSERT_EQ(kill(Run.Pid, SIGHUP), 0);
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    EXPECT_EQ(ReadFileBytes(home + "/SCRIVEL.SAV"), "kept more\r\n");
}

TEST_F(EditorEndToEnd, ACrashGivesTheTerminalBackAndLeavesTheTextInAnEmergencyFile)
{
    // The crash signals come from outside; no core file is wanted from them.
    rlimit oldCore{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &oldCore), 0);
    rlimit noCore{0, oldCore.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(WorkDir + "/SCRIVEL.SAV");
        Start();
        PtySend(&Run, "crashed " + Enter + "text");
        ExpectLinCol(2, 5);
        ASSERT_EQ(kill(Run.Pid, sig), 0);
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyPump(&Run, 0);
        // Ended by that very signal, the terminal as the shell left it, and the text kept.
        EXPECT_TRUE(WIFSIGNALED(Run.Status) && WTERMSIG(Run.Status) == sig) << Run.Status;
        EXPECT_FALSE(Run.AltScreen);
        EXPECT_TRUE(Run.CursorVisible);
        EXPECT_EQ(Run.MouseMode, 0);
        EXPECT_EQ(PtyStty(&Run), Run.SttyAtStart);
        EXPECT_EQ(File("SCRIVEL.SAV"), "crashed\r\ntext\r\n");
        PtyStop(&Run);
        Run = PtyRunRec();
    }
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &oldCore), 0);
}

TEST_F(EditorEndToEnd, DirectoryListing)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/ALPHA.TXT", "a\r\n"));
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/README", ""));
    fs::create_directory(WorkDir + "/SUB");
    Start();
    PtySend(&Run, "text stays");
    ExpectLinCol(1, 11);
    SendAndWait(Ctrl('K') + "d", 24, "Press space bar or click mouse");
    std::string area;
    for (int r = 2; r < 24; ++r)
        area += PtyRowText(&Run, r) + "\n";
    for (const char* name : {"[.]", "[..]", "[SUB]", "ALPHA.TXT", "README"})
        EXPECT_NE(area.find(name), std::string::npos) << name << "\n" << area;
    // Five fields of 16 columns: every entry starts at a field's first column; directories
    // in bright white, files in yellow.
    int seen = 0;
    for (int r = 2; r < 24; ++r) {
        for (int f = 0; f < 5; ++f) {
            PtyCellRec c = PtyCell(&Run, r, f * 16);
            if (c.Ch == U' ')
                continue;
            ++seen;
            EXPECT_EQ(c.Fg, c.Ch == U'[' ? 15 : 11) << "row " << r << " field " << f;
        }
    }
    EXPECT_EQ(seen, 5) << area;
    // The closing line, white on red, from column 23.
    EXPECT_EQ(PtyRowText(&Run, 24), std::string(22, ' ') + " Press space bar or click mouse");
    EXPECT_EQ(PtyCell(&Run, 24, 23).Bg, HighlightBg);
    // Other keys do nothing; the space bar brings the text back.
    PtySend(&Run, "x");
    PtySend(&Run, " ");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "text stays" && PtyRowText(&Run, 24).empty();
    })) << PtyScreenText(&Run);
    ExpectLinCol(1, 11);
    Quit("n");
}

TEST_F(EditorEndToEnd, FindWithItsPromptsAndAGlobalReplace)
{
    Start();
    PtySend(&Run, "one two three two" + Enter + "two more");
    ExpectLinCol(2, 9);
    PtySend(&Run, Ctrl('Q') + "r"); // top of the text
    ExpectLinCol(1, 1);
    // The prompts as a user meets them.
    SendAndWait(Ctrl('Q') + "f", 0, "Search for :");
    // The answer starts one column after the prompt's own blank.
    SendAndWait("two", 0, "Search for :  two");
    SendAndWait(Enter, 0, "B(ackward),N(o case),W(ords):");
    PtySend(&Run, Enter);
    ExpectLinCol(1, 5);
    // ^L finds the next one; the next ^Q F offers the last text as its default and finds the
    // match at the cursor itself, which ^L then skips.
    PtySend(&Run, Ctrl('L'));
    ExpectLinCol(1, 15);
    SendAndWait(Ctrl('Q') + "f", 0, "Search for (default: two): ");
    SendAndWait(Enter, 0, "B(ackward),N(o case),W(ords):");
    PtySend(&Run, Enter);
    ExpectLinCol(1, 15);
    PtySend(&Run, Ctrl('L'));
    ExpectLinCol(2, 1);

    // A global replace from the top, showing its count.
    PtySend(&Run, Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    SendAndWait(Ctrl('Q') + "a", 0, "Replace (default: two): ");
    SendAndWait(Enter, 0, "with: ");
    SendAndWait("2" + Enter, 0, "B(ackward),N(o case),W(ords),A(sk),G(lobal):");
    SendAndWait("g" + Enter, 0, "3 changes made");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "one 2 three 2" && PtyRowText(&Run, 3) == "2 more";
    })) << PtyScreenText(&Run);
    // A quiet run leaves the cursor where it was.
    ExpectLinCol(1, 1);
    Quit("n");
}

// Keys that arrive together, as a slow link or a script sends them, do what they do typed one
// at a time: a question answered by a key that came in the same write, a name typed ahead.
TEST_F(EditorEndToEnd, KeysTypedAheadAnswerTheQuestionsTheyWereTypedFor)
{
    Start();
    PtySend(&Run, "hello" + Ctrl('K') + "xn");
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    ASSERT_TRUE(WIFEXITED(Run.Status));
    EXPECT_EQ(WEXITSTATUS(Run.Status), 0);
    PtyStop(&Run);

    Start();
    PtySend(&Run, "hello" + Ctrl('K') + "xyKEEP.TXT" + Enter);
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    ASSERT_TRUE(WIFEXITED(Run.Status));
    EXPECT_EQ(WEXITSTATUS(Run.Status), 0);
    EXPECT_EQ(File("KEEP.TXT"), "hello\r\n");
    PtyStop(&Run);

    // The space bar typed ahead closes the directory listing; the key after it is text.
    Start();
    PtySend(&Run, Ctrl('K') + "d Z");
    ExpectLinCol(1, 2);
    EXPECT_EQ(PtyRowText(&Run, 2), "Z");
    PtyStop(&Run);

    // Four confirmations typed ahead of a replace that asks: four changes, nothing typed.
    Start();
    PtySend(&Run, "ab ab" + Enter + "ab ab" + Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    PtySend(&Run, Ctrl('Q') + "aab" + Enter + "x" + Enter + "ag" + Enter + "yyyy");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "x x" && PtyRowText(&Run, 3) == "x x";
    })) << PtyScreenText(&Run);
    // Keys typed during the replacements are dropped at their end, after the count has shown
    // for a while: this waits for the cursor's return to the text.
    SendAndWait("", 0, "4 changes made");
    EXPECT_TRUE(PtyWaitFor(&Run, [&] {
        int row = 0, col = 0;
        PtyCursor(&Run, &row, &col);
        return row > 1;
    })) << PtyScreenText(&Run);
    PtySend(&Run, Ctrl('K') + "xyDONE.TXT" + Enter);
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    EXPECT_EQ(File("DONE.TXT"), "x x\r\nx x\r\n");
}

TEST_F(EditorEndToEnd, MenusByEscF10AltFEnterAndMouse)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/ALPHA.TXT", "a\r\n"));
    Start();
    // The bar on row 2 in white on blue.
    EXPECT_EQ(PtyRowText(&Run, 1).substr(0, 17), "  File    Block  ");
    EXPECT_EQ(PtyCell(&Run, 1, 0).Bg, MenuBg);
    EXPECT_EQ(PtyCell(&Run, 1, 79).Bg, MenuBg);

    // Esc: bar mode with "  File  " highlighted; Right moves on; Esc leaves.
    PtySend(&Run, Esc);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 1, 0).Bg == HighlightBg; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(PtyCell(&Run, 1, 8).Bg, MenuBg);
    PtySend(&Run, Right);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyCell(&Run, 1, 8).Bg == HighlightBg && PtyCell(&Run, 1, 0).Bg == MenuBg;
    })) << PtyScreenText(&Run);
    PtySend(&Run, Esc);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 1, 8).Bg == MenuBg; }));

    // F10 and Enter open the pull-down of the highlighted entry ("  Block  " was the last).
    PtySend(&Run, F10);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 1, 8).Bg == HighlightBg; }))
        << PtyScreenText(&Run);
    SendAndWait(Enter, 3, "mark Start of block       F7");
    PtySend(&Run, Esc);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 3).empty(); }))
        << PtyScreenText(&Run);

    // Alt-F opens File; Down four times and Enter choose " Directory": the listing.
    SendAndWait(AltF, 3, " Load file      F3");
    EXPECT_EQ(PtyCell(&Run, 3, 1).Bg, HighlightBg);
    EXPECT_EQ(PtyCell(&Run, 4, 1).Bg, MenuBg);
    EXPECT_EQ(PtyCell(&Run, 2, 0).Ch, U'\u250c'); // the frame's corner
    PtySend(&Run, Down + Down + Down + Down);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 7, 1).Bg == HighlightBg; }))
        << PtyScreenText(&Run);
    SendAndWait(Enter, 24, "Press space bar or click mouse");
    EXPECT_TRUE(PtyWaitForText(&Run, -1, "ALPHA.TXT"));
    // A click ends the listing as the space bar does.
    PtySend(&Run, XtermMouse(0, 40, 12, true) + XtermMouse(0, 40, 12, false));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 24).empty(); }))
        << PtyScreenText(&Run);

    // The mouse: a click on "  Quit  " opens its pull-down, a click on " Yes, quit now"
    // chooses it: ^K ^X, and the unchanged text ends without a question.
    PtySend(&Run, XtermMouse(0, 72, 2, true) + XtermMouse(0, 72, 2, false));
    ASSERT_TRUE(PtyWaitForText(&Run, 4, "Yes, quit now")) << PtyScreenText(&Run);
    PtySend(&Run, XtermMouse(0, 60, 5, true) + XtermMouse(0, 60, 5, false));
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    ASSERT_TRUE(WIFEXITED(Run.Status));
    EXPECT_EQ(WEXITSTATUS(Run.Status), 0);
}

struct PullDownCase {
    char AltLetter;
    int BarCol;              // 1-based column of the bar entry's label
    int Bottom, Left, Right; // the box's last row and its columns, 1-based
    const char* First;       // the first item's label, highlighted on opening
    const char* Second;      // the second item's label
    int SecondHotCol;        // its hot letter's column, 1-based
};

TEST_F(EditorEndToEnd, EveryPullDownOpensWithItsAltKey)
{
    // clang-format off
    const PullDownCase cases[] = {
        {'f', 1,  10, 1,  21, " Load file      F3",             " Insert file",                   3},
        {'b', 9,  12, 9,  40, " mark Start of block       F7", " mark End of block         F8", 16},
        {'r', 18, 7,  18, 40, " Find             F9",           " Replace      Alt-F9",          20},
        {'g', 33, 13, 33, 61, " Start of block",                " End of block",                  35},
        {'d', 42, 9,  42, 59, " Word",                          " Line",                          44},
        {'t', 52, 9,  52, 78, " Overwrite/insert  Ins",         " Alphabet          Alt-A",       54},
        {'o', 61, 9,  49, 80, " reformat Paragraph",            " Center this line",              51},
        {'q', 70, 6,  56, 80, " Not yet",                       " Yes, quit now   Alt-X",         58},
    };
    // clang-format on
    Start();
    for (const PullDownCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "Alt-" << c.AltLetter);
        int width = c.Right - c.Left - 1;
        std::string first = std::string(c.First) + std::string(width - std::strlen(c.First), ' ');
        PtySend(&Run, Esc + c.AltLetter);
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            return PtyRowText(&Run, 3).find(first.substr(0, std::strlen(c.First))) !=
                   std::string::npos;
        })) << PtyScreenText(&Run);
        ASSERT_TRUE(PtySettle(&Run, 50));
        // The frame, single lines, white on blue.
        EXPECT_EQ(PtyCell(&Run, 2, c.Left - 1).Ch, U'\u250c');
        EXPECT_EQ(PtyCell(&Run, 2, c.Right - 1).Ch, U'\u2510');
        EXPECT_EQ(PtyCell(&Run, c.Bottom - 1, c.Left - 1).Ch, U'\u2514');
        EXPECT_EQ(PtyCell(&Run, c.Bottom - 1, c.Right - 1).Ch, U'\u2518');
        EXPECT_EQ(PtyCell(&Run, 2, c.Left - 1).Bg, MenuBg);
        EXPECT_EQ(PtyCell(&Run, c.Bottom - 1, c.Left).Ch, U'\u2500');
        // The first item highlighted over the whole width, the second in the menu's colours
        // with its hot letter in light cyan.
        for (int col = c.Left; col < c.Right - 1; ++col) {
            EXPECT_EQ(PtyCell(&Run, 3, col).Bg, HighlightBg) << "column " << col + 1;
        }
        EXPECT_EQ(Cells(3, c.Left, first.size()), first);
        EXPECT_EQ(Cells(4, c.Left, std::strlen(c.Second)), c.Second);
        EXPECT_EQ(PtyCell(&Run, 4, c.Left + 1).Bg, MenuBg);
        EXPECT_EQ(PtyCell(&Run, 4, c.SecondHotCol - 1).Fg, 14);
        EXPECT_EQ(PtyCell(&Run, 4, c.SecondHotCol - 1).Bg, MenuBg);
        EXPECT_EQ(PtyCell(&Run, 4, c.Left + 1 == c.SecondHotCol - 1 ? c.Left + 2 : c.Left + 1).Fg,
                  15);
        // Its bar entry is highlighted too.
        EXPECT_EQ(PtyCell(&Run, 1, c.BarCol - 1).Bg, HighlightBg);
        PtySend(&Run, Esc);
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            return PtyRowText(&Run, 3).empty() && PtyCell(&Run, 1, c.BarCol - 1).Bg == MenuBg;
        })) << PtyScreenText(&Run);
    }
    Quit();
}

TEST_F(EditorEndToEnd, AnItemChosenByItsHotLetterAndByTheMouse)
{
    Start();
    PtySend(&Run, "one" + Enter + "two" + Enter + "three");
    ExpectLinCol(3, 6);
    // Alt-G, then T: " Top of file".
    SendAndWait(Esc + "g", 3, " Start of block");
    PtySend(&Run, "t");
    ExpectLinCol(1, 1);
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 3) == "two"; }))
        << PtyScreenText(&Run);
    // The mouse: a press and release on "  Go to  ", the pointer moved onto " Bottom of file"
    // (row 12), a press and release there.
    PtySend(&Run, XtermMouse(0, 36, 2, true) + XtermMouse(0, 36, 2, false));
    ASSERT_TRUE(PtyWaitForText(&Run, 11, " Bottom of file  Ctrl-End")) << PtyScreenText(&Run);
    PtySend(&Run, XtermMouse(35, 40, 8, true) + XtermMouse(35, 40, 12, true));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 11, 40).Bg == HighlightBg; }))
        << PtyScreenText(&Run);
    PtySend(&Run, XtermMouse(0, 40, 12, true) + XtermMouse(0, 40, 12, false));
    ExpectLinCol(3, 6); // the end of the text
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 11).empty(); }))
        << PtyScreenText(&Run);
    Quit("n");
}

TEST_F(EditorEndToEnd, AResizeRepaintsAndEditingGoesOn)
{
    Start();
    PtySend(&Run, "before the resize");
    ExpectLinCol(1, 18);
    PtyResize(&Run, 30, 100);
    // The screen takes the terminal's 30 rows and is painted again at once; the columns past 80
    // are blank in the editor's black.
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "before the resize" &&
               PtyRowText(&Run, 1).find("Quit") != std::string::npos &&
               PtyRowText(&Run, 29).empty() && PtyCell(&Run, 29, 0).Bg == 0 &&
               PtyCell(&Run, 10, 90).Bg == 0;
    })) << PtyScreenText(&Run);
    PtySend(&Run, ", after");
    ExpectLinCol(1, 25);
    EXPECT_EQ(PtyRowText(&Run, 2), "before the resize, after");
    Quit("n");
}

// Alt-Backspace as terminals send it: Esc DEL, or Esc BS.
const std::string AltBackspace = "\x1b\x7f";
const std::string AltBackspaceAsBs = "\x1b\x08";

TEST_F(EditorEndToEnd, UndoBringsADeletedLineBackAndTheTextStaysUnsaved)
{
    Start();
    PtySend(&Run, "hello world");
    ExpectLinCol(1, 12);
    PtySend(&Run, Ctrl('Y'));
    ExpectLinCol(1, 1);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2).empty(); }))
        << PtyScreenText(&Run);
    SendAndWait(AltBackspace, 2, "hello world");
    ExpectLinCol(1, 12);
    // ^U does it again, and the other form of Alt-Backspace takes it back once more.
    PtySend(&Run, Ctrl('U'));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2).empty(); }))
        << PtyScreenText(&Run);
    SendAndWait(AltBackspaceAsBs, 2, "hello world");
    Quit("n");
}

TEST_F(EditorEndToEnd, AReplaceAllIsUndoneInOneStep)
{
    Start();
    PtySend(&Run, "a cat and a cat" + Enter + "no dog" + Enter + "cat");
    ExpectLinCol(3, 4);
    PtySend(&Run, Ctrl('Q') + "r");
    ExpectLinCol(1, 1);
    SendAndWait(Ctrl('Q') + "a", 0, "Replace : ");
    SendAndWait("cat" + Enter, 0, "with: ");
    SendAndWait("dog" + Enter, 0, "B(ackward),N(o case),W(ords),A(sk),G(lobal):");
    SendAndWait("g" + Enter, 0, "3 changes made");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "a dog and a dog" && PtyRowText(&Run, 4) == "dog";
    })) << PtyScreenText(&Run);
    PtySend(&Run, AltBackspace);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "a cat and a cat" && PtyRowText(&Run, 3) == "no dog" &&
               PtyRowText(&Run, 4) == "cat";
    })) << PtyScreenText(&Run);
    ExpectLinCol(1, 1);
    Quit("n");
}

TEST_F(EditorEndToEnd, UndoBackToTheSavedTextQuitsWithoutAsking)
{
    const std::string original = "first line\r\n";
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/NOTES.TXT", original));
    Start();
    SendAndWait(Ctrl('K') + "o", 0, "Load file: ");
    PtySend(&Run, "notes.txt" + Enter);
    ASSERT_TRUE(PtyWaitForText(&Run, 2, "first line")) << PtyScreenText(&Run);
    PtySend(&Run, "\x1b[F edited");
    ExpectLinCol(1, 18);
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("NOTES.TXT") != original; }))
        << PtyScreenText(&Run);
    PtySend(&Run, Enter + "more");
    ExpectLinCol(2, 5);
    // Two steps back (the word, then Enter): the text as saved.
    PtySend(&Run, AltBackspace + AltBackspace);
    ExpectLinCol(1, 18);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 3).empty(); }))
        << PtyScreenText(&Run);
    Quit();
    EXPECT_EQ(File("NOTES.TXT"), "first line edited\r\n");
}

// Lines "line 1" .. "line n", pasted.
std::string NumberedLines(int n)
{
    std::string text = "\x1b[200~";
    for (int i = 1; i <= n; ++i)
        text += "line " + std::to_string(i) + (i < n ? "\r" : "");
    return text + "\x1b[201~";
}

// The window follows the terminal's rows as if the editor had started at that height: shrink,
// go to the end, type, grow, and the cursor's line stays on the screen with what was typed.
TEST_F(EditorEndToEnd, TheWindowFollowsTheTerminalsRows)
{
    Start(35, 100);
    PtySend(&Run, NumberedLines(60));
    ExpectLinCol(60, 8);
    // Line 30 on the window's row 30, then 24 rows: the text moves up under the cursor until its
    // line stands on the last row.
    std::string down30 = Ctrl('Q') + "r";
    for (int i = 1; i < 30; ++i)
        down30 += Ctrl('X');
    PtySend(&Run, down30);
    ExpectLinCol(30, 1);
    ASSERT_TRUE(PtyWaitForText(&Run, 31, "line 30")) << PtyScreenText(&Run);
    PtyResize(&Run, 24, 80);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 23) == "line 30" && PtyRowText(&Run, 2) == "line 9";
    })) << PtyScreenText(&Run);
    PtySend(&Run, "\x1b[1;5F"); // Ctrl-End
    ExpectLinCol(60, 8);
    EXPECT_TRUE(PtyWaitForText(&Run, 23, "line 60")) << PtyScreenText(&Run);
    PtySend(&Run, " typed small");
    ExpectLinCol(60, 20);
    int row = 0, col = 0;
    PtyCursor(&Run, &row, &col);
    EXPECT_EQ(row, 23);
    EXPECT_EQ(col, 19);
    // Line 5 on the top row, then grown: the cursor keeps its row and line, and the rows that
    // came into view show the lines that follow.
    PtySend(&Run, Ctrl('O') + "n5\r");
    ExpectLinCol(5, 20);
    PtyResize(&Run, 35, 100);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] {
        return PtyRowText(&Run, 2) == "line 5" && PtyRowText(&Run, 23) == "line 26" &&
               PtyRowText(&Run, 34) == "line 37" &&
               PtyRowText(&Run, 1).find("Quit") != std::string::npos;
    })) << PtyScreenText(&Run);
    PtyCursor(&Run, &row, &col);
    EXPECT_EQ(row, 2);
    PtySend(&Run, Ctrl('Q') + "d, grown");
    ExpectLinCol(5, 14);
    // A page is the new height less one: from the top, PgDn shows line 33 on the first row.
    PtySend(&Run, Ctrl('Q') + "r" + Ctrl('C'));
    EXPECT_TRUE(PtyWaitForText(&Run, 2, "line 33")) << PtyScreenText(&Run);
    EXPECT_TRUE(PtyWaitForText(&Run, 29, "line 60 typed small")) << PtyScreenText(&Run);
    SendAndWait(Ctrl('K') + "n", 0, "Save to file:");
    PtySend(&Run, "ROWS.TXT\r");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("ROWS.TXT").size() > 400; }));
    EXPECT_NE(File("ROWS.TXT").find("\r\nline 5, grown\r\n"), std::string::npos);
    EXPECT_NE(File("ROWS.TXT").find("\r\nline 60 typed small\r\n"), std::string::npos);
    Quit();
}

// Smaller than 80x14 the screen gives way to a message; what is typed meanwhile waits, and when
// the terminal grows back the editor goes on where it was, with every key.
TEST_F(EditorEndToEnd, ATerminalTooSmallShowsAMessageUntilItGrowsBack)
{
    Start();
    PtySend(&Run, "kept");
    ExpectLinCol(1, 5);
    for (auto [rows, cols] : {std::pair{20, 60}, std::pair{13, 80}}) {
        PtyResize(&Run, rows, cols);
        std::string message = "scrivel needs at least 80x14; this terminal is " +
                              std::to_string(cols) + "x" + std::to_string(rows);
        // Alone on the screen and centred, about the middle row.
        int first = -1;
        size_t lead = 0;
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            std::string joined;
            first = -1;
            for (int r = 0; r < rows; ++r) {
                std::string text = PtyRowText(&Run, r);
                if (text.empty())
                    continue;
                if (first < 0)
                    first = r;
                lead = text.find_first_not_of(' ');
                joined += (joined.empty() ? "" : " ") + text.substr(lead);
            }
            return joined == message;
        })) << PtyScreenText(&Run);
        EXPECT_EQ(first, (rows - 1) / 2);
        EXPECT_EQ(lead, (cols - message.size()) / 2);
        PtySend(&Run, cols == 60 ? " and" : " typed");
    }
    ASSERT_TRUE(PtySettle(&Run, 100));
    PtyResize(&Run, 25, 80);
    EXPECT_TRUE(PtyWaitForText(&Run, 2, "kept and typed")) << PtyScreenText(&Run);
    ExpectLinCol(1, 15);
    EXPECT_NE(PtyRowText(&Run, 1).find("Quit"), std::string::npos);
    Quit("n");
}

// A resize inside a menu, inside a prompt and in the middle of a paste: each goes on as it was.
TEST_F(EditorEndToEnd, AResizeInAMenuAPromptOrAPasteLosesNothing)
{
    Start();
    PtySend(&Run, "abc");
    ExpectLinCol(1, 4);
    // The Quit menu stays open across a shrink and a grow, and its item still works.
    SendAndWait(Esc + "q", 3, " Not yet");
    PtyResize(&Run, 16, 80);
    ASSERT_TRUE(PtyWaitForText(&Run, 3, " Not yet")) << PtyScreenText(&Run);
    PtyResize(&Run, 30, 80);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 29, 0).Bg == 0; }));
    EXPECT_TRUE(PtyWaitForText(&Run, 3, " Not yet")) << PtyScreenText(&Run);
    PtySend(&Run, Esc);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 3).empty(); }))
        << PtyScreenText(&Run);
    // A prompt keeps its answer across a resize.
    SendAndWait(Ctrl('K') + "n", 0, "Save to file:");
    PtySend(&Run, "RE");
    ASSERT_TRUE(PtyWaitForText(&Run, 0, " RE")) << PtyScreenText(&Run);
    PtyResize(&Run, 20, 90);
    ASSERT_TRUE(PtySettle(&Run, 100));
    PtySend(&Run, "SIZE.TXT\r");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("RESIZE.TXT") == "abc\r\n"; }));
    // A paste split by a resize arrives whole, in order.
    std::string paste = NumberedLines(30);
    PtySend(&Run, paste.substr(0, paste.size() / 2));
    PtyResize(&Run, 28, 80);
    PtySend(&Run, paste.substr(paste.size() / 2));
    ExpectLinCol(30, 8);
    EXPECT_TRUE(PtyWaitForText(&Run, -1, "line 30")) << PtyScreenText(&Run);
    SendAndWait(Ctrl('K') + "n", 0, "Save to file:");
    PtySend(&Run, "PASTE.TXT\r");
    std::string want = "abc";
    for (int i = 1; i <= 30; ++i)
        want += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("PASTE.TXT") == want; })) << File("PASTE.TXT");
    Quit();
}

} // namespace

namespace {

// The wheel scrolls the text three lines a step, without taking the cursor off its line unless
// the line would leave the window; with a menu open it does nothing.
TEST_F(EditorEndToEnd, TheWheelScrollsThreeLinesAStep)
{
    Start();
    PtySend(&Run, NumberedLines(60));
    ExpectLinCol(60, 8);
    SendAndWait(Ctrl('Q') + "r" + Ctrl('X') + Ctrl('X'), 2, "line 1");
    ExpectLinCol(3, 1);
    // Two steps down: line 7 on the top row; the cursor's line 3 left the window, so the cursor
    // is on the top row's line.
    PtySend(&Run, XtermMouse(65, 10, 10, true) + XtermMouse(65, 10, 10, true));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "line 7"; }))
        << PtyScreenText(&Run);
    ExpectLinCol(7, 1);
    // One step up: line 4 on top, the cursor stays on line 7, now three rows lower.
    PtySend(&Run, XtermMouse(64, 10, 10, true));
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "line 4"; }))
        << PtyScreenText(&Run);
    ExpectLinCol(7, 1);
    int row = 0, col = 0;
    PtyCursor(&Run, &row, &col);
    EXPECT_EQ(row, 5);
    // Down to the end: the last line on the top row at most, never beyond.
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += XtermMouse(65, 10, 10, true);
    PtySend(&Run, many);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "line 60"; }))
        << PtyScreenText(&Run);
    ExpectLinCol(60, 1);
    // Up at the top does nothing more than reach it; in a menu the wheel does nothing.
    SendAndWait(Ctrl('Q') + "r", 2, "line 1");
    SendAndWait(Esc + "q", 3, " Not yet");
    PtySend(&Run, XtermMouse(65, 10, 10, true));
    ASSERT_TRUE(PtySettle(&Run, 100));
    EXPECT_EQ(PtyRowText(&Run, 2).substr(0, 6), "line 1");
    PtySend(&Run, Esc);
    EXPECT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "line 1"; }))
        << PtyScreenText(&Run);
    ExpectLinCol(1, 1);
    Quit("n");
}

} // namespace

namespace {

// The PC's colours in every depth a terminal offers: their nearest in the 256-colour palette
// where TERM says 256 colours, their exact values where COLORTERM says direct colour, the
// terminal's sixteen (or eight) otherwise; and with no colour at all the current menu item in
// reverse, as the monochrome adapter shows it.
TEST_F(EditorEndToEnd, TheMenuBarInThePcsColoursInEveryDepth)
{
    struct DepthCase {
        std::vector<std::string> Env;
        int BarBg, HotFg; // RawBg and RawFg: palette index, or -3 for RGB
        uint32_t BarRgb, HotRgb;
    };
    const DepthCase cases[] = {
        {{}, 19, 87, 0, 0},                                    // xterm-256color
        {{"COLORTERM=truecolor"}, -3, -3, 0x0000AA, 0x55FFFF}, // direct colour
        {{"TERM=xterm"}, 4, 6, 0, 0},                          // terminfo's 8: cyan, bright as bold
        {{"TERM=xterm-16color"}, 4, 14, 0, 0},                 // 16: light cyan
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.Env.empty() ? "xterm-256color" : c.Env[0]);
        Start(25, 80, c.Env);
        PtyCellRec bar = PtyCell(&Run, 1, 0), hot = PtyCell(&Run, 1, 2);
        EXPECT_EQ(PtyCell(&Run, 1, 2).Ch, U'F');
        EXPECT_EQ(bar.RawBg, c.BarBg);
        EXPECT_EQ(hot.RawFg, c.HotFg);
        if (c.BarBg == -3) {
            EXPECT_EQ(bar.BgRgb, c.BarRgb);
            EXPECT_EQ(hot.FgRgb, c.HotRgb);
        }
        Quit();
        PtyStop(&Run);
    }
    for (const char* env : {"NO_COLOR=1", "TERM=vt100"}) {
        SCOPED_TRACE(env);
        Start(25, 80, {env});
        SendAndWait(Esc, 1, "File");
        ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyCell(&Run, 1, 3).Reverse; }))
            << PtyScreenText(&Run);
        EXPECT_FALSE(PtyCell(&Run, 1, 11).Reverse); // "Block", not the current item
        PtySend(&Run, Esc);
        ASSERT_TRUE(PtyWaitFor(&Run, [&] { return !PtyCell(&Run, 1, 3).Reverse; }));
        Quit();
        PtyStop(&Run);
    }
}

} // namespace
