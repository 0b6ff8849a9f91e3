#include "alphabet/key_map.h"
#include "alphabet/key_map_fixture.h"
#include "alphabet/program_dir.h"
#include "pc/headless/headless_device.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/line_store.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string& Head = KeyMapHead;

uint8_t Mapped(uint8_t key)
{
    return MappedAlphabet[key - 31];
}

struct Entry {
    uint8_t Key;
    uint8_t Code; // what the key types in the mapped alphabet
    char Class;   // CharClass of that code
};

struct MapCase {
    const char* Label;
    std::string File;
    bool Good;
    std::vector<Entry> Expect;
};

const std::vector<MapCase> MapCases = {
    {"wrong first line", "SCRIVEL.MAQ\r\na 224\r\n", false, {{'a', 'a', 'A'}}},
    {"lower-case name", "scrivel.map\r\na 224\r\n", false, {{'a', 'a', 'A'}}},
    {"name and a trailing blank", "SCRIVEL.MAP \r\na 224\r\n", false, {{'a', 'a', 'A'}}},
    {"name after a blank", " SCRIVEL.MAP\r\na 224\r\n", false, {{'a', 'a', 'A'}}},
    {"empty file", "", false, {{'a', 'a', 'A'}}},
    {"only the name", "SCRIVEL.MAP", true, {{'a', 'a', 'A'}}},
    {"a letter", Head + "a 224\r\n", true, {{'a', 224, 'A'}, {'b', 'b', 'A'}}},
    {"later line wins", Head + "a 224\r\na 225\r\n", true, {{'a', 225, 'A'}}},
    {"later class wins", Head + "a 224\r\nb -224\r\n", true, {{'a', 224, '.'}, {'b', 224, '.'}}},
    {"negative: not a letter", Head + "x -200\r\n", true, {{'x', 200, '.'}}},
    {"65 stays a letter", Head + "q 65\r\n", true, {{'q', 'A', 'A'}}},
    {"zero", Head + "z 0\r\n", true, {{'z', 0, '.'}}},
    {"comment after the number", Head + "a 224 alpha, small\r\n", true, {{'a', 224, 'A'}}},
    {"tab before the number", Head + "a\t\t224\r\n", true, {{'a', 224, 'A'}}},
    {"no blank before the number", Head + "a224\r\n", true, {{'a', 224, 'A'}}},
    {"plus sign", Head + "a +224\r\n", true, {{'a', 224, 'A'}}},
    {"hexadecimal", Head + "a $E0\r\nb -$c8\r\n", true, {{'a', 224, 'A'}, {'b', 200, '.'}}},
    {"low eight bits of the magnitude",
     Head + "a 480\r\nb -32767\r\n",
     true,
     {{'a', 224, 'A'}, {'b', 255, '.'}}},
    {"-32768", Head + "a -32768\r\n", true, {{'a', 0, '.'}}},
    {"space bar", Head + "  250\r\n", true, {{' ', 250, 'A'}}},
    {"key above 127", Head + "\xe9 130\r\n", true, {{0xe9, 130, 'A'}}},
    {"empty last line", Head + "a 224\r\n\r\n", true, {{'a', 224, 'A'}}},
    {"empty line between",
     Head + "a 224\r\n\r\nb 225\r\n",
     true,
     {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    {"no final line end", Head + "a 224\r\nb 225", true, {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    {"CR-only line ends", "SCRIVEL.MAP\ra 224\rb 225\r", true, {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    // A key map written on Linux, with LF line ends, reads as one from a DOS disk.
    {"LF-only line ends", "SCRIVEL.MAP\na 224\n", true, {{'a', 224, 'A'}}},
    {"LF and CR LF mixed", Head + "a 224\nb 225\r\n", true, {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    {"LF CR is two line ends", Head + "a 224\n\rb 225\n", true, {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    {"Ctrl-Z at a line start ends the file",
     Head + "a 224\r\n\x1a"
            "b 225\r\n",
     true,
     {{'a', 224, 'A'}, {'b', 'b', 'A'}}},
    {"Ctrl-Z inside a line is a separator",
     Head + "a\x1a"
            "224 \x1a\r\nb 225\r\n",
     true,
     {{'a', 224, 'A'}, {'b', 225, 'A'}}},
    {"key without a number, last line",
     Head + "a 224\r\nb",
     true,
     {{'a', 224, 'A'}, {'b', 'b', 'A'}}},
    {"key without a number, inside",
     Head + "b  \r\nc 226\r\n",
     true,
     {{'b', 'b', 'A'}, {'c', 226, 'A'}}},
    {"control character in column 1",
     Head + "\x01 224\r\n\t225\r\nc 226\r\n",
     true,
     {{'c', 226, 'A'}}},
    {"malformed number stops reading",
     Head + "c 226\r\na 12x\r\nb 225\r\n",
     false,
     {{'c', 226, 'A'}, {'a', 'a', 'A'}, {'b', 'b', 'A'}}},
    {"sign alone", Head + "a -\r\n", false, {{'a', 'a', 'A'}}},
    {"dollar alone", Head + "a $\r\n", false, {{'a', 'a', 'A'}}},
    {"hex digits without dollar", Head + "a E0\r\n", false, {{'a', 'a', 'A'}}},
    {"comment glued to the number", Head + "a 224;alpha\r\n", false, {{'a', 'a', 'A'}}},
    {"above 32767", Head + "c 226\r\na 32768\r\n", false, {{'c', 226, 'A'}, {'a', 'a', 'A'}}},
    {"below -32768", Head + "a -32769\r\n", false, {{'a', 'a', 'A'}}},
    {"a thousand digits", Head + "a " + std::string(1000, '9') + "\r\n", false, {{'a', 'a', 'A'}}},
    {"NUL bytes",
     Head + std::string("a 224\r\n\0\0\0 5\r\nb\0 225\r\n", 22),
     true,
     {{'a', 224, 'A'}, {'b', 225, 'A'}}},
};

TEST_F(KeyMapTest, FileRules)
{
    for (const MapCase& c : MapCases) {
        SCOPED_TRACE(c.Label);
        HeadlessTones().clear();
        EXPECT_EQ(Load(c.File), c.Good);
        for (const Entry& e : c.Expect) {
            SCOPED_TRACE(testing::Message() << "key " << int(e.Key));
            EXPECT_EQ(Mapped(e.Key), e.Code);
            EXPECT_EQ(CharClass[e.Code], e.Class);
            EXPECT_EQ(WordBreak[e.Code], e.Class != 'A');
        }
        EXPECT_EQ(ActiveAlphabet, PlainAlphabet);
    }
}

TEST_F(KeyMapTest, MissingFileSoundsTheErrorToneAndLeavesBothAlphabetsPlain)
{
    LoadKeyMap();
    EXPECT_TRUE(ErrorToneSounded());
    for (int c = 32; c <= 255; ++c) {
        EXPECT_EQ(PlainAlphabet[c - 31], c);
        EXPECT_EQ(MappedAlphabet[c - 31], c);
    }
    EXPECT_EQ(ActiveAlphabet, PlainAlphabet);
}

TEST_F(KeyMapTest, NameIsFoundWhateverItsCase)
{
    EXPECT_TRUE(Load(Head + "a 224\r\n", "scrivel.Map"));
    EXPECT_EQ(Mapped('a'), 224);
}

// SCRIVEL_MAP chooses the key map: a bare name beside the program, a path from the current
// directory or from the root; the file it names is read by the same rules, first line included,
// and a missing one is not replaced by SCRIVEL.MAP.
TEST_F(KeyMapTest, ScrivelMapNamesTheKeyMapFile)
{
    std::string work = MakeTempDir("keymap-work");
    ASSERT_TRUE(WriteFileBytes(Dir + "/SCRIVEL.MAP", Head + "a 224\r\n"));
    ASSERT_TRUE(WriteFileBytes(Dir + "/CYRILLIC.MAP", Head + "a 201\r\n"));
    ASSERT_TRUE(WriteFileBytes(Dir + "/OWNNAME.MAP", "OWNNAME.MAP\r\na 203\r\n"));
    ASSERT_TRUE(std::filesystem::create_directory(work + "/maps"));
    ASSERT_TRUE(WriteFileBytes(work + "/maps/MINE.MAP", Head + "a 202\n"));
    std::string back = std::filesystem::current_path().string();
    std::filesystem::current_path(work);
    struct Case {
        const char* Value; // null: unset
        bool Good;
        uint8_t TypesA;
    };
    const std::string absolute = work + "/maps/MINE.MAP";
    const std::vector<Case> cases = {
        {nullptr, true, 224},        {"", true, 224},
        {"CYRILLIC.MAP", true, 201}, {"CYRILLIC", true, 201},
        {"cyrillic.map", true, 201}, {"maps/MINE.MAP", true, 202},
        {"maps/MINE", true, 202},    {absolute.c_str(), true, 202},
        {"MISSING.MAP", false, 'a'}, {"maps/CYRILLIC.MAP", false, 'a'},
        {"OWNNAME.MAP", false, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value == nullptr ? "unset" : c.Value);
        if (c.Value == nullptr)
            unsetenv("SCRIVEL_MAP");
        else
            setenv("SCRIVEL_MAP", c.Value, 1);
        HeadlessTones().clear();
        LoadKeyMap();
        EXPECT_EQ(!ErrorToneSounded(), c.Good);
        EXPECT_EQ(Mapped('a'), c.TypesA);
    }
    unsetenv("SCRIVEL_MAP");
    std::filesystem::current_path(back);
    std::filesystem::remove_all(work);
}

TEST_F(KeyMapTest, InitialClasses)
{
    LoadKeyMap();
    for (int c = 0; c < 256; ++c) {
        bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        char cls = c == ' ' ? ' ' : word ? 'A' : '.';
        EXPECT_EQ(CharClass[c], cls) << c;
        EXPECT_EQ(WordBreak[c], !word) << c;
    }
}

TEST_F(KeyMapTest, TranslationFollowsTheActiveAlphabet)
{
    ASSERT_TRUE(Load(Head + "a 224\r\n\xb0 65\r\n"));
    EXPECT_EQ(TranslateChar('a'), 'a');
    EXPECT_EQ(TranslateChar(0xb0), 0xb0);
    EXPECT_EQ(TranslateString("a b~"), "a b~");
    ToggleAlphabet();
    EXPECT_EQ(ActiveAlphabet, MappedAlphabet);
    EXPECT_EQ(TranslateChar('a'), 224);
    EXPECT_EQ(TranslateChar(0xb0), 'A');
    EXPECT_EQ(TranslateChar(0xff), 0xff); // unnamed codes above 127 type themselves
    EXPECT_EQ(TranslateString("a b~"), "\xe0 b~");
    ToggleAlphabet();
    EXPECT_EQ(ActiveAlphabet, PlainAlphabet);
}

TEST_F(KeyMapTest, PlainShiftPairsFollowTheKeyboardRows)
{
    LoadKeyMap();
    const std::string pairs = "`~1!2@3#4$5%6^7&8*9(0)-_=+\\|[{]};:'\",<.>/?";
    for (size_t i = 0; i < pairs.size(); i += 2) {
        uint8_t u = static_cast<uint8_t>(pairs[i]), s = static_cast<uint8_t>(pairs[i + 1]);
        EXPECT_EQ(ShiftSwap[u], s) << pairs[i];
        EXPECT_EQ(ShiftSwap[s], u) << pairs[i + 1];
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(ShiftSwap[static_cast<uint8_t>(c)], c - 32);
        EXPECT_EQ(ShiftSwap[static_cast<uint8_t>(c - 32)], c);
    }
    EXPECT_EQ(ShiftSwap[static_cast<uint8_t>(' ')], ' ');
    EXPECT_EQ(ShiftSwap[200], 200);
    for (const std::string& row : KeyboardRows)
        EXPECT_EQ(row.size(), 62u);
}

TEST_F(KeyMapTest, MappedShiftPairsNeedBothShiftStatesRemapped)
{
    ASSERT_TRUE(Load(Head + "a 224\r\nA 192\r\ns 225\r\n1 -240\r\n! -241\r\n"));
    EXPECT_EQ(ShiftSwap[224], 192);
    EXPECT_EQ(ShiftSwap[192], 224);
    EXPECT_EQ(ShiftSwap[225], 225); // only the small s is remapped
    EXPECT_EQ(ShiftSwap[240], 241);
    EXPECT_EQ(ShiftSwap[241], 240);
    EXPECT_EQ(ShiftSwap[static_cast<uint8_t>('a')], 'A'); // the plain pairs stay
}

TEST_F(KeyMapTest, HugeFilesAreReadToTheEnd)
{
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += "a 224 an entry that a later one overrides\r\n";
    body += "b 226 " + std::string(4 << 20, 'x') + "\r\n"; // one line of four megabytes
    body += "a 225";
    ASSERT_TRUE(Load(Head + body));
    EXPECT_EQ(Mapped('a'), 225);
    EXPECT_EQ(Mapped('b'), 226);
}

TEST_F(KeyMapTest, HugeFirstLineIsRejected)
{
    EXPECT_FALSE(Load("SCRIVEL.MAP" + std::string(8 << 20, ' ') + "\r\na 224\r\n"));
    EXPECT_EQ(Mapped('a'), 'a');
}

TEST_F(KeyMapTest, BinaryFilesNeverBreakTheTables)
{
    // Pseudo-random bytes after a good first line, and without one.
    uint32_t seed = 12345;
    for (int round = 0; round < 20; ++round) {
        std::string bytes = round % 2 == 0 ? Head : std::string();
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes.push_back(static_cast<char>(seed >> 24));
        }
        (void)Load(bytes);
        EXPECT_EQ(ActiveAlphabet, PlainAlphabet);
        for (int c = 32; c <= 255; ++c)
            ASSERT_EQ(PlainAlphabet[c - 31], c);
        for (int c = 0; c < 256; ++c)
            ASSERT_TRUE(CharClass[c] == 'A' || CharClass[c] == '.' || CharClass[c] == ' ');
    }
}

// The key map in the running editor: typing through it and the shift swap.
class KeyMapEditorTest : public KeyMapTest {
protected:
    void StartWithMap(const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileBytes(Dir + "/SCRIVEL.MAP", bytes));
        StartEditor();
    }
};

const std::string CtrlOA = "\x0f\x01", CtrlOK = "\x0f\x0b";

TEST_F(KeyMapEditorTest, TypingGoesThroughTheAlphabetInForce)
{
    StartWithMap(Head + "a 224\r\nx -200\r\n");
    TypeKeys("ax" + CtrlOA + "ax" + CtrlOA + "ax");
    EXPECT_EQ(TextLine(1), "ax\xe0\xc8"
                           "ax");
}

TEST_F(KeyMapEditorTest, WithoutAKeyMapBothAlphabetsTypeTheSame)
{
    StartEditor();
    EXPECT_TRUE(ErrorToneSounded());
    TypeKeys("az" + CtrlOA + "az");
    EXPECT_EQ(TextLine(1), "azaz");
}

TEST_F(KeyMapEditorTest, ShiftSwapAtTheCursor)
{
    StartWithMap(Head + "a 224\r\nA 192\r\ns 225\r\n");
    TypeKeys(CtrlOA + "as" + CtrlOA + "1\\ b;");
    ASSERT_EQ(TextLine(1), "\xe0\xe1"
                           "1\\ b;");
    struct Case {
        int Col;
        uint8_t After;
    };
    const Case cases[] = {{1, 192}, {2, 225}, {3, '!'}, {4, '|'}, {5, ' '}, {6, 'B'}, {7, ':'}};
    for (const Case& c : cases) {
        CurCol = static_cast<int16_t>(c.Col);
        TypeKeys(CtrlOK);
        EXPECT_EQ(static_cast<uint8_t>(TextLine(1)[c.Col - 1]), c.After) << c.Col;
        EXPECT_EQ(CurCol, c.Col);
    }
    CurCol = 1;
    TypeKeys(CtrlOK); // and back
    EXPECT_EQ(static_cast<uint8_t>(TextLine(1)[0]), 224);
}

TEST_F(KeyMapEditorTest, ShiftSwapBeyondTheEndOnlyMarksTheText)
{
    StartEditor();
    TypeKeys("ab");
    TextChanged = false;
    CurCol = 5;
    TypeKeys(CtrlOK);
    EXPECT_EQ(TextLine(1), "ab");
    EXPECT_TRUE(TextChanged);
}

TEST(ProgramDirTest, IsTheExecutablesDirectoryWithItsSeparator)
{
    std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(std::filesystem::exists(dir + "alphabet_tests"));
    SetProgramDirForTest("/some/where");
    EXPECT_EQ(ProgramDir(), "/some/where/");
    SetProgramDirForTest("");
    EXPECT_EQ(ProgramDir(), dir);
}

} // namespace
