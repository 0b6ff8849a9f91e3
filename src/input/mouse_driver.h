#pragma once
// The mouse driver interface: show, hide, place and confine the pointer, its text-cursor look,
// and the handler that turns driver reports into mouse events. Rules for callers:
// - Arguments are 1-based cells; LastMouseRow and LastMouseCol are 0-based.
// - Without a driver every operation still runs and has no effect.

#include <atomic>
#include <cstdint>

extern bool MousePresent; // the driver answered the reset call in InitInput
extern bool MouseShown;   // the pointer is shown; keeps MouseShow and MouseHide idempotent
// The last mouse cell seen, 0-based; the column is width + 1 until the first report. Written by
// the mouse handler and by MouseMoveTo, so each is one atomic byte.
extern std::atomic<uint8_t> LastMouseRow;
extern std::atomic<uint8_t> LastMouseCol;

void MouseShow();
void MouseHide();
void MouseWindow(uint8_t colMin, uint8_t colMax, uint8_t rowMin, uint8_t rowMax);
// Updates LastMouseRow/LastMouseCol first, so a report of that same cell is no move.
void MouseMoveTo(uint8_t row, uint8_t col);
[[nodiscard]] uint8_t MouseCellCol(); // 0-based
[[nodiscard]] uint8_t MouseCellRow(); // 0-based
// Mask word for an attribute: AND byte 0 (low), XOR byte attr (high).
[[nodiscard]] uint16_t AttrMask(uint8_t attr);
// Screen mask in the low word, cursor mask in the high word.
[[nodiscard]] uint32_t CursorMasks(uint16_t charMask, uint16_t attrMask);
void MouseTextCursor(uint32_t masks);
// Called by the driver with the condition bits (ax), button state (bx) and position in 1/8
// cells (cx horizontal, dx vertical).
void MouseHandler(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);
// Posts one event per condition bit, in the order 1, 2, 4, 8, 16; col and row 0-based cells.
void MouseEvent(uint16_t mask, uint16_t buttons, int16_t col, int16_t row);
