// The terminal writer fuzz target: a run of frames (random cells and attributes, characters
// inserted and deleted in rows, rows scrolled, blank runs, cursor places and shapes, screen
// sizes, mode 7), each rendered by difference into libvterm, a real terminal emulator, sized as
// the terminal. After every frame the emulator must show the frame cell by cell: the character
// through the character table, the colours and looks, the cursor's place and shape; and nothing
// but the PC's black beyond the PC's screen.
#include "fuzz/fuzz_targets.h"
#include "pc/machine/cp437.h"
#include "pc/terminal/terminal_output.h"
#include "support/vterm_emulator.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A default colour as its own number, so that reverse video can swap it like any other.
constexpr int DefaultFg = -2;
constexpr int DefaultBg = -3;
// An RGB colour (direct colour): this bit and 0xRRGGBB.
constexpr int RgbColour = 1 << 24;

// What one cell shows.
struct Seen {
    uint32_t Ch;
    int Fg, Bg;
    bool Bold, Underline, Reverse;
};

int ColourOf(const VTermColor& c, bool fg)
{
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return fg ? DefaultFg : DefaultBg;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return RgbColour | c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue;
}

Seen SeenAt(const Emulator& e, int row, int col)
{
    VTermScreenCell cell;
    vterm_screen_get_cell(e.Screen, VTermPos{row, col}, &cell);
    return {cell.chars[0] == 0 ? U' ' : cell.chars[0],
            ColourOf(cell.fg, true),
            ColourOf(cell.bg, false),
            cell.attrs.bold != 0,
            cell.attrs.underline != 0,
            cell.attrs.reverse != 0};
}

int AnsiOf(int pc)
{
    return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2;
}

// The character the look gives a code: its UTF-8 decoded.
uint32_t LookChar(const TerminalLookRec& look, uint8_t code)
{
    const auto* g = reinterpret_cast<const uint8_t*>(look.Glyphs[code]);
    switch (look.GlyphLen[code]) {
    case 1: return g[0];
    case 2: return (g[0] & 0x1Fu) << 6 | (g[1] & 0x3Fu);
    case 3: return (g[0] & 0x0Fu) << 12 | (g[1] & 0x3Fu) << 6 | (g[2] & 0x3Fu);
    default:
        return (g[0] & 0x07u) << 18 | (g[1] & 0x3Fu) << 12 | (g[2] & 0x3Fu) << 6 | (g[3] & 0x3Fu);
    }
}

// The PC's sixteen colours, as the window shows them.
const uint32_t PcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour of the 256-colour palette nearest to rgb: the cube's or the grey ramp's.
int Nearest256(uint32_t rgb)
{
    auto value = [](int index) -> uint32_t {
        if (index >= 232) {
            uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
            return v << 16 | v << 8 | v;
        }
        static const uint32_t Levels[6] = {0, 95, 135, 175, 215, 255};
        int i = index - 16;
        return Levels[i / 36] << 16 | Levels[i / 6 % 6] << 8 | Levels[i % 6];
    };
    auto distance = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {16, 8, 0}) {
            int x = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
            d += x * x;
        }
        return d;
    };
    int best = 16;
    for (int index = 16; index < 256; ++index)
        if (distance(value(index), rgb) < distance(value(best), rgb))
            best = index;
    return best;
}

// What a PC cell must show: colour terminals in the PC's colours (bright backgrounds from 16
// colours on, bold for a bright foreground below), the monochrome adapter as reverse,
// underline, bold and invisible.
Seen Expected(uint16_t cell, bool mono, const TerminalLookRec& look)
{
    int fg = cell >> 8 & 0x0F, bg = cell >> 12;
    Seen s{LookChar(look, static_cast<uint8_t>(cell)), DefaultFg, DefaultBg, false, false, false};
    if (mono || look.Colors == 0) {
        bool invisible = false;
        if ((bg & 7) == 7)
            s.Reverse = true;
        else if ((fg & 7) == 1)
            s.Underline = true;
        else if ((fg & 7) == 0)
            invisible = true;
        s.Bold = (fg & 8) != 0 && !invisible;
        if (invisible)
            s.Ch = U' ';
        return s;
    }
    if (look.Colors >= TerminalDirectColours) {
        s.Fg = RgbColour | static_cast<int>(PcRgb[fg]);
        s.Bg = RgbColour | static_cast<int>(PcRgb[bg]);
        return s;
    }
    if (look.Colors >= 256) {
        static const std::vector<int> nearest = [] {
            std::vector<int> v;
            for (uint32_t rgb : PcRgb)
                v.push_back(Nearest256(rgb));
            return v;
        }();
        s.Fg = nearest[static_cast<size_t>(fg)];
        s.Bg = nearest[static_cast<size_t>(bg)];
        return s;
    }
    if (look.Colors >= 16) {
        s.Fg = (fg & 8) + AnsiOf(fg & 7);
        s.Bg = (bg & 8) + AnsiOf(bg & 7);
        return s;
    }
    s.Fg = AnsiOf(fg & 7);
    s.Bg = AnsiOf(bg & 7);
    s.Bold = (fg & 8) != 0;
    return s;
}

