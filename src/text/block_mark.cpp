// The block marks and the block flags, going to the block's ends, and the nine marked lines.
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/cursor_move.h"
#include "text/line_store.h"

#include <vector>

namespace {

constexpr int16_t MarkCount = 9;

bool BothMarksSet()
{
    return BlockBegin != nullptr && BlockEnd != nullptr;
}

bool Flagged(const LineRec* line)
{
    return (line->Flags & BlockFlag) != 0;
}

// What the marking knows of the flags it set: editor state, so that a start forgets it.
BlockMarkingRec& Marking = BlockState.Marking;

void ForgetMarking()
{
    Marking.Whole = false;
    Marking.Reached = nullptr;
}

// Whether the flags of the block as marked now are those of Marking but for made lines. One
// mark may have moved onto a line of the block, flagged or made since, as removing a line at the
// block's end moves it, or a paste at its end: the other mark staying where it was, the block is
// then the one flagged with some lines made and some removed.
bool MadeLinesAloneLackFlags()
{
    if (!Marking.Whole || MadeLines.Lost || Marking.Clears != BlockFlagClears)
        return false;
    bool beginKept = BlockBegin == Marking.Begin;
    bool endKept = BlockEnd == Marking.End;
    if (beginKept && endKept)
        return true;
    if (beginKept)
        return Flagged(BlockEnd) || LineMadeLately(BlockEnd);
    return endKept && (Flagged(BlockBegin) || LineMadeLately(BlockBegin));
}

// Whether a line made since the block was flagged lies inside it. The lines before it, back to
// a line of the block (flagged, or BlockBegin) or to one outside it, are made lines as well: a
// line of before that carries no flag lies outside the block.
bool MadeLineInBlock(const LineRec* line)
{
    if (line == BlockBegin)
        return true;
    for (const LineRec* before = line->Prev; before != nullptr; before = before->Prev) {
        if (before == BlockEnd)
            return false;
        if (before == BlockBegin || Flagged(before))
            return true;
        if (!LineMadeLately(before))
            return false;
    }
    return false;
}

// The flags are those of a whole walk over the block as marked now.
void MarkingDone()
{
    ForgetMadeLines();
    Marking.Begin = BlockBegin;
    Marking.End = BlockEnd;
    Marking.Whole = true;
    Marking.Reached = nullptr;
    Marking.Clears = BlockFlagClears;
}

// The block's walk, from BlockBegin or from where the last one gave way, while nothing changed.
void WalkBlock()
{
    LineRec* line = BlockBegin;
    LineRec* reached = nullptr;
    if (Marking.Reached != nullptr && Marking.Begin == BlockBegin && Marking.End == BlockEnd &&
        Marking.Links == LinkChangeCount() && Marking.Clears == BlockFlagClears) {
        reached = Marking.Reached;
        line = reached->Next;
    }
    Marking.Begin = BlockBegin;
    Marking.End = BlockEnd;
    Marking.Whole = false;
    Marking.Reached = nullptr;
    // Quirk: an end mark above the begin mark flags every line from the begin mark to the end
    // of the text. Asking for input costs far more than a flag; before every 64th line is soon
    // enough to give way.
    for (int32_t steps = 0; line != nullptr; line = line->Next, ++steps) {
        if (steps % 64 == 0 && CheckAbort()) {
            Marking.Reached = reached;
            Marking.Links = LinkChangeCount();
            Marking.Clears = BlockFlagClears;
            return;
        }
        SetBlockFlag(line);
        reached = line;
        if (line == BlockEnd)
            break;
    }
    MarkingDone();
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
    if (!BothMarksSet()) {
        ForgetMarking();
        return;
    }
    if (CheckAbort())
        return;
    if (BlockHidden) {
        ForgetMarking();
        return;
    }
    if (!MadeLinesAloneLackFlags()) {
        WalkBlock();
        return;
    }
    for (int i = 0; i < MadeLines.Count; ++i) {
        if (MadeLineInBlock(MadeLines.Lines[i]))
            SetBlockFlag(MadeLines.Lines[i]);
    }
    MarkingDone();
}

bool BlockFlagsToSet(std::vector<const LineRec*>* lines)
{
    lines->clear();
    if (!BothMarksSet() || BlockHidden || !MadeLinesAloneLackFlags())
        return false;
    for (int i = 0; i < MadeLines.Count; ++i) {
        if (MadeLineInBlock(MadeLines.Lines[i]))
            lines->push_back(MadeLines.Lines[i]);
    }
    return true;
}

void ClearBlockFlags()
{
    ForgetMarking();
    // The flags lie on the block's lines: cleared from BlockBegin on, they are soon all gone.
    for (LineRec* line = BlockBegin; line != nullptr && BlockFlagged > 0; line = line->Next)
        ClearBlockFlag(line);
    if (BlockFlagged == 0)
        return;
    for (LineRec* line = TopLine; line != nullptr; line = line->Next)
        ClearBlockFlag(line);
    for (LineRec* line = TopLine; line != nullptr; line = line->Prev)
        ClearBlockFlag(line);
    // Every line of the text is clear, and lines of the scratch list are never flagged.
    BlockFlagged = 0;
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
