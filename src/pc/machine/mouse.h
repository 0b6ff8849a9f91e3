#pragma once
// The mouse driver of the virtual PC (the INT 33h interface): reset, show and
// hide with the driver's counter, position in 1/8 cell (virtual pixels, 8 per
// text cell), limits, the text-cursor masks and the event handler.
// Rules for callers:
// - Devices report the mouse only through MouseInterrupt, from one thread.
// - The pointer is never written into video memory: devices draw it when they
//   present, from MousePointerShown, the position and the masks.

#include <cstdint>

// Condition bits passed to the handler.
constexpr uint16_t MouseMovedBit = 1;
constexpr uint16_t MouseLeftPressBit = 2;
constexpr uint16_t MouseLeftReleaseBit = 4;
constexpr uint16_t MouseRightPressBit = 8;
constexpr uint16_t MouseRightReleaseBit = 16;
// The wheel, as the drivers with a wheel extension report it: the wheel turned, and BX's high
// byte holds its steps (signed; positive toward the user, which scrolls down).
constexpr uint16_t MouseWheelBit = 128;

// Button-state bits.
constexpr uint16_t MouseLeftButton = 1;
constexpr uint16_t MouseRightButton = 2;

// Called with AX = condition bits, BX = buttons, CX, DX = position.
using MouseHandlerProc = void (*)(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y);

// Device side: whether a mouse is attached (set before the program resets
// the driver), and one report of the mouse's state. The position is clamped
// to the limits; the handler is called for the bits in its mask.
extern bool MouseAttached;
void MouseInterrupt(int x, int y, uint16_t buttons);
// The wheel turned by steps (positive toward the user) where the pointer stands.
void MouseWheelInterrupt(int steps);

// Function 0: reset. True when a driver is installed; hides the pointer,
// centres it, sets the limits to the whole screen and removes the handler.
[[nodiscard]] bool MouseDriverReset();
void MouseDriverShow();                                                // function 1
void MouseDriverHide();                                                // function 2
void MouseDriverPosition(uint16_t* x, uint16_t* y, uint16_t* buttons); // function 3
void MouseDriverSetPosition(uint16_t x, uint16_t y);                   // function 4
void MouseDriverHorizontalRange(uint16_t min, uint16_t max);           // function 7
void MouseDriverVerticalRange(uint16_t min, uint16_t max);             // function 8
void MouseDriverTextCursor(uint16_t screenMask,
                           uint16_t cursorMask); // function 0Ah, software cursor
void MouseDriverSetHandler(uint16_t mask, MouseHandlerProc handler); // function 0Ch

// What a device reads to draw the pointer.
bool MousePointerShown();
uint16_t MousePointerX();
uint16_t MousePointerY();
uint16_t MouseScreenMask();
uint16_t MouseCursorMask();
