// The file commands on real files in a temporary directory.
#include "files/file_commands.h"
#include "files/file_guard.h"
#include "files/file_test_support.h"
#include "pc/dos/dos_file.h"
#include "pc/machine/heap.h"
#include "pc/machine/title.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "text/block.h"
#include "text/line_store.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

class FileCommandsTest : public FileTest {
protected:
    // ^K O of a file; the text must hold no unsaved changes.
    void Load(const std::string& name) { TypeKeys(std::string(CtrlKO) + name + "\r"); }
    std::string FirstWaitRow1() const
    {
        return WaitScreens().empty() ? std::string() : WaitScreens()[0][0];
    }
};

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> EntriesOf(const std::string& dir)
{
    std::vector<std::string> names;
    DosSearchRec rec{};
    for (bool ok = DosFindFirst(dir + "/*.*", DosAttrDirectory | DosAttrHidden, &rec); ok;
         ok = DosFindNext(&rec))
        if (rec.Name != "." && rec.Name != "..")
            names.push_back(rec.Name);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST_F(FileCommandsTest, SavingDropsTrailingBlanksOnDiskAndInMemory)
{
    Load("notes.txt");
    EXPECT_EQ(FileName, "NOTES.TXT");
    TypeKeys("ab  \rcd ");
    TypeKeys(CtrlKS);
    // A new file gets the spelling typed; FileName shows capitals.
    EXPECT_EQ(ReadFileBytes(Dir + "/notes.txt"), "ab\r\ncd\r\n");
    EXPECT_FALSE(TextChanged);
    EXPECT_EQ(TextLine(1), "ab");
    EXPECT_EQ(TextLine(2), "cd");
    // No file existed, so there is no backup.
    EXPECT_FALSE(DosFileExists("NOTES.BAK"));
}

TEST_F(FileCommandsTest, SavingMakesThePreviousFileTheOnlyBackup)
{
    ASSERT_TRUE(WriteFileBytes(Dir + "/README.TXT", "old\r\n"));
    ASSERT_TRUE(WriteFileBytes(Dir + "/README.BAK", "older\r\n"));
    ASSERT_EQ(chmod((Dir + "/README.TXT").c_str(), 0640), 0);
    Load("readme.txt");
    TypeKeys("new ");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(Dir + "/README.BAK"), "old\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/README.TXT"), "new old\r\n");
    EXPECT_EQ(DosGetFileMode("README.TXT"), 0640);
    EXPECT_FALSE(TextChanged);
}

TEST_F(FileCommandsTest, TheBackupFollowsTheRealFileName)
{
    ASSERT_TRUE(WriteFileBytes(Dir + "/ReadMe.Txt", "old\r\n"));
    Load("README.TXT");
    TypeKeys("x");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(Dir + "/ReadMe.BAK"), "old\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/ReadMe.Txt"), "xold\r\n");
    struct stat st;
    EXPECT_NE(lstat((Dir + "/README.TXT").c_str(), &st), 0);
}

TEST_F(FileCommandsTest, SaveAsKeepsFileName)
{
    Load("first.txt");
    TypeKeys("a");
    TypeKeys(std::string(CtrlKN) + "Other.Txt\r");
    EXPECT_EQ(ReadFileBytes(Dir + "/Other.Txt"), "a\r\n");
    EXPECT_EQ(FileName, "FIRST.TXT");
    EXPECT_NE(ScreenRowText(1).find("FIRST.TXT"), std::string::npos) << ScreenRowText(1);
    TypeKeys("b");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(Dir + "/first.txt"), "ab\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/Other.Txt"), "a\r\n");
}

// The title follows every change of FileName, with the name as the user spelt it.
TEST_F(FileCommandsTest, TheTitleNamesTheFile)
{
    EXPECT_EQ(ProgramTitle(), "scrivel");
    Load("first.txt");
    EXPECT_EQ(ProgramTitle(), "scrivel - first.txt");
    TypeKeys(std::string(CtrlKN) + "Other.Txt\r"); // save as: FileName stays
    EXPECT_EQ(ProgramTitle(), "scrivel - first.txt");
    TypeKeys(std::string(CtrlKA) + "yes\r");
    EXPECT_EQ(ProgramTitle(), "scrivel");
    TypeKeys(std::string("a") + CtrlKS + "Given.txt\r");
    EXPECT_EQ(ProgramTitle(), "scrivel - Given.txt");
    uint32_t serial = ProgramTitleSerial();
    TypeKeys(CtrlKS);
    EXPECT_EQ(ProgramTitleSerial(), serial) << "the same title is no change";
}

