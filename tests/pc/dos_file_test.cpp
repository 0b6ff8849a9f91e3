// DOS-style file services on real files in a temporary directory.
#include "pc/dos_file.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::string& path, size_t maxLen)
{
    TextFileRec file;
    std::vector<std::string> lines;
    if (!TextOpen(&file, path))
        return lines;
    while (!TextAtEnd(&file)) {
        std::string line;
        TextReadLine(&file, &line, maxLen);
        lines.push_back(line);
    }
    TextClose(&file);
    return lines;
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
        EXPECT_EQ(ReadLines(path, 255), c.lines);
    }
    std::string longLine(300, 'x');
    ASSERT_TRUE(WriteFileBytes(dir + "/long.txt", longLine + "\r\nnext\r\n"));
    std::vector<std::string> lines = ReadLines(dir + "/long.txt", 255);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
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
