// Direct video output: strings, attributes, rectangles, frames, shadows and the text cursor, read
// back from the virtual adapter's video memory.
#include "pc/machine/video.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 25;

uint16_t CellWord(int row, int col)
{
    return VideoRam[(row - 1) * VideoCols + (col - 1)];
}

std::vector<uint16_t> Snapshot()
{
    return std::vector<uint16_t>(VideoRam, VideoRam + Rows * VideoCols);
}

class VideoOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine(3);
        VideoInit();
        // A screen of 'x' in attribute 07h, so that every change shows.
        FillRect(1, 1, Rows, 80, 0x07, 'x');
    }
};

TEST_F(VideoOutput, PutStringGoesOnInTheNextRowPastColumn80)
{
    PutString(3, 78, 0x1E, "ABCDE");
    EXPECT_EQ(ScreenRowText(3).substr(77), "ABC");
    EXPECT_EQ(ScreenRowText(4).substr(0, 3), "DEx");
    EXPECT_EQ(CellWord(4, 2), 0x1E00 | 'E');
    EXPECT_EQ(WritePos, (4 - 1) * 80 + (3 - 1));
    PutStringHere(0x1E, "F");
    EXPECT_EQ(CharAt(4, 3), 'F');
}

TEST_F(VideoOutput, AStringStoresEachCellAndWhatPassesTheLastCellGoesNowhere)
{
    // Long strings as well as short ones, so that every way of storing a run is crossed.
    struct Case {
        const char* what;
        int row, col;
        size_t len;
        int16_t attr;
    };
    const Case cases[] = {
        {"short, in a row", 5, 3, 7, 0x1E},
        {"long, over three rows", 5, 3, 200, 0x4F},
        {"long, keeping the attributes", 9, 71, 41, KeepAttr},
        {"past the last cell", VideoMaxRows, 70, 40, 0x1E},
        {"past the last cell, keeping the attributes", VideoMaxRows, 75, 17, KeepAttr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMachine(3);
        VideoInit();
        const unsigned cells = VideoMaxRows * VideoCols;
        for (unsigned i = 0; i < cells; ++i)
            VideoRam[i] = static_cast<uint16_t>(0x0700 | ((i * 7) & 0xFF));
        std::vector<uint16_t> before(VideoRam, VideoRam + cells);
        std::string text;
        for (size_t i = 0; i < c.len; ++i)
            text.push_back(static_cast<char>(0x80 + i % 100));
        unsigned start = static_cast<unsigned>((c.row - 1) * VideoCols + (c.col - 1));
        PutString(static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.col), c.attr, text);
        EXPECT_EQ(WritePos, static_cast<uint16_t>(start + c.len));
        for (unsigned i = 0; i < cells; ++i) {
            uint16_t want = before[i];
            if (i >= start && i < start + c.len) {
                auto ch = static_cast<uint8_t>(text[i - start]);
                want = c.attr == KeepAttr ? static_cast<uint16_t>((before[i] & 0xFF00) | ch)
                                          : static_cast<uint16_t>(c.attr << 8 | ch);
            }
            ASSERT_EQ(VideoRam[i], want) << "cell " << i;
        }
    }
}

TEST_F(VideoOutput, KeepAttrChangesOnlyTheCharacters)
{
    SetCellAttr(10, 5, 0x1F);
    SetCellAttr(10, 6, 0x4F);
    SetCellAttr(10, 7, 0x0E);
    PutString(10, 5, KeepAttr, "abc");
    EXPECT_EQ(CellWord(10, 5), 0x1F00 | 'a');
    EXPECT_EQ(CellWord(10, 6), 0x4F00 | 'b');
    EXPECT_EQ(CellWord(10, 7), 0x0E00 | 'c');
    PutChar(10, 5, KeepAttr, 'z');
    EXPECT_EQ(CellWord(10, 5), 0x1F00 | 'z');
    PutChar(10, 5, 0x30, 'q');
    EXPECT_EQ(CellWord(10, 5), 0x3000 | 'q');
}

