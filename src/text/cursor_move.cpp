#include "text/cursor_move.h"

void CursorLeft() // PENDING
{
}

void CursorRight() // PENDING
{
}

void LineUp() // PENDING
{
}

void LineDown() // PENDING
{
}

void WordLeft() // PENDING
{
}

void WordRight() // PENDING
{
}

void StepRight() // PENDING
{
}

void ScrollUp() // PENDING
{
}

void ScrollDown() // PENDING
{
}

void PageUp() // PENDING
{
}

void PageDown() // PENDING
{
}

void StartOfLine() // PENDING
{
}

void EndOfLine() // PENDING
{
}

void StartOrEnd() // PENDING
{
}

void TopOfText() // PENDING
{
}

void BottomOfText() // PENDING
{
}

void CurLineToBottom() // PENDING
{
}

void GoToCol(int16_t col) // PENDING
{
    (void)col;
}

void GoToLine(int32_t n) // PENDING
{
    (void)n;
}

void GoToColCmd() // PENDING
{
}

void GoToLineCmd() // PENDING
{
}

void ClickToCursor() // PENDING
{
}