// A blank shows only its background (the foreground where reversed) and its underline; any
// other character shows everything.
bool Same(const Seen& want, const Seen& got)
{
    if (want.Ch != got.Ch || want.Underline != got.Underline)
        return false;
    if (want.Ch == U' ')
        return (want.Reverse ? want.Fg : want.Bg) == (got.Reverse ? got.Fg : got.Bg);
    return want.Fg == got.Fg && want.Bg == got.Bg && want.Bold == got.Bold &&
           want.Reverse == got.Reverse;
}

std::string Describe(const Seen& s)
{
    return "U+" + std::to_string(s.Ch) + " fg " + std::to_string(s.Fg) + " bg " +
           std::to_string(s.Bg) + (s.Bold ? " bold" : "") + (s.Underline ? " underline" : "") +
           (s.Reverse ? " reverse" : "");
}

struct Run {
    Emulator Emu;
    TerminalLookRec Look;
    TerminalShownRec Shown;
    TerminalFrameRec Frame;
    int Frames = 0;
};

void CheckScreen(Run& run)
{
    const TerminalFrameRec& f = run.Frame;
    const Emulator& e = run.Emu;
    int rows = f.Rows < e.Rows ? f.Rows : e.Rows;
    int cols = e.Cols < VideoCols ? e.Cols : VideoCols;
    // Beside the PC's screen (past its last row or column 80) the PC's black, as a blank in
    // attribute 07h shows it.
    const Seen margin = Expected(0x0720, f.Mono, run.Look);
    for (int r = 0; r < e.Rows; ++r) {
        for (int c = 0; c < e.Cols; ++c) {
            Seen want = margin;
            if (r < rows && c < cols)
                want = Expected(f.Cells[r * VideoCols + c], f.Mono, run.Look);
            else if (r < rows)
                continue; // past column 80: checked below, where the terminal is wider
            Seen got = SeenAt(e, r, c);
            if (r < rows && !Same(want, got))
                FuzzFinding("frame " + std::to_string(run.Frames) + ", row " + std::to_string(r) +
                            " col " + std::to_string(c) + ": shows " + Describe(got) + ", the PC " +
                            Describe(want));
            if (r >= rows && r < f.Rows)
                continue; // rows the terminal lacks
            if (r >= rows && !Same(want, got))
                FuzzFinding("frame " + std::to_string(run.Frames) + ", row " + std::to_string(r) +
                            " below the screen: shows " + Describe(got));
        }
        // On a wider terminal the columns past 80 stay in the margin's background.
        for (int c = VideoCols; c < e.Cols && r < rows; ++c) {
            Seen got = SeenAt(e, r, c);
            if ((got.Reverse ? got.Fg : got.Bg) != (margin.Reverse ? margin.Fg : margin.Bg))
                FuzzFinding("frame " + std::to_string(run.Frames) + ", row " + std::to_string(r) +
                            " col " + std::to_string(c) + " past the screen: " + Describe(got));
        }
    }
    bool onScreen = f.CursorRow >= 0 && f.CursorRow < rows && f.CursorCol >= 0 &&
                    f.CursorCol < cols && f.Shape != TerminalCursorShape::Hidden;
    if (e.CursorVisible != onScreen)
        FuzzFinding("frame " + std::to_string(run.Frames) + ": the cursor is " +
                    (e.CursorVisible ? "shown" : "hidden"));
    if (!onScreen)
        return;
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(e.Vt), &pos);
    if (pos.row != f.CursorRow || pos.col != f.CursorCol)
        FuzzFinding("frame " + std::to_string(run.Frames) + ": the cursor is at " +
                    std::to_string(pos.row) + "," + std::to_string(pos.col) + ", not " +
                    std::to_string(f.CursorRow) + "," + std::to_string(f.CursorCol));
    int shape = f.Shape == TerminalCursorShape::Block ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                      : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    if (e.CursorShape != shape)
        FuzzFinding("frame " + std::to_string(run.Frames) + ": cursor shape " +
                    std::to_string(e.CursorShape));
}

