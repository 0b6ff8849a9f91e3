#pragma once
// Video start-up: the display mode, the video segment, the row count, the cursor shapes and the
// BIOS wait. Rules for callers:
// - VideoInit runs once at start-up; every global here is read-only afterwards, except
//   ScreenRows, which the editor's screen size (display/screen_size.h) keeps equal to the rows
//   the display shows when a terminal or a window changes size.
// - A cursor shape value holds the first scan line in its low four bits and the last scan line
//   in the next eight (value div 16).

#include <cstdint>

// The shadow screen and every per-row table are sized for the tallest text mode we accept
// (EGA/VGA go to 43 or 50 rows; 100 leaves room for larger emulated screens).
constexpr int MaxScreenRows = 100;

extern uint8_t VideoMode;    // BIOS video mode at start: 2, 3 or 7
extern uint16_t VideoSeg;    // paragraph of text video memory: B800h (modes 2, 3), B000h (mode 7)
extern uint8_t ScreenCols;   // always 80
extern uint8_t ScreenRows;   // text rows reported by the video BIOS, 1..MaxScreenRows
extern int16_t StartCursor;  // cursor shape in force when the program started
extern int16_t HiddenCursor; // 1 in every mode
extern int16_t LineCursor;   // 76h colour, CBh monochrome
extern int16_t HalfCursor;   // 74h colour, C6h monochrome
extern int16_t BlockCursor;  // 71h colour, C1h monochrome

// Checks the mode and sets every global above; on an unsupported mode writes "Wrong video mode"
// and ends the program through the normal exit path.
void VideoInit();
[[nodiscard]] uint8_t GetVideoMode();
[[nodiscard]] int16_t ReadBiosCursor();
[[nodiscard]] uint8_t GetScreenRows();
// Writes message n of the library's message table and ends the program with exit code 1.
[[noreturn]] void FatalError(uint8_t n);
// Returns after about ms milliseconds (BIOS wait service; returns at once without it).
void WaitMs(double ms);
