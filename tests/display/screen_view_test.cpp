#include "display/screen_view.h"
#include "input/mouse_driver.h"
#include "pc/machine/heap.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

uint8_t AttrOf(int row, int col)
{
    return static_cast<uint8_t>(VideoRam[(row - 1) * VideoCols + col - 1] >> 8);
}

// The attributes of columns 1..80 of a row, as a string of 'N' (NormalAttr), 'B' (BlockAttr)
// and '?' (anything else), so a failing row shows where it goes wrong.
std::string RowAttrs(int row)
{
    std::string attrs;
    for (int col = 1; col <= VideoCols; ++col) {
        uint8_t a = AttrOf(row, col);
        attrs.push_back(a == NormalAttr ? 'N' : a == BlockAttr ? 'B' : '?');
    }
    return attrs;
}

std::string Runs(int normal1, int block, int normal2)
{
    return std::string(normal1, 'N') + std::string(block, 'B') + std::string(normal2, 'N');
}

// Columns from..to (1-based, inclusive) of a screen row.
std::string RowCols(int row, int from, int to)
{
    return ScreenRowText(row).substr(from - 1, to - from + 1);
}

void StoreText(LineRec* line, const std::string& s)
{
    ASSERT_TRUE(GrowLine(line, static_cast<int16_t>(s.size())));
    ChangeText(line)[0] = static_cast<uint8_t>(s.size());
    std::memcpy(ChangeText(line) + 1, s.data(), s.size());
}

// Replaces the one empty line of a fresh editor by the given lines; the cursor stays on the
// first line, column 1. Returns the lines in order.
std::vector<LineRec*> SetText(const std::vector<std::string>& texts)
{
    std::vector<LineRec*> lines{TopLine};
    StoreText(TopLine, texts[0]);
    for (size_t i = 1; i < texts.size(); ++i) {
        LineRec* line = NewLine(static_cast<int16_t>(texts[i].size()));
        EXPECT_NE(line, nullptr);
        StoreText(line, texts[i]);
        line->Prev = lines.back();
        lines.back()->Next = line;
        lines.push_back(line);
    }
    return lines;
}

// The line-position pattern "0123456789" repeated: position p holds the digit (p - 1) % 10.
std::string DigitLine(int length)
{
    std::string s;
    for (int p = 1; p <= length; ++p)
        s.push_back(static_cast<char>('0' + (p - 1) % 10));
    return s;
}

std::string Blanks(int n)
{
    return std::string(n, ' ');
}

class ScreenViewTest : public EditorTest {};

// ---- status line ----

TEST_F(ScreenViewTest, StatusLineAfterStartShowsEveryFieldAtItsColumn)
{
    RunEditor();
    std::string row = ScreenRowText(1);
    EXPECT_EQ(row.substr(0, 10), "*NEW FILE*");
    EXPECT_EQ(RowCols(1, 18, 26), "F10: menu");
    EXPECT_EQ(RowCols(1, 30, 34), "1..80");
    EXPECT_EQ(RowCols(1, 38, 42), "Free:");
    EXPECT_EQ(RowCols(1, 52, 55), "Lin.");
    EXPECT_EQ(RowCols(1, 57, 58), "1 ");
    EXPECT_EQ(RowCols(1, 62, 65), "Col.");
    EXPECT_EQ(RowCols(1, 66, 67), "1 ");
    EXPECT_EQ(RowCols(1, 72, 73), "  ");
    EXPECT_EQ(RowCols(1, 75, 77), "INS");
    EXPECT_EQ(RowAttrs(1), std::string(80, 'N'));
}

