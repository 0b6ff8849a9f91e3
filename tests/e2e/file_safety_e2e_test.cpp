// The editor's files against a hostile world and careless users, end to end: the real scrivel
// in a pseudo-terminal, real files on disk, and where a case needs one a second user on the
// same machine (a numeric user that the test, as root, gives the files and the program to).
// Every case checks the file's bytes, its backup's and the message on the screen.
#include "e2e/program_dir_fixture.h"
#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Enter = "\r";
const std::string Esc = "\x1b";
const std::string Left = "\x1b[D";
std::string Ctrl(char letter)
{
    return std::string(1, static_cast<char>(letter & 0x1F));
}
const std::string KeyMapText = "SCRIVEL.MAP\r\n";

std::string Upper(std::string name)
{
    for (char& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

// The user who edits, and another one who can write the same shared directories.
constexpr uid_t Victim = 64101;
constexpr uid_t Planter = 64102;
constexpr char Setpriv[] = "/usr/bin/setpriv";
constexpr char Unshare[] = "/usr/bin/unshare";

size_t EntryCount(const fs::path& dir)
{
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Runs work in a child process as the user uid (and a group of the same number), as that user
// would; true when it returned true.
bool RunAs(uid_t uid, const std::function<bool()>& work)
{
    pid_t pid = fork();
    if (pid == 0) {
        bool ok = setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0 && work();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The arguments that start the program as the user uid.
std::vector<std::string> AsUser(uid_t uid, const std::string& program)
{
    std::string id = std::to_string(uid);
    return {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program};
}

class FileSafetyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        BinDir = MakeTempDir("safety-bin");
        WorkDir = MakeTempDir("safety-work");
        ASSERT_FALSE(BinDir.empty());
        ASSERT_FALSE(WorkDir.empty());
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(BinDir, KeyMapText, &Program));
        // The other users may reach the program and the work directory.
        ASSERT_EQ(chmod(BinDir.c_str(), 0755), 0);
        ASSERT_EQ(chmod(WorkDir.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        PtyStop(&Run);
        PtyStop(&Other);
        for (const std::string& disk : Disks)
            umount2(disk.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(BinDir, ec);
        fs::remove_all(WorkDir, ec);
    }

    // Two users need root to make them, setpriv to start the program as one, and a temporary
    // directory that other users may pass through to the program.
    bool TwoUsers()
    {
        return geteuid() == 0 && access(Setpriv, X_OK) == 0 &&
               RunAs(Victim, [&] { return access(Program.c_str(), X_OK) == 0; });
    }

    // A directory of WorkDir with the mode, owned by uid (root when -1).
    std::string MakeDir(const std::string& name, mode_t mode, int uid = -1)
    {
        std::string dir = WorkDir + "/" + name;
        EXPECT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
        if (uid >= 0) {
            EXPECT_EQ(chown(dir.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)), 0);
        }
        EXPECT_EQ(chmod(dir.c_str(), mode), 0);
        return dir;
    }
    // A file written by the user uid, as that user would write it.
    void WriteAs(uid_t uid, const std::string& path, const std::string& bytes, mode_t mode = 0644)
    {
        ASSERT_TRUE(RunAs(uid, [&] {
            return WriteFileBytes(path, bytes) && chmod(path.c_str(), mode) == 0;
        })) << path;
    }

    // Starts scrivel in dir with the settings, as the user uid where one is given, and waits
    // for its first screen.
    void Start(PtyRunRec* run, const std::string& dir, std::vector<std::string> env = {},
               int uid = -1)
    {
        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        bool started =
            uid < 0 ? PtyStart(run, Program, 25, 80, env)
                    : PtyStart(run, Setpriv, 25, 80, env, AsUser(static_cast<uid_t>(uid), Program));
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(PtyWaitForText(run, 1, "Quit")) << PtyScreenText(run);
    }
    // The victim's own home and temporary directory.
    std::vector<std::string> VictimEnv()
    {
        std::string home = WorkDir + "/victim-home";
        if (!fs::exists(home)) {
            MakeDir("victim-home", 0700, static_cast<int>(Victim));
            MakeDir("victim-tmp", 0700, static_cast<int>(Victim));
        }
        return {"HOME=" + home, "TMPDIR=" + WorkDir + "/victim-tmp"};
    }

    // Sends keys and waits until row 1 holds text (rows are read without trailing blanks).
    void SendAndWait(PtyRunRec* run, const std::string& keys, std::string text)
    {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        PtySend(run, keys);
        EXPECT_TRUE(PtyWaitForText(run, 0, text)) << "waiting for \"" << text << "\"\n"
                                                  << PtyScreenText(run);
    }
    // Waits until the status line is back (a command has ended) and shows text.
    void WaitForStatus(PtyRunRec* run, const std::string& text = "")
    {
        EXPECT_TRUE(PtyWaitFor(run,
                               [&] {
                                   std::string row = PtyRowText(run, 0);
                                   return row.find("Lin.") != std::string::npos &&
                                          row.find(text) != std::string::npos;
                               }))
            << "waiting for the status line with \"" << text << "\"\n"
            << PtyScreenText(run);
    }
    // ^K O of name, then the status line with shown.
    void Load(PtyRunRec* run, const std::string& name, const std::string& shown)
    {
        SendAndWait(run, Ctrl('K') + "o", "Load file: ");
        PtySend(run, name + Enter);
        WaitForStatus(run, shown);
    }
    // The cursor line as a block: ^K B at its start, ^K K at its end.
    void MarkCursorLine(PtyRunRec* run)
    {
        PtySend(run, Ctrl('Q') + "s" + Ctrl('K') + "b" + Ctrl('Q') + "d" + Ctrl('K') + "k");
    }

    // Quits, answering the save question with answer when one is given.
    void Quit(PtyRunRec* run, const std::string& answer = "")
    {
        if (answer.empty())
            PtySend(run, Ctrl('K') + "x");
        else
            SendAndWait(run, Ctrl('K') + "x", "Save changes (y/n)? ");
        PtySend(run, answer);
        ASSERT_TRUE(PtyWaitExit(run)) << PtyScreenText(run);
        EXPECT_TRUE(WIFEXITED(run->Status) && WEXITSTATUS(run->Status) == 0) << run->Status;
    }

    std::string File(const std::string& name) const { return ReadFileBytes(WorkDir + "/" + name); }
    bool Exists(const std::string& name) const
    {
        return fs::exists(fs::symlink_status(WorkDir + "/" + name));
    }

    std::string BinDir, WorkDir, Program;
    PtyRunRec Run, Other;
    std::vector<std::string> Disks;
};

} // namespace

// Another user who can write the directory plants the upper-case spelling of the user's file.
TEST_F(FileSafetyEndToEnd, APlantedSpellingIsNeverLoadedNorWritten)
{
    if (!TwoUsers())
        GTEST_SKIP() << "a second user needs root and setpriv";
    std::string shared = MakeDir("shared", 01777);
    WriteAs(Victim, shared + "/notes.txt", "mine\r\n");
    WriteAs(Planter, shared + "/NOTES.TXT", "planted\r\n");
    Start(&Run, shared, VictimEnv(), static_cast<int>(Victim));
    Load(&Run, "notes.txt", "NOTES.TXT");
    EXPECT_EQ(PtyRowText(&Run, 2), "mine");
    PtySend(&Run, "more ");
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("shared/notes.BAK") == "mine\r\n"; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("shared/notes.txt"), "more mine\r\n");
    EXPECT_EQ(File("shared/NOTES.TXT"), "planted\r\n");
    EXPECT_FALSE(Exists("shared/NOTES.BAK"));

    // A spelling that is neither is refused, naming both; the text stays as it was.
    SendAndWait(&Run, Ctrl('K') + "o", "Load file: ");
    SendAndWait(&Run, "Notes.txt" + Enter,
                "Which file? NOTES.TXT or notes.txt: type the name as it is spelled");
    PtySend(&Run, Esc);
    WaitForStatus(&Run, "NOTES.TXT");
    EXPECT_EQ(PtyRowText(&Run, 2), "more mine");
    Quit(&Run);
    EXPECT_EQ(File("shared/notes.txt"), "more mine\r\n");
    EXPECT_EQ(File("shared/NOTES.TXT"), "planted\r\n");
}

// ^K W, ^K N and the first name of a new text ask before they replace a file that is not the
// text's own; n writes nothing, y writes it with the old file as the backup.
TEST_F(FileSafetyEndToEnd, NoExistingFileIsReplacedUnasked)
{
    struct Case {
        const char* what;
        std::string keys; // the command up to its name
        std::string name;
        std::string written; // what y writes
    };
    const Case cases[] = {
        {"^K W of a block", Ctrl('K') + "w", "thesis.txt", "scratch\r\n"},
        {"^K N", Ctrl('K') + "n", "other.txt", "scratch\r\n"},
        {"the first name of a new text", Ctrl('K') + "s", "third.txt", "scratch\r\n"},
    };
    Start(&Run, WorkDir);
    PtySend(&Run, "scratch");
    MarkCursorLine(&Run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string upper = Upper(c.name);
        std::string stem = c.name.substr(0, c.name.find('.'));
        ASSERT_TRUE(WriteFileBytes(WorkDir + "/" + c.name, "the work of months\r\n"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SendAndWait(&Run, c.keys, ": ");
            SendAndWait(&Run, c.name + Enter, upper + " exists. Overwrite (y/n)?");
            PtySend(&Run, attempt == 1 ? "n" : "y");
            if (attempt == 1) {
                WaitForStatus(&Run, "*NEW FILE*");
                EXPECT_EQ(File(c.name), "the work of months\r\n");
                EXPECT_FALSE(Exists(stem + ".BAK"));
            }
        }
        ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File(c.name) == c.written; }))
            << PtyScreenText(&Run);
        EXPECT_EQ(File(stem + ".BAK"), "the work of months\r\n");
    }
    // The text got its name at last, and the next save of it asks nothing.
    WaitForStatus(&Run, "THIRD.TXT");
    PtySend(&Run, Ctrl('Q') + "s" + "more ");
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("third.txt") == "more scratch\r\n"; }))
        << PtyScreenText(&Run);
    Quit(&Run);
}

