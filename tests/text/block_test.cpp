/*
 * Runs the ^K and ^Q block commands as keystrokes on the headless device and compares the
 * resulting text, cursor, marks and line flags with worked examples. A test usually loads a text
 * with SetText, marks a block through MarkBlock, places the cursor and sends one command. The
 * editor's state is global, so tests read it directly and sometimes write CurCol or
 * RightClickBegins between commands to set up a case. The small-heap fixture at the end starts the
 * editor on 64 KB and uses up memory with lines of its own, so that copies and moves fail for want
 * of room.
 */
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Text = std::vector<std::string>;

// The end is given as the cursor column at ^K K, one past the last character of the block.
// MarkBlock(1, 3, 1, 6) on "abcdefgh" marks "cde" and leaves BlockEndCol at 5. The cursor stays at
// the end mark, so a test that needs it elsewhere moves it afterwards.
void MarkBlock(int beginLine, int beginCol, int endLine, int endCursorCol)
{
    PutCursor(beginLine, beginCol);
    Command('k', 'b');
    PutCursor(endLine, endCursorCol);
    Command('k', 'k');
}

// A right click on a screen cell, well apart in time from any other click.
void RightClick(int row, int col)
{
    int32_t tick = BiosTicks() + 20;
    // Mouse positions count eighths of a cell from zero, so row 3, column 6 becomes x 40, y 16.
    // The press (button value 2) and the release one tick later are both queued before the editor
    // runs.
    HeadlessMouseAt(tick, (col - 1) * 8, (row - 1) * 8, 2);
    HeadlessMouseAt(tick + 1, (col - 1) * 8, (row - 1) * 8, 0);
    RunEditor();
}

bool Flagged(int lineNo)
{
    return (Line(lineNo)->Flags & BlockFlag) != 0;
}

class BlockTest : public EditorTest {
protected:
    // Besides line and column this checks that TopLine and CurRow agree: the cursor line must lie
    // CurRow - 1 lines below the top line.
    void ExpectCursor(int lineNo, int col)
    {
        EXPECT_EQ(LineNoOf(CurLine), lineNo);
        EXPECT_EQ(CurCol, col);
        EXPECT_EQ(LineNoOf(TopLine), lineNo - CurRow + 1);
    }
    void ExpectBlock(int beginLine, int beginCol, int endLine, int endCol)
    {
        EXPECT_EQ(LineNoOf(BlockBegin), beginLine);
        EXPECT_EQ(BlockBeginCol, beginCol);
        EXPECT_EQ(LineNoOf(BlockEnd), endLine);
        EXPECT_EQ(BlockEndCol, endCol);
    }
};

// With marks set by MarkBlock(1, 3, 3, 3) the block in these lines is "cdef", "mnopq" and "uv",
// which leaves "ab" and "wxyz" outside it.
const Text ThreeLines = {"abcdef", "mnopq", "uvwxyz"};

// The cursor stands on the h in column 8. Three characters to its left go, so it must end in
// column 5, still on the h.
TEST_F(BlockTest, SingleLineBlockCutKeepsTheCursorOnItsCharacter)
{
    SetText({"abcdefgh"});
    MarkBlock(1, 3, 1, 6);
    ExpectBlock(1, 3, 1, 5);
    EXPECT_FALSE(BlockHidden);
    EXPECT_TRUE(Flagged(1));
    CurCol = 8;
    // Set to false first, so that the check further down shows the deletion itself setting it back
    // to true.
    RightClickBegins = false;
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"abfgh"}));
    ExpectCursor(1, 5);
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(BlockEnd, nullptr);
    EXPECT_TRUE(BlockHidden);
    EXPECT_TRUE(RightClickBegins);
    EXPECT_TRUE(TextChanged);
}

// Column 4 lies within the removed columns 3 to 5, so there is no character left to stay on and
// the cursor falls back to the begin column.
TEST_F(BlockTest, SingleLineCutWithTheCursorInsideGoesToTheBlockStart)
{
    SetText({"abcdefgh"});
    MarkBlock(1, 3, 1, 6);
    CurCol = 4;
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"abfgh"}));
    ExpectCursor(1, 3);
}

