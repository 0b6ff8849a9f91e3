#pragma once
// Direct text-mode video output: characters, strings, attributes, rectangles, frames, shadows
// and the hardware text cursor. Rules for callers:
// - Rows and columns are 1-based screen cells; rectangles are top, left, height, width.
// - A cell is one 16-bit word: character in the low byte, attribute in the high byte.
// - Attributes given as int16_t may be KeepAttr, which writes the character only.
// - Hide the mouse pointer around drawing that may cover it.

#include <cstdint>
#include <string>

// Video memory rows are always 80 cells, whatever ScreenCols says.
constexpr int CellsPerRow = 80;
// Attribute argument that leaves the cell's attribute as it is.
constexpr int16_t KeepAttr = -1;

// Cell index, 0-based ((row - 1) * 80 + col - 1), where PutStringHere writes next.
extern uint16_t WritePos;

// Five frame styles, each: top-left, horizontal, top-right, vertical, bottom-right, bottom-left
// (code page 437). Style 0 draws no frame.
extern const uint8_t FrameStyles[5][6];

// n cell words from n characters of text, each with attr: the cells of a string, for video
// memory or a copy of it.
void CellsOfChars(uint16_t* to, const char* text, size_t n, uint8_t attr);

void PutChar(uint8_t row, uint8_t col, int16_t attr, uint8_t ch);
// Sets WritePos to the cell after the last one written.
void PutString(uint8_t row, uint8_t col, int16_t attr, const std::string& s);
void PutStringHere(int16_t attr, const std::string& s);
void SetWritePos(uint8_t row, uint8_t col);
// PutString at column col - (length of s div 2).
void PutCentred(uint8_t row, uint8_t col, int16_t attr, const std::string& s);
void SetAttr(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr);
void SetCellAttr(uint8_t row, uint8_t col, uint8_t attr);
void FillRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr, uint8_t ch);
// buf holds height * width cell words, row after row; the caller owns it.
void SaveRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint16_t* buf);
void RestoreRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, const uint16_t* buf);
[[nodiscard]] uint8_t ShadowAttr(uint8_t attr);
// Darkens the shadow cells of a framed box whose interior is the given rectangle.
void DrawShadow(uint8_t top, uint8_t left, uint8_t height, uint8_t width);
// Frame with its top-left corner at (top, left) around height x width interior cells; fills the
// interior with fill unless fill is 0.
void DrawFrame(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr,
               uint8_t style, uint8_t fill);
[[nodiscard]] uint8_t AttrAt(uint8_t row, uint8_t col);
[[nodiscard]] uint8_t CharAt(uint8_t row, uint8_t col);
void SetCursorPos(uint8_t row, uint8_t col);
void SetCursorShape(int16_t shape);
