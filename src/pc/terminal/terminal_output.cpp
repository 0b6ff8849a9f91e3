#include "pc/terminal/terminal_output.h"

#include "pc/machine/cp437.h"

#include <charconv>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <locale.h>

namespace {

// Rewriting up to this many unchanged cells between two changed ones is cheaper than a
// cursor move (4 to 8 bytes).
constexpr int MaxGapRewrite = 4;
// Blank runs at least this long are erased with ECH instead of written cell by cell.
constexpr int MinEraseRun = 6;
// A row move of fewer rows than this is cheaper to repaint than to scroll.
constexpr int MinScrollRows = 3;
// Scrolls of more rows than this are not looked for (paging repaints anyway).
constexpr int MaxScrollShift = 4;
// Cells in which a moved row may differ from where it came from and still count as moved.
constexpr int ScrollToleranceCells = 2;
// Row shifts by one cell shorter than this are cheaper to rewrite than to insert or delete.
constexpr int MinShiftCells = 4;

// SGR looks of one cell.
struct Look {
    int Fg, Bg; // 0..15 PC colours; -2 the terminal's default
    int Bold, Underline, Reverse;
    bool Invisible; // monochrome black on black: shown as blanks
    int Colors;     // how the colours are written: TerminalLookRec's Colors
};

// The PC's sixteen colours (the window device's palette), and their nearest in the 256-colour
// palette: the 6x6x6 cube (levels 0, 95, 135, 175, 215, 255) and, for the two greys, the grey
// ramp (8 + 10 i), each within 6 of the PC's value in every channel.
// clang-format off
const uint32_t PcColourValues[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
const int PcColour256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// clang-format on

// The PC's colour numbers have red and blue swapped against ANSI's.
int AnsiOf(int pc)
{
    return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2;
}

Look LookOf(uint8_t attr, bool mono, int colors)
{
    Look l{-2, -2, 0, 0, 0, false, colors};
    int fg = attr & 0x0F;
    int bg = attr >> 4;
    if (mono || colors == 0) {
        // The monochrome adapter: background 7 is reverse video, foreground 1 underlined,
        // black on black invisible, bit 3 the intensity.
        if ((bg & 7) == 7)
            l.Reverse = 1;
        else if ((fg & 7) == 1)
            l.Underline = 1;
        else if ((fg & 7) == 0)
            l.Invisible = true;
        l.Bold = (fg & 8) != 0 && !l.Invisible;
        return l;
    }
    if (colors >= 16) {
        l.Fg = fg;
        l.Bg = bg; // bit 7 gives a bright background instead of blinking
        return l;
    }
    l.Fg = fg & 7;
    l.Bg = bg & 7;
    l.Bold = (fg & 8) != 0;
    return l;
}

// The look of what lies beside the PC's screen on a larger terminal (the columns past 80, the
// rows past the last): the PC's black, so that the editor's screen has one background to its
// edges whatever the terminal's own is. The monochrome adapter's black is the terminal's.
Look MarginLook(bool mono, int colors)
{
    return LookOf(0x07, mono, colors);
}

// Whether a blank in look l may be erased rather than written: the terminal fills erased cells
// with the background alone (no reverse, no underline), and in a colour only where it erases in
// the background in force.
bool ErasesAs(const Look& l, const TerminalLookRec& look)
{
    return !l.Reverse && !l.Underline && (look.Bce || l.Bg == -2);
}

void AppendNumber(std::string* out, int n)
{
    char buf[12];
    char* end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    out->append(buf, static_cast<size_t>(end - buf));
}

void AddParam(std::string* params, int n)
{
    if (!params->empty())
        params->push_back(';');
    AppendNumber(params, n);
}

// The SGR parameters of a PC colour (-2: the terminal's default) as foreground or background.
void AddColour(std::string* p, int pc, bool fg, int colors)
{
    if (pc == -2) {
        AddParam(p, fg ? 39 : 49);
        return;
    }
    if (colors >= TerminalDirectColours) {
        uint32_t rgb = PcColourValues[pc & 15];
        AddParam(p, fg ? 38 : 48);
        AddParam(p, 2);
        AddParam(p, static_cast<int>(rgb >> 16));
        AddParam(p, static_cast<int>(rgb >> 8 & 0xFF));
        AddParam(p, static_cast<int>(rgb & 0xFF));
    } else if (colors >= 256) {
        AddParam(p, fg ? 38 : 48);
        AddParam(p, 5);
        AddParam(p, PcColour256[pc & 15]);
    } else {
        AddParam(p, (pc & 8 ? (fg ? 90 : 100) : (fg ? 30 : 40)) + AnsiOf(pc & 7));
    }
}

void SetLook(TerminalShownRec* s, const Look& l, std::string* out)
{
    std::string p;
    if (s->Fg == -1 || s->Bg == -1 || s->Bold == -1 || s->Underline == -1 || s->Reverse == -1) {
        p = "0";
        s->Fg = s->Bg = -2;
        s->Bold = s->Underline = s->Reverse = 0;
    }
    if (l.Bold != s->Bold)
        AddParam(&p, l.Bold ? 1 : 22);
    if (l.Underline != s->Underline)
        AddParam(&p, l.Underline ? 4 : 24);
    if (l.Reverse != s->Reverse)
        AddParam(&p, l.Reverse ? 7 : 27);
    if (l.Fg != s->Fg)
        AddColour(&p, l.Fg, true, l.Colors);
    if (l.Bg != s->Bg)
        AddColour(&p, l.Bg, false, l.Colors);
    if (p.empty())
        return;
    out->append("\x1b[");
    out->append(p);
    out->push_back('m');
    s->Fg = l.Fg;
    s->Bg = l.Bg;
    s->Bold = l.Bold;
    s->Underline = l.Underline;
    s->Reverse = l.Reverse;
}

int Digits(int n)
{
    return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// CSI n final, the count left out where it is 1.
void AppendCsi(std::string* out, int n, char final)
{
    out->append("\x1b[");
    if (n != 1)
        AppendNumber(out, n);
    out->push_back(final);
}

// The cursor's way to row, col in the fewest bytes: CR, BS, a relative move, CHA, VPA or
// CUP. Relative moves up and down stop at the scroll region's margins, so they are taken
// only where both rows lie inside it.
void MoveTo(TerminalShownRec* s, int row, int col, std::string* out)
{
    if (s->CursorRow == row && s->CursorCol == col)
        return;
    bool known = s->CursorRow >= 0 && s->CursorCol >= 0;
    if (known && s->CursorRow == row) {
        int from = s->CursorCol;
        if (col == 0) {
            out->push_back('\r');
        } else if (col == from - 1) {
            out->push_back('\b');
        } else {
            int n = col > from ? col - from : from - col;
            int relative = 3 + (n == 1 ? 0 : Digits(n));
            if (relative <= 3 + Digits(col + 1))
                AppendCsi(out, n, col > from ? 'C' : 'D');
            else
                AppendCsi(out, col + 1, 'G');
        }
    } else if (known && s->CursorCol == col) {
        int from = s->CursorRow;
        int n = row > from ? row - from : from - row;
        bool inRegion = s->ScrollBottom < 0 || (from >= s->ScrollTop && from <= s->ScrollBottom &&
                                                row >= s->ScrollTop && row <= s->ScrollBottom);
        int relative = 3 + (n == 1 ? 0 : Digits(n));
        if (inRegion && relative <= 3 + Digits(row + 1))
            AppendCsi(out, n, row > from ? 'B' : 'A');
        else
            AppendCsi(out, row + 1, 'd');
    } else {
        // A row or column left out is the first (CSI ;58H is row 1, column 58).
        out->append("\x1b[");
        if (row != 0)
            AppendNumber(out, row + 1);
        if (col != 0) {
            out->push_back(';');
            AppendNumber(out, col + 1);
        }
        out->push_back('H');
    }
    s->CursorRow = row;
    s->CursorCol = col;
}

bool IsBlank(uint16_t cell)
{
    uint8_t ch = cell & 0xFF;
    return ch == 0 || ch == ' ' || ch == 0xFF;
}

uint16_t Unlike(uint16_t cell)
{
    return static_cast<uint16_t>(~cell);
}

// Cells in which two rows differ, counted up to limit + 1.
int CellsApart(const uint16_t* a, const uint16_t* b, int limit)
{
    int n = 0;
    for (int c = 0; c < VideoCols && n <= limit; ++c)
        n += a[c] != b[c];
    return n;
}

// Rows that moved up (Shift > 0) or down by a few rows, to be scrolled in the terminal.
struct ScrollRec {
    int Top, Len, Shift; // the moved rows as they stand in the new frame; Len 0: none
    bool Inexact;        // some moved row differs from where it came from in a few cells
};

// The longest run of rows that moved by the same few rows. A moved row may differ from the row
// it came from in up to `tolerance` cells (the mouse pointer's cell stays where it is while
// the text moves under it); those are written afterwards. changed[r] tells afterwards whether
// row r is one the terminal shows and the frame changes.
ScrollRec FindScroll(const TerminalShownRec* s, const TerminalFrameRec& f, int rows, int tolerance,
                     bool* changed)
{
    ScrollRec best = {0, 0, 0, false};
    // Only rows the terminal shows and that changed can have moved; a frame with fewer of them
    // than a scroll needs (a typed key) has none.
    int changedRows = 0;
    for (int r = 0; r < rows; ++r) {
        changed[r] = s->RowKnown[r] && std::memcmp(&f.Cells[r * VideoCols],
                                                   &s->Cells[r * VideoCols], VideoCols * 2) != 0;
        changedRows += changed[r];
    }
    if (changedRows < MinScrollRows)
        return best;
    for (int shift = -MaxScrollShift; shift <= MaxScrollShift; ++shift) {
        if (shift == 0)
            continue;
        int run = 0;
        bool inexact = false;
        for (int r = 0; r <= rows; ++r) {
            int from = r + shift;
            int apart = tolerance + 1;
            if (r < rows && from >= 0 && from < rows && changed[r] && s->RowKnown[from])
                apart = CellsApart(&f.Cells[r * VideoCols], &s->Cells[from * VideoCols], tolerance);
            if (apart <= tolerance) {
                ++run;
                inexact = inexact || apart > 0;
                continue;
            }
            if (run > best.Len)
                best = {r - run, run, shift, inexact};
            run = 0;
            inexact = false;
        }
    }
    if (best.Len < MinScrollRows)
        best.Len = 0;
    return best;
}

// Scrolls the rows of scroll in the terminal and in what it shows.
void ApplyScroll(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look,
                 int termCols, const ScrollRec& scroll, std::string* out)
{
    if (scroll.Len == 0)
        return;
    int bestTop = scroll.Top, bestLen = scroll.Len, bestShift = scroll.Shift;
    // The region holds the moved rows and the rows they came from.
    int top = bestShift > 0 ? bestTop : bestTop + bestShift;
    int bottom = bestShift > 0 ? bestTop + bestLen - 1 + bestShift : bestTop + bestLen - 1;
    int n = bestShift > 0 ? bestShift : -bestShift;
    // Scrolled-in rows take the background in force: that of the new rows' last cell, so
    // that their blanks need not be written; where that look is more than a background
    // (reverse, underline), or on a wider terminal, the margin's, and the rows are painted
    // afresh.
    int firstNew = bestShift > 0 ? bottom - n + 1 : top;
    uint16_t fill =
        static_cast<uint16_t>((f.Cells[firstNew * VideoCols + VideoCols - 1] & 0xFF00) | ' ');
    Look fillLook = LookOf(static_cast<uint8_t>(fill >> 8), f.Mono, look.Colors);
    // On a wider terminal the columns past 80 scroll too and must stay in the margin's look.
    bool fillKnown = ErasesAs(fillLook, look) && termCols == VideoCols;
    SetLook(s, fillKnown ? fillLook : MarginLook(f.Mono, look.Colors), out);
    if (s->ScrollTop != top || s->ScrollBottom != bottom) {
        out->append("\x1b[");
        AppendNumber(out, top + 1);
        out->push_back(';');
        AppendNumber(out, bottom + 1);
        out->push_back('r');
        s->ScrollTop = top;
        s->ScrollBottom = bottom;
        s->CursorRow = s->CursorCol = 0; // DECSTBM homes the cursor
    }
    AppendCsi(out, n, bestShift > 0 ? 'S' : 'T');
    uint16_t moved[VideoMaxRows * VideoCols];
    bool known[VideoMaxRows];
    for (int r = top; r <= bottom; ++r) {
        int from = r + bestShift;
        if (from >= top && from <= bottom) {
            std::memcpy(&moved[r * VideoCols], &s->Cells[from * VideoCols], VideoCols * 2);
            known[r] = s->RowKnown[from];
        } else {
            known[r] = fillKnown;
            for (int c = 0; c < VideoCols; ++c)
                moved[r * VideoCols + c] = fill;
        }
    }
    for (int r = top; r <= bottom; ++r) {
        if (known[r])
            std::memcpy(&s->Cells[r * VideoCols], &moved[r * VideoCols], VideoCols * 2);
        s->RowKnown[r] = known[r];
    }
}

// A character inserted into or deleted from a row moves its tail by one cell: let the
// terminal move it (ICH, DCH) and write only the new cell.
void ShiftRow(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look, int r,
              int termCols, std::string* out)
{
    uint16_t* old = &s->Cells[r * VideoCols];
    const uint16_t* now = &f.Cells[r * VideoCols];
    int a = 0;
    while (a < VideoCols && old[a] == now[a])
        ++a;
    if (VideoCols - 1 - a < MinShiftCells)
        return;
    bool inserted = true, deleted = true;
    for (int c = a + 1; c < VideoCols && (inserted || deleted); ++c) {
        inserted = inserted && now[c] == old[c - 1];
        deleted = deleted && now[c - 1] == old[c];
    }
    if (!inserted && !deleted)
        return;
    if (s->ScrollBottom >= 0 && (r < s->ScrollTop || r > s->ScrollBottom)) {
        // Terminals ignore ICH and DCH outside the scroll region.
        out->append("\x1b[r");
        s->ScrollTop = 0;
        s->ScrollBottom = -1;
        s->CursorRow = s->CursorCol = 0;
    }
    MoveTo(s, r, a, out);
    if (inserted) {
        out->append("\x1b[@");
        std::memmove(old + a + 1, old + a, static_cast<size_t>(VideoCols - 1 - a) * 2);
        old[a] = Unlike(now[a]);
        if (termCols > VideoCols) {
            // The cell pushed past column 80 shows on a wider terminal: erase it.
            SetLook(s, MarginLook(f.Mono, look.Colors), out);
            out->append("\x1b[81G\x1b[X");
            s->CursorCol = VideoCols;
        }
    } else {
        if (termCols > VideoCols) // the terminal's last column takes the background in force
            SetLook(s, MarginLook(f.Mono, look.Colors), out);
        out->append("\x1b[P");
        std::memmove(old + a, old + a + 1, static_cast<size_t>(VideoCols - 1 - a) * 2);
        old[VideoCols - 1] = Unlike(now[VideoCols - 1]);
    }
}

void WriteCell(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look,
               uint16_t cell, std::string* out)
{
    Look l = LookOf(static_cast<uint8_t>(cell >> 8), f.Mono, look.Colors);
    SetLook(s, l, out);
    uint8_t ch = l.Invisible ? ' ' : static_cast<uint8_t>(cell & 0xFF);
    out->append(look.Glyphs[ch], look.GlyphLen[ch]);
}

// Blanks in one attribute from col on, up to last.
int BlankRun(const uint16_t* now, int col, int last)
{
    int blanks = 0;
    while (col + blanks <= last && IsBlank(now[col + blanks]) &&
           (now[col + blanks] >> 8) == (now[col] >> 8))
        ++blanks;
    return blanks;
}

void RenderRow(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look, int r,
               int cols, std::string* out)
{
    uint16_t* old = &s->Cells[r * VideoCols];
    const uint16_t* now = &f.Cells[r * VideoCols];
    bool all = !s->RowKnown[r];
    auto changed = [&](int c) { return all || old[c] != now[c]; };
    int last = cols - 1;
    while (last >= 0 && !changed(last))
        --last;
    int c = 0;
    while (c <= last) {
        if (!changed(c)) {
            ++c;
            continue;
        }
        // A run of blanks in one attribute: erase it instead of writing it.
        int blanks = BlankRun(now, c, last);
        Look l = LookOf(static_cast<uint8_t>(now[c] >> 8), f.Mono, look.Colors);
        MoveTo(s, r, c, out);
        bool erases = ErasesAs(l, look);
        if (blanks >= MinEraseRun && erases) {
            SetLook(s, l, out);
            out->append("\x1b[");
            AppendNumber(out, blanks);
            out->push_back('X'); // the cursor stays where it is
            for (int k = 0; k < blanks; ++k)
                old[c + k] = now[c + k];
            c += blanks;
            continue;
        }
        WriteCell(s, f, look, now[c], out);
        old[c] = now[c];
        ++c;
        // The changed cells after it in the same attribute: their characters alone, as the
        // cell by cell way would write them (the cursor and the look are already there), up
        // to a run of blanks that is erased.
        uint16_t attr = now[c - 1] & 0xFF00;
        char run[VideoCols * 4]; // at most 79 cells of up to 4 bytes, and a whole last glyph
        size_t runBytes = 0;
        while (c <= last && changed(c) && (now[c] & 0xFF00) == attr &&
               !(erases && IsBlank(now[c]) && BlankRun(now, c, last) >= MinEraseRun)) {
            uint8_t ch = l.Invisible ? ' ' : static_cast<uint8_t>(now[c] & 0xFF);
            std::memcpy(run + runBytes, look.Glyphs[ch], sizeof look.Glyphs[ch]);
            runBytes += look.GlyphLen[ch];
            old[c] = now[c];
            ++c;
        }
        out->append(run, runBytes);
        s->CursorCol = c;
        // Unchanged cells just before the next change are cheaper to write than to skip.
        int next = c;
        while (next <= last && !changed(next))
            ++next;
        if (next <= last && next - c <= MaxGapRewrite) {
            for (; c < next; ++c)
                WriteCell(s, f, look, now[c], out);
            s->CursorCol = c;
        }
        // At the right edge the terminal keeps the cursor on the last column.
        if (s->CursorCol >= cols)
            s->CursorRow = s->CursorCol = -1;
    }
    s->RowKnown[r] = true;
}

// Whether the terminal's own scrolling and shifting of rows keeps the margin beside the screen
// (the columns past 80) in its look: always where it erases in the background in force, and
// where there is no margin or the margin's look is the terminal's default.
bool MarginsStay(const TerminalFrameRec& f, const TerminalLookRec& look, int termCols)
{
    return look.Bce || termCols == VideoCols || MarginLook(f.Mono, look.Colors).Bg == -2;
}

// Paints the margin beside the PC's screen (the columns past 80, the rows below it) with blanks
// in its look, where the terminal's clear gave it the default background instead.
void PaintMargins(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look,
                  int termRows, int termCols, std::string* out)
{
    Look margin = MarginLook(f.Mono, look.Colors);
    if (look.Bce || margin.Bg == -2)
        return;
    for (int r = 0; r < termRows; ++r) {
        int from = r < f.Rows ? VideoCols : 0;
        if (from >= termCols)
            continue;
        MoveTo(s, r, from, out);
        SetLook(s, margin, out);
        out->append(static_cast<size_t>(termCols - from), ' ');
        // At the right edge the terminal keeps the cursor in the last column.
        s->CursorRow = s->CursorCol = -1;
    }
}

// Every row that differs from what the terminal shows; changed, where given, says it for the
// rows the terminal shows (as FindScroll found it, nothing scrolled since).
void RenderRows(TerminalShownRec* s, const TerminalFrameRec& f, const TerminalLookRec& look,
                int rows, int cols, int termCols, std::string* out, const bool* changed = nullptr)
{
    for (int r = 0; r < rows; ++r) {
        bool same = changed != nullptr ? !changed[r]
                                       : std::memcmp(&f.Cells[r * VideoCols],
                                                     &s->Cells[r * VideoCols], VideoCols * 2) == 0;
        if (same && s->RowKnown[r])
            continue;
        if (s->RowKnown[r] && cols == VideoCols && MarginsStay(f, look, termCols))
            ShiftRow(s, f, look, r, termCols, out);
        RenderRow(s, f, look, r, cols, out);
    }
}

} // namespace

void BuildTerminalLook(TerminalLookRec* look, int colors, bool utf8, const char32_t* table)
{
    look->Colors = colors;
    look->Utf8 = utf8;
    // Every code is one cell: a combining mark, a zero-width or bidirectional format character
    // or a wide character from a font's table would shift the rest of its row. Code page 437's
    // own characters are one cell each; for the others the C library's UTF-8 tables tell the
    // widths (where it has none, nothing is held back). They are loaded only when a table
    // brings such characters, which the plain code page never does.
    auto own = [table](int code) {
        return table != nullptr && table[code] >= 0x80 && table[code] != Cp437Unicode[code];
    };
    bool anyOwn = false;
    for (int code = 0; code < 256 && !anyOwn; ++code)
        anyOwn = own(code);
    locale_t widths =
        utf8 && anyOwn ? newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0)) : locale_t(0);
    locale_t before = widths != locale_t(0) ? uselocale(widths) : locale_t(0);
    for (int code = 0; code < 256; ++code) {
        char32_t u = table != nullptr ? table[code] : Cp437Unicode[code];
        char* g = look->Glyphs[code];
        // The blanks are blank whatever a table says: the output erases them as blanks.
        if (code == 0 || code == ' ' || code == 0xFF)
            u = ' ';
        // Nothing a font's table says may reach the terminal as a control code.
        if (!ShowableCharacter(u) ||
            (own(code) && widths != locale_t(0) && wcwidth(static_cast<wchar_t>(u)) != 1))
            u = '?';
        if (u >= 0x80 && !utf8) {
            char stand = '?';
            if (u == 0x2500 || u == 0x2550)
                stand = '-';
            else if (u == 0x2502 || u == 0x2551)
                stand = '|';
            else if (u >= 0x2500 && u < 0x2580)
                stand = '+';
            else if ((u >= 0x2580 && u <= 0x2593) || u == 0x25A0)
                stand = '#';
            g[0] = stand;
            look->GlyphLen[code] = 1;
        } else {
            look->GlyphLen[code] = static_cast<uint8_t>(EncodeUtf8(u, g));
        }
    }
    if (widths != locale_t(0)) {
        uselocale(before);
        freelocale(widths);
    }
}

