#include "input/mouse_driver.h"

#include "input/event_queue.h"
#include "pc/machine/clock.h"
#include "pc/machine/mouse.h"

namespace {

// Virtual pixels a text cell, in both directions.
constexpr int PixelsPerCell = 8;

uint16_t CellToPixels(int cell0)
{
    return static_cast<uint16_t>(PixelsPerCell * cell0);
}

} // namespace

bool MousePresent = false;
bool MouseShown = false;
std::atomic<uint8_t> LastMouseRow{0};
std::atomic<uint8_t> LastMouseCol{81};

void MouseShow()
{
    if (MouseShown)
        return;
    MouseDriverShow();
    MouseShown = true;
}

void MouseHide()
{
    if (!MouseShown)
        return;
    MouseDriverHide();
    MouseShown = false;
}

void MouseWindow(uint8_t colMin, uint8_t colMax, uint8_t rowMin, uint8_t rowMax)
{
    MouseDriverVerticalRange(CellToPixels(rowMin - 1), CellToPixels(rowMax - 1));
    MouseDriverHorizontalRange(CellToPixels(colMin - 1), CellToPixels(colMax - 1));
}

void MouseMoveTo(uint8_t row, uint8_t col)
{
    // The last cell first: a report of the mouse in this cell is then no move.
    LastMouseCol = static_cast<uint8_t>(col - 1);
    LastMouseRow = static_cast<uint8_t>(row - 1);
    MouseDriverSetPosition(CellToPixels(col - 1), CellToPixels(row - 1));
}

uint8_t MouseCellCol()
{
    uint16_t x = 0, y = 0, buttons = 0;
    MouseDriverPosition(&x, &y, &buttons);
    return static_cast<uint8_t>(x / PixelsPerCell);
}

uint8_t MouseCellRow()
{
    uint16_t x = 0, y = 0, buttons = 0;
    MouseDriverPosition(&x, &y, &buttons);
    return static_cast<uint8_t>(y / PixelsPerCell);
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

void MouseTextCursor(uint32_t masks)
{
    MouseDriverTextCursor(static_cast<uint16_t>(masks & 0xFFFF),
                          static_cast<uint16_t>(masks >> 16));
}

void MouseHandler(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    // Runs on the device's reader, as the driver's call at interrupt time did.
    std::lock_guard<std::mutex> gate(ProducerGate);
    if (MouseEvents != nullptr)
        MouseEvent(ax, bx, static_cast<int16_t>(cx / PixelsPerCell),
                   static_cast<int16_t>(dx / PixelsPerCell));
}

void MouseEvent(uint16_t mask, uint16_t buttons, int16_t col, int16_t row)
{
    EventRec body = {};
    body.Time = BiosTicks();
    body.MouseRow0 = static_cast<uint8_t>(row);
    body.MouseCol0 = static_cast<uint8_t>(col);
    body.MouseRow = static_cast<uint8_t>(row + 1);
    body.MouseCol = static_cast<uint8_t>(col + 1);
    body.Buttons = static_cast<uint8_t>(buttons);
    if (mask & MouseWheelBit) {
        // The wheel's steps in BX's high byte; the cell is where the pointer stands.
        body.Kind = EvWheel;
        body.Wheel = static_cast<int8_t>(buttons >> 8);
        PostEvent(MouseEvents, body);
        return;
    }
    bool sameCell = col == LastMouseCol && row == LastMouseRow;
    for (uint16_t bit = 1; bit <= 16; bit <<= 1) {
        if ((mask & bit) == 0 || (bit == EvMove && sameCell))
            continue;
        body.Kind = static_cast<int16_t>(bit);
        PostEvent(MouseEvents, body);
    }
    LastMouseCol = static_cast<uint8_t>(col);
    LastMouseRow = static_cast<uint8_t>(row);
}