// Two editors load one file; the second save asks, and n keeps the first editor's text.
TEST_F(FileSafetyEndToEnd, TwoEditorsOfOneFileAreWarnedOfEachOther)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/f.txt", "original\r\n"));
    Start(&Run, WorkDir);
    Start(&Other, WorkDir);
    Load(&Run, "f.txt", "F.TXT");
    Load(&Other, "f.txt", "F.TXT");
    PtySend(&Run, "A ");
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("f.txt") == "A original\r\n"; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("f.BAK"), "original\r\n");

    PtySend(&Other, "B ");
    const std::string question = "F.TXT changed on disk since it was read. Overwrite (y/n)?";
    SendAndWait(&Other, Ctrl('K') + "s", question);
    PtySend(&Other, "n");
    WaitForStatus(&Other, "F.TXT");
    EXPECT_EQ(File("f.txt"), "A original\r\n");
    EXPECT_EQ(File("f.BAK"), "original\r\n");
    // ^K N still saves elsewhere; ^K S asks again, and y replaces the file.
    SendAndWait(&Other, Ctrl('K') + "n", "Save to file: ");
    PtySend(&Other, "g.txt" + Enter);
    ASSERT_TRUE(PtyWaitFor(&Other, [&] { return File("g.txt") == "B original\r\n"; }))
        << PtyScreenText(&Other);
    SendAndWait(&Other, Ctrl('K') + "s", question);
    PtySend(&Other, "y");
    ASSERT_TRUE(PtyWaitFor(&Other, [&] { return File("f.txt") == "B original\r\n"; }))
        << PtyScreenText(&Other);
    EXPECT_EQ(File("f.BAK"), "A original\r\n");

    // Now the first editor's file has changed under it.
    PtySend(&Run, "again ");
    SendAndWait(&Run, Ctrl('K') + "s", question);
    PtySend(&Run, "n");
    WaitForStatus(&Run, "F.TXT");
    EXPECT_EQ(File("f.txt"), "B original\r\n");
    Quit(&Other);
    Quit(&Run, "n");
}

