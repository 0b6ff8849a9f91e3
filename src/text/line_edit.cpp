#include "text/line_edit.h"

void TypeChar(uint8_t ch) // PENDING
{
    (void)ch;
}

void ToggleInsert() // PENDING
{
}

void DeleteChar() // PENDING
{
}

void DeleteWord() // PENDING
{
}

void DeleteToEol() // PENDING
{
}

void DeleteLineCmd() // PENDING
{
}

void Backspace() // PENDING
{
}

void TabRelative() // PENDING
{
}

void EnterKey() // PENDING
{
}

void DupLastWord() // PENDING
{
}

int16_t PrevWordStart() // PENDING
{
    return 0;
}

void SplitLine(LineRec* line, int16_t col) // PENDING
{
    (void)line;
    (void)col;
}

void AutoIndentLine(LineRec* line) // PENDING
{
    (void)line;
}

void DeleteCols(LineRec* line, int16_t from, int16_t to) // PENDING
{
    (void)line;
    (void)from;
    (void)to;
}
