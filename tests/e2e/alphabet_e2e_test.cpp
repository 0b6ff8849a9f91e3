// Each sample alphabet end to end, as a user writes in it: glyphin loads its font, scrivel
// starts with SCRIVEL_MAP naming its key map, ^O A, a word typed and saved; the terminal shows
// the word's letters, the file holds their codes and scrivel-text turns it into the UTF-8 word.
#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"
#include "support/program_run.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct AlphabetCase {
    const char* Name;
    std::string Keys;  // typed after ^O A
    std::string Codes; // what the file holds
    std::string Word;  // UTF-8
};

const std::vector<AlphabetCase> Cases = {
    {"GREEK", "logow", "\xA2\xA6\x9A\xA6\xA9", "λογος"},
    {"CYRILLIC", "Ghbdtn", "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
    {"IPA", "fOn@tIk", "f\x8En\x9Bt\x88k", "fɔnətɪk"},
    {"COPTIC", "rvme", "\xF0\xF7\xEB\xE4", "ⲣⲱⲙⲉ"},
};

void Place(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) {
        ASSERT_TRUE(fs::copy_file(from, to, ec)) << ec.message();
    }
}

class AlphabetEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        BinDir = MakeTempDir("alphabet-bin");
        WorkDir = MakeTempDir("alphabet-work");
        setenv("SCRIVEL_CHARGEN", (WorkDir + "/chargen").c_str(), 1);
        setenv("SCRIVEL_CONSOLE", "none", 1);
        Place(SCRIVEL_BINARY, BinDir + "/scrivel");
        Place(GLYPHIN_BINARY, BinDir + "/glyphin");
    }
    void TearDown() override
    {
        PtyStop(&Run);
        fs::remove_all(BinDir);
        fs::remove_all(WorkDir);
    }
    // glyphin loads font (a name as typed), scrivel starts in WorkDir with SCRIVEL_MAP=map,
    // ^O A and the keys are typed, the word shows on the first text row, ^K S saves it to
    // word.txt and ^K X quits; then scrivel-text turns the file into UTF-8 with table.
    void WriteWord(const std::string& font, const std::string& map, const std::string& keys,
                   const std::string& codes, const std::string& word, const std::string& table)
    {
        ProgramRunRec glyphin = RunProgram({BinDir + "/glyphin", font}, "", WorkDir);
        EXPECT_NE(glyphin.Out.find(" loaded."), std::string::npos) << glyphin.Out;

        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(WorkDir.c_str()), 0);
        bool started = PtyStart(&Run, BinDir + "/scrivel", 25, 80, {"SCRIVEL_MAP=" + map});
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(PtyWaitForText(&Run, 1, "Quit")) << PtyScreenText(&Run);
        ASSERT_TRUE(PtySettle(&Run));
        EXPECT_EQ(Run.Bells, 0) << "the key map was not taken";

        PtySend(&Run, "\x0f"
                      "a" +
                          keys);
        EXPECT_TRUE(PtyWaitForText(&Run, 2, word)) << PtyScreenText(&Run);
        PtySend(&Run, "\x0b"
                      "s");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Save to file:")) << PtyScreenText(&Run);
        PtySend(&Run, "word.txt\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "WORD.TXT")) << PtyScreenText(&Run);
        EXPECT_EQ(ReadFileBytes(WorkDir + "/word.txt"), codes + "\r\n");
        PtySend(&Run, "\x0b"
                      "x");
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyStop(&Run);
        Run = PtyRunRec();

        ProgramRunRec text =
            RunProgram({SCRIVEL_TEXT_BINARY, "-u", "-a", table, WorkDir + "/word.txt"});
        EXPECT_EQ(text.ExitCode, 0) << text.Err;
        EXPECT_EQ(text.Out, word + "\n");
        fs::remove(WorkDir + "/word.txt");
    }

    PtyRunRec Run;
    std::string BinDir, WorkDir;
};

TEST_F(AlphabetEndToEnd, EachSampleAlphabetWritesItsWord)
{
    for (const AlphabetCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        // Only the alphabet's own files beside the programs: no SCRIVEL.MAP to fall back on.
        for (const char* ext : {".MAP", ".FNT", ".UNI"})
            Place(std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ext, BinDir + "/" + name + ext);
        WriteWord(name, name + ".MAP", c.Keys, c.Codes, c.Word, name);
    }
}

// The README's "Making your own alphabet", step by step, in the current directory: a table, the
// font made from it with GNU Unifont, a key map, glyphin ./RUNES and SCRIVEL_MAP=./RUNES.MAP.
TEST_F(AlphabetEndToEnd, AnAlphabetOfYourOwn)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/runes.tbl", "# runes.tbl\n"
                                                       "128 U+16A0  fehu\n"
                                                       "129 U+16A2  uruz\n"
                                                       "130 ᚦ       thurisaz\n"));
    ProgramRunRec font = RunProgram({SCRIVEL_FONT_BINARY, "runes.tbl", UNIFONT_HEX}, "", WorkDir);
    ASSERT_EQ(font.ExitCode, 0) << font.Err;
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/RUNES.MAP", "SCRIVEL.MAP\r\n"
                                                       "f 128  fehu\r\n"
                                                       "u 129  uruz\r\n"
                                                       "t 130  thurisaz\r\n"));
    WriteWord("./RUNES", "./RUNES.MAP", "fut", "\x80\x81\x82", "ᚠᚢᚦ", WorkDir + "/RUNES");
}

} // namespace
