// scrivel-text as a real process: every code of every sample alphabet there and back, the
// errors that name a line and a column and write nothing, bad tables, line ends, and files
// written whole.
#include "support/machine_fixture.h"
#include "support/program_run.h"
#include "textconv/text_convert.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> SampleAlphabets = {"GREEK", "CYRILLIC", "SRMK", "IPA", "COPTIC"};

ProgramRunRec Convert(const std::vector<std::string>& args, const std::string& input = "")
{
    std::vector<std::string> argv = {SCRIVEL_TEXT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

AlphabetRec SampleAlphabet(const std::string& name)
{
    std::string path = std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ".UNI";
    UnicodeTableRec table;
    AlphabetRec alphabet;
    std::string error;
    EXPECT_TRUE(ParseUnicodeTable(ReadFileBytes(path), path, &table, &error)) << error;
    EXPECT_TRUE(BuildAlphabet(&table, path, &alphabet, &error)) << error;
    return alphabet;
}

// Every code that has a character of its own, 16 to a line, lines ended by CR LF; but Ctrl-Z,
// where scrivel ends a text.
std::string EveryCode(const AlphabetRec& alphabet)
{
    std::string text;
    int inLine = 0;
    for (int c = 0; c < 256; ++c) {
        if (c == 10 || c == 13 || c == 26 || alphabet.OwnerOf[c] >= 0)
            continue;
        text.push_back(static_cast<char>(c));
        if (++inLine == 16) {
            text += "\r\n";
            inLine = 0;
        }
    }
    return text + "\r\n";
}

class TextConverter : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("textconv"); }
    void TearDown() override { fs::remove_all(Dir); }
    std::string Dir;
};

TEST_F(TextConverter, EveryCodeOfEverySampleAlphabetComesBackByteForByte)
{
    for (const std::string& name : SampleAlphabets) {
        SCOPED_TRACE(name);
        AlphabetRec alphabet = SampleAlphabet(name);
        std::string text = EveryCode(alphabet);
        ASSERT_TRUE(WriteFileBytes(Dir + "/ALL.TXT", text));
        ProgramRunRec there = Convert({"-u", "-a", name, Dir + "/ALL.TXT"});
        ASSERT_EQ(there.ExitCode, 0) << there.Err;
        EXPECT_EQ(there.Out.find('\r'), std::string::npos);
        ProgramRunRec back = Convert({"--to-scrivel", "--alphabet", name}, there.Out);
        ASSERT_EQ(back.ExitCode, 0) << back.Err;
        EXPECT_EQ(back.Out, text);
        // No sample alphabet leaves a code without a character of its own (as one would whose
        // table gave a character of code page 437 to another code).
        int without = 0;
        for (int c = 0; c < 256; ++c)
            without += alphabet.OwnerOf[c] >= 0;
        EXPECT_EQ(without, 0);
    }
    // Code page 437 alone, without a table: every code there and back too.
    AlphabetRec plain;
    std::string error;
    ASSERT_TRUE(BuildAlphabet(nullptr, "code page 437", &plain, &error));
    std::string text = EveryCode(plain);
    EXPECT_EQ(text.size(), 253u + 2 * 16);
    ProgramRunRec there = Convert({"-u"}, text);
    ASSERT_EQ(there.ExitCode, 0) << there.Err;
    EXPECT_NE(there.Out.find("\xE2\x95\x94"), std::string::npos); // 201, a frame corner
    EXPECT_EQ(Convert({"-s"}, there.Out).Out, text);
}

