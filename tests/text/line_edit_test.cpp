#include "alphabet/key_map.h"
#include "display/screen_view.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/video.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_edit.h"
#include "text/line_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Control keys as typed bytes.
const std::string CtrlG = "\x07", CtrlH = "\x08", CtrlI = "\x09", CtrlM = "\x0d";
const std::string CtrlT = "\x14", CtrlV = "\x16", CtrlY = "\x19";
const std::string CtrlQY = "\x11y", CtrlK2 = "\x0b"
                                             "2";

std::vector<std::string> TrimmedText()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= TextLineCount(); ++i)
        lines.push_back(Trimmed(TextLine(i)));
    return lines;
}

using LineEditTest = QuietEditorTest;

// One edit on a prepared text: the lines, the cursor, the keys, then the text and cursor.
struct EditCase {
    const char* Label;
    std::vector<std::string> Before;
    int Line, Col;
    std::string Keys;
    std::vector<std::string> After; // trimmed
    int AfterLine, AfterCol;
};

void RunCases(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.Label);
        StartEditor();
        SetText(c.Before);
        PutCursor(c.Line, c.Col);
        TypeKeys(c.Keys);
        EXPECT_EQ(TrimmedText(), c.After);
        EXPECT_EQ(LineNoOf(CurLine), c.AfterLine);
        EXPECT_EQ(CurCol, c.AfterCol);
        EXPECT_TRUE(TextChanged);
    }
}

TEST_F(LineEditTest, TypingInInsertAndOverwriteMode)
{
    SetText({"abc"});
    PutCursor(1, 2);
    TypeKeys("x");
    EXPECT_EQ(TextLine(1), "axbc");
    EXPECT_EQ(CurCol, 3);

    PutCursor(1, 10); // beyond the end
    TypeKeys("y");
    EXPECT_EQ(TextLine(1), "axbc     y");
    EXPECT_EQ(CurCol, 11);

    TypeKeys(CtrlV);
    EXPECT_FALSE(InsertMode);
    PutCursor(1, 2);
    TypeKeys("X");
    EXPECT_EQ(TextLine(1), "aXbc     y");
    PutCursor(1, 13);
    TypeKeys("z");
    EXPECT_EQ(TextLine(1), "aXbc     y  z");
    EXPECT_EQ(CurCol, 14);
    TypeKeys(CtrlV);
    EXPECT_TRUE(InsertMode);
}

TEST_F(LineEditTest, ToggleInsertSetsTheCursorShape)
{
    TypeKeys(CtrlV);
    EXPECT_EQ(BiosCursorFirstLine, 6); // the underline
    EXPECT_EQ(BiosCursorLastLine, 7);
    TypeKeys(CtrlV);
    EXPECT_EQ(BiosCursorFirstLine, 4); // the half block
    EXPECT_EQ(BiosCursorLastLine, 7);
}

TEST_F(LineEditTest, TypingStopsAtPosition255)
{
    for (int i = 0; i < 254; i += 2) // a few keys at a time: the BIOS buffer holds 15
        TypeKeys("aa");
    EXPECT_EQ(CurCol, 255);
    TypeKeys("b");
    EXPECT_EQ(TextLine(1), std::string(254, 'a'));
    EXPECT_EQ(CurCol, 255);
    EXPECT_EQ(TonesAt(MarginBellHz), 2); // only the margin bell, at 75
}

TEST_F(LineEditTest, FullLineRefusesInsertsButTakesOverwrites)
{
    SetText({std::string(255, 'a')});
    PutCursor(1, 10);
    TypeKeys("b");
    EXPECT_EQ(TextLine(1), std::string(255, 'a'));
    EXPECT_EQ(CurCol, 10);
    TypeKeys(CtrlV + "b");
    EXPECT_EQ(TextLine(1)[9], 'b');
    EXPECT_EQ(CurCol, 11);
    EXPECT_TRUE(HeadlessTones().empty());
}