void Present(Run& run)
{
    std::string out;
    RenderTerminalFrame(&run.Shown, run.Frame, run.Look, run.Emu.Rows, run.Emu.Cols, &out);
    for (size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<uint8_t>(out[i]);
        if (b < 0x20 && b != 0x1B && b != '\r' && b != '\b')
            FuzzFinding("control byte " + std::to_string(b) + " in the output");
    }
    Feed(&run.Emu, out);
    ++run.Frames;
    CheckScreen(run);
}

const int TermRowChoices[] = {25, 25, 24, 26, 50, 43, 14, 28, 1};
const int TermColChoices[] = {80, 80, 80, 100, 60, 132, 79, 81};
const int FrameRowChoices[] = {25, 25, 50, 43, 28, 14, 24};
const int ColourChoices[] = {16, 16, 256, 8, 0, TerminalDirectColours};
// Attributes the editor uses, and others.
const uint8_t Attrs[] = {0x0E, 0x30, 0x1F, 0x1B, 0x4F, 0x0A, 0x07, 0x70, 0x01, 0x09,
                         0x00, 0x08, 0x0F, 0x8E, 0xF0, 0x77, 0x87, 0x79, 0x11, 0xFF};
// Characters a font's table may bring: letters of other alphabets, lines and blocks, and ones
// that must not reach the terminal as they stand (control codes, surrogates, no character, and
// those that take no cell or two: combining, zero-width, wide).
const char32_t TableChoices[] = {U'A',      U'\u00E9', U'\u0391', U'\u03B1',     U'\u05D0',
                                 U'\u0436', U'\u2500', U'\u2588', U'\u263A',     U'\uE000',
                                 U'\uF041', 0x01,      0x1B,      0x7F,          0x9B,
                                 0xD800,    0x110000,  0x20,      U'?',          U'\u00A0',
                                 U'\u0301', U'\u200B', U'\u4E00', U'\U0001F600', U'\uFF21'};

uint16_t RandomCell(FuzzBytes& in)
{
    uint8_t a = in.Next();
    uint8_t attr = (a & 0x80) ? in.Next() : Attrs[a % std::size(Attrs)];
    return static_cast<uint16_t>(attr << 8 | in.Next());
}

int RowOf(FuzzBytes& in, const TerminalFrameRec& f)
{
    return in.Next() % f.Rows;
}

