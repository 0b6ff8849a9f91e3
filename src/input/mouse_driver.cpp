#include "input/mouse_driver.h"

bool MousePresent = false;
bool MouseShown = false;
uint8_t LastMouseRow = 0;
uint8_t LastMouseCol = 81;

void MouseShow() // PENDING
{
}

void MouseHide() // PENDING
{
}

void MouseWindow(uint8_t colMin, uint8_t colMax, uint8_t rowMin, uint8_t rowMax) // PENDING
{
    (void)colMin;
    (void)colMax;
    (void)rowMin;
    (void)rowMax;
}

void MouseMoveTo(uint8_t row, uint8_t col) // PENDING
{
    (void)row;
    (void)col;
}

uint8_t MouseCellCol() // PENDING
{
    return 0;
}

uint8_t MouseCellRow() // PENDING
{
    return 0;
}

uint16_t AttrMask(uint8_t attr)
{
    return static_cast<uint16_t>(attr << 8);
}

uint32_t CursorMasks(uint16_t charMask, uint16_t attrMask)
{
    uint32_t screenMask = (attrMask & 0x00FFu) << 8 | (charMask & 0x00FFu);
    uint32_t cursorMask = (attrMask & 0xFF00u) | (charMask >> 8);
    return cursorMask << 16 | screenMask;
}

void MouseTextCursor(uint32_t masks) // PENDING
{
    (void)masks;
}

void MouseHandler(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) // PENDING
{
    (void)ax;
    (void)bx;
    (void)cx;
    (void)dx;
}

void MouseEvent(uint16_t mask, uint16_t buttons, int16_t col, int16_t row) // PENDING
{
    (void)mask;
    (void)buttons;
    (void)col;
    (void)row;
}