// Typing and taking the character back at one place keeps the length (Backspace does not
// shorten the line), so the line's length grows by a trailing blank each time. At 255 the
// blank in the last position drops out for a typed character, as long as it is a blank.
TEST_F(LineEditTest, TrailingBlanksInTheLengthNeverRefuseATypedCharacter)
{
    struct Case {
        const char* Label;
        std::string Start; // the line before the pairs
        int Col;           // where the pairs are typed
        int Pairs;         // type "x", then Backspace
        std::string After; // the line after "y" is typed at Col, trimmed
    };
    const std::string a254(254, 'a');
    const Case cases[] = {
        {"empty line, 300 pairs at column 1", "", 1, 300, "y"},
        {"after its text, 260 pairs", "abc", 4, 260, "abcy"},
        {"inside its text, 255 pairs", "abc", 2, 255, "aybc"},
        {"254 characters and a blank at 255", a254 + " ", 10, 0,
         std::string(9, 'a') + "y" + std::string(245, 'a')},
    };
    for (const Case& c : cases) {
        SetText({c.Start});
        PutCursor(1, c.Col);
        for (int i = 0; i < c.Pairs; ++i)
            TypeKeys("x" + CtrlH);
        TypeKeys("y");
        EXPECT_EQ(Trimmed(TextLine(1)), c.After) << c.Label;
        EXPECT_EQ(CurCol, c.Col + 1) << c.Label;
        EXPECT_TRUE(CheckLineList()) << c.Label;
    }
    EXPECT_TRUE(HeadlessTones().empty());
}

TEST_F(LineEditTest, MarginBellRingsOnceAtBellCol)
{
    TypeKeys(std::string(73, 'a'));
    EXPECT_EQ(TonesAt(MarginBellHz), 0);
    TypeKeys("a"); // the cursor arrives at 75
    EXPECT_EQ(CurCol, 75);
    EXPECT_EQ(TonesAt(MarginBellHz), 2);
    TypeKeys("aaaaa");
    EXPECT_EQ(TonesAt(MarginBellHz), 2);
}

TEST_F(LineEditTest, EchoGoesStraightToVideoMemory)
{
    SetText({"abc"});
    for (int col = 1; col <= 3; ++col)
        PutChar(3, static_cast<uint8_t>(col), NormalAttr, static_cast<uint8_t>("abc"[col - 1]));
    SetCellAttr(3, 2, BlockAttr);
    PutChar(3, 80, NormalAttr, 'Z');
    PutCursor(1, 2);
    SetCursorPos(3, 2);
    TypeChar('x');
    uint16_t* row = VideoCells(VideoSeg) + 2 * CellsPerRow;
    EXPECT_EQ(row[1], BlockAttr << 8 | 'x'); // the cell's highlighting stays
    EXPECT_EQ(row[2], BlockAttr << 8 | 'b');
    EXPECT_EQ(row[3] & 0xFF, 'c');
    EXPECT_EQ(row[79] & 0xFF, ' '); // the last cell dropped out
    EXPECT_EQ(BiosCursorCol, 2);
    EXPECT_TRUE(RedrawNeeded);

    InsertMode = false;
    TypeChar('y');
    EXPECT_EQ(row[2], BlockAttr << 8 | 'y');
    EXPECT_EQ(row[3] & 0xFF, 'c');
    EXPECT_EQ(TextLine(1), "axyc");
}

