// The terminal output: frames rendered by difference into a real terminal emulator
// (libvterm) must show exactly the PC's cells, colours and cursor, whatever changed.
#include "pc/machine/cp437.h"
#include "pc/terminal/terminal_output.h"
#include "support/vterm_emulator.h"

#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include <locale.h>
#include <random>
#include <string>

namespace {

struct Shown {
    uint32_t Ch;
    int Fg, Bg; // palette index, -2 default
    bool Bold, Underline, Reverse;
};

int IndexOf(const VTermColor& c, bool fg)
{
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return -2;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return -3;
}

Shown CellOf(Emulator* e, int row, int col)
{
    VTermScreenCell cell;
    vterm_screen_get_cell(e->Screen, VTermPos{row, col}, &cell);
    return {cell.chars[0] == 0 ? ' ' : cell.chars[0],
            IndexOf(cell.fg, true),
            IndexOf(cell.bg, false),
            cell.attrs.bold != 0,
            cell.attrs.underline != 0,
            cell.attrs.reverse != 0};
}

int AnsiOf(int pc)
{
    return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2;
}

// What a 16-colour terminal must show for a PC cell.
void ExpectCell(Emulator* e, int row, int col, uint16_t cell)
{
    SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
    Shown s = CellOf(e, row, col);
    uint8_t ch = cell & 0xFF;
    uint32_t want = ch == 0 || ch == 0xFF ? ' ' : Cp437Unicode[ch];
    ASSERT_EQ(s.Ch, want);
    int fg = cell >> 8 & 0x0F, bg = cell >> 12;
    ASSERT_EQ(s.Fg, (fg & 8) + AnsiOf(fg & 7));
    ASSERT_EQ(s.Bg, (bg & 8) + AnsiOf(bg & 7));
}

class TerminalOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildTerminalLook(&Look, 16, true);
        ForgetShownScreen(&ShownScreen);
        std::memset(&Frame, 0, sizeof Frame);
        Frame.Rows = 25;
        for (int i = 0; i < VideoMaxRows * VideoCols; ++i)
            Frame.Cells[i] = 0x0720;
        Frame.Shape = TerminalCursorShape::Block;
    }
    void TearDown() override { CloseEmulator(&Emu); }
    std::string Render(int termRows = 25, int termCols = 80)
    {
        std::string out;
        RenderTerminalFrame(&ShownScreen, Frame, Look, termRows, termCols, &out);
        Feed(&Emu, out);
        return out;
    }
    void ExpectScreen()
    {
        for (int r = 0; r < Frame.Rows && r < Emu.Rows; ++r)
            for (int c = 0; c < VideoCols && c < Emu.Cols; ++c)
                ExpectCell(&Emu, r, c, Frame.Cells[r * VideoCols + c]);
        // Beside the screen the PC's black (ANSI 0), the terminal's default in mode 7.
        for (int r = 0; r < Emu.Rows; ++r)
            for (int c = VideoCols; c < Emu.Cols; ++c)
                ASSERT_EQ(CellOf(&Emu, r, c).Bg, Frame.Mono ? -2 : 0)
                    << "beyond column 80, row " << r;
    }
    void Put(int row, int col, const char* text, uint8_t attr)
    {
        for (int i = 0; text[i] != 0; ++i)
            Frame.Cells[row * VideoCols + col + i] =
                static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
    }
    TerminalLookRec Look;
    TerminalShownRec ShownScreen;
    TerminalFrameRec Frame;
    Emulator Emu{};
};

TEST_F(TerminalOutput, EveryCodeShowsItsCodePage437Character)
{
    OpenEmulator(&Emu, 25, 80);
    for (int code = 0; code < 256; ++code)
        Frame.Cells[(code / 64) * VideoCols + code % 64] = static_cast<uint16_t>(0x1E00 | code);
    std::string out = Render();
    ExpectScreen();
    // No byte of the text reaches the terminal as a control code: the only ones are the
    // output's own (Esc, and CR and BS as cursor moves).
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(out[i]);
        if (b < 0x20) {
            ASSERT_TRUE(b == 0x1B || b == '\r' || b == '\b') << "control byte at " << i;
        }
    }
}

