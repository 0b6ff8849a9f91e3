#include "pc/mouse.h"

#include "pc/clock.h"
#include "pc/video.h"

#include <atomic>

bool MouseAttached = false;

namespace {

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
// Set by the program while the device's reader may be reporting: read once per report.
std::atomic<MouseHandlerProc> Handler{nullptr};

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
    Installed = MouseAttached;
    ShowCounter = -1;
    MinX = 0;
    MaxX = VideoCols * 8 - 1;
    MinY = 0;
    MaxY = BiosScreenRows * 8 - 1;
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
    if (Installed && ShowCounter < 0)
        ++ShowCounter;
}

void MouseDriverHide()
{
    if (Installed)
        --ShowCounter;
}

void MouseDriverPosition(uint16_t* x, uint16_t* y, uint16_t* buttons)
{
    *x = static_cast<uint16_t>(PosX);
    *y = static_cast<uint16_t>(PosY);
    *buttons = Buttons;
}

void MouseDriverSetPosition(uint16_t x, uint16_t y)
{
    if (!Installed)
        return;
    PosX = Clamp(x, MinX, MaxX);
    PosY = Clamp(y, MinY, MaxY);
}

void MouseDriverHorizontalRange(uint16_t min, uint16_t max)
{
    if (!Installed)
        return;
    MinX = min < max ? min : max;
    MaxX = min < max ? max : min;
    PosX = Clamp(PosX, MinX, MaxX);
}

void MouseDriverVerticalRange(uint16_t min, uint16_t max)
{
    if (!Installed)
        return;
    MinY = min < max ? min : max;
    MaxY = min < max ? max : min;
    PosY = Clamp(PosY, MinY, MaxY);
}

void MouseDriverTextCursor(uint16_t screenMask, uint16_t cursorMask)
{
    if (!Installed)
        return;
    ScreenMask = screenMask;
    CursorMask = cursorMask;
}

void MouseDriverSetHandler(uint16_t mask, MouseHandlerProc handler)
{
    if (!Installed)
        return;
    HandlerMask = mask;
    Handler = handler;
}

void MouseInterrupt(int x, int y, uint16_t buttons)
{
    if (!Installed)
        return;
    x = Clamp(x, MinX, MaxX);
    y = Clamp(y, MinY, MaxY);
    uint16_t conditions = 0;
    if (x != PosX || y != PosY)
        conditions |= MouseMovedBit;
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
    PosX = x;
    PosY = y;
    Buttons = buttons;
    MouseHandlerProc handler = Handler.load();
    if (handler != nullptr && (conditions & HandlerMask) != 0)
        handler(conditions & HandlerMask, Buttons, static_cast<uint16_t>(PosX),
                static_cast<uint16_t>(PosY));
    RaiseInputInterrupt();
}

bool MousePointerShown()
{
    return Installed && ShowCounter >= 0;
}

uint16_t MousePointerX()
{
    return static_cast<uint16_t>(PosX);
}

uint16_t MousePointerY()
{
    return static_cast<uint16_t>(PosY);
}

uint16_t MouseScreenMask()
{
    return ScreenMask;
}

uint16_t MouseCursorMask()
{
    return CursorMask;
}
