// DOS-style file services on real files in a temporary directory.
#include "pc/dos/dos_file.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The lines of a file, each read by TextReadLine, or, for a room above 0, taken up to room at
// a time from the read buffer where they lie whole in it.
std::vector<std::string> ReadLines(const std::string& path, size_t maxLen, size_t room = 0)
{
    TextFileRec file;
    std::vector<std::string> lines;
    if (!TextOpen(&file, path))
        return lines;
    std::vector<TextLineSpan> spans(room);
    for (;;) {
        size_t taken = room > 0 ? TextTakeShortLines(&file, maxLen, spans.data(), room) : 0;
        for (size_t i = 0; i < taken; ++i)
            lines.emplace_back(reinterpret_cast<const char*>(spans[i].Chars), spans[i].Length);
        if (taken > 0)
            continue;
        if (TextAtEnd(&file))
            break;
        std::string line;
        TextReadLine(&file, &line, maxLen);
        lines.push_back(line);
    }
    TextClose(&file);
    return lines;
}

// Both ways of reading give the same lines, whatever the room for lines taken at once.
void ExpectLines(const std::string& path, size_t maxLen, const std::vector<std::string>& lines)
{
    for (size_t room : {0, 1, 3, 64}) {
        SCOPED_TRACE(room);
        EXPECT_EQ(ReadLines(path, maxLen, room), lines);
    }
}

} // namespace

TEST(DosFile, TextLinesFollowTheRunTimeRules)
{
    std::string dir = MakeTempDir("text");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"lone CR", "ab\rcd", {"ab", "cd"}},
        {"lone LF stays", "ab\ncd\n", {"ab\ncd\n"}},
        {"Ctrl-Z ends",
         "ab\r\n\x1A"
         "cd\r\n",
         {"ab"}},
        {"empty file", "", {}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"last line no CR", "ab\r\ncd", {"ab", "cd"}},
        {"NUL and tab kept", std::string("a\0\tb\r\n", 6), {std::string("a\0\tb", 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/f.txt";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        ExpectLines(path, 255, c.lines);
    }
    // The file is read in pieces of TextBufferBytes: line ends, long lines and Ctrl-Z where one
    // piece ends and the next begins.
    std::string lines98;
    std::vector<std::string> expect98;
    const int wholeLines = static_cast<int>(TextBufferBytes / 100);
    const size_t rest = TextBufferBytes - static_cast<size_t>(wholeLines) * 100;
    for (int i = 0; i < wholeLines; ++i) {
        lines98 += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
        expect98.push_back(std::string(98, static_cast<char>('a' + i % 26)));
    }
    std::vector<std::string> spanning = expect98;
    spanning.push_back(std::string(200, 'q'));
    const Case boundaries[] = {
        {"CR LF split between pieces", std::string(TextBufferBytes - 1, 'x') + "\r\ncd",
         [] {
             // 255 x 257 characters: full lines only, then the next line.
             std::vector<std::string> v((TextBufferBytes - 1) / 255, std::string(255, 'x'));
             v.push_back("cd");
             return v;
         }()},
        {"line across pieces", lines98 + std::string(200, 'q') + "\r\n", spanning},
        {"Ctrl-Z opening the second piece", lines98 + std::string(rest, 'q') + "\x1A" + "rest",
         [&] {
             std::vector<std::string> v = expect98;
             v.push_back(std::string(rest, 'q'));
             return v;
         }()},
    };
    for (const Case& c : boundaries) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/f.txt";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        ExpectLines(path, 255, c.lines);
    }
    // Every length a line may have, ended by CR LF and by a lone CR, and a CR in every place
    // of the 16-byte pieces a line is searched in.
    for (const char* end : {"\r\n", "\r"}) {
        SCOPED_TRACE(std::string("every length, ended by ") + (end[1] != 0 ? "CR LF" : "CR"));
        std::string bytes;
        std::vector<std::string> lines;
        for (size_t length = 0; length <= 255; ++length) {
            lines.push_back(std::string(length, static_cast<char>('a' + length % 26)));
            bytes += lines.back() + end;
        }
        std::string path = dir + "/f.txt";
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ExpectLines(path, 255, lines);
    }
    std::string longLine(300, 'x');
    ASSERT_TRUE(WriteFileBytes(dir + "/long.txt", longLine + "\r\nnext\r\n"));
    std::vector<std::string> lines = ReadLines(dir + "/long.txt", 255);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], std::string(45, 'x'));
    EXPECT_EQ(lines[2], "next");
}