void ForgetShownScreen(TerminalShownRec* shown)
{
    shown->Cleared = false;
    for (bool& known : shown->RowKnown)
        known = false;
    shown->CursorRow = shown->CursorCol = -1;
    shown->Shape = -1;
    shown->Fg = shown->Bg = -1;
    shown->Bold = shown->Underline = shown->Reverse = -1;
    shown->ScrollTop = -1;
    shown->ScrollBottom = -1;
    shown->Rows = shown->Mono = -1;
}

void AppendTerminalTitle(const std::string& title, const TerminalLookRec& look, std::string* out)
{
    out->append("\x1b]2;");
    for (char c : title) {
        uint8_t code = static_cast<uint8_t>(c);
        out->append(look.Glyphs[code], look.GlyphLen[code]);
    }
    out->append("\x1b\\");
}

TerminalCursorShape CursorShapeOf(uint8_t firstLine, uint8_t lastLine, bool mono)
{
    if ((firstLine & 0x20) != 0 || (firstLine & 0x1F) > (lastLine & 0x1F))
        return TerminalCursorShape::Hidden;
    int height = (lastLine & 0x1F) - (firstLine & 0x1F) + 1;
    int cellLines = mono ? 14 : 8;
    return height * 4 <= cellLines ? TerminalCursorShape::Underline : TerminalCursorShape::Block;
}

