// glyphin as a real process: its name rules, messages, exit codes and what it
// leaves in the user's character generator.
#include "pc/machine/chargen.h"
#include "pc/machine/cp437.h"
#include "pc/machine/video.h"
#include "support/machine_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunResult {
    int ExitCode;
    std::string Output;
};

// Runs glyphin (a copy of it placed in programDir) in the directory cwd.
RunResult RunGlyphin(const std::string& glyphin, const std::string& cwd,
                     const std::vector<std::string>& args, const std::string& chargen)
{
    int out[2];
    if (pipe(out) != 0)
        return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(99);
        setenv("SCRIVEL_CHARGEN", chargen.c_str(), 1);
        setenv("SCRIVEL_CONSOLE", "none", 1); // a developer's own console keeps its font
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(glyphin.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(glyphin.c_str(), argv.data());
        _exit(98);
    }
    close(out[1]);
    std::string output;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A font whose glyph c holds the byte c + salt in every row.
std::string PatternFont(uint8_t salt, size_t bytes = 4096)
{
    std::string font(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        font[i] = static_cast<char>(i / 16 + salt);
    return font;
}

class Glyphin : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempDir("glyphin");
        ASSERT_FALSE(Dir.empty());
        ProgDir = Dir + "/prog";
        WorkDir = Dir + "/work";
        ASSERT_EQ(mkdir(ProgDir.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(WorkDir.c_str(), 0755), 0);
        Program = ProgDir + "/glyphin";
        ASSERT_TRUE(WriteFileBytes(Program, ReadFileBytes(GLYPHIN_PATH)));
        ASSERT_EQ(chmod(Program.c_str(), 0755), 0);
        Chargen = Dir + "/chargen";
        setenv("SCRIVEL_CHARGEN", Chargen.c_str(), 1);
        CharGenReset();
    }
    void TearDown() override
    {
        unsetenv("SCRIVEL_CHARGEN");
        if (!Dir.empty())
            std::filesystem::remove_all(Dir);
    }

    RunResult Run(const std::vector<std::string>& args)
    {
        return RunGlyphin(Program, WorkDir, args, Chargen);
    }
    // The glyph row the character generator holds for a code, after glyphin ran.
    uint8_t GlyphByte(int code)
    {
        CharGenRefresh();
        return CharGenerator[code * 16 + 3];
    }

    std::string Dir, ProgDir, WorkDir, Program, Chargen;
};

} // namespace

TEST_F(Glyphin, WrongParameterCountsShowTheUsage)
{
    const std::string usage =
        "GLYPHIN v2.0\n\nWrong number of parameters.\nUsage : GLYPHIN filename.ext\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"A", "B"}}) {
        RunResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, usage);
    }
    struct stat st;
    EXPECT_NE(stat(Chargen.c_str(), &st), 0) << "nothing may be loaded";
}

TEST_F(Glyphin, HelpAndVersionLoadNothing)
{
    RunResult help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Output.rfind("GLYPHIN v2.0\n\nUsage : GLYPHIN filename.ext\n", 0), 0u)
        << help.Output;
    EXPECT_NE(help.Output.find("Exit status"), std::string::npos) << help.Output;
    RunResult version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output, "GLYPHIN v2.0\n\n");
    struct stat st;
    EXPECT_NE(stat(Chargen.c_str(), &st), 0) << "nothing may be loaded";
}