// A file one byte larger than the heap's budget: the part that fits is loaded and says so, has
// no name, and a save under the file's own name asks first.
TEST_F(FileSafetyEndToEnd, AFileCutByTheMemorySaysSoAndIsNotReplacedByThePart)
{
    constexpr int64_t Budget = 16 * 1024 * 1024;
    std::string line = std::string(60, 'x') + "\r\n";
    std::string bytes;
    while (static_cast<int64_t>(bytes.size() + line.size()) <= Budget)
        bytes += line;
    bytes += std::string(static_cast<size_t>(Budget + 1) - bytes.size(), 'y');
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), Budget + 1);
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/big.txt", bytes));
    Start(&Run, WorkDir, {"SCRIVEL_HEAP=" + std::to_string(Budget)});
    SendAndWait(&Run, Ctrl('K') + "o", "Load file: ");
    SendAndWait(&Run, "big.txt" + Enter, "Out of memory: the text of BIG.TXT ends at line ");
    PtySend(&Run, Esc);
    WaitForStatus(&Run, "*NEW FILE*");
    SendAndWait(&Run, Ctrl('K') + "s", "Save to file: ");
    SendAndWait(&Run, "big.txt" + Enter, "BIG.TXT holds more than this text. Overwrite (y/n)?");
    PtySend(&Run, "n");
    WaitForStatus(&Run, "*NEW FILE*");
    EXPECT_TRUE(File("big.txt") == bytes) << "the file was written over";
    EXPECT_FALSE(Exists("big.BAK"));
    Quit(&Run);
}