void RenderTerminalFrame(TerminalShownRec* s, const TerminalFrameRec& f,
                         const TerminalLookRec& look, int termRows, int termCols, std::string* out)
{
    int rows = f.Rows < termRows ? f.Rows : termRows;
    int cols = termCols < VideoCols ? termCols : VideoCols;
    // Fewer rows would leave old ones below them, and the same cells look different in mode 7.
    if (s->Rows != f.Rows || s->Mono != static_cast<int>(f.Mono)) {
        s->Cleared = false;
        s->Rows = f.Rows;
        s->Mono = f.Mono;
    }
    if (!s->Cleared) {
        if (s->ScrollTop != 0 || s->ScrollBottom != -1)
            out->append("\x1b[r");
        s->ScrollTop = 0;
        s->ScrollBottom = -1;
        out->append("\x1b[0m");
        s->Fg = s->Bg = -2;
        s->Bold = s->Underline = s->Reverse = 0;
        SetLook(s, MarginLook(f.Mono, look.Colors), out);
        out->append("\x1b[2J");
        PaintMargins(s, f, look, termRows, termCols, out);
        for (bool& known : s->RowKnown)
            known = false;
        s->Cleared = true;
    }
    if (rows == f.Rows && cols == VideoCols && MarginsStay(f, look, termCols)) {
        bool changed[VideoMaxRows];
        ScrollRec loose = FindScroll(s, f, rows, ScrollToleranceCells, changed);
        if (loose.Inexact) {
            // Rows moved with a few cells changed, or only the rows that moved whole: whichever
            // writes less.
            static TerminalShownRec trial; // the main thread's alone, like the frames
            static std::string trialOut;
            trial = *s;
            trialOut.clear();
            // The exact search finds the same changed rows again.
            ApplyScroll(&trial, f, look, termCols, FindScroll(s, f, rows, 0, changed), &trialOut);
            RenderRows(&trial, f, look, rows, cols, termCols, &trialOut);
            size_t start = out->size();
            ApplyScroll(s, f, look, termCols, loose, out);
            RenderRows(s, f, look, rows, cols, termCols, out);
            if (trialOut.size() <= out->size() - start) {
                *s = trial;
                out->resize(start);
                out->append(trialOut);
            }
        } else {
            ApplyScroll(s, f, look, termCols, loose, out);
            RenderRows(s, f, look, rows, cols, termCols, out, loose.Len == 0 ? changed : nullptr);
        }
    } else {
        RenderRows(s, f, look, rows, cols, termCols, out);
    }
    bool onScreen =
        f.CursorRow >= 0 && f.CursorRow < rows && f.CursorCol >= 0 && f.CursorCol < cols;
    TerminalCursorShape shape = onScreen ? f.Shape : TerminalCursorShape::Hidden;
    if (shape != TerminalCursorShape::Hidden)
        MoveTo(s, f.CursorRow, f.CursorCol, out);
    if (static_cast<int>(shape) != s->Shape) {
        if (shape == TerminalCursorShape::Hidden) {
            out->append("\x1b[?25l");
        } else {
            // Blinking, as the PC's hardware cursor blinks.
            out->append(shape == TerminalCursorShape::Block ? "\x1b[1 q" : "\x1b[3 q");
            out->append("\x1b[?25h");
        }
        s->Shape = static_cast<int>(shape);
    }
}

void AppendClipboardCopy(const std::string& utf8, std::string* out)
{
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out->append("\x1b]52;c;");
    size_t i = 0;
    for (; i + 3 <= utf8.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(utf8[i]) << 16 |
                                           static_cast<uint8_t>(utf8[i + 1]) << 8 |
                                           static_cast<uint8_t>(utf8[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6)
            out->push_back(Digits[v >> shift & 0x3F]);
    }
    size_t left = utf8.size() - i;
    if (left > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(utf8[i]) << 16);
        if (left == 2)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(utf8[i + 1]) << 8);
        out->push_back(Digits[v >> 18 & 0x3F]);
        out->push_back(Digits[v >> 12 & 0x3F]);
        out->push_back(left == 2 ? Digits[v >> 6 & 0x3F] : '=');
        out->push_back('=');
    }
    out->append("\x1b\\");
}