TEST_F(TerminalOutput, AttributesMapToColoursInThePcOrder)
{
    OpenEmulator(&Emu, 25, 80);
    for (int attr = 0; attr < 256; ++attr)
        Frame.Cells[(attr / 80) * VideoCols + attr % 80] = static_cast<uint16_t>(attr << 8 | 'x');
    Render();
    ExpectScreen();
    // The PC's blue (1) is ANSI's blue (4), its brown (6) ANSI's yellow (3).
    EXPECT_EQ(CellOf(&Emu, 0, 0x01).Fg, 4);
    EXPECT_EQ(CellOf(&Emu, 0, 0x06).Fg, 3);
    EXPECT_EQ(CellOf(&Emu, 0, 0x0E).Fg, 11);
    EXPECT_EQ(CellOf(&Emu, 0, 0x4F).Bg, 1);
}

TEST_F(TerminalOutput, EightColourTerminalShowsBrightAsBold)
{
    BuildTerminalLook(&Look, 8, true);
    OpenEmulator(&Emu, 25, 80);
    Put(0, 0, "hi", 0x1E);
    Put(0, 2, "lo", 0x96);
    Render();
    Shown s = CellOf(&Emu, 0, 0);
    EXPECT_EQ(s.Fg, 3);
    EXPECT_EQ(s.Bg, 4);
    EXPECT_TRUE(s.Bold);
    s = CellOf(&Emu, 0, 2);
    EXPECT_EQ(s.Fg, 3);
    EXPECT_EQ(s.Bg, 4); // no bright backgrounds with 8 colours
    EXPECT_FALSE(s.Bold);
}

TEST_F(TerminalOutput, MonochromeFollowsTheAdaptersRules)
{
    struct MonoCase {
        const char* what;
        uint8_t attr;
        bool bold, underline, reverse, blank;
    };
    const MonoCase cases[] = {
        {"normal", 0x07, false, false, false, false},
        {"intense", 0x0F, true, false, false, false},
        {"underline", 0x01, false, true, false, false},
        {"intense underline", 0x09, true, true, false, false},
        {"reverse", 0x70, false, false, true, false},
        {"reverse any fg", 0x7F, true, false, true, false},
        {"invisible", 0x00, false, false, false, true},
    };
    OpenEmulator(&Emu, 25, 80);
    Frame.Mono = true;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        Frame.Cells[i] = static_cast<uint16_t>(cases[i].attr << 8 | 'M');
    Render();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].what);
        Shown s = CellOf(&Emu, 0, static_cast<int>(i));
        EXPECT_EQ(s.Bold, cases[i].bold);
        EXPECT_EQ(s.Underline, cases[i].underline);
        EXPECT_EQ(s.Reverse, cases[i].reverse);
        EXPECT_EQ(s.Ch, cases[i].blank ? U' ' : U'M');
        EXPECT_EQ(s.Fg, -2);
        EXPECT_EQ(s.Bg, -2);
    }
}

// Found by fuzzing against the emulator: the same cells in mode 7 look different, and a frame
// of fewer rows left the old rows standing below it.
TEST_F(TerminalOutput, AnotherModeOrRowCountIsPaintedAfresh)
{
    OpenEmulator(&Emu, 50, 80);
    Frame.Rows = 50;
    Put(40, 0, "row forty", 0x1F);
    Render(50, 80);
    ExpectScreen();
    Frame.Rows = 25;
    Render(50, 80);
    ExpectScreen();
    for (int r = 25; r < 50; ++r)
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(CellOf(&Emu, r, c).Ch, U' ') << "row " << r << " col " << c;
    Frame.Mono = true;
    Render(50, 80);
    EXPECT_EQ(CellOf(&Emu, 0, 0).Bg, -2) << "mode 7 shows the terminal's own colours";
    Frame.Mono = false;
    Render(50, 80);
    ExpectScreen();
}