TEST_F(BlockTest, ThreeLineBlockRemoved)
{
    struct Case {
        const char* what;
        int cursorLine; // in the text before the removal (a line "top" is line 1)
        int cursorCol;
        int line; // afterwards
        int col;
    };
    const Case cases[] = {
        {"on the w", 4, 3, 2, 3},         {"on the v", 4, 2, 2, 1},
        {"after the text", 4, 9, 2, 9},   {"on an inner line", 3, 4, 2, 3},
        {"before the block", 2, 2, 2, 2}, {"above the block", 1, 2, 1, 2},
        {"below the block", 5, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({"top", "abcdef", "mnopq", "uvwxyz", "bottom"});
        MarkBlock(2, 3, 4, 3);
        ExpectBlock(2, 3, 4, 2);
        PutCursor(c.cursorLine, c.cursorCol);
        Command('k', 'y');
        EXPECT_EQ(AllLines(), Text({"top", "abwxyz", "bottom"}));
        ExpectCursor(c.line, c.col);
        EXPECT_TRUE(BlockHidden);
    }
}

TEST_F(BlockTest, RemovalWithTheTopRowInsideTheBlock)
{
    Text lines = ThreeLines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("more " + std::to_string(i));
    SetText(lines);
    MarkBlock(1, 3, 3, 3);
    // Window starts at the inner line, the cursor below the block.
    TopLine = Line(2);
    CurLine = Line(5);
    CurRow = 4;
    CurCol = 1;
    Command('k', 'y');
    EXPECT_EQ(TextLine(1), "abwxyz");
    EXPECT_EQ(TextLine(2), "more 0");
    EXPECT_EQ(LineNoOf(TopLine), 1);
    ExpectCursor(3, 1);
    EXPECT_EQ(CurRow, 3);
}

// The target "123" is split at column 2: its "1" goes before the first line of the block and its
// "23" after the last. The marks and flags pass from the source to the copy, and the cursor stays
// where the copy begins.
TEST_F(BlockTest, ThreeLineBlockCopiedInto123)
{
    Text lines = ThreeLines;
    lines.push_back("123");
    SetText(lines);
    MarkBlock(1, 3, 3, 3);
    PutCursor(4, 2);
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abcdef", "mnopq", "uvwxyz", "1cdef", "mnopq", "uv23"}));
    ExpectBlock(4, 2, 6, 2);
    EXPECT_FALSE(BlockHidden);
    ExpectCursor(4, 2);
    for (int n = 4; n <= 6; ++n)
        EXPECT_TRUE(Flagged(n)) << n;
    EXPECT_FALSE(Flagged(3));
    // The scratch list must be empty again after the command; the refused commands further down
    // are held to the same rule.
    EXPECT_EQ(ScratchFirst, nullptr);
}

// Blocks of 2 to 6 lines copied into the middle of a line with lines above and below: the
// text reads the same both ways, the inner lines of the copy going in as one chain.
TEST_F(BlockTest, BlocksOfManyLinesCopiedIntoALineKeepBothLinks)
{
    const Text source = {"l1", "l2", "l3", "l4", "l5", "l6"};
    for (int count = 2; count <= 6; ++count) {
        SCOPED_TRACE(count);
        Text lines = source;
        lines.insert(lines.end(), {"above", "xyz", "below"});
        SetText(lines);
        MarkBlock(1, 1, count, 3);
        PutCursor(8, 2);
        Command('k', 'c');
        Text expected = source;
        expected.push_back("above");
        expected.push_back("xl1");
        for (int i = 2; i <= count; ++i)
            expected.push_back(source[static_cast<size_t>(i - 1)]);
        expected.back() += "yz";
        expected.push_back("below");
        EXPECT_EQ(AllLines(), expected);
        ExpectBlock(8, 2, 7 + count, 2);
        int n = static_cast<int>(expected.size());
        const LineRec* line = Line(n);
        // AllLines alone would not show a bad backward link. This walk starts at the last line and
        // follows Prev, checking that each predecessor points forward to the line just left; n
        // reaches 1 at the first line only when no line was skipped.
        for (; line != nullptr && line->Prev != nullptr; line = line->Prev, --n)
            ASSERT_EQ(line->Prev->Next, line) << n;
        EXPECT_EQ(n, 1);
        EXPECT_EQ(line, Line(1));
    }
}

// An end mark set in column 1 gives end column 0: the last line adds no characters, but the line
// break before it belongs to the block. The rest of the target, "23", therefore lands on a line of
// its own.
TEST_F(BlockTest, EndMarkInColumnOneCopiesWholeLines)
{
    Text lines = ThreeLines;
    lines.push_back("123");
    SetText(lines);
    MarkBlock(1, 1, 3, 1);
    ExpectBlock(1, 1, 3, 0);
    PutCursor(4, 2);
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abcdef", "mnopq", "uvwxyz", "1abcdef", "mnopq", "23"}));
    ExpectBlock(4, 2, 6, 0);
}

TEST_F(BlockTest, SingleLineCopyIntoAnotherLine)
{
    SetText({"abcdefgh", "123"});
    MarkBlock(1, 3, 1, 6);
    PutCursor(2, 2);
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abcdefgh", "1cde23"}));
    ExpectBlock(2, 2, 2, 4);
    ExpectCursor(2, 2);
}

TEST_F(BlockTest, CopyBeyondTheEndOfTheLinePadsWithBlanks)
{
    SetText({"abcdefgh", "12"});
    MarkBlock(1, 3, 1, 6);
    PutCursor(2, 5);
    Command('k', 'c');
    // The cursor is in column 5 of a two-character line, so columns 3 and 4 are filled with blanks
    // before "cde". Comparing the first seven characters leaves open whether the line carries
    // blanks after them.
    EXPECT_EQ(TextLine(2).substr(0, 7), "12  cde");
    ExpectBlock(2, 5, 2, 7);
}

// The position right after the last character counts as inside too, since moving the block there
// would change nothing. Text and marks must both stay as they were.
TEST_F(BlockTest, MoveInsideTheBlockDoesNothing)
{
    struct Case {
        const char* what;
        int line;
        int col;
    };
    const Case cases[] = {
        {"on the first character", 1, 3},
        {"right after the last", 3, 3},
        {"on an inner line", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text lines = ThreeLines;
        lines.push_back("123");
        SetText(lines);
        MarkBlock(1, 3, 3, 3);
        PutCursor(c.line, c.col);
        Command('k', 'v');
        EXPECT_EQ(AllLines(), Text({"abcdef", "mnopq", "uvwxyz", "123"}));
        ExpectBlock(1, 3, 3, 2);
    }
}

TEST_F(BlockTest, MoveTakesTheBlockToTheCursor)
{
    Text lines = ThreeLines;
    lines.push_back("123");
    SetText(lines);
    MarkBlock(1, 3, 3, 3);
    PutCursor(4, 2);
    RightClickBegins = false;
    Command('k', 'v');
    EXPECT_EQ(AllLines(), Text({"abwxyz", "1cdef", "mnopq", "uv23"}));
    ExpectBlock(2, 2, 4, 2);
    EXPECT_FALSE(BlockHidden);
    ExpectCursor(2, 2);
    EXPECT_TRUE(RightClickBegins);
}

TEST_F(BlockTest, MoveToTheLineOfTheBlockEnd)
{
    SetText({"abcdef", "mnopq", "uvwxyz"});
    MarkBlock(1, 3, 3, 3);
    PutCursor(3, 5);
    Command('k', 'v');
    // The block goes out and the cursor stays on the y, column 5 of "abwxyz".
    EXPECT_EQ(AllLines(), Text({"abwxcdef", "mnopq", "uvyz"}));
    ExpectBlock(1, 5, 3, 2);
}

TEST_F(BlockTest, RightClicksMarkBeginAndEndAlternately)
{
    SetText({"abcdefgh", "123"});
    // Line n stands on screen row n + 2.
    RightClick(3, 3);
    EXPECT_FALSE(RightClickBegins);
    // The second click sets the end mark by the same rule as ^K K: a click in column 6 makes
    // column 5 the last one of the block.
    RightClick(3, 6);
    ExpectBlock(1, 3, 1, 5);
    EXPECT_FALSE(BlockHidden);
    EXPECT_TRUE(RightClickBegins);
    RightClick(4, 2);
    ExpectBlock(2, 2, 1, 5);
    EXPECT_FALSE(RightClickBegins);
    // A copy (here refused: the end lies above the begin) starts the alternation afresh.
    Command('k', 'c');
    EXPECT_TRUE(RightClickBegins);
    EXPECT_EQ(AllLines(), Text({"abcdefgh", "123"}));
    RightClick(3, 1);
    ExpectBlock(1, 1, 1, 5);
    EXPECT_FALSE(RightClickBegins);
}

// Hiding takes the flags off the lines but keeps both marks, which is why a second ^K H can bring
// back the same block.
TEST_F(BlockTest, HideTwiceShowsTheSameBlock)
{
    SetText(ThreeLines);
    MarkBlock(1, 3, 2, 2);
    EXPECT_TRUE(Flagged(1));
    EXPECT_TRUE(Flagged(2));
    Command('k', 'h');
    EXPECT_TRUE(BlockHidden);
    EXPECT_FALSE(Flagged(1));
    EXPECT_FALSE(Flagged(2));
    Command('k', 'h');
    EXPECT_FALSE(BlockHidden);
    EXPECT_TRUE(Flagged(1));
    EXPECT_TRUE(Flagged(2));
    EXPECT_FALSE(Flagged(3));
    ExpectBlock(1, 3, 2, 1);
}

TEST_F(BlockTest, HideWithOneMarkDoesNothing)
{
    SetText(ThreeLines);
    Command('k', 'b');
    EXPECT_TRUE(BlockHidden);
    Command('k', 'h');
    EXPECT_TRUE(BlockHidden);
    EXPECT_FALSE(Flagged(1));
}

// A copy of a hidden block inserts nothing and shows the block instead. The delete that follows
// then finds a shown block and removes "cde".
TEST_F(BlockTest, HiddenBlockIsNotCopiedButShownAgain)
{
    SetText({"abcdefgh", "123"});
    MarkBlock(1, 3, 1, 6);
    Command('k', 'h');
    PutCursor(2, 2);
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abcdefgh", "123"}));
    EXPECT_FALSE(BlockHidden);
    ExpectBlock(1, 3, 1, 5);
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"abfgh", "123"}));
}