TEST_F(LineEditTest, TypingShiftsTheBlockColumns)
{
    struct Case {
        const char* Label;
        int Col;
        bool Insert;
        int Begin, End;
    };
    const Case cases[] = {
        {"on the first character", 3, true, 4, 7}, {"inside", 4, true, 3, 7},
        {"on the last character", 6, true, 3, 7},  {"right after the block", 7, true, 3, 6},
        {"before the block", 1, true, 4, 7},       {"overwrite", 3, false, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        StartEditor();
        SetText({"abcdefgh"});
        BlockBegin = BlockEnd = CurLine;
        BlockBeginCol = 3;
        BlockEndCol = 6;
        InsertMode = c.Insert;
        PutCursor(1, c.Col);
        TypeKeys("x");
        EXPECT_EQ(BlockBeginCol, c.Begin);
        EXPECT_EQ(BlockEndCol, c.End);
    }
    // Begin and end on different lines: each column follows typing on its own line.
    StartEditor();
    SetText({"abcdef", "ghijkl"});
    BlockBegin = Line(1);
    BlockEnd = Line(2);
    BlockBeginCol = 3;
    BlockEndCol = 4;
    PutCursor(2, 2);
    TypeKeys("x");
    EXPECT_EQ(BlockBeginCol, 3);
    EXPECT_EQ(BlockEndCol, 5);
}

TEST_F(LineEditTest, DeleteAndBackspace)
{
    const std::string l200(200, 'a'), l60(60, 'b'), l54(54, 'c');
    RunCases({
        {"Del inside", {"abcd"}, 1, 2, CtrlG, {"acd"}, 1, 2},
        {"Del right after the end joins", {"abc", "def"}, 1, 4, CtrlG, {"abc def"}, 1, 4},
        {"Del beyond the end joins there", {"abc", "def"}, 1, 6, CtrlG, {"abc   def"}, 1, 6},
        {"Del on a blank line", {"", "def"}, 1, 1, CtrlG, {" def"}, 1, 1},
        {"Del on the only character joins too", {"a", "def"}, 1, 1, CtrlG, {" def"}, 1, 1},
        {"Del on the last line", {"abc"}, 1, 4, CtrlG, {"abc"}, 1, 4},
        {"Del join over 255 refused", {l200, l60}, 1, 201, CtrlG, {l200, l60}, 1, 201},
        {"Backspace inside", {"abcd"}, 1, 3, CtrlH, {"acd"}, 1, 2},
        {"Backspace at column 1 joins", {"abc", "def"}, 2, 1, CtrlH, {"abc def"}, 1, 4},
        {"Backspace onto a blank line", {"", "def"}, 2, 1, CtrlH, {" def"}, 1, 1},
        {"Backspace at the text's start", {"abc"}, 1, 1, CtrlH, {"abc"}, 1, 1},
        {"Backspace beyond the capacity", {"abc"}, 1, 20, CtrlH, {"abc"}, 1, 19},
        {"Backspace after a full buffer",
         {std::string(15, 'x')},
         1,
         16,
         CtrlH,
         {std::string(15, 'x')},
         1,
         15},
        {"Backspace join over 255 refused", {l200, l60}, 2, 1, CtrlH, {l200, l60}, 1, 201},
        {"Backspace join to 255", {l200, l54}, 2, 1, CtrlH, {l200 + " " + l54}, 1, 201},
    });
}

TEST_F(LineEditTest, DelKeyIsDeleteChar)
{
    SetText({"abcd"});
    PutCursor(1, 2);
    PressKey(BiosKeyDel);
    EXPECT_EQ(Trimmed(TextLine(1)), "acd");
}

TEST_F(LineEditTest, DeleteWordOnEachClass)
{
    RunCases({
        {"word, then the blanks", {"foo  bar"}, 1, 1, CtrlT, {"bar"}, 1, 1},
        {"word before another class", {"foo, bar"}, 1, 1, CtrlT, {", bar"}, 1, 1},
        {"inside a word", {"foo, bar"}, 1, 7, CtrlT, {"foo, b"}, 1, 7},
        {"a run of other characters", {"a--b"}, 1, 2, CtrlT, {"ab"}, 1, 2},
        {"a comma, then the blank", {"foo, bar"}, 1, 4, CtrlT, {"foobar"}, 1, 4},
        {"blanks inside the line", {"foo   bar"}, 1, 4, CtrlT, {"foobar"}, 1, 4},
        {"beyond the end joins", {"foo", "  bar"}, 1, 6, CtrlT, {"foo  bar"}, 1, 6},
        {"a blank line joins", {"", "bar"}, 1, 1, CtrlT, {"bar"}, 1, 1},
        {"the last character of a full buffer",
         {std::string(15, 'x')},
         1,
         15,
         CtrlT,
         {std::string(15, 'x')},
         1,
         15},
    });
}

TEST_F(LineEditTest, DeleteWordUsesTheKeyMapsClasses)
{
    SetText({"ab\xc8"
             "cd"});
    CharClass[0xc8] = OtherClass;
    PutCursor(1, 1);
    TypeKeys(CtrlT);
    EXPECT_EQ(Trimmed(TextLine(1)), "\xc8"
                                    "cd");
    CharClass[0xc8] = LetterClass;
    PutCursor(1, 1);
    TypeKeys(CtrlT);
    EXPECT_EQ(Trimmed(TextLine(1)), "");
}

TEST_F(LineEditTest, DeleteToEndOfLine)
{
    RunCases({
        {"inside", {"abcdef"}, 1, 3, CtrlQY, {"ab"}, 1, 3},
        {"at column 1", {"abcdef"}, 1, 1, CtrlQY, {""}, 1, 1},
        {"beyond the end", {"abc", "def"}, 1, 9, CtrlQY, {"abc", "def"}, 1, 9},
    });
    EXPECT_EQ(TextLine(1), "abc");
}

TEST_F(LineEditTest, DeleteColsBlanksTheFreedPositions)
{
    SetText({"abcdefgh"});
    DeleteCols(CurLine, 3, 5);
    EXPECT_EQ(TextLine(1), "abfgh");
    for (int p = 6; p <= CurLine->Capacity; ++p)
        EXPECT_EQ(CurLine->Text[p], ' ') << p;
    DeleteCols(CurLine, 4, 2); // nothing
    EXPECT_EQ(TextLine(1), "abfgh");
}

TEST_F(LineEditTest, DeleteLine)
{
    const std::vector<std::string> three = {"one", "two", "three"};
    RunCases({
        {"the first line", three, 1, 3, CtrlY, {"two", "three"}, 1, 1},
        {"a middle line", three, 2, 3, CtrlY, {"one", "three"}, 2, 1},
        {"the last line", three, 3, 3, CtrlY, {"one", "two"}, 2, 1},
        {"the only line", {"abc"}, 1, 3, CtrlY, {""}, 1, 1},
    });
    EXPECT_EQ(TextLine(1), "");
    EXPECT_EQ(CurRow, 1);
    EXPECT_EQ(TopLine, CurLine);
}

TEST_F(LineEditTest, DeleteLineKeepsTheWindowConsistent)
{
    SetText({"one", "two", "three"});
    PutCursor(1, 1);
    TypeKeys(CtrlY);
    EXPECT_EQ(TopLine, CurLine);
    EXPECT_EQ(Trimmed(TextLine(1)), "two");
    PutCursor(2, 1);
    TypeKeys(CtrlY);
    EXPECT_EQ(CurRow, 1);
    EXPECT_EQ(TopLine, CurLine);
    EXPECT_EQ(ScreenRowText(3).substr(0, 3), "two");
}

TEST_F(LineEditTest, TabStopsAreTheWordStartsAbove)
{
    SetText({"one   two three", ""});
    PutCursor(2, 1);
    const int stops[] = {7, 11, 15, 15};
    for (int stop : stops) {
        TypeKeys(CtrlI);
        EXPECT_EQ(CurCol, stop);
    }
    EXPECT_EQ(TextLine(2), std::string(14, ' '));

    PutCursor(2, 16); // beyond the line above
    TypeKeys(CtrlI);
    EXPECT_EQ(CurCol, 16);

    // Overwrite mode moves the cursor only; text after the cursor moves in insert mode.
    StartEditor();
    SetText({"one   two", "xy"});
    PutCursor(2, 1);
    TypeKeys(CtrlV + CtrlI);
    EXPECT_EQ(CurCol, 7);
    EXPECT_EQ(TextLine(2), "xy");
    PutCursor(2, 1);
    TypeKeys(CtrlV + CtrlI);
    EXPECT_EQ(TextLine(2), "      xy");

    // The first line has no tab stops.
    PutCursor(1, 1);
    TypeKeys(CtrlI);
    EXPECT_EQ(CurCol, 1);
}

TEST_F(LineEditTest, EnterSplitsAndIndents)
{
    struct Case {
        const char* Label;
        std::vector<std::string> Before;
        int Line, Col;
        bool Insert, Indent;
        int Margin;
        std::vector<std::string> After;
        int AfterLine, AfterCol;
    };
    const Case cases[] = {
        {"split", {"hello world"}, 1, 7, true, false, 1, {"hello", "world"}, 2, 1},
        {"at the end", {"abc"}, 1, 4, true, false, 1, {"abc", ""}, 2, 1},
        {"beyond the end", {"abc"}, 1, 9, true, false, 1, {"abc", ""}, 2, 1},
        {"indent", {"    abc def"}, 1, 9, true, true, 1, {"    abc", "    def"}, 2, 5},
        {"indent an empty line", {"    abc"}, 1, 8, true, true, 1, {"    abc", ""}, 2, 5},
        {"indent past the margin",
         {"      abc xy"},
         1,
         11,
         true,
         true,
         3,
         {"      abc", "    xy"},
         2,
         5},
        {"margin beyond the indent", {"  abc xy"}, 1, 7, true, true, 5, {"  abc", "xy"}, 2, 1},
        {"no indent above", {"abc xy"}, 1, 5, true, true, 1, {"abc", "xy"}, 2, 1},
        {"overwrite adds a line", {"abc"}, 1, 2, false, false, 1, {"abc", ""}, 2, 1},
        {"overwrite moves down", {"abc", "def"}, 1, 2, false, false, 1, {"abc", "def"}, 2, 1},
        {"overwrite indent ignores the margin",
         {"    abc", "def"},
         1,
         2,
         false,
         true,
         3,
         {"    abc", "def"},
         2,
         5},
        {"overwrite indent above a blank line",
         {"", "def"},
         1,
         1,
         false,
         true,
         1,
         {"", "def"},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        StartEditor();
        SetText(c.Before);
        PutCursor(c.Line, c.Col);
        InsertMode = c.Insert;
        AutoIndent = c.Indent;
        LeftMargin = static_cast<int16_t>(c.Margin);
        TypeKeys(CtrlM);
        EXPECT_EQ(TrimmedText(), c.After);
        EXPECT_EQ(LineNoOf(CurLine), c.AfterLine);
        EXPECT_EQ(CurCol, c.AfterCol);
        EXPECT_EQ(CurRow, c.AfterLine);
        EXPECT_EQ(CurLineNo, c.AfterLine);
    }
}

TEST_F(LineEditTest, EnterOnTheLastRowScrollsTheWindow)
{
    const int rows = WinBottom - WinTop;
    for (int i = 1; i < rows; ++i)
        TypeKeys(CtrlM);
    EXPECT_EQ(CurRow, rows);
    EXPECT_EQ(TopLine, FirstLine());
    TypeKeys(CtrlM);
    EXPECT_EQ(CurRow, rows);
    EXPECT_EQ(TopLine, Line(2));
    EXPECT_EQ(CurLineNo, rows + 1);
    InsertMode = false;
    TypeKeys(CtrlM);
    EXPECT_EQ(CurRow, rows);
    EXPECT_EQ(TopLine, Line(3));
}

TEST_F(LineEditTest, DupLastWord)
{
    RunCases({
        {"after a word and a blank", {"hello "}, 1, 7, CtrlK2, {"hello hello"}, 1, 12},
        {"right after the word", {"hello"}, 1, 6, CtrlK2, {"hellohello"}, 1, 11},
        {"inside the word", {"hello"}, 1, 3, CtrlK2, {"hehello"}, 1, 5},
        {"beyond the end", {"hello"}, 1, 8, CtrlK2, {"hellohello"}, 1, 13},
        {"the last of two words", {"one two "}, 1, 9, CtrlK2, {"one two two"}, 1, 12},
    });
    // Nothing to duplicate: the text stays and is not marked as changed.
    const std::vector<std::vector<std::string>> none = {{"hello"}, {"  "}, {", "}};
    const int cols[] = {1, 3, 3};
    for (size_t i = 0; i < none.size(); ++i) {
        StartEditor();
        SetText(none[i]);
        PutCursor(1, cols[i]);
        TextChanged = false;
        TypeKeys(CtrlK2);
        EXPECT_EQ(TrimmedText(), std::vector<std::string>{Trimmed(none[i][0])});
        EXPECT_FALSE(TextChanged);
    }
    // Alt-L gives the same.
    StartEditor();
    SetText({"word "});
    PutCursor(1, 6);
    PressKey(AltKey('l'));
    EXPECT_EQ(TextLine(1), "word word");
}

TEST_F(LineEditTest, PrevWordStartOnTheSampleLines)
{
    struct Case {
        const char* Line;
        int Col, Start;
    };
    const Case cases[] = {
        {"one two", 1, 0}, {"one two", 2, 1}, {"one two", 5, 1}, {"one two", 4, 1},
        {"one two", 8, 5}, {"one two", 7, 5}, {"a, b", 4, 1},    {", b", 2, 1},
        {"   ", 3, 1},     {"ab", 40, 1},     {"one two", 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Line << " at " << c.Col);
        StartEditor();
        SetText({c.Line});
        PutCursor(1, c.Col);
        EXPECT_EQ(PrevWordStart(), c.Start);
    }
}

TEST_F(LineEditTest, SplitLineMovesTheTail)
{
    SetText({"abcdef", "next"});
    SplitLine(Line(1), 3);
    EXPECT_EQ(TextLine(1), "ab");
    EXPECT_EQ(TextLine(2), "cdef");
    EXPECT_EQ(TextLine(3), "next");
    EXPECT_EQ(Line(2)->Prev, Line(1));
    EXPECT_EQ(Line(3)->Prev, Line(2));
    for (int p = 3; p <= Line(1)->Capacity; ++p)
        EXPECT_EQ(Line(1)->Text[p], ' ');
    SplitLine(Line(1), 10); // past the end: an empty line follows
    EXPECT_EQ(TextLineCount(), 4);
    EXPECT_EQ(TextLine(1), "ab");
    EXPECT_EQ(TextLine(2), "");
}

} // namespace