TEST_F(TerminalOutput, CursorPlaceAndShape)
{
    struct ShapeCase {
        const char* what;
        uint8_t first, last;
        bool mono;
        TerminalCursorShape shape;
    };
    const ShapeCase cases[] = {
        {"colour line 6-7", 6, 7, false, TerminalCursorShape::Underline},
        {"colour half 4-7", 4, 7, false, TerminalCursorShape::Block},
        {"colour block 1-7", 1, 7, false, TerminalCursorShape::Block},
        {"hidden 1-0", 1, 0, false, TerminalCursorShape::Hidden},
        {"bit 5 hides", 0x26, 7, false, TerminalCursorShape::Hidden},
        {"mono line 11-12", 11, 12, true, TerminalCursorShape::Underline},
        {"mono half 6-12", 6, 12, true, TerminalCursorShape::Block},
        {"mono block 1-12", 1, 12, true, TerminalCursorShape::Block},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CursorShapeOf(c.first, c.last, c.mono), c.shape);
    }
    OpenEmulator(&Emu, 25, 80);
    Frame.CursorRow = 4;
    Frame.CursorCol = 9;
    Frame.Shape = TerminalCursorShape::Underline;
    Render();
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Emu.Vt), &pos);
    EXPECT_EQ(pos.row, 4);
    EXPECT_EQ(pos.col, 9);
    EXPECT_EQ(Emu.CursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_TRUE(Emu.CursorVisible);
    Frame.Shape = TerminalCursorShape::Block;
    Render();
    EXPECT_EQ(Emu.CursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    Frame.Shape = TerminalCursorShape::Hidden;
    Render();
    EXPECT_FALSE(Emu.CursorVisible);
    // A cursor off the screen (monochrome's hidden cursor at column 81) is hidden too.
    Frame.Shape = TerminalCursorShape::Block;
    Frame.CursorCol = 80;
    Render();
    EXPECT_FALSE(Emu.CursorVisible);
}

TEST_F(TerminalOutput, NothingChangedWritesNothing)
{
    OpenEmulator(&Emu, 25, 80);
    Put(3, 5, "Hello", 0x1E);
    Render();
    EXPECT_EQ(Render(), "");
}

TEST_F(TerminalOutput, TypedCharacterInsideALineUsesInsert)
{
    OpenEmulator(&Emu, 25, 80);
    Put(5, 0, "The quick brown fox jumps over the lazy dog", 0x0E);
    Render();
    Put(5, 10, "Xbrown fox jumps over the lazy dog", 0x0E);
    std::string out = Render();
    EXPECT_NE(out.find("\x1b[@"), std::string::npos);
    ExpectScreen();
    // Deleting it again pulls the tail back.
    Put(5, 10, "brown fox jumps over the lazy dog", 0x0E);
    Frame.Cells[5 * VideoCols + 43] = 0x0720;
    out = Render();
    EXPECT_NE(out.find("\x1b[P"), std::string::npos);
    ExpectScreen();
}

TEST_F(TerminalOutput, MovedRowsScrollInTheTerminal)
{
    OpenEmulator(&Emu, 25, 80);
    for (int r = 2; r < 25; ++r) {
        for (int c = 0; c < VideoCols; ++c)
            Frame.Cells[r * VideoCols + c] = 0x0E20;
        Put(r, 0, ("line " + std::to_string(r)).c_str(), 0x0E);
    }
    Render();
    for (int r = 2; r < 25; ++r) {
        for (int c = 0; c < VideoCols; ++c)
            Frame.Cells[r * VideoCols + c] = 0x0E20;
        Put(r, 0, ("line " + std::to_string(r + 1)).c_str(), 0x0E);
    }
    std::string out = Render();
    EXPECT_NE(out.find("\x1b[S"), std::string::npos);
    EXPECT_LT(out.size(), 80u);
    ExpectScreen();
}

// The mouse pointer's cell stays on its row while the text scrolls under it: the rows still
// scroll, and only the pointer's cell is written besides the new row.
TEST_F(TerminalOutput, RowsScrollUnderAPointerThatStays)
{
    OpenEmulator(&Emu, 25, 80);
    auto show = [&](int first) {
        for (int r = 2; r < 25; ++r) {
            for (int c = 0; c < VideoCols; ++c)
                Frame.Cells[r * VideoCols + c] = 0x0E20;
            std::string text = std::to_string(first + r) + " ";
            for (int k = 0; k < 12; ++k)
                text += static_cast<char>('a' + (first + r) * 7 % 26 + k % 3);
            Put(r, 0, text.c_str(), 0x0E);
        }
        uint16_t& pointer = Frame.Cells[2 * VideoCols];
        pointer = static_cast<uint16_t>((pointer & 0x77FF) ^ 0x7700);
    };
    show(0);
    Render();
    show(1);
    std::string out = Render();
    EXPECT_NE(out.find("\x1b[S"), std::string::npos);
    EXPECT_LT(out.size(), 60u);
    ExpectScreen();
}

// Random frames and random edits, rendered one after the other into one terminal: the
// terminal must always show the latest frame, on an 80-column and on a wider terminal.
// Erasing operations in output: ECH always, and where the terminal is wider than the screen
// the scrolls and the character insert and delete too, which move the margin's blanks.
bool ErasesInAColour(const std::string& out, bool wide)
{
    for (size_t i = 0; (i = out.find("\x1b[", i)) != std::string::npos; i += 2) {
        size_t end = out.find_first_not_of("0123456789;", i + 2);
        if (end == std::string::npos)
            break;
        char final = out[end];
        if (final == 'X' ||
            (wide && (final == 'S' || final == 'T' || final == '@' || final == 'P')))
            return true;
    }
    return false;
}

// Random edits, each frame rendered by difference: the emulator shows the latest frame, on a
// terminal of the screen's width and on a wider one, with bce and without it; without it no
// blank in a colour is erased, and the margin is painted with blanks.
TEST_F(TerminalOutput, RandomEditsAlwaysShowTheLatestFrame)
{
    for (int run = 0; run < 4; ++run) {
        int cols = run % 2 == 0 ? 80 : 100;
        Look.Bce = run < 2;
        SCOPED_TRACE(testing::Message() << cols << (Look.Bce ? " columns, bce" : " columns"));
        OpenEmulator(&Emu, 25, cols);
        ForgetShownScreen(&ShownScreen);
        std::mt19937 rng(static_cast<unsigned>(cols + run));
        const uint8_t attrs[] = {0x0E, 0x30, 0x1F, 0x4F, 0x07, 0x0A, 0x8E};
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            uint16_t* cells = Frame.Cells;
            int row = static_cast<int>(rng() % 25);
            switch (rng() % 5) {
            case 0: // a few random cells
                for (int k = 0; k < 5; ++k)
                    cells[rng() % (25 * VideoCols)] =
                        static_cast<uint16_t>(attrs[rng() % 7] << 8 | (rng() % 256));
                break;
            case 1: { // insert into a row
                int col = static_cast<int>(rng() % 70);
                std::memmove(&cells[row * VideoCols + col + 1], &cells[row * VideoCols + col],
                             static_cast<size_t>(VideoCols - 1 - col) * 2);
                cells[row * VideoCols + col] = static_cast<uint16_t>(0x0E00 | ('a' + rng() % 26));
                break;
            }
            case 2: { // delete from a row
                int col = static_cast<int>(rng() % 70);
                std::memmove(&cells[row * VideoCols + col], &cells[row * VideoCols + col + 1],
                             static_cast<size_t>(VideoCols - 1 - col) * 2);
                cells[row * VideoCols + VideoCols - 1] = 0x0E20;
                break;
            }
            case 3: { // scroll a region up or down
                int top = 2 + static_cast<int>(rng() % 5), bottom = 24;
                int shift = 1 + static_cast<int>(rng() % 3);
                if (rng() % 2) {
                    std::memmove(&cells[top * VideoCols], &cells[(top + shift) * VideoCols],
                                 static_cast<size_t>(bottom - top + 1 - shift) * VideoCols * 2);
                } else {
                    std::memmove(&cells[(top + shift) * VideoCols], &cells[top * VideoCols],
                                 static_cast<size_t>(bottom - top + 1 - shift) * VideoCols * 2);
                }
                // Sometimes a cell or two of the moved rows changes as well.
                for (int k = static_cast<int>(rng() % 4); k < 2; ++k)
                    cells[(top + static_cast<int>(rng() % static_cast<unsigned>(bottom - top))) *
                              VideoCols +
                          static_cast<int>(rng() % VideoCols)] =
                        static_cast<uint16_t>(attrs[rng() % 7] << 8 | ('a' + rng() % 26));
                break;
            }
            default: // a blank row in one colour with some text
                for (int c = 0; c < VideoCols; ++c)
                    cells[row * VideoCols + c] = static_cast<uint16_t>(attrs[rng() % 7] << 8 | ' ');
                Put(row, static_cast<int>(rng() % 60), "some text", 0x1F);
                break;
            }
            Frame.CursorRow = static_cast<int>(rng() % 25);
            Frame.CursorCol = static_cast<int>(rng() % 80);
            std::string out = Render(25, cols);
            if (!Look.Bce) {
                ASSERT_FALSE(ErasesInAColour(out, cols > VideoCols));
                // The first frame paints the margin of every row: 20 blanks, then a move on.
                int margins = 0;
                std::string margin = std::string(20, ' ') + "\x1b[";
                for (size_t at = out.find(margin); at != std::string::npos;
                     at = out.find(margin, at + 1))
                    ++margins;
                if (step == 0 && cols > VideoCols) {
                    ASSERT_GE(margins, 24);
                }
            }
            ExpectScreen();
            if (HasFatalFailure())
                return;
            VTermPos pos;
            vterm_state_get_cursorpos(vterm_obtain_state(Emu.Vt), &pos);
            ASSERT_EQ(pos.row, Frame.CursorRow) << "step " << step;
            ASSERT_EQ(pos.col, Frame.CursorCol) << "step " << step;
        }
    }
}