// Deleting the block clears both marks, and the removed text is not kept for a later copy. Copy,
// move and a second delete then have nothing to work on.
TEST_F(BlockTest, DeleteThenCopyInsertsNothing)
{
    SetText({"abcdefgh", "123"});
    MarkBlock(1, 3, 1, 6);
    Command('k', 'y');
    PutCursor(2, 2);
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abfgh", "123"}));
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_TRUE(BlockHidden);
    Command('k', 'v');
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"abfgh", "123"}));
}

// When the line with the begin mark goes, the mark passes to the line that follows and keeps its
// column 3, while the end line is renumbered from 3 to 2. If one line holds both marks, deleting
// it leaves no block at all.
TEST_F(BlockTest, DeletingBlockLinesRepairsTheMarks)
{
    SetText(ThreeLines);
    MarkBlock(1, 3, 3, 3);
    PutCursor(1, 1);
    PressKey(CtrlKey('y'));
    EXPECT_EQ(AllLines(), Text({"mnopq", "uvwxyz"}));
    ExpectBlock(1, 3, 2, 2);

    SetText({"abcdefgh", "second"});
    MarkBlock(1, 3, 1, 6);
    PutCursor(1, 1);
    PressKey(CtrlKey('y'));
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(BlockEnd, nullptr);
    EXPECT_TRUE(BlockHidden);
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"second"}));
}

