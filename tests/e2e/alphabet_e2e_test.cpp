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
    // The sample alphabet's own files beside the programs.
    void PlaceAlphabet(const std::string& name)
    {
        for (const char* ext : {".MAP", ".FNT", ".UNI"})
            Place(std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ext, BinDir + "/" + name + ext);
    }
    // glyphin loads font (a name as typed), scrivel starts in WorkDir with SCRIVEL_MAP=map.
    void StartWith(const std::string& font, const std::string& map)
    {
        ProgramRunRec glyphin = RunProgram({BinDir + "/glyphin", font}, "", WorkDir);
        EXPECT_NE(glyphin.Out.find(" loaded."), std::string::npos) << glyphin.Out;
        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(WorkDir.c_str()), 0);
        bool started = PtyStart(&Run, BinDir + "/scrivel", 25, 80, {"SCRIVEL_MAP=" + map});
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(PtyWaitForText(&Run, 1, "Quit")) << PtyScreenText(&Run);
    }
    // glyphin loads font (a name as typed), scrivel starts in WorkDir with SCRIVEL_MAP=map,
    // ^O A and the keys are typed, the word shows on the first text row, ^K S saves it to
    // word.txt and ^K X quits; then scrivel-text turns the file into UTF-8 with table.
    void WriteWord(const std::string& font, const std::string& map, const std::string& keys,
                   const std::string& codes, const std::string& word, const std::string& table)
    {
        StartWith(font, map);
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
        PlaceAlphabet(name);
        WriteWord(name, name + ".MAP", c.Keys, c.Codes, c.Word, name);
    }
}

// Text that comes in as UTF-8, pasted or typed on a Greek or Russian keyboard layout, takes the
// codes of the loaded font's table: the codes its keys type through the key map. A character
// the table has no code for is left out, and row 1 says so until the next key.
struct PasteCase {
    const char* Name;
    std::string Sentence; // UTF-8, all of it in the alphabet
    std::string Keys;     // the same sentence typed after ^O A
    std::string Typed;    // a letter sent as UTF-8 outside a paste, as a keyboard layout sends it
};

const std::vector<PasteCase> PasteCases = {
    {"GREEK", "ο λογος και η αληθεια", "o logow kai h alhueia", "ζ"},
    {"CYRILLIC", "Привет мир", "Ghbdtn vbh", "ж"},
};

TEST_F(AlphabetEndToEnd, PastedAndTypedUtf8TakesTheCodesOfTheLoadedFont)
{
    for (const PasteCase& c : PasteCases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        PlaceAlphabet(name);
        ProgramRunRec codes =
            RunProgram({SCRIVEL_TEXT_BINARY, "-s", "-a", name}, c.Sentence + "\n");
        ASSERT_EQ(codes.ExitCode, 0) << codes.Err;
        std::string sentence = codes.Out.substr(0, codes.Out.size() - 2); // without CR LF
        ProgramRunRec typed = RunProgram({SCRIVEL_TEXT_BINARY, "-s", "-a", name}, c.Typed + "\n");
        ASSERT_EQ(typed.ExitCode, 0) << typed.Err;
        std::string letter = typed.Out.substr(0, typed.Out.size() - 2);

        StartWith(name, name + ".MAP");
        if (HasFatalFailure())
            return;

        // Line 1 pasted; line 2 typed through the key map; line 3 a letter typed as UTF-8.
        PtySend(&Run, "\x1b[200~" + c.Sentence + "\n\x1b[201~");
        ASSERT_TRUE(PtyWaitForText(&Run, 2, c.Sentence)) << PtyScreenText(&Run);
        PtySend(&Run, "\x0f"
                      "a" +
                          c.Keys + "\r\x0f" + "a" + c.Typed);
        ASSERT_TRUE(PtyWaitForText(&Run, 4, c.Typed)) << PtyScreenText(&Run);
        EXPECT_EQ(PtyRowText(&Run, 3), c.Sentence);

        // Characters with no code: the rest goes in, row 1 counts them and names the first.
        PtySend(&Run, "\x1b[200~(" + c.Typed + "\u2603" + c.Typed + "\u4E2D\u2603)\x1b[201~");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Left out 3 characters with no code: U+2603 U+4E2D"))
            << PtyScreenText(&Run);
        EXPECT_TRUE(PtyWaitForText(&Run, 4, c.Typed + "(" + c.Typed + c.Typed + ")"))
            << PtyScreenText(&Run);
        // The next key (^N does nothing) puts the status line back; a character typed without a
        // code says so too.
        PtySend(&Run, "\x0e");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Lin.")) << PtyScreenText(&Run);
        PtySend(&Run, "\u4E2D");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Left out 1 character with no code: U+4E2D"))
            << PtyScreenText(&Run);

        PtySend(&Run, "\x0b"
                      "s");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Save to file:")) << PtyScreenText(&Run);
        PtySend(&Run, "paste.txt\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "PASTE.TXT")) << PtyScreenText(&Run);
        std::vector<std::string> lines;
        std::string file = ReadFileBytes(WorkDir + "/paste.txt");
        for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(file.substr(at, end - at));
        ASSERT_EQ(lines.size(), 3u) << file;
        EXPECT_EQ(lines[0], sentence) << "pasted";
        EXPECT_EQ(lines[1], sentence) << "typed through the key map";
        EXPECT_EQ(lines[2], letter + "(" + letter + letter + ")") << "typed as UTF-8, then pasted";
        PtySend(&Run, "\x0b"
                      "x");
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyStop(&Run);
        Run = PtyRunRec();
        fs::remove(WorkDir + "/paste.txt");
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