TEST_F(TerminalOutput, NarrowOrShortTerminalClipsTheScreen)
{
    OpenEmulator(&Emu, 20, 60);
    for (int r = 0; r < 25; ++r)
        Put(r, 0, "0123456789012345678901234567890123456789012345678901234567890123456789X", 0x1F);
    Render(20, 60);
    // Nothing past the terminal's last column lands on it.
    EXPECT_EQ(CellOf(&Emu, 0, 59).Ch, U'9');
    EXPECT_EQ(CellOf(&Emu, 19, 59).Ch, U'9');
}

TEST_F(TerminalOutput, WithoutUtf8TheLinesHaveStandIns)
{
    BuildTerminalLook(&Look, 16, false);
    EXPECT_EQ(std::string(Look.Glyphs[0xC4], Look.GlyphLen[0xC4]), "-");
    EXPECT_EQ(std::string(Look.Glyphs[0xBA], Look.GlyphLen[0xBA]), "|");
    EXPECT_EQ(std::string(Look.Glyphs[0xC9], Look.GlyphLen[0xC9]), "+");
    EXPECT_EQ(std::string(Look.Glyphs[0xDB], Look.GlyphLen[0xDB]), "#");
    EXPECT_EQ(std::string(Look.Glyphs[0x01], Look.GlyphLen[0x01]), "?");
    for (int code = 0; code < 256; ++code)
        EXPECT_TRUE(Look.GlyphLen[code] == 1 &&
                    static_cast<unsigned char>(Look.Glyphs[code][0]) >= 32 &&
                    static_cast<unsigned char>(Look.Glyphs[code][0]) < 127)
            << code;
}

} // namespace