TEST_F(BlockTest, GoToTheBlockEnds)
{
    Text lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back("line " + std::to_string(i));
    SetText(lines);
    MarkBlock(5, 3, 40, 8);
    PutCursor(1, 1);
    Command('q', 'b');
    EXPECT_EQ(CurLine, Line(5));
    EXPECT_EQ(TopLine, Line(5));
    EXPECT_EQ(CurRow, 1);
    EXPECT_EQ(CurCol, 3);
    Command('q', 'k');
    EXPECT_EQ(CurLine, Line(40));
    EXPECT_EQ(CurRow, 23);
    EXPECT_EQ(CurCol, 8);
    EXPECT_EQ(TopLine, Line(18));
}

// The end mark may lie beyond the text. Jumping to column 10 of "cd" fills the line up to ten
// characters.
TEST_F(BlockTest, GoToBlockEndBeyondTheTextLengthensTheLine)
{
    SetText({"ab", "cd"});
    MarkBlock(1, 1, 2, 10);
    PutCursor(1, 1);
    Command('q', 'k');
    EXPECT_EQ(CurLine, Line(2));
    EXPECT_EQ(CurCol, 10);
    EXPECT_EQ(CurRow, 2);
    EXPECT_EQ(TextLine(2).size(), 10u);
}

TEST_F(BlockTest, GoToTheEndsNeedsBothMarks)
{
    SetText(ThreeLines);
    PutCursor(2, 2);
    Command('k', 'b');
    PutCursor(3, 4);
    Command('q', 'b');
    ExpectCursor(3, 4);
    Command('q', 'k');
    ExpectCursor(3, 4);
}