TEST_F(VideoOutput, EmptyStringWritesNothingAndSetsWritePosToItsStart)
{
    std::vector<uint16_t> before = Snapshot();
    PutString(7, 10, 0x1E, "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(WritePos, 6 * 80 + 9);
    PutStringHere(0x1E, "ab");
    EXPECT_EQ(ScreenRowText(7).substr(9, 3), "abx");
    EXPECT_EQ(WritePos, 6 * 80 + 11);
}

TEST_F(VideoOutput, PutCharAndSetWritePosAndPutCentred)
{
    SetWritePos(2, 5);
    PutChar(20, 20, 0x0E, 'c');
    EXPECT_EQ(WritePos, 1 * 80 + 4);
    EXPECT_EQ(CellWord(20, 20), 0x0E00 | 'c');

    PutCentred(5, 40, 0x07, "12345");
    EXPECT_EQ(ScreenRowText(5).substr(36, 7), "x12345x");
    PutCentred(6, 40, 0x07, "1234");
    EXPECT_EQ(ScreenRowText(6).substr(36, 6), "x1234x");
}

TEST_F(VideoOutput, LongStringsAreCutAt255Characters)
{
    PutString(1, 1, 0x07, std::string(300, 'y'));
    EXPECT_EQ(WritePos, 255);
    EXPECT_EQ(CharAt(4, 15), 'y');
    EXPECT_EQ(CharAt(4, 16), 'x');
}

TEST_F(VideoOutput, EmptyRectanglesChangeNothing)
{
    struct Case {
        const char* Label;
        uint8_t Height, Width;
    };
    const Case cases[] = {{"height 0", 0, 5}, {"width 0", 5, 0}, {"both 0", 0, 0}};
    std::vector<uint16_t> before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        SetAttr(5, 5, c.Height, c.Width, 0x4F);
        FillRect(5, 5, c.Height, c.Width, 0x4F, '#');
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(VideoOutput, SetAttrAndFillRectCoverExactlyTheRectangle)
{
    SetAttr(3, 4, 2, 3, 0x4F);
    FillRect(10, 70, 3, 11, 0x1B, '#');
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= 80; ++col) {
            bool inAttr = row >= 3 && row <= 4 && col >= 4 && col <= 6;
            bool inFill = row >= 10 && row <= 12 && col >= 70;
            uint16_t want = inFill ? (0x1B00 | '#') : inAttr ? (0x4F00 | 'x') : (0x0700 | 'x');
            ASSERT_EQ(CellWord(row, col), want) << "row " << row << " col " << col;
        }
    }
}

TEST_F(VideoOutput, SaveRectKeepsCellWordsRowAfterRowAndRestoreRectPutsThemBack)
{
    PutString(8, 20, 0x1F, "abcd");
    PutString(9, 20, 0x4F, "efgh");
    std::vector<uint16_t> before = Snapshot();
    // The box of a frame around the two rows: rows 7-10, columns 19-24.
    uint16_t buf[4 * 6];
    SaveRect(7, 19, 4, 6, buf);
    EXPECT_EQ(buf[0], 0x0700 | 'x');
    EXPECT_EQ(buf[6 + 1], 0x1F00 | 'a');
    EXPECT_EQ(buf[6 + 4], 0x1F00 | 'd');
    EXPECT_EQ(buf[12 + 1], 0x4F00 | 'e');
    EXPECT_EQ(buf[12 + 4], 0x4F00 | 'h');

    DrawFrame(7, 19, 2, 4, 0x70, 2, ' ');
    EXPECT_NE(Snapshot(), before);
    RestoreRect(7, 19, 4, 6, buf);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VideoOutput, DrawFrameDrawsTheEdgesAndFillsTheInterior)
{
    DrawFrame(5, 10, 3, 20, 0x1F, 1, ' ');
    EXPECT_EQ(ScreenRowText(5).substr(8, 24), "x\xDA" + std::string(20, '\xC4') + "\xBFx");
    for (int row = 6; row <= 8; ++row)
        EXPECT_EQ(ScreenRowText(row).substr(8, 24), "x\xB3" + std::string(20, ' ') + "\xB3x");
    EXPECT_EQ(ScreenRowText(9).substr(8, 24), "x\xC0" + std::string(20, '\xC4') + "\xD9x");
    EXPECT_EQ(ScreenRowText(4).substr(8, 24), std::string(24, 'x'));
    EXPECT_EQ(ScreenRowText(10).substr(8, 24), std::string(24, 'x'));
    EXPECT_EQ(AttrAt(5, 10), 0x1F);
    EXPECT_EQ(AttrAt(7, 20), 0x1F);
    EXPECT_EQ(AttrAt(9, 31), 0x1F);
    EXPECT_EQ(AttrAt(9, 32), 0x07);
}

TEST_F(VideoOutput, DrawFrameWithFillZeroKeepsTheInterior)
{
    DrawFrame(5, 10, 3, 20, 0x1F, 1, 0);
    for (int row = 6; row <= 8; ++row) {
        EXPECT_EQ(ScreenRowText(row).substr(10, 20), std::string(20, 'x'));
        EXPECT_EQ(AttrAt(static_cast<uint8_t>(row), 11), 0x07);
    }
    EXPECT_EQ(CharAt(6, 10), 0xB3);
}