TEST_F(FileCommandsTest, AnEmptyNameLeavesTheTextWithoutAName)
{
    TypeKeys("a");
    TypeKeys(std::string(CtrlKS) + "\r");
    EXPECT_EQ(FileName, NewFileName);
    EXPECT_TRUE(TextChanged);
    // The next save asks again, and the name given is recorded in capitals.
    TypeKeys(std::string(CtrlKS) + "given.txt\r");
    EXPECT_EQ(FileName, "GIVEN.TXT");
    EXPECT_EQ(ReadFileBytes(Dir + "/given.txt"), "a\r\n");
    EXPECT_FALSE(TextChanged);
}

TEST_F(FileCommandsTest, QuitAsksAboutChanges)
{
    struct Case {
        const char* what;
        std::string keys;
        bool quits;
        const char* written; // file name written, or null
    };
    const Case cases[] = {
        {"n quits without writing", std::string(CtrlKX) + "n", true, nullptr},
        {"y with an empty name writes nothing and keeps the editor", std::string(CtrlKX) + "y\r",
         false, nullptr},
        {"y with a name saves and quits", std::string(CtrlKX) + "yq.txt\r", true, "q.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        TypeKeys("z");
        TypeKeys(c.keys);
        EXPECT_EQ(QuitFlag, c.quits);
        // What is not saved stays, changed, and row 1 says so until the next key.
        EXPECT_EQ(TextChanged, c.written == nullptr);
        EXPECT_EQ(TextLine(1), "z");
        EXPECT_EQ(StartsWith(ScreenRowText(1), "Not saved, so not quitting"), !c.quits)
            << ScreenRowText(1);
        if (c.written != nullptr) {
            EXPECT_EQ(ReadFileBytes(Dir + "/" + c.written), "z\r\n");
        }
    }
    EXPECT_FALSE(DosFileExists(Dir + "/Q.BAK"));
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheEditorAndTheText)
{
    Load("keep.txt");
    TypeKeys("text");
    DosFailCall(DosFault::Write, 1);
    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKX) + "y");
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???")) << FirstWaitRow1();
    EXPECT_FALSE(QuitFlag);
    EXPECT_TRUE(TextChanged);
    EXPECT_EQ(TextLine(1), "text");

    // ^K O after a failed save keeps the text in place as well.
    DosFailCall(DosFault::Close, 1);
    ASSERT_TRUE(WriteFileBytes(Dir + "/other.txt", "other\r\n"));
    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKO) + "y");
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???")) << FirstWaitRow1();
    EXPECT_EQ(TextLine(1), "text");
    EXPECT_EQ(FileName, "KEEP.TXT");
    EXPECT_TRUE(TextChanged);
}

TEST_F(FileCommandsTest, EraseAllWantsYesInFull)
{
    struct Case {
        const char* answer;
        bool erases;
    };
    const Case cases[] = {{"yes", true}, {"YES", true}, {"yEs", true}, {"y", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StartEditor();
        TypeKeys("abc\rdef");
        TypeKeys(std::string(CtrlKA) + c.answer + "\r");
        EXPECT_EQ(TextLineCount(), c.erases ? 1 : 2);
        EXPECT_EQ(TextLine(1), c.erases ? "" : "abc");
        EXPECT_EQ(FileName, NewFileName);
        EXPECT_TRUE(TextChanged);
    }
}

TEST_F(FileCommandsTest, ABlockIsWrittenFromItsBeginColumnToItsEndColumn)
{
    TypeKeys("abcdefgh  \r12345678");
    LineRec* first = TopLine;
    BlockBegin = first;
    BlockBeginCol = 5;
    BlockEnd = first->Next;
    BlockEndCol = 3;
    BlockHidden = false;
    TypeKeys(std::string(CtrlKW) + "block.txt\r");
    EXPECT_EQ(ReadFileBytes(Dir + "/block.txt"), "efgh\r\n123\r\n");
    EXPECT_EQ(TextLine(1), "abcdefgh");
    EXPECT_TRUE(TextChanged);

    // A failed write names the file.
    DosFailCall(DosFault::Create, 1);
    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKW) + "again.txt\r");
    ASSERT_EQ(WaitScreens().size(), 2u);
    EXPECT_TRUE(StartsWith(WaitScreens()[0][0], "Out of disk space???"));
    EXPECT_TRUE(StartsWith(WaitScreens()[1][0], "Write block failed on AGAIN.TXT ???"))
        << WaitScreens()[1][0];
}

