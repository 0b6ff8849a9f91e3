// The block marks and the block flags, going to the block's ends, and the nine marked lines.
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/cursor_move.h"
#include "text/line_store.h"

int16_t BlockBeginCol = 0;
int16_t BlockEndCol = 0;

namespace {

constexpr int16_t MarkCount = 9;

bool BothMarksSet()
{
    return BlockBegin != nullptr && BlockEnd != nullptr;
}

} // namespace

void MarkBlockBegin()
{
    ClearBlockFlags();
    FreeScratch();
    BlockBegin = CurLine;
    BlockBeginCol = CurCol;
    BlockHidden = BlockEnd == nullptr;
}

void MarkBlockEnd()
{
    ClearBlockFlags();
    FreeScratch();
    BlockEnd = CurLine;
    BlockEndCol = static_cast<int16_t>(CurCol - 1);
    BlockHidden = BlockBegin == nullptr;
}

void ToggleBlockHidden()
{
    if (!BlockHidden) {
        BlockHidden = true;
        ClearBlockFlags();
    } else if (BothMarksSet()) {
        BlockHidden = false;
        MarkBlockLines();
    }
}

void GoBlockBegin()
{
    if (!BothMarksSet())
        return;
    TopLine = BlockBegin;
    CurLine = BlockBegin;
    CurRow = 1;
    CurCol = BlockBeginCol;
}

void GoBlockEnd()
{
    if (!BothMarksSet())
        return;
    CurLine = BlockEnd;
    CurCol = static_cast<int16_t>(BlockEndCol + 1);
    CurLineToBottom();
    GoToCol(CurCol);
}

void MarkLineCmd()
{
    int32_t n = 0;
    if (AskWholeNumber("Mark this line as number: ", n) && n >= 1 && n <= MarkCount)
        SetMark(static_cast<int16_t>(n));
}

void JumpMarkCmd()
{
    int32_t n = 0;
    if (AskWholeNumber("<Jump to _MarkedLine><_MarkedLine number>:", n) && n >= 1 && n <= MarkCount)
        JumpToMark(static_cast<int16_t>(n));
}

void MarkBlockLines()
{
    if (!BothMarksSet() || CheckAbort() || BlockHidden)
        return;
    // Quirk: an end mark above the begin mark flags every line from the begin mark to the end
    // of the text.
    for (LineRec* line = BlockBegin; line != nullptr; line = line->Next) {
        if (CheckAbort())
            return;
        line->Flags |= BlockFlag;
        if (line == BlockEnd)
            return;
    }
}

void ClearBlockFlags()
{
    for (LineRec* line = TopLine; line != nullptr; line = line->Next)
        line->Flags &= static_cast<uint16_t>(~BlockFlag);
    for (LineRec* line = TopLine; line != nullptr; line = line->Prev)
        line->Flags &= static_cast<uint16_t>(~BlockFlag);
}

bool CursorInBlock()
{
    if (!BothMarksSet())
        return false;
    if (CurLine == BlockBegin && CurLine == BlockEnd)
        return BlockBeginCol <= CurCol && CurCol <= BlockEndCol + 1;
    if (CurLine == BlockBegin)
        return CurCol >= BlockBeginCol;
    if (CurLine == BlockEnd)
        return CurCol <= BlockEndCol + 1;
    return (CurLine->Flags & BlockFlag) != 0;
}

void SetMark(int16_t n)
{
    if (n >= 1 && n <= MarkCount)
        MarkedLines[n] = CurLine;
}

void JumpToMark(int16_t n)
{
    if (n < 1 || n > MarkCount || MarkedLines[n] == nullptr)
        return;
    TopLine = MarkedLines[n];
    CurLine = MarkedLines[n];
    CurRow = 1;
    RedrawNeeded = true;
}
