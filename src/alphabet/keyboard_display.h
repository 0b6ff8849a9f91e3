#pragma once
// The on-screen keyboard on rows WinTop - 3 .. WinTop, showing what each key types in the
// alphabet in force; the mouse can type from it.

#include <cstdint>

// Light green on black.
constexpr uint8_t KeyboardAttr = 0x0A;

// Draws the four rows at the current WinTop.
void DrawKeyboard();
// ^O D: shows or hides the display; WinTop becomes 6 or 2, WinBottom stays.
void ToggleKeyboard();