TEST_F(FileCommandsTest, LoadingFollowsTheTextFileRules)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        std::string message; // on row 1 after the load; none when empty
    };
    std::string lfOnly;
    for (int i = 0; i < 40; ++i)
        lfOnly += "line\n";
    std::string longLfOnly;
    for (int i = 0; i < 60; ++i)
        longLfOnly += "line\n";
    const Case cases[] = {
        {"LF only: one line", lfOnly, {lfOnly}},
        {"LF only, longer: 255 characters, then the rest",
         longLfOnly,
         {longLfOnly.substr(0, 255), longLfOnly.substr(255)}},
        {"a 300-character last line",
         "ab\r\n" + std::string(300, 'x'),
         {"ab", std::string(255, 'x'), std::string(45, 'x')}},
        {"Ctrl-Z ends the file, and says so when more follows",
         "ab\r\ncd\x1A"
         "ef\r\ngh\r\n",
         {"ab", "cd"},
         "A Ctrl-Z ends the text of IN.TXT at line 2"},
        {"Ctrl-Z at the start of a line",
         "ab\r\n\x1A\r\n",
         {"ab"},
         "A Ctrl-Z ends the text of IN.TXT at line 1"},
        {"Ctrl-Z as the last bytes: the whole file", "ab\r\ncd\r\n\x1A\x1A", {"ab", "cd"}},
        {"no CR LF after the last line", "ab\r\ncd", {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        ASSERT_TRUE(WriteFileBytes(Dir + "/in.txt", c.bytes));
        AnswerWaitsWith({' '});
        Load("in.txt");
        HeadlessStarved = HeadlessStarvedExit;
        EXPECT_EQ(Trimmed(FirstWaitRow1()), c.message);
        // A text cut short at a Ctrl-Z is not the file: it gets no name.
        EXPECT_EQ(FileName, c.message.empty() ? "IN.TXT" : NewFileName);
        ASSERT_EQ(TextLineCount(), static_cast<int>(c.lines.size()));
        // Inserting pads the empty cursor line to the cursor column, so the last line may end
        // in a blank that no save writes.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(Trimmed(TextLine(static_cast<int>(i + 1))), c.lines[i]);
        // What the load noted of the text's end and length is the text's.
        std::string why;
        EXPECT_TRUE(CheckEditorInvariants(&why)) << why;
        EXPECT_FALSE(TextChanged);
        EXPECT_EQ(ReadFileBytes(Dir + "/in.txt"), c.bytes);
    }
}

TEST_F(FileCommandsTest, LoadAsksAboutChangesAndInsertNever)
{
    ASSERT_TRUE(WriteFileBytes(Dir + "/part.txt", "part\r\n"));
    TypeKeys("x");
    AnswerWaitsWithText("part.txt\r");
    TypeKeys(CtrlKR);
    ASSERT_FALSE(WaitScreens().empty());
    EXPECT_TRUE(StartsWith(WaitScreens()[0][0], "Insert file: ")) << WaitScreens()[0][0];
    EXPECT_EQ(TextLineCount(), 1);
    EXPECT_EQ(Trimmed(TextLine(1)), "xpart");
    EXPECT_TRUE(TextChanged);
    EXPECT_FALSE(BlockHidden);

    AnswerWaitsWithText("nmissing.txt\r");
    TypeKeys(CtrlKO);
    ASSERT_GE(WaitScreens().size(), 2u);
    EXPECT_TRUE(StartsWith(WaitScreens()[0][0], "Save changes (y/n)? ")) << WaitScreens()[0][0];
    EXPECT_TRUE(StartsWith(WaitScreens()[1][0], "Load file: ")) << WaitScreens()[1][0];
    EXPECT_EQ(TextLineCount(), 1);
    EXPECT_EQ(TextLine(1), "");
    EXPECT_EQ(FileName, "MISSING.TXT");
    EXPECT_FALSE(TextChanged);
    EXPECT_TRUE(BlockHidden);
}

// ^K R never cuts a line nor refuses one for its length: what does not fit into the cursor line
// goes on a line of its own, as a long line of a file continues on the next.
TEST_F(FileCommandsTest, InsertingALongLineContinuesItOnTheNext)
{
    struct Case {
        const char* what;
        std::string file;
        int16_t col;
        std::vector<std::string> lines;
    };
    const std::string x250(250, 'x');
    const Case cases[] = {
        {"one line that fits after the cursor's part, not with the rest",
         x250 + "\r\n",
         6,
         {"abcde" + x250, "fghij"}},
        {"one line that fits nowhere in the cursor line",
         x250 + "\r\n",
         10,
         {"abcdefghi", x250, "j"}},
        {"a first line too long for the cursor's part",
         x250 + "\r\n" + x250 + "\r\n",
         10,
         {"abcdefghi", x250, x250 + "j"}},
        {"a last line too long for the rest",
         x250 + "\r\n" + x250 + "\r\n",
         2,
         {"a" + x250, x250, "bcdefghij"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEditor();
        ASSERT_TRUE(WriteFileBytes(Dir + "/long.txt", c.file));
        TypeKeys("abcdefghij");
        CurCol = c.col;
        HeadlessTones().clear();
        TypeKeys(std::string(CtrlKR) + "long.txt\r");
        ASSERT_EQ(TextLineCount(), static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(Trimmed(TextLine(static_cast<int>(i + 1))), c.lines[i]) << i;
        EXPECT_EQ(TonesAt(MemoryToneHz), 0);
        EXPECT_FALSE(BlockHidden);
        std::string why;
        EXPECT_TRUE(CheckEditorInvariants(&why)) << why;
    }
}

TEST_F(FileCommandsTest, ABinaryFileComesBackByteForByte)
{
    std::string bytes;
    for (int line = 0; line < 20; ++line) {
        for (int c = 0; c < 256; c += 1 + line % 3)
            if (c != 13 && c != 26 && c != 32)
                bytes.push_back(static_cast<char>(c));
        bytes.resize(std::min<size_t>(bytes.size(), (static_cast<size_t>(line) + 1) * 250));
        bytes += "\r\n";
    }
    bytes += std::string("\0\0\0\r\n", 5);
    ASSERT_TRUE(WriteFileBytes(Dir + "/bin.dat", bytes));
    Load("bin.dat");
    TypeKeys(std::string(CtrlKN) + "copy.dat\r");
    EXPECT_EQ(ReadFileBytes(Dir + "/copy.dat"), bytes);
}

TEST_F(FileCommandsTest, AFileLargerThanTheHeapLoadsPartlyWithOneMemoryTone)
{
    std::string bytes;
    bytes.reserve(3000000);
    for (int i = 0; i < 1000000; ++i)
        bytes += "x\r\n";
    ASSERT_TRUE(WriteFileBytes(Dir + "/huge.txt", bytes));
    HeadlessTones().clear();
    AnswerWaitsWith({' '});
    Load("huge.txt");
    HeadlessStarved = HeadlessStarvedExit;
    int lines = TextLineCount();
    EXPECT_GT(lines, 1000);
    EXPECT_LT(lines, 1000000);
    EXPECT_EQ(Trimmed(TextLine(lines)), "x");
    EXPECT_EQ(TonesAt(MemoryToneHz), 1);
    EXPECT_EQ(Trimmed(FirstWaitRow1()),
              "Out of memory: the text of HUGE.TXT ends at line " + std::to_string(lines));
    EXPECT_LE(HeapInUse(), HeapBudget());
    // The part is not the file: it has no name, and a save asks for one instead of writing the
    // part over the whole.
    EXPECT_EQ(FileName, NewFileName);
    TypeKeys("y");
    TypeKeys(std::string(CtrlKS) + "\r");
    EXPECT_EQ(ReadFileBytes(Dir + "/huge.txt"), bytes);
    struct stat st;
    EXPECT_NE(stat((Dir + "/huge.bak").c_str(), &st), 0);
    EXPECT_NE(stat((Dir + "/HUGE.BAK").c_str(), &st), 0);
}

// A read that fails part way (a broken disk) must not pass for the end of the file: the text
// read so far would otherwise keep the file's name, and the next save would write it over the
// whole file.
TEST_F(FileCommandsTest, AFailedReadLoadsWhatCameBeforeItWithoutTheName)
{
    // Three buffers' worth of 60-character lines, which the heap has room for.
    constexpr int Lines = 3 * TextBufferBytes / 62;
    std::string bytes;
    for (int i = 0; i < Lines; ++i) {
        std::string line = "line " + std::to_string(i);
        bytes += line + std::string(60 - line.size(), '.') + "\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(Dir + "/broken.txt", bytes));
    DosFailCall(DosFault::Read, 2);
    AnswerWaitsWith({' '});
    Load("broken.txt");
    HeadlessStarved = HeadlessStarvedExit;
    int lines = TextLineCount();
    EXPECT_EQ(Trimmed(FirstWaitRow1()), "Cannot read BROKEN.TXT: Input/output error; the text "
                                        "ends at line " +
                                            std::to_string(lines));
    EXPECT_GE(lines, TextBufferBytes / 62);
    EXPECT_LT(lines, Lines);
    EXPECT_TRUE(StartsWith(TextLine(1), "line 0."));
    EXPECT_EQ(FileName, NewFileName);
    TypeKeys("y");
    TypeKeys(std::string(CtrlKS) + "\r");
    EXPECT_TRUE(ReadFileBytes(Dir + "/broken.txt") == bytes) << "the file was written over";

    // The next read of it is whole again, and the text has its name.
    DosClearFaults();
    TypeKeys(std::string(CtrlKO) + "nbroken.txt\r");
    EXPECT_EQ(TextLineCount(), Lines);
    EXPECT_EQ(FileName, "BROKEN.TXT");
}

TEST_F(FileCommandsTest, ANameWithBlanksIsOneFile)
{
    Load("my notes.txt");
    TypeKeys("a");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(Dir + "/my notes.txt"), "a\r\n");
}

TEST_F(FileCommandsTest, ALinkStaysALinkAndItsTargetReceivesTheText)
{
    ASSERT_EQ(mkdir((Dir + "/real").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(Dir + "/real/target.txt", "old\r\n"));
    ASSERT_EQ(chmod((Dir + "/real/target.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/target.txt", (Dir + "/link.txt").c_str()), 0);
    Load("link.txt");
    TypeKeys("new ");
    TypeKeys(CtrlKS);
    EXPECT_TRUE(IsLink(Dir + "/link.txt"));
    EXPECT_EQ(ReadFileBytes(Dir + "/real/target.txt"), "new old\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/real/target.BAK"), "old\r\n");
    EXPECT_EQ(DosGetFileMode(Dir + "/real/target.txt"), 0600);
    EXPECT_FALSE(DosFileExists(Dir + "/link.BAK"));
}

TEST_F(FileCommandsTest, SavesOnAFullDiskFailAgainAndAgainWithoutLosingTheLastGoodCopy)
{
    bool mounted = UseSmallDisk("disk", 64 * 1024);
    std::string old;
    for (int i = 0; i < 400; ++i)
        old += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    ASSERT_TRUE(WriteFileBytes("README.TXT", old));
    ASSERT_TRUE(WriteFileBytes("README.BAK", "older\r\n"));
    Load("README.TXT");
    TypeKeys("more ");
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    if (!mounted) {
        // No mount here: a file-size limit makes the disk full for this process.
        small.rlim_cur = 16 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        AnswerWaitsWith({' '});
        TypeKeys(CtrlKS);
        EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???")) << FirstWaitRow1();
        EXPECT_EQ(ReadFileBytes("README.TXT"), old);
        EXPECT_EQ(ReadFileBytes("README.BAK"), "older\r\n");
        EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"README.BAK", "README.TXT"}));
        EXPECT_TRUE(TextChanged);
        EXPECT_EQ(FileName, "README.TXT");
    }
    // Room again: the save holds the whole text, the backup the version loaded.
    if (mounted) {
        ASSERT_TRUE(GrowSmallDisk("disk", 1024 * 1024));
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes("README.TXT"), "more " + old);
    EXPECT_EQ(ReadFileBytes("README.BAK"), old);
    EXPECT_EQ(EntriesOf("."), (std::vector<std::string>{"README.BAK", "README.TXT"}));
    EXPECT_FALSE(TextChanged);
}

TEST_F(FileCommandsTest, AFailureAtAnyStepOfASaveLeavesTheFileAndItsBackupAsTheyWere)
{
    struct Fault {
        const char* step;
        DosFault service;
        int nth;
    };
    struct Scenario {
        const char* what;
        bool noLinks;     // on a file system without hard links
        std::string file; // the file written
        std::string keys; // the command that writes it
        std::vector<Fault> faults;
    };
    const Fault creating = {"creating the temporary file", DosFault::Create, 1};
    const Fault writing = {"writing it", DosFault::Write, 1};
    const Fault committing = {"committing it", DosFault::Commit, 1};
    const Fault closing = {"closing it", DosFault::Close, 1};
    const Fault directory = {"committing the directory", DosFault::CommitDir, 1};
    const std::vector<Fault> withBackup = {
        creating,
        writing,
        committing,
        closing,
        {"linking the old backup to a second name", DosFault::Link, 1},
        {"linking the file to a second name", DosFault::Link, 2},
        {"renaming that name to the backup", DosFault::Rename, 1},
        {"renaming the temporary file to the file", DosFault::Rename, 2},
        directory,
    };
    const std::vector<Fault> ownBackup = {
        creating,
        writing,
        committing,
        {"linking the old file to a second name", DosFault::Link, 1},
        {"renaming the temporary file to the file", DosFault::Rename, 1},
        directory,
    };
    const std::vector<Fault> withBackupNoLinks = {
        creating,
        writing,
        {"taking a name for the old backup", DosFault::Create, 2},
        {"setting the old backup aside", DosFault::Rename, 1},
        {"renaming the file to its backup", DosFault::Rename, 2},
        {"renaming the temporary file to the file", DosFault::Rename, 3},
        directory,
    };
    const std::vector<Fault> ownBackupNoLinks = {
        creating,
        {"taking a name for the old file", DosFault::Create, 2},
        {"setting the old file aside", DosFault::Rename, 1},
        {"renaming the temporary file to the file", DosFault::Rename, 2},
        directory,
    };
    const std::string kw = std::string(CtrlKW) + "notes.txt\r";
    // NOTES.BAK is not the text's file: ^K N asks before it replaces it.
    const std::string kn = std::string(CtrlKN) + "notes.bak\ry";
    const Scenario scenarios[] = {
        {"^K S", false, "NOTES.TXT", CtrlKS, withBackup},
        {"^K W over an existing file", false, "NOTES.TXT", kw, withBackup},
        {"^K N under a .BAK name", false, "NOTES.BAK", kn, ownBackup},
        {"^K S without hard links", true, "NOTES.TXT", CtrlKS, withBackupNoLinks},
        {"^K W without hard links", true, "NOTES.TXT", kw, withBackupNoLinks},
        {"^K N under a .BAK name without hard links", true, "NOTES.BAK", kn, ownBackupNoLinks},
    };
    for (const Scenario& sc : scenarios) {
        for (const Fault& f : sc.faults) {
            SCOPED_TRACE(std::string(sc.what) + ", failing at " + f.step);
            DosClearFaults();
            ASSERT_TRUE(WriteFileBytes(Dir + "/NOTES.TXT", "old\r\n"));
            ASSERT_TRUE(WriteFileBytes(Dir + "/NOTES.BAK", "older\r\n"));
            ASSERT_EQ(chmod((Dir + "/NOTES.TXT").c_str(), 0640), 0);
            StartEditor();
            Load("notes.txt");
            TypeKeys("new ");
            BlockBegin = TopLine;
            BlockEnd = TopLine;
            BlockBeginCol = 1;
            BlockEndCol = 3;
            BlockHidden = false;
            if (sc.noLinks)
                DosFailCall(DosFault::NoLink, 1);
            DosFailCall(f.service, f.nth);
            AnswerWaitsWith({' '});
            TypeKeys(sc.keys);
            EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???") ||
                        StartsWith(FirstWaitRow1(), "Backup failed on NOTES.BAK ???"))
                << FirstWaitRow1();
            EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.TXT"), "old\r\n");
            EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.BAK"), "older\r\n");
            EXPECT_EQ(DosGetFileMode(Dir + "/NOTES.TXT"), 0640);
            EXPECT_EQ(EntriesOf(Dir), (std::vector<std::string>{"NOTES.BAK", "NOTES.TXT"}));
            EXPECT_TRUE(TextChanged);
            EXPECT_EQ(FileName, "NOTES.TXT");
            // Nothing was left in the way: the same command then succeeds.
            DosClearFaults();
            if (sc.noLinks)
                DosFailCall(DosFault::NoLink, 1);
            WaitScreens().clear();
            TypeKeys(sc.keys);
            EXPECT_TRUE(WaitScreens().empty()) << FirstWaitRow1();
            EXPECT_EQ(EntriesOf(Dir), (std::vector<std::string>{"NOTES.BAK", "NOTES.TXT"}));
            std::string written = StartsWith(sc.keys, CtrlKW) ? "new\r\n" : "new old\r\n";
            EXPECT_EQ(ReadFileBytes(Dir + "/" + sc.file), written);
            if (sc.file == "NOTES.TXT") {
                EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.BAK"), "old\r\n");
                EXPECT_EQ(DosGetFileMode(Dir + "/NOTES.TXT"), 0640);
            }
        }
    }
    DosClearFaults();
}

TEST_F(FileCommandsTest, TheSavedFileKeepsItsOwnerGroupAndMode)
{
    std::string path = Dir + "/OWNED.TXT";
    ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));
    if (chown(path.c_str(), 12345, 12346) != 0)
        GTEST_SKIP() << "only root can give a file away";
    ASSERT_EQ(chmod(path.c_str(), 02640), 0);
    Load("owned.txt");
    TypeKeys("new ");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(path), "new old\r\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12346u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(ReadFileBytes(Dir + "/OWNED.BAK"), "old\r\n");
}