TEST(DosFile, NamesAreFoundWhateverTheirCase)
{
    std::string dir = MakeTempDir("case");
    ASSERT_TRUE(WriteFileBytes(dir + "/ReadMe.Txt", "x"));
    ASSERT_EQ(mkdir((dir + "/Sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir + "/Sub/a.txt", "y"));
    EXPECT_EQ(DosPath(dir + "\\README.TXT"), dir + "/ReadMe.Txt");
    EXPECT_EQ(DosPath(dir + "\\SUB\\A.TXT"), dir + "/Sub/a.txt");
    EXPECT_EQ(DosPath(dir + "/new.txt"), dir + "/new.txt");
    EXPECT_EQ(DosPath("D:\\X"), "");
    EXPECT_EQ(DosPath("C:\\"), "/");
    EXPECT_TRUE(DosFileExists(dir + "/readme.txt"));
    EXPECT_FALSE(DosFileExists(dir + "/sub"));
    EXPECT_EQ(DosOpenRead(dir + "/missing"), -1);
}

// A FIFO without a writer would keep open() waiting for ever, and /dev/zero would fill the
// memory: only regular files are read, and the refusal does not wait (the alarm ends a test
// that would hang).
TEST(DosFile, OnlyRegularFilesOpenForReadingAndNothingWaits)
{
    std::string dir = MakeTempDir("kinds");
    ASSERT_TRUE(WriteFileBytes(dir + "/plain.txt", "x"));
    ASSERT_EQ(symlink("plain.txt", (dir + "/link.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    alarm(20);
    for (const char* refused : {"/pipe", "/sub"})
        EXPECT_EQ(DosOpenRead(dir + refused), -1) << refused;
    EXPECT_EQ(DosOpenRead("/dev/zero"), -1);
    EXPECT_EQ(DosOpenRead("/dev/null"), -1);
    TextFileRec file;
    EXPECT_FALSE(TextOpen(&file, dir + "/pipe"));
    alarm(0);
    for (const char* opened : {"/plain.txt", "/link.txt"}) {
        int fd = DosOpenRead(dir + opened);
        ASSERT_GE(fd, 0) << opened;
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << opened;
        char c = 0;
        EXPECT_EQ(DosRead(fd, &c, 1), 1);
        EXPECT_EQ(c, 'x');
        EXPECT_TRUE(DosClose(fd));
    }
}

TEST(DosFile, FindFirstListsEntriesWithTheirAttributes)
{
    std::string dir = MakeTempDir("find");
    ASSERT_TRUE(WriteFileBytes(dir + "/a.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(dir + "/.hidden", "x"));
    ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
    DosSearchRec rec{};
    std::vector<std::string> plain, all;
    for (bool ok = DosFindFirst(dir + "/*.*", 0, &rec); ok; ok = DosFindNext(&rec))
        plain.push_back(rec.Name);
    for (bool ok = DosFindFirst(dir + "/*.*", DosAttrDirectory | DosAttrHidden, &rec); ok;
         ok = DosFindNext(&rec))
        all.push_back(rec.Name + (rec.Attr & DosAttrDirectory ? "/" : ""));
    EXPECT_EQ(plain, std::vector<std::string>{"a.txt"});
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"../", "./", ".hidden", "a.txt", "d/"}));
}

TEST(DosFile, TrueNameFollowsLinksToTheirTarget)
{
    std::string dir = MakeTempDir("link");
    ASSERT_EQ(mkdir((dir + "/Real").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir + "/Real/Notes.txt", "x"));
    ASSERT_EQ(symlink("Real/Notes.txt", (dir + "/rel").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/rel").c_str(), (dir + "/chain").c_str()), 0);
    ASSERT_EQ(symlink("gone.txt", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop2", (dir + "/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (dir + "/loop2").c_str()), 0);
    EXPECT_EQ(DosTrueName(dir + "\\REL"), dir + "/Real/Notes.txt");
    EXPECT_EQ(DosTrueName(dir + "/chain"), dir + "/Real/Notes.txt");
    EXPECT_EQ(DosTrueName(dir + "/dangling"), dir + "/gone.txt");
    EXPECT_EQ(DosTrueName(dir + "/real/notes.txt"), dir + "/Real/Notes.txt");
    EXPECT_EQ(DosTrueName(dir + "/new.txt"), dir + "/new.txt");
    EXPECT_FALSE(DosTrueName(dir + "/loop1").empty());
    EXPECT_EQ(DosTrueName("A:\\X"), "");
}

TEST(DosFile, CreateNewNeverReplacesAndKeepsItsModeExactly)
{
    std::string dir = MakeTempDir("new");
    std::string path = dir + "/E.SAV";
    mode_t old = umask(0077);
    int h = DosCreateNew(path.c_str(), 0640);
    umask(old);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(DosWrite(h, "ab", 2));
    EXPECT_TRUE(DosCommit(h));
    EXPECT_TRUE(DosClose(h));
    EXPECT_EQ(DosGetFileMode(path), 0640);
    EXPECT_EQ(DosCreateNew(path.c_str(), 0600), -1);
    EXPECT_EQ(ReadFileBytes(path), "ab");
    EXPECT_EQ(DosGetFileMode(dir + "/missing"), -1);
    // Mode -1: the bits any new file gets.
    old = umask(0027);
    h = DosCreateNew((dir + "/plain.new").c_str(), -1);
    umask(old);
    ASSERT_GE(h, 0);
    EXPECT_TRUE(DosClose(h));
    EXPECT_EQ(DosGetFileMode(dir + "/plain.new"), 0640);

    h = DosCreate(dir + "/plain");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(DosSetFileMode(h, 0751));
    EXPECT_TRUE(DosClose(h));
    EXPECT_EQ(DosGetFileMode(dir + "/PLAIN"), 0751);
}

TEST(DosFile, InjectedFaultsFireOnceAtTheirCall)
{
    std::string dir = MakeTempDir("fault");
    DosClearFaults();
    DosFailCall(DosFault::Write, 2);
    int h = DosCreate(dir + "/f");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(DosWrite(h, "a", 1));
    EXPECT_FALSE(DosWrite(h, "b", 1));
    EXPECT_TRUE(DosWrite(h, "c", 1));
    DosFailCall(DosFault::Commit, 1);
    EXPECT_FALSE(DosCommit(h));
    EXPECT_TRUE(DosCommit(h));
    DosFailCall(DosFault::Close, 1);
    EXPECT_FALSE(DosClose(h));
    EXPECT_EQ(ReadFileBytes(dir + "/f"), "ac");
    // The failed close still gave the handle back.
    EXPECT_EQ(fcntl(h, F_GETFD), -1);

    DosFailCall(DosFault::Rename, 1);
    EXPECT_FALSE(DosRename(dir + "/f", dir + "/g"));
    EXPECT_TRUE(DosRename(dir + "/f", dir + "/g"));
    DosFailCall(DosFault::Delete, 1);
    EXPECT_FALSE(DosDelete(dir + "/g"));
    DosFailCall(DosFault::Create, 1);
    EXPECT_EQ(DosCreate(dir + "/h"), -1);
    // A second name never takes an existing one; a file system without hard links says so.
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g2"), DosLinkResult::Linked);
    EXPECT_EQ(ReadFileBytes(dir + "/g2"), "ac");
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g2"), DosLinkResult::NameTaken);
    DosFailCall(DosFault::Link, 1);
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g3"), DosLinkResult::Failed);
    DosFailCall(DosFault::NoLink, 2);
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g3"), DosLinkResult::Linked);
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g4"), DosLinkResult::Unsupported);
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g4"), DosLinkResult::Unsupported);
    DosClearFaults();
    EXPECT_EQ(DosLink(dir + "/g", dir + "/g4"), DosLinkResult::Linked);
    DosFailCall(DosFault::CommitDir, 1);
    EXPECT_FALSE(DosCommitDir(dir + "/g"));
    EXPECT_TRUE(DosCommitDir(dir + "/g"));
    EXPECT_FALSE(DosCommitDir(dir + "/no such dir/g"));
    DosClearFaults();
    EXPECT_TRUE(DosDelete(dir + "/g"));
}

TEST(DosFile, WritePastAFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    std::string dir = MakeTempDir("fsize");
    int h = DosCreate(dir + "/big");
    ASSERT_GE(h, 0);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string data(8192, 'x');
    bool written = DosWrite(h, data.data(), data.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_FALSE(written);
    EXPECT_TRUE(DosClose(h));
}