TEST_F(ScreenViewTest, LongFileNameShowsBetweenTheLaterFields)
{
    FileName = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; // 40 characters
    CurLineNo = 7;
    CurCol = 123;
    DrawStatus();
    EXPECT_EQ(RowCols(1, 1, 17), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(RowCols(1, 18, 26), "F10: menu");
    EXPECT_EQ(RowCols(1, 27, 29), FileName.substr(26, 3));
    EXPECT_EQ(RowCols(1, 30, 34), "1..80");
    EXPECT_EQ(RowCols(1, 35, 37), FileName.substr(34, 3));
    EXPECT_EQ(RowCols(1, 38, 40), "Fre");
    EXPECT_EQ(RowCols(1, 57, 58), "7 ");
    EXPECT_EQ(RowCols(1, 66, 69), "123 ");
}

TEST_F(ScreenViewTest, StatusLineIndicatorsAndMargins)
{
    struct Case {
        const char* Label;
        bool Auto;
        bool Insert;
        int16_t Left;
        int16_t Right;
        const char* Cols30To37;
        const char* Cols72To80;
    };
    const Case cases[] = {
        {"both off", false, false, 1, 80, "1..80   ", "         "},
        {"auto-indent only", true, false, 1, 80, "1..80   ", "AI       "},
        {"insert only", false, true, 1, 80, "1..80   ", "   INS   "},
        {"both on, wide margins", true, true, 120, 255, "120..255", "AI INS   "},
    };
    for (const Case& c : cases) {
        AutoIndent = c.Auto;
        InsertMode = c.Insert;
        LeftMargin = c.Left;
        RightMargin = c.Right;
        DrawStatus();
        EXPECT_EQ(RowCols(1, 30, 37), c.Cols30To37) << c.Label;
        EXPECT_EQ(RowCols(1, 72, 80), c.Cols72To80) << c.Label;
    }
}

// Line numbers of six and seven digits show whole; the fields after them move right only as far
// as they must, and never past column 80.
TEST_F(ScreenViewTest, LongLineNumbersShowWholeAndTheFieldsAfterThemMoveAsLittleAsTheyCan)
{
    struct Case {
        int32_t LineNo;
        int16_t Col;
        bool Auto;
        const char* Cols52To80;
    };
    const Case cases[] = {
        {1, 1, true, "Lin. 1    Col.1     AI INS   "},
        {99999, 61, true, "Lin. 99999Col.61    AI INS   "},
        {150000, 61, true, "Lin. 150000Col.61   AI INS   "},
        {150000, 255, false, "Lin. 150000Col.255     INS   "},
        {1000000, 1, true, "Lin. 1000000Col.1   AI INS   "},
        {1000000, 255, true, "Lin. 1000000Col.255 AI INS   "},
        {1000000, 2550, true, "Lin. 1000000Col.2550 AI INS  "},
        {8388608, 32767, true, "Lin. 8388608Col.32767 AI INS "},
        {8388608, 32767, false, "Lin. 8388608Col.32767  INS   "},
        {12345, 32767, true, "Lin. 12345Col.32767 AI INS   "},
    };
    InsertMode = true;
    for (const Case& c : cases) {
        CurLineNo = c.LineNo;
        CurCol = c.Col;
        AutoIndent = c.Auto;
        DrawStatus();
        EXPECT_EQ(RowCols(1, 52, 80), c.Cols52To80) << c.LineNo << ", column " << c.Col;
        EXPECT_EQ(RowCols(1, 38, 51).substr(0, 6), "Free: ");
    }
}

TEST_F(ScreenViewTest, FreeMemoryRoundsTowardZero)
{
    struct Case {
        const char* Label;
        int64_t Free;
        const char* Shown; // columns 44..51
    };
    const Case cases[] = {
        {"one byte short of 5 KB", 5 * 1024 - 1, "0       "},
        {"exactly 5 KB", 5 * 1024, "1       "},
        {"one byte more than 3 KB", 3 * 1024 + 1, "0       "},
        {"exactly 3 KB", 3 * 1024, "-1      "},
        {"nothing free", 0, "-4      "},
    };
    for (const Case& c : cases) {
        size_t take = static_cast<size_t>(TotalFree() - c.Free);
        void* block = HeapAlloc(take);
        ASSERT_NE(block, nullptr) << c.Label;
        ASSERT_EQ(TotalFree(), c.Free) << c.Label;
        DrawStatus();
        EXPECT_EQ(RowCols(1, 44, 51), c.Shown) << c.Label;
        HeapFree(block, take);
    }
}

// Asked for again with the same fields, the status line is drawn again wherever something else
// has written over it since: in video memory, in the shadow row, or in both.
TEST_F(ScreenViewTest, StatusLineAskedForAgainStandsWhateverWroteOverIt)
{
    struct Case {
        const char* Label;
        bool Video, Shadow;
    };
    const Case cases[] = {
        {"nothing written over", false, false},
        {"video memory written over", true, false},
        {"the shadow row written over", false, true},
        {"both written over", true, true},
    };
    DrawStatus();
    std::string status = ScreenRowText(1);
    uint16_t shadow[CellsPerRow];
    std::memcpy(shadow, ShadowScreen[0], sizeof shadow);
    for (const Case& c : cases) {
        if (c.Video)
            for (int col = 0; col < VideoCols; ++col)
                VideoRam[col] = 0x7041; // 'A' in another colour
        if (c.Shadow)
            ShadowScreen[0][5] = 0x0E42;
        DrawStatus();
        EXPECT_EQ(ScreenRowText(1), status) << c.Label;
        EXPECT_EQ(RowAttrs(1), std::string(80, 'N')) << c.Label;
        EXPECT_EQ(std::memcmp(ShadowScreen[0], shadow, sizeof shadow), 0) << c.Label;
    }
    // A changed field is drawn, the rest as it was.
    CurCol = 42;
    DrawStatus();
    EXPECT_EQ(RowCols(1, 66, 68), "42 ");
    EXPECT_EQ(RowCols(1, 1, 65), status.substr(0, 65));
}

// ---- line number ----

TEST_F(ScreenViewTest, StepLineNoShowsTheNewNumberAtOnce)
{
    CurLineNo = 5;
    StepLineNo(-1);
    EXPECT_EQ(CurLineNo, 4);
    EXPECT_EQ(RowCols(1, 57, 58), "4 ");
    StepLineNo(1);
    StepLineNo(1);
    EXPECT_EQ(RowCols(1, 57, 58), "6 ");
}

TEST_F(ScreenViewTest, CountLineNoCountsUpToTheCursorLineUnlessInputWaits)
{
    std::vector<LineRec*> lines = SetText({"a", "b", "c", "d"});
    CurLine = lines[2];
    CurLineNo = 0;
    CountLineNo();
    EXPECT_EQ(CurLineNo, 3);

    CurLine = lines[3];
    PushKey('x');
    CountLineNo();
    EXPECT_EQ(CurLineNo, 3) << "a waiting key leaves the old number";
}

// ---- horizontal scroll ----

TEST(AdjustLeftCol, ScrollsOnlyAsFarAsTheCursorNeeds)
{
    struct Case {
        const char* Label;
        int16_t CurColIn;
        int16_t LeftColIn;
        int16_t LeftColOut;
    };
    const Case cases[] = {
        {"inside the first 80", 80, 1, 1},
        {"one past the window", 81, 1, 2},
        {"position 100", 100, 1, 21},
        {"back to position 10", 10, 21, 10},
        {"within the scrolled window", 50, 21, 21},
        {"last-but-one column stays", 99, 21, 21},
        {"last column stays", 100, 21, 21},
        {"past the scrolled window", 101, 21, 22},
        {"left of the window", 1, 200, 1},
        {"255 from 1", 255, 1, 176},
    };
    for (const Case& c : cases) {
        CurCol = c.CurColIn;
        LeftCol = c.LeftColIn;
        TextWidth = 80;
        AdjustLeftCol();
        EXPECT_EQ(LeftCol, c.LeftColOut) << c.Label;
    }
}

TEST_F(ScreenViewTest, CursorAtPosition100ShowsPositions21To100AndBack)
{
    SetText({DigitLine(120), DigitLine(120), "short"});
    CurCol = 100;
    RedrawNeeded = true;
    RunEditor();
    EXPECT_EQ(LeftCol, 21);
    EXPECT_EQ(BiosCursorCol + 1, 80);
    EXPECT_EQ(ScreenRowText(3), DigitLine(100).substr(20));
    EXPECT_EQ(ScreenRowText(4), DigitLine(100).substr(20));
    EXPECT_EQ(ScreenRowText(5), Blanks(80)) << "a short line shows nothing from position 21 on";

    CurCol = 10;
    RedrawNeeded = true;
    RunEditor();
    EXPECT_EQ(LeftCol, 10);
    EXPECT_EQ(BiosCursorCol + 1, 1);
    EXPECT_EQ(ScreenRowText(3), DigitLine(89).substr(9));
}

// ---- block highlighting ----

TEST_F(ScreenViewTest, BlockHighlightFollowsTheMarkColumns)
{
    struct Case {
        const char* Label;
        int16_t Left;
        int16_t EndCol;
        std::string First, Middle, Last;
    };
    const Case cases[] = {
        {"left column 1", 1, 12, Runs(4, 76, 0), Runs(0, 80, 0), Runs(0, 12, 68)},
        {"left column 30", 30, 12, Runs(0, 80, 0), Runs(0, 80, 0), Runs(80, 0, 0)},
        {"end mark in column 1", 1, 0, Runs(4, 76, 0), Runs(0, 80, 0), Runs(80, 0, 0)},
        {"end at the window's last column", 1, 80, Runs(4, 76, 0), Runs(0, 80, 0), Runs(0, 80, 0)},
    };
    for (const Case& c : cases) {
        StartEditor();
        std::vector<LineRec*> lines =
            SetText({"before", DigitLine(150), DigitLine(150), DigitLine(150), "after"});
        BlockBegin = lines[1];
        BlockBeginCol = 5;
        BlockEnd = lines[3];
        BlockEndCol = c.EndCol;
        BlockHidden = false;
        for (int i = 1; i <= 3; ++i)
            lines[static_cast<size_t>(i)]->Flags = BlockFlag;
        LeftCol = c.Left;
        Redraw();
        EXPECT_EQ(RowAttrs(3), Runs(80, 0, 0)) << c.Label;
        EXPECT_EQ(RowAttrs(4), c.First) << c.Label;
        EXPECT_EQ(RowAttrs(5), c.Middle) << c.Label;
        EXPECT_EQ(RowAttrs(6), c.Last) << c.Label;
        EXPECT_EQ(RowAttrs(7), Runs(80, 0, 0)) << c.Label;
    }
}

TEST_F(ScreenViewTest, OneLineBlockGetsBothEnds)
{
    std::vector<LineRec*> lines = SetText({DigitLine(40)});
    BlockBegin = BlockEnd = lines[0];
    BlockBeginCol = 3;
    BlockEndCol = 6;
    lines[0]->Flags = BlockFlag;
    Redraw();
    EXPECT_EQ(RowAttrs(3), Runs(2, 4, 74));
}

// ---- redraw ----

TEST_F(ScreenViewTest, ShortTextLeavesBlankNormalRowsBelowIt)
{
    SetText({"one", "two"});
    std::string menuBar = ScreenRowText(2);
    Redraw();
    EXPECT_EQ(ScreenRowText(3), "one" + Blanks(77));
    EXPECT_EQ(ScreenRowText(4), "two" + Blanks(77));
    for (int row = 5; row <= 25; ++row) {
        EXPECT_EQ(ScreenRowText(row), Blanks(80)) << "row " << row;
        EXPECT_EQ(RowAttrs(row), Runs(80, 0, 0)) << "row " << row;
    }
    EXPECT_EQ(ScreenRowText(2), menuBar) << "the menu bar is not touched";
}

// A shadow row takes the string's first 80 characters, each with the attribute, and blanks in
// that attribute past a shorter string's end; flushed, video memory shows the same cells.
TEST_F(ScreenViewTest, AShadowRowHoldsTheStringCutOrFilledTo80Cells)
{
    for (int length : {0, 1, 15, 16, 17, 79, 80, 81, 300}) {
        SCOPED_TRACE(length);
        std::string s;
        for (int i = 0; i < length; ++i)
            s.push_back(static_cast<char>(0x80 + i % 0x7F)); // high codes, no blank among them
        PutShadowRow(s, 7, 0x4E);
        FlushShadowRow(7);
        for (int col = 1; col <= 80; ++col) {
            auto ch = static_cast<uint8_t>(col <= length ? s[col - 1] : ' ');
            auto want = static_cast<uint16_t>(0x4E00 | ch);
            ASSERT_EQ(ShadowScreen[6][col - 1], want) << "column " << col;
            ASSERT_EQ(VideoRam[6 * VideoCols + col - 1], want) << "column " << col;
        }
    }
}

TEST_F(ScreenViewTest, RedrawGivesWayToAWaitingKey)
{
    SetText({"first", "second"});
    for (int i = 2 * VideoCols; i < 25 * VideoCols; ++i)
        VideoRam[i] = static_cast<uint16_t>(0x0700 | 'X');
    CurLineNo = 42;
    MouseShow();
    PushKey('k');
    Redraw();
    EXPECT_EQ(RowCols(1, 57, 58), "42") << "the status line is drawn before the first row";
    for (int row = 3; row <= 25; ++row)
        EXPECT_EQ(ScreenRowText(row), std::string(80, 'X')) << "row " << row;
    EXPECT_FALSE(MouseShown) << "the pointer stays hidden after a redraw cut short";

    EXPECT_EQ(PopKey(), 'k');
    Redraw();
    EXPECT_EQ(ScreenRowText(3), "first" + Blanks(75));
    EXPECT_EQ(ScreenRowText(25), Blanks(80));
    EXPECT_EQ(MouseShown, MousePresent);
}

TEST(ScreenRows, TheWindowReachesTheLastRow)
{
    for (uint8_t rows : {uint8_t{14}, uint8_t{24}, uint8_t{40}, uint8_t{100}}) {
        StartEditor(3, rows);
        ASSERT_EQ(WinBottom, rows);
        std::vector<std::string> texts;
        for (int i = 1; i <= 30; ++i)
            texts.push_back("line " + std::to_string(i));
        SetText(texts);
        for (int row = 3; row <= rows; ++row)
            VideoRam[(row - 1) * VideoCols] = static_cast<uint16_t>(0x0700 | 'X');
        Redraw();
        int shown = std::min(30, rows - 2);
        for (int row = 3; row <= rows; ++row) {
            std::string expected =
                row - 2 <= shown ? "line " + std::to_string(row - 2) : std::string();
            expected.resize(80, ' ');
            EXPECT_EQ(ScreenRowText(row), expected) << rows << " rows, row " << row;
            EXPECT_EQ(RowAttrs(row), Runs(80, 0, 0)) << rows << " rows, row " << row;
        }
        EXPECT_EQ(RowCols(1, 18, 26), "F10: menu") << rows << " rows";
    }
}

} // namespace