TEST_F(FileCommandsTest, ANewFileGetsTheModeOfNewFiles)
{
    mode_t old = umask(027);
    Load("fresh.txt");
    TypeKeys("a");
    TypeKeys(CtrlKS);
    umask(old);
    EXPECT_EQ(ReadFileBytes(Dir + "/fresh.txt"), "a\r\n");
    EXPECT_EQ(DosGetFileMode(Dir + "/fresh.txt"), 0640);
    EXPECT_EQ(EntriesOf(Dir), (std::vector<std::string>{"fresh.txt"}));
}

TEST_F(FileCommandsTest, AReadOnlyDirectoryLosesNothing)
{
    if (!UseSmallDisk("ro", 64 * 1024))
        GTEST_SKIP() << "this machine does not let the test mount a read-only disk";
    ASSERT_TRUE(WriteFileBytes("KEPT.TXT", "kept\r\n"));
    ASSERT_TRUE(MakeDiskReadOnly("ro"));
    Load("kept.txt");
    TypeKeys("x");
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKS);
    ASSERT_EQ(WaitScreens().size(), 1u);
    // Not even the temporary file can be made there, and the message says why: the disk is
    // far from full.
    EXPECT_EQ(Trimmed(FirstWaitRow1()), "Cannot write KEPT.TXT: Read-only file system");
    EXPECT_EQ(ReadFileBytes("KEPT.TXT"), "kept\r\n");
    EXPECT_TRUE(TextChanged);

    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKN) + "new.txt\r");
    EXPECT_EQ(Trimmed(FirstWaitRow1()), "Cannot write NEW.TXT: Read-only file system");
    EXPECT_FALSE(DosFileExists("new.txt"));
    EXPECT_TRUE(TextChanged);
}

