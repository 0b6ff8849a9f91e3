#include "alphabet/keyboard_display.h"

void DrawKeyboard() // PENDING
{
}

void ToggleKeyboard() // PENDING
{
}
