#include "search/reformat.h"

void ReformatParagraph() // PENDING
{
}

void CenterLine() // PENDING
{
}

void SetLeftMargin(int16_t col) // PENDING
{
    (void)col;
}

void SetRightMargin(int16_t col) // PENDING
{
    (void)col;
}

bool NormalizeLine(LineRec* line) // PENDING
{
    (void)line;
    return false;
}

bool FindBreak(LineRec* line, int16_t& pos) // PENDING
{
    (void)line;
    pos = 0;
    return false;
}

void BreakLine(LineRec* line) // PENDING
{
    (void)line;
}

void FillLine(LineRec* line) // PENDING
{
    (void)line;
}