TEST(TerminalLook, AFontsTableBringsItsCharactersButNeverControlCodes)
{
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    table[152] = U'\u03B1';     // a Greek alpha
    table[153] = 0x1B;          // Esc
    table[154] = 0x9B;          // the 8-bit CSI
    table[155] = 0xD800;        // half a surrogate pair
    table[156] = U'\U0001D49C'; // outside the basic plane: four bytes
    TerminalLookRec look;
    BuildTerminalLook(&look, 16, true, table);
    EXPECT_EQ(std::string(look.Glyphs[152], look.GlyphLen[152]), "\u03B1");
    for (int code : {153, 154, 155})
        EXPECT_EQ(std::string(look.Glyphs[code], look.GlyphLen[code]), "?") << code;
    EXPECT_EQ(std::string(look.Glyphs[156], look.GlyphLen[156]), "\U0001D49C");
    EXPECT_EQ(std::string(look.Glyphs[65], look.GlyphLen[65]), "A");
    // The blanks stay blank, since the output erases them: found by fuzzing.
    for (int code : {0, 32, 255})
        table[code] = U'X';
    BuildTerminalLook(&look, 16, true, table);
    for (int code : {0, 32, 255})
        EXPECT_EQ(std::string(look.Glyphs[code], look.GlyphLen[code]), " ") << code;
}