TEST_F(VideoOutput, EachStyleUsesItsOwnSixCharacters)
{
    for (uint8_t style = 1; style <= 4; ++style) {
        SCOPED_TRACE(style);
        DrawFrame(2, 2, 1, 1, 0x07, style, 0);
        const uint8_t* c = FrameStyles[style];
        EXPECT_EQ(CharAt(2, 2), c[0]);
        EXPECT_EQ(CharAt(2, 3), c[1]);
        EXPECT_EQ(CharAt(2, 4), c[2]);
        EXPECT_EQ(CharAt(3, 2), c[3]);
        EXPECT_EQ(CharAt(3, 4), c[3]);
        EXPECT_EQ(CharAt(4, 4), c[4]);
        EXPECT_EQ(CharAt(4, 2), c[5]);
        EXPECT_EQ(CharAt(4, 3), c[1]);
    }
}

TEST_F(VideoOutput, StyleZeroFillsTheRectangleItselfOrDoesNothing)
{
    std::vector<uint16_t> before = Snapshot();
    DrawFrame(5, 10, 3, 20, 0x1F, 0, 0);
    EXPECT_EQ(Snapshot(), before);

    DrawFrame(5, 10, 3, 20, 0x1F, 0, '.');
    EXPECT_EQ(ScreenRowText(4).substr(8, 23), std::string(23, 'x'));
    for (int row = 5; row <= 7; ++row)
        EXPECT_EQ(ScreenRowText(row).substr(8, 23), "x" + std::string(20, '.') + "xx");
    EXPECT_EQ(ScreenRowText(8).substr(8, 23), std::string(23, 'x'));
}

TEST(ShadowAttr, DarkensTheForegroundAndDropsTheBackground)
{
    struct Case {
        uint8_t Attr, Shadow;
    };
    const Case cases[] = {{0x1F, 0x07}, {0x4F, 0x07}, {0x0E, 0x06},
                          {0x09, 0x01}, {0x78, 0x08}, {0x07, 0x07}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadowAttr(c.Attr), c.Shadow) << std::hex << int(c.Attr);
}

TEST_F(VideoOutput, DrawShadowShadesTwoColumnsRightAndOneRowBelowTheFrame)
{
    const int T = 6, L = 20, H = 4, W = 10;
    SetAttr(1, 1, Rows, 80, 0x1F);
    DrawFrame(T - 1, L - 1, H, W, 0x1F, 2, ' ');
    std::vector<uint16_t> before = Snapshot();
    DrawShadow(T, L, H, W);
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= 80; ++col) {
            bool right = row >= T && row <= T + H + 1 && (col == L + W + 1 || col == L + W + 2);
            bool below = row == T + H + 1 && col >= L + 1 && col <= L + W;
            uint16_t old = before[(row - 1) * VideoCols + (col - 1)];
            uint16_t want = (right || below) ? static_cast<uint16_t>(0x0700 | (old & 0xFF)) : old;
            ASSERT_EQ(CellWord(row, col), want) << "row " << row << " col " << col;
        }
    }
}

TEST(CursorShape, DecodesFirstLineLowAndLastLineHigh)
{
    struct Case {
        int16_t Shape;
        uint8_t First, Last;
    };
    const Case cases[] = {{0x76, 6, 7}, {0xCB, 11, 12}, {1, 1, 0}, {0xC6, 6, 12}};
    ResetMachine(3);
    VideoInit();
    for (const Case& c : cases) {
        SetCursorShape(c.Shape);
        EXPECT_EQ(BiosCursorFirstLine, c.First) << std::hex << c.Shape;
        EXPECT_EQ(BiosCursorLastLine, c.Last) << std::hex << c.Shape;
    }
}

TEST(CursorShape, HiddenCursorMovesTheCursorPastColumn80OnlyInMonochrome)
{
    struct Case {
        uint8_t Mode;
        uint8_t WantCol0;
    };
    const Case cases[] = {{2, 4}, {3, 4}, {7, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        ResetMachine(c.Mode);
        VideoInit();
        SetCursorPos(10, 5);
        EXPECT_EQ(BiosCursorRow, 9);
        EXPECT_EQ(BiosCursorCol, 4);
        SetCursorShape(HiddenCursor);
        EXPECT_EQ(BiosCursorFirstLine, 1);
        EXPECT_EQ(BiosCursorLastLine, 0);
        EXPECT_EQ(BiosCursorRow, c.Mode == 7 ? 0 : 9);
        EXPECT_EQ(BiosCursorCol, c.WantCol0);
    }
}

TEST(VideoSegment, MonochromeOutputLandsInTheMonochromeAdapter)
{
    ResetMachine(7);
    VideoInit();
    PutString(1, 1, 0x07, "mono");
    EXPECT_EQ(ScreenRowText(1).substr(0, 4), "mono");
}

} // namespace