// A file the user may not read is not loaded: the text and its name stay, and the next save
// goes to the text's own file.
TEST_F(FileSafetyEndToEnd, AFileThatCannotBeReadIsNotLoaded)
{
    if (!TwoUsers())
        GTEST_SKIP() << "root reads every file: the user must be another";
    std::string dir = MakeDir("own", 0755, static_cast<int>(Victim));
    WriteAs(Victim, dir + "/secret.txt", "written, never read\r\n", 0200);
    WriteAs(Victim, dir + "/mine.txt", "mine\r\n");
    Start(&Run, dir, VictimEnv(), static_cast<int>(Victim));
    Load(&Run, "mine.txt", "MINE.TXT");
    PtySend(&Run, "more ");
    SendAndWait(&Run, Ctrl('K') + "o", "Save changes (y/n)? ");
    SendAndWait(&Run, "n", "Load file: ");
    SendAndWait(&Run, "secret.txt" + Enter, "Cannot read SECRET.TXT: Permission denied");
    PtySend(&Run, Esc);
    WaitForStatus(&Run, "MINE.TXT");
    EXPECT_EQ(PtyRowText(&Run, 2), "more mine");
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("own/mine.txt") == "more mine\r\n"; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("own/secret.txt"), "written, never read\r\n");
    EXPECT_FALSE(Exists("own/secret.BAK"));
    Quit(&Run);
}

// A Ctrl-Z that ends the text before the file's end says so, and no save writes the part over
// the file unasked.
TEST_F(FileSafetyEndToEnd, ACtrlZInTheMiddleSaysWhereTheTextEnds)
{
    const std::string bytes = "first\r\nbefore\x1a"
                              "after\r\nlast\r\n";
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/ctrlz.txt", bytes));
    Start(&Run, WorkDir);
    SendAndWait(&Run, Ctrl('K') + "o", "Load file: ");
    SendAndWait(&Run, "ctrlz.txt" + Enter, "A Ctrl-Z ends the text of CTRLZ.TXT at line 2");
    PtySend(&Run, Esc);
    WaitForStatus(&Run, "*NEW FILE*");
    EXPECT_EQ(PtyRowText(&Run, 3), "before");
    SendAndWait(&Run, Ctrl('K') + "s", "Save to file: ");
    SendAndWait(&Run, "ctrlz.txt" + Enter, "CTRLZ.TXT holds more than this text. Overwrite (y/n)?");
    PtySend(&Run, "n");
    WaitForStatus(&Run, "*NEW FILE*");
    EXPECT_EQ(File("ctrlz.txt"), bytes);
    EXPECT_FALSE(Exists("ctrlz.BAK"));
    Quit(&Run);
}

// ^K R of a file with a long line inside a line of the text: the long line continues on the
// next, as ^K O has it, and every byte goes in.
TEST_F(FileSafetyEndToEnd, InsertingAFileWithALongLineKeepsEveryByte)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/long.txt", std::string(300, 'x') + "\r\nend\r\n"));
    Start(&Run, WorkDir);
    PtySend(&Run, "ab" + Left);
    SendAndWait(&Run, Ctrl('K') + "r", "Insert file: ");
    PtySend(&Run, "long.txt" + Enter);
    WaitForStatus(&Run);
    SendAndWait(&Run, Ctrl('K') + "n", "Save to file: ");
    PtySend(&Run, "out.txt" + Enter);
    const std::string expected =
        "a\r\n" + std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\nendb\r\n";
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("out.txt") == expected; }))
        << File("out.txt") << "\n"
        << PtyScreenText(&Run);
    EXPECT_EQ(Run.Bells, 0);
    Quit(&Run);
}

