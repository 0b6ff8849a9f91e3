#pragma once
// What the terminal device writes to show a frame of the PC's text screen: only the cells
// that changed since the last frame, rows that moved as a scroll of the terminal, a
// character inserted or deleted in a row as the terminal's own insert or delete, colours
// in the PC's order (or the monochrome adapter's looks), the cursor's place and shape.
// Rules for callers:
// - A TerminalShownRec describes what the terminal shows; after ForgetShownScreen (start,
//   resize, return from a stop) the next frame clears the terminal and paints everything.
// - RenderTerminalFrame only appends bytes; the caller writes them in one go.
// - A scroll region stays set between frames (a run of scrolls sets it once): whoever hands
//   the terminal back resets it (CSI r) and forgets the shown screen.
// - Erased and scrolled-in cells take the background in force (bce), as xterm and the Linux
//   console do; where the look says the terminal does not, cells in a colour are never erased
//   or scrolled in, but written.

#include "pc/machine/video.h"

#include <cstdint>
#include <string>

enum class TerminalCursorShape : uint8_t { Hidden, Block, Underline };

// How the terminal shows cells: its colours and its character table.
// Colours a terminal shows: TerminalDirectColours draws the PC's sixteen by their exact values
// (38;2;r;g;b), 256 by their nearest in the 256-colour palette's cube and grey ramp, which no
// palette setting changes; 16 by the terminal's own sixteen, in the PC's order.
constexpr int TerminalDirectColours = 1 << 24;

struct TerminalLookRec {
    int Colors;            // direct, 256, 16: bright backgrounds; 8: bold for bright; 0: monochrome
    bool Utf8;             // the locale shows UTF-8; else plain stand-ins
    char Glyphs[256][4];   // UTF-8 (or a stand-in byte) for each code
    uint8_t GlyphLen[256]; // bytes used in Glyphs, 1..4
    // Erasing and scrolling fill in the background colour in force (bce); where not (GNU
    // screen, tmux, kitty), blanks in a colour are written as blanks.
    bool Bce = true;
};

// One frame of the PC's screen, the mouse pointer already drawn into the cells.
struct TerminalFrameRec {
    uint16_t Cells[VideoMaxRows * VideoCols]; // character low byte, attribute high byte
    int Rows;                                 // 1..VideoMaxRows
    bool Mono;                                // mode 7: the monochrome adapter's rules
    int CursorRow, CursorCol;                 // 0-based; outside the screen hides it
    TerminalCursorShape Shape;
};

// What the terminal shows, as far as our output made it.
struct TerminalShownRec {
    uint16_t Cells[VideoMaxRows * VideoCols];
    bool RowKnown[VideoMaxRows];
    bool Cleared;                 // false: clear the terminal before the next frame
    int CursorRow;                // 0-based; -1 unknown
    int CursorCol;                // 0-based; -1 unknown
    int Shape;                    // a TerminalCursorShape, -1 unknown
    int Fg, Bg;                   // SGR colour in force: 0..15, -2 the default, -1 unknown
    int Bold, Underline, Reverse; // 0 or 1, -1 unknown
    int ScrollTop;                // 0-based scroll region in force; -1 unknown
    int ScrollBottom;             // 0-based last row of the region; -1 the whole screen
    int Rows;                     // the PC's rows and mode 7 flag of the frame shown; a frame
    int Mono;                     // with others is painted on a cleared terminal
};

// The character table for code page 437: UTF-8 when the locale has it, else stand-ins
// (ASCII look-alikes for lines and blocks, '?' for the rest). Codes 0, 32 and 255 show blank.
// The Linux console's direct-to-font range: U+F000 + code shows the console font's glyph code.
constexpr char32_t ConsoleDirectToFont = 0xF000;

// table: the Unicode character of each code (the character generator's table, which a loaded
// font may bring); null: code page 437. Characters that would act as control codes, or take
// other than one cell of the terminal, show a stand-in instead.
void BuildTerminalLook(TerminalLookRec* look, int colors, bool utf8,
                       const char32_t* table = nullptr);

void ForgetShownScreen(TerminalShownRec* shown);

// Appends the window title (OSC 2, ended by ST) showing each code of title as look shows it
// in a cell, so that no byte of it reaches the terminal as a control code.
void AppendTerminalTitle(const std::string& title, const TerminalLookRec& look, std::string* out);

// Appends text for the system's clipboard (OSC 52, the clipboard selection, ended by ST): the
// text goes base64-encoded, so no byte of it reaches the terminal as a control code.
void AppendClipboardCopy(const std::string& utf8, std::string* out);

// The cursor shape for the BIOS scan lines: hidden when the first line is past the last
// (or has bit 5), an underline when it covers at most a quarter of the cell, else a block.
[[nodiscard]] TerminalCursorShape CursorShapeOf(uint8_t firstLine, uint8_t lastLine, bool mono);

// Appends the bytes that make the terminal show frame. termRows and termCols are the
// terminal's size: rows and columns beyond it are not drawn.
void RenderTerminalFrame(TerminalShownRec* shown, const TerminalFrameRec& frame,
                         const TerminalLookRec& look, int termRows, int termCols, std::string* out);
