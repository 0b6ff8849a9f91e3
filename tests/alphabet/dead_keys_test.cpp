// Dead keys: sequence entries of the key map, and typing them in the text and in the search
// and replace prompts.
#include "alphabet/dead_keys.h"
#include "alphabet/key_map.h"
#include "alphabet/key_map_fixture.h"
#include "alphabet/key_sequences.h"
#include "alphabet/program_dir.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/paste.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string& Head = KeyMapHead;

using DeadKeyTest = KeyMapTest;

struct SequenceExpect {
    std::string Keys;
    int Code; // -1: not a sequence
    char Class;
};

struct ReadCase {
    const char* Label;
    std::string File;
    bool Good;
    std::vector<SequenceExpect> Expect;
    std::vector<std::pair<uint8_t, uint8_t>> Keys; // key, what it types alone
};

const std::vector<ReadCase> ReadCases = {
    {"a dead key and its letter",
     Head + ";a 225 alpha with tonos\r\n",
     true,
     {{";a", 225, 'A'}, {";", -1, 0}},
     {{';', ';'}, {'a', 'a'}}},
    {"not a letter", Head + ";< -174\r\n", true, {{";<", 174, '.'}}, {}},
    {"the dead key's own entry is its accent",
     Head + "; -39\r\n;a 225\r\n",
     true,
     {{";a", 225, 'A'}},
     {{';', 39}}},
    {"three keys", Head + ";:i 224\r\n", true, {{";:i", 224, 'A'}, {";:", -1, 0}}, {}},
    {"hexadecimal, a tab before it", Head + ";a\t$E1\r\n", true, {{";a", 225, 'A'}}, {}},
    {"later line wins", Head + ";a 225\r\n;a 226\r\n", true, {{";a", 226, 'A'}}, {}},
    {"a run that is a number stays an ordinary entry",
     Head + "a224\r\n;5 225\r\n",
     true,
     {{";5", -1, 0}},
     {{'a', 224}, {';', 5}}},
    {"a sign and no digits is a key", Head + "\\- -151\r\n", true, {{"\\-", 151, '.'}}, {}},
    {"eight keys", Head + "abcdefgh 200\r\n", true, {{"abcdefgh", 200, 'A'}}, {}},
    {"nine keys are malformed",
     Head + "x 65\r\nabcdefghi 200\r\ny 66\r\n",
     false,
     {{"abcdefghi", -1, 0}},
     {{'x', 65}, {'y', 'y'}}},
    {"keys without a number are malformed", Head + ";a\r\nx 65\r\n", false, {}, {{'x', 'x'}}},
    {"a malformed number after the keys",
     Head + ";a 2x5\r\nx 65\r\n",
     false,
     {{";a", -1, 0}},
     {{'x', 'x'}}},
    {"a control key in column 1 is malformed",
     Head + "\x01"
            "a 225\r\nx 65\r\n",
     false,
     {},
     {{'x', 'x'}}},
    {"keys after blanks are malformed", Head + "; a 225\r\n", false, {{";a", -1, 0}}, {}},
};

TEST_F(DeadKeyTest, SequenceEntries)
{
    for (const ReadCase& c : ReadCases) {
        SCOPED_TRACE(c.Label);
        ResetMachine();
        EXPECT_EQ(Load(c.File), c.Good);
        for (const SequenceExpect& e : c.Expect) {
            SCOPED_TRACE(e.Keys);
            uint8_t code = 0;
            bool found = FindKeySequence(e.Keys, &code);
            EXPECT_EQ(found, e.Code >= 0);
            if (found) {
                EXPECT_EQ(code, e.Code);
                EXPECT_EQ(CharClass[code], e.Class);
                EXPECT_EQ(WordBreak[code], e.Class != 'A');
            }
        }
        for (auto [key, code] : c.Keys)
            EXPECT_EQ(MappedAlphabet[key - 31], code) << key;
    }
}

TEST_F(DeadKeyTest, EveryBeginningOfASequenceIsDead)
{
    ASSERT_TRUE(Load(Head + ";:i 224\r\n;a 225\r\n"));
    EXPECT_TRUE(IsDeadKeys(";"));
    EXPECT_TRUE(IsDeadKeys(";:"));
    EXPECT_FALSE(IsDeadKeys(";:i"));
    EXPECT_FALSE(IsDeadKeys(":"));
    EXPECT_FALSE(IsDeadKeys("a"));
}

TEST_F(DeadKeyTest, AFullTableMakesTheMapBad)
{
    std::string file = Head;
    for (size_t i = 0; i <= MaxKeySequences; ++i) {
        file += ";" + std::string(1, static_cast<char>('A' + i % 26)) +
                std::string(1, static_cast<char>('A' + i / 26 % 26)) +
                std::string(1, static_cast<char>('A' + i / 676)) + " 200\r\n";
    }
    file += "x 65\r\n";
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(KeySequenceCount(), MaxKeySequences);
    EXPECT_EQ(MappedAlphabet['x' - 31], 'x');
}

// The Greek way: ; the tonos, : the dialytika, both in a row for the two together.
const std::string GreekLike = Head + "a 152\r\nA 128\r\ni 160\r\nb 153\r\n"
                                     "; -253 tonos\r\n: -254 dialytika\r\n"
                                     ";a 225\r\n;A 234\r\n:i 228\r\n;:i 224\r\n:;i 224\r\n";

class DeadKeyEditorTest : public DeadKeyTest {
protected:
    void StartWithMap(const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(Dir + "/SCRIVEL.MAP", bytes));
        StartEditor();
        ASSERT_FALSE(ErrorToneSounded());
    }
};

const std::string CtrlOA = "\x0f\x01", CtrlOK = "\x0f\x0b", CtrlOD = "\x0f\x04";

