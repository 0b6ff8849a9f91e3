#include "input/event_queue.h"
#include "pc/headless/headless_device.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/cursor_move.h"
#include "text/line_store.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int ConsoleBellHz = 896;

std::vector<std::string> NumberedLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// Cursor on line lineNo at col, shown on window row row.
void PutCursor(int lineNo, int col, int row = 1)
{
    TopLine = Line(lineNo - row + 1);
    CurLine = Line(lineNo);
    CurRow = static_cast<int16_t>(row);
    CurCol = static_cast<int16_t>(col);
}

void Ctrl(char letter)
{
    PressKey(CtrlKey(letter));
}

class CursorMoveTest : public EditorTest {
protected:
    void ExpectCursor(int lineNo, int col, int row)
    {
        EXPECT_EQ(LineNoOf(CurLine), lineNo);
        EXPECT_EQ(CurCol, col);
        EXPECT_EQ(CurRow, row);
        EXPECT_EQ(LineNoOf(TopLine), lineNo - row + 1);
    }
};

TEST_F(CursorMoveTest, LeftFromColumnOneGoesAfterTheLastCharacterAbove)
{
    struct Case {
        const char* what;
        std::string above;
        int col;
    };
    const Case cases[] = {
        {"short line", "abc", 4},
        {"empty line", "", 1},
        {"blanks only", "    ", 1},
        {"full buffer of 15", "abcdefghijklmno", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({c.above, "x"});
        PutCursor(2, 1, 2);
        Ctrl('s');
        ExpectCursor(1, c.col, 1);
    }
}

TEST_F(CursorMoveTest, MovesAtTheEndsOfTheTextDoNothing)
{
    SetText({"one", "two"});
    Ctrl('s');
    ExpectCursor(1, 1, 1);
    Ctrl('e');
    ExpectCursor(1, 1, 1);
    PutCursor(2, 3, 2);
    Ctrl('x');
    ExpectCursor(2, 3, 2);
    Ctrl('e');
    ExpectCursor(1, 3, 1);
}

TEST_F(CursorMoveTest, RightPassesTheEndOfTheLineAndScrollsSideways)
{
    SetText({"short"});
    CurCol = 80;
    Ctrl('d');
    EXPECT_EQ(CurCol, 81);
    EXPECT_EQ(LeftCol, 2);
    EXPECT_EQ(TextLine(1), "short");
}

TEST_F(CursorMoveTest, MarginBellAtBellCol)
{
    SetText({"text"});
    CurCol = static_cast<int16_t>(BellCol - 1);
    HeadlessTones().clear();
    Ctrl('d');
    EXPECT_EQ(CurCol, BellCol);
    EXPECT_GT(TonesAt(MarginBellHz), 0);
    Ctrl('d');
    HeadlessTones().clear();
    Ctrl('s');
    EXPECT_EQ(CurCol, BellCol);
    EXPECT_GT(TonesAt(MarginBellHz), 0);
    HeadlessTones().clear();
    Ctrl('s');
    EXPECT_EQ(TonesAt(MarginBellHz), 0);
}

TEST_F(CursorMoveTest, WordLeftOnSampleLine)
{
    struct Case {
        const char* what;
        int from;
        int to;
    };
    const Case cases[] = {
        {"inside one", 2, 1},
        {"on the t of two", 5, 1},
        {"on the blank", 4, 1},
        {"after two", 8, 5},
    };
    SetText({"one two"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurCol = static_cast<int16_t>(c.from);
        Ctrl('a');
        EXPECT_EQ(CurCol, c.to);
    }
}

TEST_F(CursorMoveTest, WordLeftFromColumnOneGoesToTheEndOfTheLineAbove)
{
    SetText({"abc  ", "def"});
    PutCursor(2, 1, 2);
    Ctrl('a');
    ExpectCursor(1, 4, 1);
}

TEST_F(CursorMoveTest, WordRightOnSampleLines)
{
    struct Case {
        const char* what;
        std::vector<std::string> text;
        int fromLine;
        int fromCol;
        int toLine;
        int toCol;
    };
    const Case cases[] = {
        {"on the o of one", {"one two"}, 1, 1, 1, 5},
        {"on the t of two: after it", {"one two"}, 1, 5, 1, 8},
        {"comma is a run of its own", {"a, b"}, 1, 2, 1, 4},
        {"trailing blanks: next line", {"abc   ", "  def"}, 1, 5, 2, 1},
        {"past the line: next line", {"abc", "def"}, 1, 40, 2, 1},
        {"trailing blanks on last line", {"abc"}, 1, 5, 1, 15},
        {"at the end of the text", {"abc"}, 1, 15, 1, 15},
        {"run through a full buffer", {"abcdefghijklmno", "pq r"}, 1, 10, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(c.text);
        PutCursor(c.fromLine, c.fromCol, c.fromLine);
        Ctrl('f');
        EXPECT_EQ(LineNoOf(CurLine), c.toLine);
        EXPECT_EQ(CurCol, c.toCol);
    }
}

TEST_F(CursorMoveTest, ScrollAtTheEndsSoundsTheBell)
{
    SetText({"one", "two", "three"});
    HeadlessTones().clear();
    Ctrl('w');
    ExpectCursor(1, 1, 1);
    EXPECT_GT(TonesAt(MarginBellHz), 0);

    PutCursor(3, 1, 3);
    HeadlessTones().clear();
    Ctrl('z');
    ExpectCursor(3, 1, 3);
    EXPECT_GT(TonesAt(MarginBellHz), 0);

    HeadlessTones().clear();
    PutCursor(2, 1, 1);
    Ctrl('w');
    ExpectCursor(1, 1, 1);
    EXPECT_EQ(TonesAt(MarginBellHz), 0);
}

TEST_F(CursorMoveTest, PagingByWindowHeightLessOne)
{
    struct Case {
        const char* what;
        uint8_t screenRows;
        int lines;
        char key;
        int topBefore;
        int rowBefore;
        int topAfter;
        int lineAfter;
        int rowAfter;
    };
    const Case cases[] = {
        {"^R from top 50", 25, 100, 'r', 50, 5, 28, 32, 5},
        {"^R from top 10", 25, 100, 'r', 10, 5, 1, 5, 5},
        {"^R at the top", 25, 100, 'r', 1, 5, 1, 1, 1},
        {"^C from the top", 25, 30, 'c', 1, 1, 23, 23, 1},
        {"^C to the last line", 25, 30, 'c', 23, 1, 30, 30, 1},
        {"^C cursor rises on last", 25, 30, 'c', 20, 11, 30, 30, 1},
        {"^C on 43 rows", 43, 100, 'c', 1, 1, 41, 41, 1},
        {"^R on 43 rows", 43, 100, 'r', 60, 2, 20, 21, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEditor(3, c.screenRows);
        SetText(NumberedLines(c.lines));
        PutCursor(c.topBefore + c.rowBefore - 1, 3, c.rowBefore);
        Ctrl(c.key);
        EXPECT_EQ(LineNoOf(TopLine), c.topAfter);
        EXPECT_EQ(LineNoOf(CurLine), c.lineAfter);
        EXPECT_EQ(CurRow, c.rowAfter);
        EXPECT_EQ(CurCol, 3);
        EXPECT_EQ(CurLineNo, c.lineAfter);
    }
}

TEST_F(CursorMoveTest, EndOfLine)
{
    struct Case {
        const char* what;
        std::string text;
        int col;
    };
    const Case cases[] = {
        {"blanks within the length", "abc   ", 4},
        {"blanks only", "     ", 1},
        {"empty", "", 1},
        {"full buffer", "abcdefghijklmno", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({c.text});
        CurCol = 2;
        Command('q', 'd');
        EXPECT_EQ(CurCol, c.col);
        EXPECT_EQ(TextLine(1), c.text);
    }
}

TEST_F(CursorMoveTest, StartOrEndAlternates)
{
    SetText({"hello"});
    Ctrl('j');
    EXPECT_EQ(CurCol, 6);
    Ctrl('j');
    EXPECT_EQ(CurCol, 1);
}

TEST_F(CursorMoveTest, TopAndBottomOfText)
{
    SetText(NumberedLines(100));
    PutCursor(40, 7, 3);
    Command('q', 'c');
    ExpectCursor(100, 9, 23);
    Command('q', 'r');
    ExpectCursor(1, 1, 1);

    SetText(NumberedLines(5));
    Command('q', 'c');
    ExpectCursor(5, 7, 5);
}

TEST_F(CursorMoveTest, GoToLineAnswers)
{
    struct Case {
        const char* what;
        const char* answer;
        int line; // 0: nothing happens
    };
    const Case cases[] = {
        {"past the end", "5", 3},     {"line 2", "2", 2},
        {"leading blanks", "  1", 1}, {"zero", "0", 0},
        {"negative", "-2", 0},        {"letters", "abc", 0},
        {"trailing letter", "5x", 0}, {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({"one", "two", "three"});
        PutCursor(2, 3, 2);
        Command('o', 'n', c.answer);
        if (c.line == 0)
            ExpectCursor(2, 3, 2);
        else
            ExpectCursor(c.line, 3, 1);
    }
}

TEST_F(CursorMoveTest, GoToLinePastTheEndStopsOnTheLastLine)
{
    SetText(NumberedLines(30));
    GoToLine(1000);
    ExpectCursor(30, 1, 1);
    GoToLine(-5);
    ExpectCursor(1, 1, 1);
}

TEST_F(CursorMoveTest, GoToColAnswers)
{
    struct Case {
        const char* what;
        const char* answer;
        int col;    // where the cursor ends
        int length; // the line's length afterwards
    };
    const Case cases[] = {
        {"beyond the line", "100", 100, 100},
        {"within the line", "4", 4, 10},
        {"leading blanks", "  7", 7, 10},
        {"the last column", "255", 255, 255},
        {"too far", "300", 2, 10},
        {"zero", "0", 2, 10},
        {"negative", "-2", 2, 10},
        {"letters", "abc", 2, 10},
        {"trailing letter", "5x", 2, 10},
        {"empty", "", 2, 10},
        {"huge", "65537", 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({"0123456789"});
        CurCol = 2;
        Command('o', 'i', c.answer);
        EXPECT_EQ(CurCol, c.col);
        EXPECT_EQ(TextLine(1).size(), static_cast<size_t>(c.length));
        EXPECT_EQ(TextLine(1).substr(0, 10), "0123456789");
    }
}

TEST(CursorMoveMemory, GoToColBeepsWhenTheLineCannotGrow)
{
    StartEditor(3, 25, 8 * 1024);
    SetText({"abc"});
    // Fill the heap up to its reserve so that no line can grow.
    std::vector<LineRec*> ballast;
    while (LineRec* line = NewLine(15))
        ballast.push_back(line);
    HeadlessTones().clear();
    CurCol = 2;
    GoToCol(200);
    EXPECT_EQ(CurCol, 2);
    EXPECT_EQ(TextLine(1), "abc");
    EXPECT_GT(TonesAt(ConsoleBellHz), 0);
    for (LineRec* line : ballast)
        FreeLine(line);
}

TEST_F(CursorMoveTest, ClickMovesTheCursorToTheCell)
{
    struct Case {
        const char* what;
        int screenRow;
        int screenCol;
        int line;
        int col;
    };
    // WinTop is 2: line n stands on screen row n + 2 while TopLine is line 1.
    const Case cases[] = {
        {"on a line below", 5, 4, 3, 4},
        {"on a line above", 3, 1, 1, 1},
        {"below the last line", 20, 12, 4, 12},
        {"beyond the line's text", 4, 30, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText({"one", "two", "three", "four"});
        PutCursor(2, 2, 2);
        CurEvent.MouseRow = static_cast<uint8_t>(c.screenRow);
        CurEvent.MouseCol = static_cast<uint8_t>(c.screenCol);
        ClickToCursor();
        ExpectCursor(c.line, c.col, c.line);
    }
}

TEST_F(CursorMoveTest, ClickHonoursTheHorizontalScroll)
{
    SetText({"one", "two"});
    LeftCol = 50;
    CurEvent.MouseRow = 4;
    CurEvent.MouseCol = 10;
    ClickToCursor();
    ExpectCursor(2, 59, 2);
}

TEST_F(CursorMoveTest, LeftClickInTheTextWindow)
{
    SetText({"one", "two", "three"});
    // Mouse positions are in 1/8 cells: screen row 5 (line 3), column 4.
    HeadlessMouse(3 * 8, 4 * 8, 1);
    HeadlessMouse(3 * 8, 4 * 8, 0);
    RunEditor();
    ExpectCursor(3, 4, 3);
}

} // namespace

// The number in the status line is the cursor line's place in the text after every jump and
// every edit that adds, removes or moves lines, whatever the line store already knew.
TEST_F(CursorMoveTest, TheLineNumberFollowsJumpsAndEditsOfALongText)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 3000; ++i)
        lines.push_back("line " + std::to_string(i));
    SetText(lines);
    struct Step {
        const char* what;
        std::function<void()> keys;
    };
    const Step steps[] = {
        {"end of the text", [] { Command('Q', 'C'); }},
        {"top of the text", [] { Command('Q', 'R'); }},
        {"end again", [] { Command('Q', 'C'); }},
        {"a page up", [] { PressKey(CtrlKey('R')); }},
        {"a line split above the end", [] { TypeKeys("\r"); }},
        {"end after the split", [] { Command('Q', 'C'); }},
        {"a line deleted", [] { PressKey(CtrlKey('Y')); }},
        {"end after the deletion", [] { Command('Q', 'C'); }},
        {"to line 1000", [] { Command('O', 'N', "1000"); }},
        {"a block of lines 1000 to 1009 marked",
         [] {
             Command('K', 'B');
             for (int i = 0; i < 10; ++i)
                 PressKey(CtrlKey('X'));
             Command('K', 'K');
         }},
        {"copied at the top",
         [] {
             Command('Q', 'R');
             Command('K', 'C');
         }},
        {"end after the copy", [] { Command('Q', 'C'); }},
        {"moved to the end", [] { Command('K', 'V'); }},
        {"top after the move", [] { Command('Q', 'R'); }},
        {"end after the move", [] { Command('Q', 'C'); }},
        {"deleted", [] { Command('K', 'Y'); }},
        {"end after the deletion of the block", [] { Command('Q', 'C'); }},
        {"lines joined at the end",
         [] {
             PressKey(CtrlKey('E'));
             Command('Q', 'D');
             PressKey(CtrlKey('G'));
         }},
        {"end after the join", [] { Command('Q', 'C'); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.keys();
        ASSERT_EQ(CurLineNo, LineNoOf(CurLine));
        ASSERT_TRUE(CheckLineList());
    }
    EXPECT_EQ(TextLineCount(), LineNoOf(CurLine));
}

// A recount gives way to waiting input at every 64 lines, also where the text's end is known.
int GiveWayAsked = 0;
bool GiveWayAtSecondAsk()
{
    return ++GiveWayAsked >= 2;
}
bool NeverGiveWay()
{
    return false;
}

TEST_F(CursorMoveTest, TheLineCountGivesWayToWaitingInput)
{
    std::vector<std::string> lines(5000, "text");
    SetText(lines);
    Command('Q', 'C');
    ASSERT_EQ(CurLineNo, 5000);
    int32_t n = 0;
    GiveWayAsked = 0;
    EXPECT_FALSE(CountLineNumber(Line(2500), GiveWayAtSecondAsk, &n));
    EXPECT_EQ(GiveWayAsked, 2);
    EXPECT_TRUE(CountLineNumber(Line(2500), NeverGiveWay, &n));
    EXPECT_EQ(n, 2500);
    EXPECT_TRUE(CountLineNumber(Line(2501), GiveWayAtSecondAsk, &n)) << "next to a known line";
    EXPECT_EQ(n, 2501);
}
