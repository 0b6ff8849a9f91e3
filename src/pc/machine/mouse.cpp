/*
 * Keeps the state of one virtual mouse and turns device reports into handler calls. A report is
 * clamped to the limits and compared with the stored state to find what changed; the handler then
 * gets the changes its mask selects. The program's calls read or change the same state, and a
 * device reads the pointer's place and masks back to draw it. MouseDriverReset must come first:
 * until it finds a mouse attached, reports and most settings are ignored.
 */
#include "pc/machine/mouse.h"

#include "pc/machine/clock.h"
#include "pc/machine/video.h"

#include <mutex>

bool MouseAttached = false;

namespace {

// The driver's state is shared by the program's calls and the device's reports, as a real
// driver's is between INT 33h and its interrupt: each call and each report holds the lock.
std::mutex DriverLock;

bool Installed = false;
int ShowCounter = -1; // the pointer shows at 0; the driver starts hidden
int PosX = 0;
int PosY = 0;
uint16_t Buttons = 0;
int MinX = 0, MaxX = 639;
int MinY = 0, MaxY = 199;
uint16_t ScreenMask = 0x77FF;
uint16_t CursorMask = 0x7700;
uint16_t HandlerMask = 0;
MouseHandlerProc Handler = nullptr;

// Needs lo <= hi, which the range calls ensure by ordering their limits.
int Clamp(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

bool MouseDriverReset()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    // Taken over only here, so a later change of MouseAttached counts from the next reset.
    Installed = MouseAttached;
    ShowCounter = -1;
    MinX = 0;
    MaxX = VideoCols * 8 - 1;
    MinY = 0;
    MaxY = BiosScreenRows * 8 - 1;
    // Rounded down to a cell's edge: 25 rows give MaxY 199, and 200 / 2 = 100 becomes 96.
    PosX = (MaxX + 1) / 2 / 8 * 8;
    PosY = (MaxY + 1) / 2 / 8 * 8;
    Buttons = 0;
    ScreenMask = 0x77FF;
    CursorMask = 0x7700;
    HandlerMask = 0;
    Handler = nullptr;
    return Installed;
}

void MouseDriverShow()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    // Stops at 0, so extra shows are not saved up, while hides nest: two hides from 0 need two
    // shows.
    if (Installed && ShowCounter < 0)
        ++ShowCounter;
}

void MouseDriverHide()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (Installed)
        --ShowCounter;
}

void MouseDriverPosition(uint16_t* x, uint16_t* y, uint16_t* buttons)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    *x = static_cast<uint16_t>(PosX);
    *y = static_cast<uint16_t>(PosY);
    *buttons = Buttons;
}

void MouseDriverSetPosition(uint16_t x, uint16_t y)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (!Installed)
        return;
    PosX = Clamp(x, MinX, MaxX);
    PosY = Clamp(y, MinY, MaxY);
}

void MouseDriverHorizontalRange(uint16_t min, uint16_t max)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (!Installed)
        return;
    MinX = min < max ? min : max;
    MaxX = min < max ? max : min;
    // A pointer outside the new limits is moved in at once, without a call of the handler.
    PosX = Clamp(PosX, MinX, MaxX);
}

void MouseDriverVerticalRange(uint16_t min, uint16_t max)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (!Installed)
        return;
    MinY = min < max ? min : max;
    MaxY = min < max ? max : min;
    PosY = Clamp(PosY, MinY, MaxY);
}

void MouseDriverTextCursor(uint16_t screenMask, uint16_t cursorMask)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (!Installed)
        return;
    ScreenMask = screenMask;
    CursorMask = cursorMask;
}

void MouseDriverSetHandler(uint16_t mask, MouseHandlerProc handler)
{
    std::lock_guard<std::mutex> lock(DriverLock);
    if (!Installed)
        return;
    // Mask and handler change under one lock, so a report cannot pair a new mask with the old
    // handler.
    HandlerMask = mask;
    Handler = handler;
}

void MouseInterrupt(int x, int y, uint16_t buttons)
{
    MouseHandlerProc handler = nullptr;
    uint16_t conditions = 0;
    uint16_t reportX = 0, reportY = 0, reportButtons = 0;
    {
        std::lock_guard<std::mutex> lock(DriverLock);
        if (!Installed)
            return;
        // Clamped before the comparison, so pushing on against an edge is no movement: at 639 with
        // MaxX 639, a report of 700 sets no moved bit.
        x = Clamp(x, MinX, MaxX);
        y = Clamp(y, MinY, MaxY);
        if (x != PosX || y != PosY)
            conditions |= MouseMovedBit;
        // Going from left (1) to right (2) gives pressed 2 and released 1, so conditions gain 8
        // and 4.
        uint16_t pressed = buttons & ~Buttons;
        uint16_t released = Buttons & ~buttons;
        if (pressed & MouseLeftButton)
            conditions |= MouseLeftPressBit;
        if (released & MouseLeftButton)
            conditions |= MouseLeftReleaseBit;
        if (pressed & MouseRightButton)
            conditions |= MouseRightPressBit;
        if (released & MouseRightButton)
            conditions |= MouseRightReleaseBit;
        // Stored before the handler runs, so that a position call from inside it sees this report.
        PosX = x;
        PosY = y;
        Buttons = buttons;
        conditions &= HandlerMask;
        handler = Handler;
        reportX = static_cast<uint16_t>(PosX);
        reportY = static_cast<uint16_t>(PosY);
        reportButtons = Buttons;
    }
    // The handler runs outside the lock, so that it may call the driver as a real one may.
    if (handler != nullptr && conditions != 0)
        handler(conditions, reportButtons, reportX, reportY);
    // Raised even when no handler was called.
    RaiseInputInterrupt();
}

void MouseWheelInterrupt(int steps)
{
    MouseHandlerProc handler = nullptr;
    uint16_t reportX = 0, reportY = 0, bx = 0;
    {
        std::lock_guard<std::mutex> lock(DriverLock);
        // A wheel turn the mask does not ask for is dropped whole, without the input interrupt.
        if (!Installed || steps == 0 || (HandlerMask & MouseWheelBit) == 0)
            return;
        // Kept within a signed byte, so the sign survives: -3 with the left button down gives
        // 0xFD01.
        steps = Clamp(steps, -127, 127);
        handler = Handler;
        reportX = static_cast<uint16_t>(PosX);
        reportY = static_cast<uint16_t>(PosY);
        bx = static_cast<uint16_t>(static_cast<uint8_t>(static_cast<int8_t>(steps)) << 8 | Buttons);
    }
    if (handler != nullptr)
        handler(MouseWheelBit, bx, reportX, reportY);
    RaiseInputInterrupt();
}

bool MousePointerShown()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    return Installed && ShowCounter >= 0;
}

uint16_t MousePointerX()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    return static_cast<uint16_t>(PosX);
}

uint16_t MousePointerY()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    return static_cast<uint16_t>(PosY);
}

uint16_t MouseScreenMask()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    return ScreenMask;
}

uint16_t MouseCursorMask()
{
    std::lock_guard<std::mutex> lock(DriverLock);
    return CursorMask;
}