TEST_F(BlockTest, MarkedLineJump)
{
    Text lines;
    for (int i = 1; i <= 50; ++i)
        lines.push_back("line " + std::to_string(i));
    SetText(lines);
    PutCursor(10, 2);
    Command('k', 'm', "3");
    EXPECT_EQ(MarkedLines[3], Line(10));
    PutCursor(20, 4);
    Command('q', 'j', "3");
    EXPECT_EQ(CurLine, Line(10));
    EXPECT_EQ(TopLine, Line(10));
    EXPECT_EQ(CurRow, 1);
    EXPECT_EQ(CurCol, 4);

    // Line 10 deleted: the mark is gone and the jump does nothing.
    PressKey(CtrlKey('y'));
    EXPECT_EQ(MarkedLines[3], nullptr);
    PutCursor(20, 4);
    Command('q', 'j', "3");
    EXPECT_EQ(CurLine, Line(20));
}

TEST_F(BlockTest, MarkedLineAnswersOutsideOneToNine)
{
    const char* answers[] = {"0", "10", "12x", "", "-3", "abc"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        SetText({"one", "two"});
        PutCursor(2, 1);
        Command('k', 'm', answer);
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(MarkedLines[n], nullptr);
    }
    SetText({"one", "two"});
    PutCursor(2, 1);
    Command('k', 'm', " 9");
    EXPECT_EQ(MarkedLines[9], Line(2));
    PutCursor(1, 1);
    Command('q', 'j', "9x");
    EXPECT_EQ(CurLine, Line(1));
}

TEST_F(BlockTest, EndMarkBeforeTheBeginMarkIsRefused)
{
    struct Case {
        const char* what;
        char key;
    };
    const Case cases[] = {
        {"copy", 'c'},
        {"move", 'v'},
        {"delete", 'y'},
    };
    const Text lines = {"one", "two", "three", "four", "five"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(lines);
        PutCursor(2, 2);
        Command('k', 'k');
        PutCursor(4, 2);
        Command('k', 'b');
        // Shown from the begin mark to the end of the text.
        EXPECT_FALSE(Flagged(3));
        EXPECT_TRUE(Flagged(4));
        EXPECT_TRUE(Flagged(5));
        PutCursor(1, 1);
        Command('k', c.key);
        EXPECT_EQ(AllLines(), lines);
        EXPECT_EQ(ScratchFirst, nullptr);
    }
}

// Order counts within a line as well: the end column is 2 and the begin column 6, so the delete
// does nothing and even the cursor stays.
TEST_F(BlockTest, EndBeforeBeginOnOneLineIsRefused)
{
    SetText({"abcdefgh", "123"});
    PutCursor(1, 3);
    Command('k', 'k');
    PutCursor(1, 6);
    Command('k', 'b');
    CurCol = 8;
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({"abcdefgh", "123"}));
    EXPECT_EQ(CurCol, 8);
}