TEST_F(TextConverter, ASampleWordEachWay)
{
    struct Case {
        const char* Alphabet;
        std::string Codes;
        std::string Utf8;
    };
    const std::vector<Case> cases = {
        {"GREEK", "\xA2\xA6\x9A\xA6\xA9", "λογος"},
        {"CYRILLIC", "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {"IPA", "f\x8En\x9Bt\x88k", "fɔnətɪk"},
        {"coptic", "\xF0\xF7\xEB\xE4", "ⲣⲱⲙⲉ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Alphabet);
        ProgramRunRec run = Convert({"-u", "-a", c.Alphabet}, c.Codes + "\r\n");
        EXPECT_EQ(run.Out, c.Utf8 + "\n") << run.Err;
        run = Convert({"-s", "-a", c.Alphabet}, c.Utf8 + "\n");
        EXPECT_EQ(run.Out, c.Codes + "\r\n") << run.Err;
    }
}

// What cannot be converted is named by line and column, and no output file is made or changed.
TEST_F(TextConverter, WhatCannotBeConvertedIsNamedAndNothingIsWritten)
{
    struct Case {
        const char* Label;
        const char* Direction;
        std::string Input;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"a letter Greek lacks", "-s", "abc\ndéf\n", "line 2, column 2: U+00E9 \"é\" has no code"},
        {"CR LF lines counted", "-s", "a\r\nb\r\n\xE2\x82\xAC", "line 3, column 1: U+20AC"},
        {"not UTF-8", "-s", "ab\xC3(\n", "line 1, column 3: the bytes there are not UTF-8"},
        {"a cut sequence at the end", "-s", "ab\xE2\x82", "line 1, column 3: the bytes"},
        {"a lone line feed", "-u", "ab\ncd\r\n", "line 1, column 3: a line feed without"},
        // It would come back as part of the line end.
        {"a lone CR before a line end", "-u", "a\rb\r\r\n", "line 2, column 2: a carriage return"},
        {"the same in UTF-8", "-s", "ab\r\r\r\n", "line 2, column 1: a carriage return right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::string in = Dir + "/IN.TXT", out = Dir + "/OUT.TXT";
        ASSERT_TRUE(WriteFileBytes(in, c.Input));
        ASSERT_TRUE(WriteFileBytes(out, "what was there\r\n"));
        ProgramRunRec run = Convert({c.Direction, "-a", "GREEK", "-o", out, in});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(in + " " + c.Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("nothing was written"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFileBytes(out), "what was there\r\n");
        fs::remove(out);
        run = Convert({c.Direction, "-a", "GREEK", "-o", out, in});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_FALSE(fs::exists(out));
        // Nor on standard output.
        run = Convert({c.Direction, "-a", "GREEK"}, c.Input);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

// A table that gives a character of code page 437 to a code of its own leaves that character's
// code page 437 code without one: such a code is named too.
TEST_F(TextConverter, ACodeThatLostItsCharacterIsNamed)
{
    std::string table = Dir + "/ALPHA";
    ASSERT_TRUE(WriteFileBytes(table + ".UNI", "128 U+03B1\n"));
    ProgramRunRec run = Convert({"-u", "-a", table}, "ab\r\nc\xE0");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("line 2, column 2: code 224"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    run = Convert({"-u", "-a", table}, "ab\r\nc\x80");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "ab\nc\xCE\xB1");
}

TEST_F(TextConverter, BadTablesAreClearErrors)
{
    struct Case {
        const char* Label;
        std::string Table;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"a line without a code", "128 U+0391\nU+0392\n", "line 2: a code 0..255 must start"},
        {"a code past 255", "256 U+0391\n", "line 1: a code 0..255"},
        {"a code without a character", "# c\n128\n", "line 2: code 128 needs a character"},
        {"a malformed character", "128 U+39Z1\n", "line 1: code 128 needs a character"},
        {"a control character", "128 U+0009\n", "line 1: U+0009 is not a printable"},
        {"a code named twice", "128 U+0391\n\n129 U+0392\n128 U+0393\n",
         "line 4: code 128 was named on line 1 already"},
        {"a character given twice", "128 U+0391\r\n129 Α\r\n",
         "line 2: U+0391 was given to code 128 on line 1 already"},
        {"a line end's code", "13 U+0391\n", "line 1: code 13 ends the lines of a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::string table = Dir + "/BAD.UNI";
        ASSERT_TRUE(WriteFileBytes(table, c.Table));
        ProgramRunRec run = Convert({"-u", "-a", table}, "abc\r\n");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(table + " " + c.Message), std::string::npos) << run.Err;
    }
    ProgramRunRec run = Convert({"-u", "-a", Dir + "/MISSING"}, "abc\r\n");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("cannot open " + Dir + "/MISSING.UNI"), std::string::npos) << run.Err;
}

TEST_F(TextConverter, LineEnds)
{
    struct Case {
        const char* Label;
        const char* Direction;
        std::string Input;
        std::string Output;
    };
    const std::vector<Case> cases = {
        {"LF lines", "-s", "ab\ncd\n", "ab\r\ncd\r\n"},
        {"CR LF lines", "-s", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
        {"a mixture", "-s", "ab\r\ncd\nef", "ab\r\ncd\r\nef"},
        {"a lone CR stays", "-s", "ab\rcd\n", "ab\rcd\r\n"},
        {"a byte-order mark goes", "-s",
         "\xEF\xBB\xBF"
         "ab\n",
         "ab\r\n"},
        {"CR LF to LF", "-u", "ab\r\ncd\r\n", "ab\ncd\n"},
        {"a last line without its end", "-u", "ab\r\ncd", "ab\ncd"},
        {"a lone CR back", "-u", "ab\rcd\r\n", "ab\rcd\n"},
        {"control codes as they are", "-u", "a\tb\x1B\r\n", "a\tb\x1B\n"},
        {"empty", "-u", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ProgramRunRec run = Convert({c.Direction}, c.Input);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Output);
    }
}

// A text whose first character is the byte-order mark's own keeps it behind a mark, since the
// mark at the start of UTF-8 is skipped; one anywhere else is a character like any other.
TEST_F(TextConverter, AByteOrderMarkOfTheTextsOwnComesBack)
{
    std::string table = Dir + "/MARK.UNI";
    ASSERT_TRUE(WriteFileBytes(table, "1 U+FEFF\n"));
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& text : {std::string("\x01"
                                                "ab\r\n"),
                                    std::string("a\x01\x01\r\n")}) {
        ProgramRunRec there = Convert({"-u", "-a", table}, text);
        ASSERT_EQ(there.ExitCode, 0) << there.Err;
        EXPECT_EQ(there.Out.rfind(mark + mark, 0) == 0, text[0] == 1);
        ProgramRunRec back = Convert({"-s", "-a", table}, there.Out);
        ASSERT_EQ(back.ExitCode, 0) << back.Err;
        EXPECT_EQ(back.Out, text);
    }
}

// Files in and out: a new file gets the user's default permissions, an existing one keeps its
// own, a symbolic link keeps pointing at the converted file, the input may be the output, and no
// temporary file is left behind.
TEST_F(TextConverter, FilesAreReplacedWhole)
{
    std::string in = Dir + "/NOTES.TXT";
    ASSERT_TRUE(WriteFileBytes(in, "λογος\n"));
    ProgramRunRec run = Convert({"-s", "-a", "GREEK", "-o", Dir + "/NOTES.SCR", in});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.SCR"), "\xA2\xA6\x9A\xA6\xA9\r\n");

    ASSERT_EQ(chmod((Dir + "/NOTES.SCR").c_str(), 0640), 0);
    fs::create_symlink("NOTES.SCR", Dir + "/LINK.SCR");
    run = Convert({"-s", "-a", "GREEK", "-o", Dir + "/LINK.SCR", "-"}, "λ\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(fs::is_symlink(Dir + "/LINK.SCR"));
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.SCR"), "\xA2\r\n");
    EXPECT_EQ(fs::status(Dir + "/NOTES.SCR").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    run = Convert({"-u", "-a", "GREEK", "-o", in, Dir + "/NOTES.SCR"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    run = Convert({"-s", "-a", "GREEK", "-o", in, in});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(in), "\xA2\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);

    run = Convert({"-s", "-o", Dir + "/no/such/dir/OUT"}, "a\n");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("cannot create a file in " + Dir + "/no/such/dir/"), std::string::npos)
        << run.Err;
}

// Every character that has no code is told, with its count and first places, and what the user
// can do; -r CHAR writes CHAR in their place. A Ctrl-Z, where scrivel ends a text, is one of
// them.
TEST_F(TextConverter, EveryCharacterWithNoCodeIsToldAndCanBeReplaced)
{
    const std::string input = "a\u0436\nb\u0436\u0448\u0436\u0436\n\x1a\n";
    ProgramRunRec run = Convert({"-s", "-a", "GREEK"}, input);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    for (const char* told : {
             "standard input line 1, column 2: U+0436 \"\u0436\" has no code in ",
             "; nothing was written\n",
             "scrivel-text: 6 characters have no code in ",
             "GREEK.UNI, 3 different ones:\n",
             "  U+0436 \"\u0436\": 4 times, at line 1, column 2; line 2, column 2; line 2, "
             "column 4 ...\n",
             "  U+0448 \"\u0448\": 1 time, at line 2, column 3\n",
             "  U+001A (Ctrl-Z, where scrivel ends a text): 1 time, at line 3, column 1\n",
             "What you can do: give these characters codes",
             "-r CHAR",
         })
        EXPECT_NE(run.Err.find(told), std::string::npos) << told << "\n" << run.Err;

    run = Convert({"-s", "-a", "GREEK", "-r", "?"}, input);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "a?\r\nb????\r\n?\r\n");
    EXPECT_NE(run.Err.find("6 characters have no code in "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("U+003F \"?\" stands in their place"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("What you can do"), std::string::npos) << run.Err;

    // The replacement must have a code itself; U+XXXX names one too.
    std::string out = Dir + "/OUT.TXT";
    run = Convert({"-s", "-a", "GREEK", "-r", "U+0436", "-o", out}, input);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("the replacement U+0436"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(out));
    run = Convert({"-s", "-a", "GREEK", "-r", "U+03B1"}, "\u0436");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, ReadFileBytes("/dev/null") + Convert({"-s", "-a", "GREEK"}, "\u03B1").Out);

    // The codes that have no character of their own, the other way.
    std::string table = Dir + "/ALPHA";
    ASSERT_TRUE(WriteFileBytes(table + ".UNI", "128 U+03B1\n"));
    run = Convert({"-u", "-a", table}, "\xE0"
                                       "b\r\nc\xE0");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("2 codes have no character of their own in "), std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("  code 224 (U+03B1 \"\u03B1\", code 128): 2 times, at line 1, "
                           "column 1; line 2, column 2\n"),
              std::string::npos)
        << run.Err;
    // A Ctrl-Z in a scrivel text (the editor reads the text up to it) is told too; -r saves
    // what follows it.
    run = Convert({"-u"}, "a\x1a"
                          "b");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("line 1, column 2: code 26 (Ctrl-Z) would end the text there"),
              std::string::npos)
        << run.Err;
    run = Convert({"-u", "-r", "?"}, "a\x1a"
                                     "b");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "a?b");
    run = Convert({"-u", "-a", table, "-r", "?"}, "\xE0"
                                                  "b\r\nc\xE0");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "?b\nc?");
}

TEST_F(TextConverter, CommandLine)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"-a", "GREEK"},
                                               {"-u", "-s"},
                                               {"-u", "a", "b"},
                                               {"-x"},
                                               {"-u", "-o"},
                                               {"-s", "-r"},
                                               {"-s", "-r", "ab"},
                                               {"-s", "-r", "U+"},
                                               {"-s", "-r", "U+110000"}}) {
        ProgramRunRec run = Convert(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Err.find("usage: scrivel-text"), std::string::npos);
    }
    ProgramRunRec run = Convert({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find("--to-utf8"), std::string::npos);
    run = Convert({"-u", Dir + "/MISSING.TXT"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("cannot open " + Dir + "/MISSING.TXT"), std::string::npos);
}

} // namespace