struct TypeCase {
    std::string Keys; // after ^O A
    std::string Codes;
};

const std::vector<TypeCase> TypeCases = {
    {";a", "\xE1"},
    {";A", "\xEA"},
    {":i", "\xE4"},
    {";:i", "\xE0"},
    {":;i", "\xE0"},
    {"; ", "\xFD"},           // a blank after a dead key: the accent alone
    {": ", "\xFE"},           //
    {";b", "\xFD\x99"},       // a key of no sequence: the accent, then the key
    {";;a", "\xFD\xE1"},      // a dead key after one: the accent, then the new one waits
    {";: ", "\xFD\xFE"},      // two in a row without an entry of their own: both accents
    {";:b", "\xFD\xFE\x99"},  //
    {"a;ab", "\x98\xE1\x99"}, //
    {";\r", "\xFD"},          // a command after it: the accent first
    {";" + CtrlOA + "a", "\xFD"
                         "a"}, // then the plain alphabet
};

TEST_F(DeadKeyEditorTest, TypingDeadKeys)
{
    StartWithMap(GreekLike);
    for (const TypeCase& c : TypeCases) {
        SCOPED_TRACE(c.Keys);
        SetText({""});
        if (ActiveAlphabet != MappedAlphabet)
            TypeKeys(CtrlOA);
        TypeKeys(c.Keys);
        EXPECT_EQ(TextLine(1), c.Codes);
        EXPECT_FALSE(DeadKeyWaits());
    }
}

TEST_F(DeadKeyEditorTest, AWaitingDeadKeyShowsAndChangesNothing)
{
    StartWithMap(GreekLike);
    TypeKeys(CtrlOA + "b");
    TextChanged = false;
    int16_t col = CurCol;
    uint8_t shown = CharAt(3, 2);
    TypeKeys(";");
    EXPECT_TRUE(DeadKeyWaits());
    EXPECT_EQ(TextLine(1), "\x99");
    EXPECT_FALSE(TextChanged);
    EXPECT_EQ(CurCol, col);
    EXPECT_EQ(CharAt(3, 2), shown);
    TypeKeys(":");
    EXPECT_EQ(TextLine(1), "\x99");
    TypeKeys("i");
    EXPECT_EQ(TextLine(1), "\x99\xE0");
    EXPECT_TRUE(TextChanged);
}

TEST_F(DeadKeyEditorTest, ThePlainAlphabetHasNoDeadKeys)
{
    StartWithMap(GreekLike);
    TypeKeys(";a:i ");
    EXPECT_EQ(TextLine(1), ";a:i ");
}

TEST_F(DeadKeyEditorTest, ThePasteComesAfterTheAccent)
{
    StartWithMap(GreekLike);
    TypeKeys(CtrlOA + ";");
    PasteAppend(U"xy", true);
    RunEditor();
    EXPECT_EQ(TextLine(1), "\xFD"
                           "xy");
}

TEST_F(DeadKeyEditorTest, TheKeyboardDisplayShowsTheAccent)
{
    StartWithMap(GreekLike);
    TypeKeys(CtrlOD + CtrlOA);
    // Row 3 of the keyboard (a s d ... ; ') on screen row 5: ; at column 24, : at 57.
    EXPECT_EQ(CharAt(5, 24), 253);
    EXPECT_EQ(CharAt(5, 57), 254);
    EXPECT_EQ(CharAt(5, 6), 152);
}

TEST_F(DeadKeyEditorTest, ShiftSwapPairsSequencesOfTheTwoShifts)
{
    StartWithMap(GreekLike);
    TypeKeys(CtrlOA + ";a");
    CurCol = 1;
    TypeKeys(CtrlOK);
    EXPECT_EQ(TextLine(1), "\xEA");
    TypeKeys(CtrlOK);
    EXPECT_EQ(TextLine(1), "\xE1");
}

// A pair of sequences with a plain code leaves the plain keys' pair alone.
TEST_F(DeadKeyTest, SequencesPairOnlyCodesOfTheSpecialAlphabet)
{
    ASSERT_TRUE(Load(Head + "\\` -39\r\n\\~ -219\r\n\\s 250\r\n\\S 249\r\n"));
    EXPECT_EQ(ShiftSwap['\''], '"');
    EXPECT_EQ(ShiftSwap[219], 219);
    EXPECT_EQ(ShiftSwap[250], 249);
    EXPECT_EQ(ShiftSwap[249], 250);
}

// ^Q F and ^Q A take the alphabet, dead keys included; their option prompt stays plain.
TEST_F(DeadKeyEditorTest, SearchAndReplaceTakeTheAlphabet)
{
    StartWithMap(GreekLike);
    SetText({"ab \x98\xE1\x99 x"});
    PutCursor(1, 9);
    TypeKeys(CtrlOA + "\x11"
                      "f;ab\r"
                      "b\r");
    EXPECT_EQ(SearchText, "\xE1\x99");
    EXPECT_EQ(SearchOptions, "B");
    EXPECT_EQ(CurCol, 5);
    TypeKeys("\x11"
             "a;ab\r"
             ";A;\r"
             "g\r");
    EXPECT_EQ(ReplaceText, "\xEA\xFD");
    EXPECT_EQ(TextLine(1), "ab \x98\xEA\xFD x");
    EXPECT_FALSE(DeadKeyWaits());
}

// The other prompts take the keys as they are.
TEST_F(DeadKeyEditorTest, TheLineNumberPromptStaysPlain)
{
    StartWithMap(GreekLike + "2 -200\r\n");
    SetText({"one", "two", "three"});
    TypeKeys(CtrlOA + "\x0f"
                      "n2\r");
    EXPECT_EQ(LineNoOf(CurLine), 2);
}

} // namespace