// One change to the PC's screen, or to the terminal.
void Change(Run& run, FuzzBytes& in)
{
    TerminalFrameRec& f = run.Frame;
    uint16_t* cells = f.Cells;
    uint8_t op = in.Next();
    switch (op % 16) {
    case 0:
    case 1: { // a few cells
        int n = 1 + in.Next() % 8;
        for (int k = 0; k < n; ++k) {
            int at = (in.Next() << 8 | in.Next()) % (f.Rows * VideoCols);
            cells[at] = RandomCell(in);
        }
        break;
    }
    case 2: { // a character inserted into a row
        int row = RowOf(in, f), col = in.Next() % VideoCols;
        uint16_t* line = &cells[row * VideoCols];
        std::memmove(line + col + 1, line + col, static_cast<size_t>(VideoCols - 1 - col) * 2);
        line[col] = RandomCell(in);
        break;
    }
    case 3: { // a character deleted from a row
        int row = RowOf(in, f), col = in.Next() % VideoCols;
        uint16_t* line = &cells[row * VideoCols];
        std::memmove(line + col, line + col + 1, static_cast<size_t>(VideoCols - 1 - col) * 2);
        line[VideoCols - 1] =
            static_cast<uint16_t>((in.Next() & 1 ? line[VideoCols - 2] : 0x0700) | ' ');
        break;
    }
    case 4:
    case 5: { // rows scrolled up or down inside a region, new rows blank
        int top = RowOf(in, f), bottom = RowOf(in, f);
        if (top > bottom)
            std::swap(top, bottom);
        int n = 1 + in.Next() % 6;
        uint16_t fill = static_cast<uint16_t>(RandomCell(in) & 0xFF00) | ' ';
        int height = bottom - top + 1;
        if (n > height)
            n = height;
        if (op & 0x10)
            std::memmove(&cells[top * VideoCols], &cells[(top + n) * VideoCols],
                         static_cast<size_t>(height - n) * VideoCols * 2);
        else
            std::memmove(&cells[(top + n) * VideoCols], &cells[top * VideoCols],
                         static_cast<size_t>(height - n) * VideoCols * 2);
        int firstNew = (op & 0x10) ? bottom - n + 1 : top;
        for (int r = firstNew; r < firstNew + n; ++r)
            for (int c = 0; c < VideoCols; ++c)
                cells[r * VideoCols + c] = fill;
        break;
    }
    case 6: { // a row blank in one look, with a little text
        int row = RowOf(in, f);
        uint16_t fill = static_cast<uint16_t>(RandomCell(in) & 0xFF00);
        for (int c = 0; c < VideoCols; ++c)
            cells[row * VideoCols + c] = fill | ' ';
        int col = in.Next() % VideoCols, len = in.Next() % 16;
        uint16_t text = RandomCell(in);
        for (int c = col; c < col + len && c < VideoCols; ++c)
            cells[row * VideoCols + c] = static_cast<uint16_t>(text + (c - col));
        break;
    }
    case 7: { // a run of cells takes another attribute (a marked block)
        int at = (in.Next() << 8 | in.Next()) % (f.Rows * VideoCols);
        int len = in.Next() * 2;
        uint8_t attr = Attrs[in.Next() % std::size(Attrs)];
        for (int i = at; i < at + len && i < f.Rows * VideoCols; ++i)
            cells[i] = static_cast<uint16_t>(attr << 8 | (cells[i] & 0xFF));
        break;
    }
    case 8: { // one row copied over another
        int from = RowOf(in, f), to = RowOf(in, f);
        std::memmove(&cells[to * VideoCols], &cells[from * VideoCols], VideoCols * 2);
        break;
    }
    case 9:
    case 10: { // the cursor: anywhere, sometimes off the screen, in any shape
        uint8_t how = in.Next();
        f.CursorRow = (how & 0x80) ? in.Next() % (f.Rows + 2) - 1 : RowOf(in, f);
        f.CursorCol = (how & 0x40) ? in.Next() % (VideoCols + 2) - 1 : in.Next() % VideoCols;
        f.Shape = static_cast<TerminalCursorShape>(how % 3);
        break;
    }
    case 11: // another row count
        f.Rows = FrameRowChoices[in.Next() % std::size(FrameRowChoices)];
        if (f.CursorRow >= f.Rows)
            f.CursorRow = f.Rows - 1;
        break;
    case 12: // mode 7 and back
        f.Mono = !f.Mono;
        break;
    case 13: { // the terminal resized: the device forgets what it showed
        int rows = TermRowChoices[in.Next() % std::size(TermRowChoices)];
        int cols = TermColChoices[in.Next() % std::size(TermColChoices)];
        vterm_set_size(run.Emu.Vt, rows, cols);
        run.Emu.Rows = rows;
        run.Emu.Cols = cols;
        ForgetShownScreen(&run.Shown);
        break;
    }
    case 14: // a repaint (the program was stopped and continued)
        ForgetShownScreen(&run.Shown);
        break;
    default: { // a whole screen of random cells in a few looks
        uint16_t base = RandomCell(in);
        for (int i = 0; i < f.Rows * VideoCols; ++i)
            cells[i] = static_cast<uint16_t>(base + (i % 7 == 0 ? in.Next() : 0));
        break;
    }
    }
}

Run* TheRun = nullptr;

} // namespace

int FuzzTerminalWriter(const uint8_t* data, size_t size)
{
    SetFuzzInput("terminal-writer", data, size);
    if (size < 3)
        return 0;
    if (TheRun == nullptr)
        TheRun = new Run; // kept for the whole process: it is large
    Run& run = *TheRun;
    FuzzBytes in{data, size};
    uint8_t setup = in.Next();
    uint8_t setup2 = in.Next();
    OpenEmulator(&run.Emu, TermRowChoices[setup % std::size(TermRowChoices)],
                 TermColChoices[(setup >> 4) % std::size(TermColChoices)]);
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    if (setup2 & 0x10) {
        int n = 1 + in.Next() % 32;
        for (int k = 0; k < n; ++k) {
            uint8_t code = in.Next();
            table[code] = TableChoices[in.Next() % std::size(TableChoices)];
        }
    }
    BuildTerminalLook(&run.Look, ColourChoices[setup2 % std::size(ColourChoices)],
                      (setup2 & 0x20) == 0, (setup2 & 0x10) ? table : nullptr);
    ForgetShownScreen(&run.Shown);
    std::memset(&run.Frame, 0, sizeof run.Frame);
    run.Frame.Rows = FrameRowChoices[(setup2 >> 6) % std::size(FrameRowChoices)];
    run.Frame.Mono = (setup2 & 0x08) != 0;
    for (uint16_t& cell : run.Frame.Cells)
        cell = 0x0720;
    run.Frame.Shape = TerminalCursorShape::Underline;
    run.Frames = 0;
    Present(run);
    while (!in.Empty()) {
        // A frame: one to four changes, then what the terminal shows.
        int changes = 1 + in.Next() % 4;
        for (int k = 0; k < changes && !in.Empty(); ++k)
            Change(run, in);
        Present(run);
    }
    CloseEmulator(&run.Emu);
    return 0;
}