TEST_F(FileCommandsTest, ABackupInTheWayStopsTheSave)
{
    ASSERT_TRUE(WriteFileBytes(Dir + "/NOTES.TXT", "old\r\n"));
    ASSERT_EQ(mkdir((Dir + "/NOTES.BAK").c_str(), 0755), 0);
    Load("notes.txt");
    TypeKeys("x");
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKS);
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Backup failed on ")) << FirstWaitRow1();
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.TXT"), "old\r\n");
    EXPECT_TRUE(TextChanged);

    // A rename that fails leaves the file where it was as well.
    ASSERT_EQ(rmdir((Dir + "/NOTES.BAK").c_str()), 0);
    DosFailCall(DosFault::Rename, 1);
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKS);
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Backup failed on ")) << FirstWaitRow1();
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.TXT"), "old\r\n");
    TypeKeys(CtrlKS);
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.TXT"), "xold\r\n");
    EXPECT_FALSE(TextChanged);
}

// A device or a FIFO named as the file, or standing in its backup's name, is never moved,
// replaced or deleted (as root, ^K N /dev/null would otherwise put a file in its place): the
// save fails and the text stays changed.
TEST_F(FileCommandsTest, ADeviceOrAFifoIsNeverReplaced)
{
    ASSERT_EQ(mkfifo((Dir + "/PIPE").c_str(), 0600), 0);
    bool device = mknod((Dir + "/NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    TypeKeys("text");
    for (const char* name : {"pipe", "null"}) {
        if (std::string(name) == "null" && !device)
            continue;
        SCOPED_TRACE(name);
        AnswerWaitsWith({' '});
        // Asked before it replaces what is there; told why it cannot.
        TypeKeys(std::string(CtrlKN) + name + "\ry");
        EXPECT_EQ(Trimmed(FirstWaitRow1()),
                  "Cannot write " + ShownName(name) + ": Not a regular file");
        EXPECT_TRUE(TextChanged);
    }
    // In the backup's name.
    ASSERT_TRUE(WriteFileBytes(Dir + "/PIPE.TXT", "old\r\n"));
    ASSERT_EQ(rename((Dir + "/PIPE").c_str(), (Dir + "/PIPE.BAK").c_str()), 0);
    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKN) + "pipe.txt\ry");
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Backup failed on ")) << FirstWaitRow1();
    EXPECT_EQ(ReadFileBytes(Dir + "/PIPE.TXT"), "old\r\n");
    struct stat st;
    ASSERT_EQ(lstat((Dir + "/PIPE.BAK").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (device) {
        ASSERT_EQ(lstat((Dir + "/NULL").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(FileCommandsTest, ABakFileIsReplacedOnlyByACompleteFile)
{
    ASSERT_TRUE(WriteFileBytes(Dir + "/OLD.BAK", "precious\r\n"));
    TypeKeys("new");
    DosFailCall(DosFault::Commit, 1);
    AnswerWaitsWith({' '});
    TypeKeys(std::string(CtrlKN) + "old.bak\ry");
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???")) << FirstWaitRow1();
    EXPECT_EQ(ReadFileBytes(Dir + "/OLD.BAK"), "precious\r\n");
    TypeKeys(std::string(CtrlKN) + "old.bak\ry");
    EXPECT_EQ(ReadFileBytes(Dir + "/OLD.BAK"), "new\r\n");
    DosSearchRec rec{};
    int entries = 0;
    for (bool ok = DosFindFirst(Dir + "/*.*", 0, &rec); ok; ok = DosFindNext(&rec))
        ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left behind
}

TEST_F(FileCommandsTest, ALinkKeepsItsTargetAndItsBackupThroughAFailedSave)
{
    ASSERT_EQ(mkdir((Dir + "/real").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(Dir + "/real/target.txt", "old\r\n"));
    ASSERT_TRUE(WriteFileBytes(Dir + "/real/target.BAK", "older\r\n"));
    ASSERT_EQ(symlink("real/target.txt", (Dir + "/link.txt").c_str()), 0);
    Load("link.txt");
    TypeKeys("new ");
    DosFailCall(DosFault::Rename, 2); // the new file to the name
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKS);
    EXPECT_TRUE(StartsWith(FirstWaitRow1(), "Out of disk space???")) << FirstWaitRow1();
    EXPECT_TRUE(IsLink(Dir + "/link.txt"));
    EXPECT_EQ(ReadFileBytes(Dir + "/real/target.txt"), "old\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/real/target.BAK"), "older\r\n");
    EXPECT_EQ(EntriesOf(Dir + "/real"), (std::vector<std::string>{"target.BAK", "target.txt"}));
    EXPECT_EQ(EntriesOf(Dir), (std::vector<std::string>{"link.txt", "real"}));
}