// Another user fills every emergency name the save would once have tried, in the one place left
// to it: the text still goes there, under a name nobody could foresee, and the message says
// where.
TEST_F(FileSafetyEndToEnd, PlantedEmergencyNamesCostOneMoreTryNotTheText)
{
    if (!TwoUsers() || access(Unshare, X_OK) != 0 || access("/usr/bin/mount", X_OK) != 0)
        GTEST_SKIP() << "a second user needs root, setpriv, unshare and mount";
    if (system("unshare --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "this machine does not let the test make a mount namespace";
    // The program's /tmp, in a namespace of its own: a shared directory the test can look into.
    std::string tmp = MakeDir("tmp", 01777);
    MakeDir("tmp/prog", 0755); // where the program stays in sight once /tmp is covered
    std::string locked = MakeDir("locked", 0755);
    std::string home = MakeDir("home", 0755);
    ASSERT_TRUE(RunAs(Planter, [&] {
        bool ok = symlink("/nowhere/SCRIVEL.SAV", (tmp + "/SCRIVEL.SAV").c_str()) == 0;
        for (int i = 1; i <= 999 && ok; ++i) {
            std::string name = "SCRIVEL-" + std::to_string(i) + ".SAV";
            ok = symlink(("/nowhere/" + name).c_str(), (tmp + "/" + name).c_str()) == 0;
        }
        return ok;
    }));
    std::string script = "mount --bind \"$2\" \"$1/prog\" && mount --rbind \"$1\" /tmp && exec " +
                         std::string(Setpriv) + " --reuid=" + std::to_string(Victim) +
                         " --regid=" + std::to_string(Victim) +
                         " --clear-groups -- /tmp/prog/scrivel";
    std::string back = fs::current_path().string();
    ASSERT_EQ(chdir(locked.c_str()), 0);
    bool started = PtyStart(&Run, Unshare, 25, 80, {"HOME=" + home, "TMPDIR="},
                            {"--mount", "sh", "-c", script, "sh", tmp, BinDir});
    ASSERT_EQ(chdir(back.c_str()), 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(PtyWaitForText(&Run, 1, "Quit")) << PtyScreenText(&Run);
    PtySend(&Run, "the unsaved text");
    ASSERT_TRUE(PtyWaitForText(&Run, 2, "the unsaved text")) << PtyScreenText(&Run);
    ASSERT_EQ(kill(Run.Pid, SIGHUP), 0);
    ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
    std::string saved;
    for (const auto& entry : fs::directory_iterator(tmp))
        if (!fs::is_symlink(entry.symlink_status()) &&
            entry.path().filename().string().rfind("SCRIVEL-", 0) == 0)
            saved = entry.path().filename().string();
    ASSERT_FALSE(saved.empty()) << PtyScreenText(&Run);
    EXPECT_EQ(ReadFileBytes(tmp + "/" + saved), "the unsaved text\r\n");
    struct stat st;
    ASSERT_EQ(stat((tmp + "/" + saved).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Victim);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    PtyPump(&Run, 0);
    std::string screen = PtyScreenText(&Run);
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    EXPECT_NE(screen.find("was written to /tmp/" + saved), std::string::npos)
        << PtyScreenText(&Run);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp + "/SCRIVEL.SAV")));
}

// Another user plants a link at the name the save's temporary file once had: the save still
// goes through, and the link is left alone.
TEST_F(FileSafetyEndToEnd, APlantedTemporaryNameDoesNotStopTheSave)
{
    if (!TwoUsers())
        GTEST_SKIP() << "a second user needs root and setpriv";
    std::string shared = MakeDir("shared", 01777);
    WriteAs(Victim, shared + "/notes.txt", "old\r\n");
    ASSERT_TRUE(RunAs(Planter, [&] {
        for (const char* name : {"notes.$$$", "NOTES.$$$", "notes.$BK", "notes.$OL"})
            if (symlink("/nowhere/x", (shared + "/" + name).c_str()) != 0)
                return false;
        return true;
    }));
    Start(&Run, shared, VictimEnv(), static_cast<int>(Victim));
    Load(&Run, "notes.txt", "NOTES.TXT");
    PtySend(&Run, "new ");
    PtySend(&Run, Ctrl('K') + "s");
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return File("shared/notes.BAK") == "old\r\n"; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(File("shared/notes.txt"), "new old\r\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared + "/notes.$$$")));
    WaitForStatus(&Run, "NOTES.TXT");
    Quit(&Run);
    // Nothing but the file, its backup and the planted links.
    EXPECT_EQ(EntryCount(shared), 6u);
}

// A save that fails names its reason; "Out of disk space???" is kept for a full disk.
TEST_F(FileSafetyEndToEnd, AFailedSaveSaysWhy)
{
    if (!TwoUsers())
        GTEST_SKIP() << "a directory the user may not write needs a user who is not root";
    std::string ro = MakeDir("ro", 0755);
    if (mount("tmpfs", ro.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    Disks.push_back(ro);
    WriteAs(Victim, ro + "/notes.txt", "on a read-only disk\r\n");
    ASSERT_EQ(mount("tmpfs", ro.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // The user's own file in a directory the user may not write.
    std::string locked = MakeDir("locked", 0755);
    ASSERT_TRUE(WriteFileBytes(locked + "/notes.txt", "in a locked directory\r\n"));
    ASSERT_EQ(chown((locked + "/notes.txt").c_str(), Victim, Victim), 0);
    MakeDir("away", 0777);
    WriteAs(Victim, WorkDir + "/away/notes.txt", "moved away\r\n");

    struct Case {
        std::string name; // loaded and saved, or given to ^K N where nothing is loaded
        std::string message;
        std::string file; // what must stay as it was
        std::string bytes;
    };
    const Case cases[] = {
        {"ro/notes.txt", "Cannot write RO/NOTES.TXT: Read-only file system", "ro/notes.txt",
         "on a read-only disk\r\n"},
        {"locked/notes.txt", "Cannot write LOCKED/NOTES.TXT: Permission denied", "locked/notes.txt",
         "in a locked directory\r\n"},
        {"away/notes.txt", "Cannot write AWAY/NOTES.TXT: No such directory", "gone/notes.txt",
         "moved away\r\n"},
        {"nodir/notes.txt", "Cannot write NODIR/NOTES.TXT: No such directory", "", ""},
    };
    // The user's current directory is the work directory, which is not the user's either.
    std::vector<std::string> env = VictimEnv();
    Start(&Run, WorkDir, env, static_cast<int>(Victim));
    bool changed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.empty()) {
            // The text before is dropped.
            SendAndWait(&Run, Ctrl('K') + "o", changed ? "Save changes (y/n)? " : "Load file: ");
            if (changed)
                SendAndWait(&Run, "n", "Load file: ");
            PtySend(&Run, c.name + Enter);
            WaitForStatus(&Run, Upper(c.name));
            if (c.file.rfind("gone/", 0) == 0)
                fs::rename(WorkDir + "/away", WorkDir + "/gone");
            PtySend(&Run, "x");
            changed = true;
            SendAndWait(&Run, Ctrl('K') + "s", c.message);
        } else {
            SendAndWait(&Run, Ctrl('K') + "n", "Save to file: ");
            SendAndWait(&Run, c.name + Enter, c.message);
        }
        PtySend(&Run, Esc);
        WaitForStatus(&Run);
        if (!c.file.empty()) {
            // The file as it was, and nothing left beside it.
            EXPECT_EQ(File(c.file), c.bytes);
            EXPECT_EQ(EntryCount(fs::path(WorkDir + "/" + c.file).parent_path()), 1u);
        }
    }
    EXPECT_FALSE(Exists("nodir"));
    Quit(&Run, "n");
}

// Esc ends the directory listing, also in the middle of a long one.
TEST_F(FileSafetyEndToEnd, EscEndsTheDirectoryListing)
{
    std::string big = MakeDir("big", 0755);
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(WriteFileBytes(big + "/F" + std::to_string(i), ""));
    Start(&Run, big);
    PtySend(&Run, "kept");
    PtySend(&Run, Ctrl('K') + "d");
    ASSERT_TRUE(PtyWaitForText(&Run, 24, "-- MORE -- Press space bar or click mouse"))
        << PtyScreenText(&Run);
    PtySend(&Run, Esc);
    ASSERT_TRUE(PtyWaitFor(&Run, [&] { return PtyRowText(&Run, 2) == "kept"; }))
        << PtyScreenText(&Run);
    EXPECT_EQ(PtyRowText(&Run, 24), "");
    Quit(&Run, "n");
}

// Over a slow link the terminal's answers come late: nothing asked on the way out may be
// answered after the program has gone, where the shell would read the answer as typed input.
TEST_F(FileSafetyEndToEnd, NothingIsAskedOfTheTerminalOnTheWayOut)
{
    Start(&Run, WorkDir);
    ASSERT_TRUE(PtySettle(&Run));
    Run.HoldAnswers = true;
    Quit(&Run);
    EXPECT_EQ(Run.HeldAnswers, "") << "the program asked the terminal something on exit";
    PtyDeliverAnswers(&Run);
    EXPECT_EQ(PtyPendingInput(&Run), 0);
}
