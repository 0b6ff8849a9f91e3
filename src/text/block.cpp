#include "text/block.h"

int16_t BlockBeginCol = 0;
int16_t BlockEndCol = 0;

void MarkBlockBegin() // PENDING
{
}

void MarkBlockEnd() // PENDING
{
}

void CopyBlock() // PENDING
{
}

void MoveBlock() // PENDING
{
}

void DeleteBlock() // PENDING
{
}

void ToggleBlockHidden() // PENDING
{
}

void GoBlockBegin() // PENDING
{
}

void GoBlockEnd() // PENDING
{
}

void MarkLineCmd() // PENDING
{
}

void JumpMarkCmd() // PENDING
{
}

void MarkBlockLines() // PENDING
{
}

void ClearBlockFlags() // PENDING
{
}

void TakeBlock(bool copy, bool remove) // PENDING
{
    (void)copy;
    (void)remove;
}

void PutScratch(LineRec* line, bool show) // PENDING
{
    (void)line;
    (void)show;
}

bool CursorInBlock() // PENDING
{
    return false;
}

int32_t BlockBytes(LineRec* first, LineRec* last) // PENDING
{
    (void)first;
    (void)last;
    return 0;
}

void SetMark(int16_t n) // PENDING
{
    (void)n;
}

void JumpToMark(int16_t n) // PENDING
{
    (void)n;
}