TEST_F(Glyphin, NamesFollowTheDosRules)
{
    ASSERT_TRUE(WriteFileBytes(ProgDir + "/GREEK.FNT", PatternFont(1)));
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/greek.fnt", PatternFont(2)));
    ASSERT_TRUE(WriteFileBytes(Dir + "/OTHER.BIN", PatternFont(3)));
    struct Case {
        const char* what;
        std::string arg;
        std::string output;
        uint8_t salt;
    };
    const Case cases[] = {
        {"bare name from the program's directory", "GREEK", "Font GREEK loaded.\n", 1},
        {"current directory, DOS separator, any case", ".\\GREEK", "Font GREEK loaded.\n", 2},
        {"explicit path and extension", Dir + "/OTHER.BIN", "Font OTHER loaded.\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = Run({c.arg});
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\n" + c.output);
        EXPECT_EQ(GlyphByte(65), static_cast<uint8_t>(65 + c.salt));
    }
}

TEST_F(Glyphin, BadFontFilesAreReportedAndLoadNothing)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/SHORT.FNT", PatternFont(1, 4095)));
    ASSERT_EQ(mkdir((WorkDir + "/DIR.FNT").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::string arg;
        std::string shown;
    };
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/LOCKED.FNT", PatternFont(1)));
    ASSERT_EQ(chmod((WorkDir + "/LOCKED.FNT").c_str(), 0), 0);
    bool rootReadsAll = geteuid() == 0;
    const Case cases[] = {
        {"missing", "./MISSING", "./MISSING.FNT (not found)"},
        {"too short", "./SHORT", "./SHORT.FNT (too short: 4095 bytes, a font has 4096)"},
        {"directory", "./DIR", "./DIR.FNT (not a regular file)"},
        {"bare name", "NOWHERE", ProgDir + "/NOWHERE.FNT (not found)"},
        {"unreadable", "./LOCKED",
         rootReadsAll ? "" : "./LOCKED.FNT (cannot be read: Permission denied)"},
        // No name sends the terminal a command: C0 and C1 controls and broken UTF-8 show as ?.
        {"control characters",
         "./\x1b]2;x\x07\xc2\x9b"
         "5n\x9b\xc3\xa9",
         "./?]2;x??5n?é.FNT (not found)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shown.empty())
            continue; // root reads a file whatever its permission bits
        RunResult r = Run({c.arg});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nError loading fontfile " + c.shown + "\n");
    }
    struct stat st;
    EXPECT_NE(stat(Chargen.c_str(), &st), 0);
}

// Where the character generator cannot be written, no display gets the font: glyphin says so
// and fails, instead of reporting the font loaded.
TEST_F(Glyphin, AFontThatCannotBeKeptIsNotReportedLoaded)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/T.FNT", PatternFont(3)));
    ASSERT_EQ(mkdir((Dir + "/taken").c_str(), 0755), 0);
    // What is there stays as it is: a FIFO (as a device would), and a link with its target.
    ASSERT_EQ(mkfifo((Dir + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(Dir + "/target", "mine"));
    ASSERT_EQ(symlink("target", (Dir + "/link").c_str()), 0);
    // The message names the place and why.
    const std::string notOwn = "that name is not the user's own regular file";
    const std::pair<std::string, std::string> cases[] = {
        {Dir + "/missing/chargen", "No such file or directory"},
        {Dir + "/taken", notOwn},
        {Dir + "/fifo", notOwn},
        {Dir + "/link", notOwn},
    };
    for (const auto& [where, why] : cases) {
        SCOPED_TRACE(where);
        RunResult r = RunGlyphin(Program, WorkDir, {"./T"}, where);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nFont T could not be kept for the displays in " +
                                where + ": " + why + ".\n");
    }
    struct stat st;
    ASSERT_EQ(lstat((Dir + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((Dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(Dir + "/target"), "mine");
}

TEST_F(Glyphin, LoadsTheFirst4096BytesAndKeepsGlyph255)
{
    std::string font = PatternFont(7, 5000);
    font.replace(4096, 904, std::string(904, '\xFF'));
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/BIG.FNT", font));
    uint8_t before255 = GlyphByte(255);
    RunResult r = Run({"./BIG.FNT"});
    EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nFont BIG loaded.\n");
    EXPECT_EQ(GlyphByte(0), 7);
    EXPECT_EQ(GlyphByte(254), static_cast<uint8_t>(254 + 7));
    EXPECT_EQ(GlyphByte(255), before255);
    struct stat st;
    ASSERT_EQ(stat(Chargen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Glyphin, TheSampleAlphabetBringsItsCharacters)
{
    std::string bin = std::string(GLYPHIN_PATH);
    bin = bin.substr(0, bin.rfind('/'));
    ASSERT_TRUE(WriteFileBytes(ProgDir + "/GREEK.FNT", ReadFileBytes(bin + "/GREEK.FNT")));
    ASSERT_TRUE(WriteFileBytes(ProgDir + "/GREEK.UNI", ReadFileBytes(bin + "/GREEK.UNI")));
    RunResult r = Run({"GREEK"});
    EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nFont GREEK loaded.\n");
    CharGenRefresh();
    EXPECT_EQ(CharGenUnicode[152], U'\u03B1');
    EXPECT_EQ(CharGenUnicode[128], U'\u0391');
    EXPECT_EQ(CharGenUnicode[65], U'A');
}

TEST_F(Glyphin, TheUnicodeTableIsReadWhateverItsLineEnds)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/T.FNT", PatternFont(0)));
    struct Case {
        const char* what;
        std::string table;
    };
    const Case cases[] = {
        {"LF", "200 U+05D0\n201 U+05D1\n"},
        {"CR LF", "200 U+05D0\r\n201 U+05D1\r\n"},
        {"CR, no last line end", "200 U+05D0\r201 U+05D1"},
        {"junk lines skipped", "#\n\n300 U+0041\n200 U+05D0\nx U+1\n201 U+05D1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(WorkDir + "/T.UNI", c.table));
        RunResult r = Run({"./T"});
        EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nFont T loaded.\n");
        CharGenRefresh();
        EXPECT_EQ(CharGenUnicode[200], U'\u05D0');
        EXPECT_EQ(CharGenUnicode[201], U'\u05D1');
        EXPECT_EQ(CharGenUnicode[202], U'\u2569') << "unnamed codes keep code page 437";
        EXPECT_EQ(CharGenUnicode[65], U'A');
    }
}

// Only the first 16 KiB are read; the line they cut used to name another character (U+05D
// instead of U+05D2).
TEST_F(Glyphin, ALongTableIsReadUpToItsLastWholeLine)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/T.FNT", PatternFont(0)));
    std::string table = "200 U+05D0\n201 U+05D1\n";
    table += std::string(16384 - table.size() - 9 - 1, '#') + "\n";
    table += "203 U+05D2\n204 U+05D3\n";
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/T.UNI", table));
    RunResult r = Run({"./T"});
    EXPECT_EQ(r.Output, "GLYPHIN v2.0\n\nFont T loaded.\n");
    CharGenRefresh();
    EXPECT_EQ(CharGenUnicode[200], U'\u05D0');
    EXPECT_EQ(CharGenUnicode[203], Cp437Unicode[203]) << "the line cut short is not read";
    EXPECT_EQ(CharGenUnicode[204], Cp437Unicode[204]) << "nothing past 16 KiB is read";
}

TEST(CharGen, DamagedFilesFallBackToThePowerOnFont)
{
    std::string dir = MakeTempDir("chargen");
    std::string path = dir + "/cg";
    setenv("SCRIVEL_CHARGEN", path.c_str(), 1);
    CharGenReset();
    uint8_t powerOnA = CharGenerator[65 * 16 + 5];
    EXPECT_NE(powerOnA, 0) << "the power-on font draws an A";
    for (const std::string& bytes :
         {std::string("garbage"), std::string(5128, 'x'), std::string(9000, '\0')}) {
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        CharGenRefresh();
        EXPECT_EQ(CharGenerator[65 * 16 + 5], powerOnA);
        EXPECT_EQ(CharGenUnicode[1], U'\u263A');
    }
    unsetenv("SCRIVEL_CHARGEN");
    std::filesystem::remove_all(dir);
}