// A font's table that names a character of no width, or of two cells, would shift every cell
// after it on the row: such a code shows the stand-in, and all others stay.
TEST(TerminalLook, EveryCodeTakesExactlyOneCell)
{
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    const char32_t notOne[] = {0x0301, 0x200B, 0x202E, 0xFEFF, 0x2028, 0x4E00, 0x1F600};
    const char32_t one[] = {0x03B1, 0x2C80, 0x16A0, 0x0283, 0x2500, 0xF041, 0x1D49C};
    for (size_t i = 0; i < std::size(notOne); ++i) {
        table[128 + i] = notOne[i];
        table[160 + i] = one[i];
    }
    TerminalLookRec look;
    BuildTerminalLook(&look, 16, true, table);
    for (size_t i = 0; i < std::size(notOne); ++i) {
        EXPECT_EQ(std::string(look.Glyphs[128 + i], look.GlyphLen[128 + i]), "?") << i;
        char expected[4];
        std::string want(expected, static_cast<size_t>(EncodeUtf8(one[i], expected)));
        EXPECT_EQ(std::string(look.Glyphs[160 + i], look.GlyphLen[160 + i]), want) << i;
    }
    // Code page 437 itself is one cell a code throughout.
    BuildTerminalLook(&look, 16, true);
    for (int code = 1; code < 255; ++code)
        if (code != '?') {
            EXPECT_NE(std::string(look.Glyphs[code], look.GlyphLen[code]), "?") << code;
        }
}

// The look trusts code page 437 to be one cell a code and asks the C library only about a
// font's own characters: the C library agrees about every one of the code page's.
TEST(TerminalLook, CodePage437IsOneCellACodeByTheCLibrarysWidths)
{
    locale_t widths = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (widths == locale_t(0))
        GTEST_SKIP() << "no C.UTF-8 locale here";
    locale_t before = uselocale(widths);
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437Unicode[code])), 1) << code;
    uselocale(before);
    freelocale(widths);
}

TEST(TerminalLook, TheConsolesDirectToFontRangeShowsEveryCodeAsItsFontGlyph)
{
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = ConsoleDirectToFont + static_cast<char32_t>(c);
    TerminalLookRec look;
    BuildTerminalLook(&look, 16, true, table);
    EXPECT_EQ(std::string(look.Glyphs[0x41], look.GlyphLen[0x41]), "\uF041");
    EXPECT_EQ(std::string(look.Glyphs[0x98], look.GlyphLen[0x98]), "\uF098");
    EXPECT_EQ(std::string(look.Glyphs[0x1B], look.GlyphLen[0x1B]), "\uF01B") << "no Esc";
}

namespace {

std::string TitleSeen;

int OnTitle(VTermProp prop, VTermValue* val, void*)
{
    if (prop == VTERM_PROP_TITLE)
        TitleSeen = val->string;
    return 1;
}

} // namespace

// A title holds whatever codes a file name brought: every one of them shows as its character
// (or a stand-in without UTF-8), none reaches the terminal as a control code, and the
// sequence ends where it should, so that nothing after it is taken into the title.
TEST(TerminalTitle, EveryCodeShowsAsItsCharacterNeverAsAControl)
{
    std::string all;
    for (int code = 1; code < 256; ++code)
        all.push_back(static_cast<char>(code));
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "8-bit");
        TerminalLookRec look;
        BuildTerminalLook(&look, 16, utf8);
        std::string out;
        AppendTerminalTitle("scrivel - " + all, look, &out);
        ASSERT_EQ(out.substr(0, 4), "\x1b]2;");
        ASSERT_EQ(out.substr(out.size() - 2), "\x1b\\");
        std::string body = out.substr(4, out.size() - 6);
        std::string want = "scrivel - ";
        for (int code = 1; code < 256; ++code)
            want.append(look.Glyphs[code], look.GlyphLen[code]);
        EXPECT_EQ(body, want);
        for (char c : body) {
            uint8_t b = static_cast<uint8_t>(c);
            ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b);
            ASSERT_TRUE(utf8 || b < 0x80) << "8-bit byte " << int(b);
        }
        if (!utf8)
            continue;
        // A real terminal emulator takes it as the title and writes what follows as text.
        VTerm* vt = vterm_new(5, 80);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        VTermScreenCallbacks callbacks{};
        callbacks.settermprop = OnTitle;
        vterm_screen_set_callbacks(screen, &callbacks, nullptr);
        vterm_screen_reset(screen, 1);
        TitleSeen.clear();
        out += "after";
        vterm_input_write(vt, out.data(), out.size());
        EXPECT_EQ(TitleSeen.substr(0, 10), "scrivel - ");
        EXPECT_EQ(TitleSeen.substr(10, 3), "\u263A"); // code 1, the smiley
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
        EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('a'));
        vterm_free(vt);
    }
}