// The block has 10 characters and the target 250, and 260 is more than a line can hold. The
// refusal must sound the memory tone and change neither text nor marks.
TEST_F(BlockTest, InsertionBeyond255CharactersIsRefused)
{
    std::string longLine(250, 'x');
    SetText({"abcdefghijklmno", longLine});
    MarkBlock(1, 1, 1, 11);
    PutCursor(2, 5);
    HeadlessTones().clear();
    Command('k', 'c');
    EXPECT_EQ(AllLines(), Text({"abcdefghijklmno", longLine}));
    EXPECT_GT(TonesAt(MemoryToneHz), 0);
    ExpectBlock(1, 1, 1, 10);

    // A refused move puts the block back where it was.
    Command('k', 'v');
    EXPECT_EQ(AllLines(), Text({"abcdefghijklmno", longLine}));
    ExpectBlock(1, 1, 1, 10);
    EXPECT_EQ(ScratchFirst, nullptr);
}

// Joining would give 200 + 100 = 300 characters, beyond the limit of 255. The inner line still
// goes, but the two outer parts remain separate lines.
TEST_F(BlockTest, RemovalThatWouldJoinPast255KeepsTwoLines)
{
    SetText({std::string(200, 'a'), "inner", std::string(100, 'b')});
    MarkBlock(1, 201, 3, 1);
    Command('k', 'y');
    EXPECT_EQ(AllLines(), Text({std::string(200, 'a'), std::string(100, 'b')}));
}

// The first line counts its buffer plus 5 and each later line its buffer plus 17. Buffers count by
// capacity, not by text: one character counts as 15 and twenty count as 31.
TEST_F(BlockTest, BlockBytesEstimate)
{
    SetText({"a", std::string(20, 'b'), "c"});
    EXPECT_EQ(BlockBytes(nullptr, nullptr), 0);
    EXPECT_EQ(BlockBytes(Line(1), Line(1)), 15 + 5);
    EXPECT_EQ(BlockBytes(Line(1), Line(3)), 15 + 5 + (15 + 17) + (31 + 17));
}

// Fills the heap up to n free bytes with ballast lines, which are freed at the end.
class SmallHeapBlockTest : public ::testing::Test {
protected:
    void SetUp() override { StartEditor(3, 25, 64 * 1024); }
    void TearDown() override
    {
        for (LineRec* line : Ballast)
            FreeLine(line);
    }
    void FillHeapTo(int64_t freeBytes)
    {
        // Stops as soon as no more than 272 bytes above the target are free; for a target of 8192
        // that is at 8464 bytes or fewer.
        while (TotalFree() - 272 > freeBytes) {
            LineRec* line = NewLine(255);
            ASSERT_NE(line, nullptr);
            Ballast.push_back(line);
        }
    }
    std::vector<LineRec*> Ballast;
};

// The block has 39 * 200 + 99 = 7899 characters, and what BlockBytes adds for each line comes on
// top, so it does not fit into the roughly 8 KB left. The command must sound the tone, leave the
// text alone and keep nothing in the scratch list.
TEST_F(SmallHeapBlockTest, BlockTooBigForMemory)
{
    struct Case {
        const char* what;
        char key;
    };
    const Case cases[] = {
        {"copy", 'c'},
        {"move", 'v'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEditor(3, 25, 64 * 1024);
        Text lines;
        for (int i = 0; i < 40; ++i)
            lines.push_back(std::string(200, static_cast<char>('a' + i % 26)));
        lines.push_back("target");
        SetText(lines);
        MarkBlock(1, 1, 40, 100);
        FillHeapTo(8 * 1024);
        PutCursor(41, 3);
        HeadlessTones().clear();
        Command('k', c.key);
        EXPECT_EQ(AllLines(), lines);
        EXPECT_GT(TonesAt(MemoryToneHz), 0);
        EXPECT_EQ(ScratchFirst, nullptr);
        for (LineRec* line : Ballast)
            FreeLine(line);
        // Emptied once the lines are freed; otherwise TearDown would free them a second time.
        Ballast.clear();
    }
}

} // namespace
