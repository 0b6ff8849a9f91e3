// The block engine: taking the block into the scratch list and out of the text, putting the
// scratch list in at the cursor, and the copy, move and delete commands built on them.
#include "display/screen_view.h"
#include "pc/machine/heap.h"
#include "screen/tones.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_edit.h"
#include "text/line_store.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// While a block is copied into the scratch list the reserve keeps room for one more full line
// (a 256-byte buffer), so that putting the scratch list in can still grow the cursor line.
constexpr int64_t CopyReserve = StandardReserve + 256;
// A full line record and buffer (16 + 256) beyond the reserve, needed to copy at all.
constexpr int64_t CopyHeadroom = 272;
// The least largest free block with which a move is attempted.
constexpr int64_t MoveMinimum = 784;
// Estimate of the heap cost of the first line of a copy beyond its capacity, and of each
// further line (record plus buffer length byte).
constexpr int32_t FirstLineExtra = 5;
constexpr int32_t LineExtra = 17;

// Where the last removal took the block out: editor state (BlockRec).
LineRec*& RemovedAt = BlockState.RemovedAt;
int16_t& RemovedCol = BlockState.RemovedCol;

// What a walk over the block found out.
struct BlockWalk {
    bool Forward;     // BlockEnd is BlockBegin or follows it, with the columns in order
    bool CursorInner; // CurLine lies strictly between BlockBegin and BlockEnd
    bool TopInner;    // TopLine lies strictly between BlockBegin and BlockEnd
};

int16_t LengthOf(const LineRec* line)
{
    return line->Text[0];
}

// Positions from..to of line, within its length.
std::string Chars(const LineRec* line, int from, int to)
{
    to = std::min(to, static_cast<int>(LengthOf(line)));
    from = std::max(from, 1);
    if (to < from)
        return std::string();
    return std::string(reinterpret_cast<const char*>(line->Text + from),
                       static_cast<size_t>(to - from + 1));
}

std::string TextOf(const LineRec* line)
{
    return Chars(line, 1, LengthOf(line));
}

// A new unlinked line holding positions from..to of line (within its length), made straight
// from them; null after MemoryTone.
LineRec* NewLineOfChars(const LineRec* line, int from, int to)
{
    to = std::min(to, static_cast<int>(LengthOf(line)));
    from = std::max(from, 1);
    size_t length = to < from ? 0 : static_cast<size_t>(to - from + 1);
    return NewLineOf(line->Text + from, length);
}

void AppendScratch(LineRec* line)
{
    LinksChanged();
    line->Prev = ScratchLast;
    line->Next = nullptr;
    if (ScratchLast != nullptr)
        ScratchLast->Next = line;
    else
        ScratchFirst = line;
    ScratchLast = line;
}

BlockWalk WalkBlock()
{
    BlockWalk walk = {false, false, false};
    if (BlockBegin == BlockEnd) {
        walk.Forward = BlockEndCol >= BlockBeginCol - 1;
        return walk;
    }
    for (LineRec* line = BlockBegin->Next; line != nullptr; line = line->Next) {
        if (line == BlockEnd) {
            walk.Forward = true;
            return walk;
        }
        walk.CursorInner = walk.CursorInner || line == CurLine;
        walk.TopInner = walk.TopInner || line == TopLine;
    }
    return walk;
}

bool EnoughMemory(bool copy, bool remove)
{
    if (copy && !remove) {
        int64_t need = static_cast<int64_t>(BlockBytes(BlockBegin, BlockEnd)) -
                       BlockBytes(ScratchFirst, ScratchLast) + MemReserve;
        return need <= TotalFree() && LargestFreeBlock() >= MemReserve + CopyHeadroom;
    }
    if (copy)
        return LargestFreeBlock() >= MoveMinimum;
    return true;
}

// Builds the scratch list from the block; a line that cannot be made gives the copy up as a
// whole (the scratch list is empty then and MemoryTone has sounded).
bool CopyToScratch()
{
    FreeScratch();
    bool ok = true;
    if (BlockBegin == BlockEnd) {
        LineRec* line = NewLineOfChars(BlockBegin, BlockBeginCol, BlockEndCol);
        ok = line != nullptr;
        if (ok)
            AppendScratch(line);
    } else {
        for (LineRec* from = BlockBegin; ok; from = from->Next) {
            int first = from == BlockBegin ? BlockBeginCol : 1;
            int last = from == BlockEnd ? BlockEndCol : MaxLineLength;
            LineRec* line = NewLineOfChars(from, first, last);
            ok = line != nullptr;
            if (ok)
                AppendScratch(line);
            if (from == BlockEnd)
                break;
        }
    }
    if (!ok)
        FreeScratch();
    return ok;
}

void RemoveSingleLine()
{
    LineRec* line = BlockBegin;
    DeleteCols(line, BlockBeginCol, BlockEndCol);
    if (CurLine == line) {
        if (CurCol > BlockEndCol)
            CurCol = static_cast<int16_t>(CurCol - (BlockEndCol - BlockBeginCol + 1));
        else if (CurCol > BlockBeginCol)
            CurCol = BlockBeginCol;
    }
    ClearBlockFlag(line);
    RemovedAt = line;
    RemovedCol = BlockBeginCol;
}

void RemoveLines(const BlockWalk& walk)
{
    LineRec* first = BlockBegin;
    LineRec* last = BlockEnd;
    int16_t beginCol = BlockBeginCol;
    int16_t endCol = BlockEndCol;
    bool cursorOnLast = CurLine == last;
    // The cursor and the window must never rest on a line that goes.
    if (walk.CursorInner) {
        CurLine = first;
        CurCol = beginCol;
    } else if (CurLine == first && CurCol > beginCol) {
        CurCol = beginCol;
    }
    if (walk.TopInner)
        TopLine = first;

    DeleteCols(first, beginCol, MaxLineLength);
    DeleteCols(last, 1, endCol);
    for (LineRec* line = last->Prev; line != first;) {
        LineRec* above = line->Prev;
        LinksChanged();
        above->Next = line->Next;
        line->Next->Prev = above;
        DeleteLine(line);
        line = above;
    }
    ClearBlockFlag(first);
    ClearBlockFlag(last);

    // The remaining parts are joined without padding up to the cursor; when they do not fit
    // one line (or memory is short) they stay two lines.
    TrimLine(last);
    int lengthA = LengthOf(first);
    int lengthB = LengthOf(last);
    if (lengthA + lengthB <= MaxLineLength &&
        GrowLine(first, static_cast<int16_t>(lengthA + lengthB))) {
        uint8_t* text = ChangeText(first);
        std::memcpy(text + 1 + lengthA, last->Text + 1, static_cast<size_t>(lengthB));
        text[0] = static_cast<uint8_t>(lengthA + lengthB);
        if (cursorOnLast) {
            CurLine = first;
            CurCol = CurCol > endCol ? static_cast<int16_t>(CurCol - (endCol - beginCol + 1))
                                     : int16_t{1};
        }
        if (TopLine == last)
            TopLine = first;
        LinksChanged();
        first->Next = last->Next;
        if (last->Next != nullptr)
            last->Next->Prev = first;
        DeleteLine(last);
    } else if (cursorOnLast) {
        CurCol = CurCol > endCol ? static_cast<int16_t>(CurCol - endCol) : int16_t{1};
    }
    if (first->Prev == nullptr)
        TopLine = first;
    RemovedAt = first;
    RemovedCol = beginCol;
}

// Whether the scratch list goes into line at CurCol without making a line longer than 255.
bool ScratchFits(const LineRec* line)
{
    // Only the line's own characters from CurCol on must keep their place. The blank that pads
    // a short line up to CurCol is padding: when it would pass 255 it is the one character cut,
    // so a 255-character line still loads into an empty text.
    int len = LengthOf(line);
    int tail = len >= CurCol ? len - CurCol + 1 : 0;
    if (ScratchFirst == ScratchLast)
        return CurCol - 1 + LengthOf(ScratchFirst) + tail <= MaxLineLength;
    return CurCol - 1 + LengthOf(ScratchFirst) <= MaxLineLength &&
           LengthOf(ScratchLast) + tail <= MaxLineLength;
}

// The scratch list's one line, which does not fit into line at CurCol with the line's rest: the
// line is split at CurCol, and the scratch line goes after its first part when it fits there,
// else between the two parts as a line of its own. It becomes the block.
bool InsertLongLine(LineRec* line, bool show)
{
    LineRec* below = line->Next;
    SplitLine(line, CurCol);
    if (line->Next == below)
        return false;
    LineRec* s = ScratchFirst;
    ScratchFirst = nullptr;
    ScratchLast = nullptr;
    int16_t length = LengthOf(s);
    if (CurCol - 1 + length <= MaxLineLength && InsertText(TextOf(s), line, CurCol)) {
        FreeLine(s);
        BlockBegin = line;
        BlockBeginCol = CurCol;
        BlockEndCol = static_cast<int16_t>(CurCol + length - 1);
    } else {
        LinkAfter(line, s);
        BlockBegin = s;
        BlockBeginCol = 1;
        BlockEndCol = length;
    }
    BlockEnd = BlockBegin;
    BlockHidden = !show;
    return true;
}

// Puts the scratch list into line at CurCol as the new block. False, with MemoryTone, leaves
// the text and the scratch list as they were (the cursor line possibly padded with blanks).
// continueLong: a first or last line that would make a line longer than 255 characters goes
// in as a line of its own instead (a file read in); else such an insertion is refused.
bool InsertScratch(LineRec* line, bool show, bool continueLong = false)
{
    if (ScratchFirst == nullptr)
        return true;
    ClearBlockFlags();
    BlockHidden = true;
    bool fits = ScratchFits(line);
    if (CurCol < 1 || CurCol > MaxLineLength || (!fits && !continueLong)) {
        MemoryTone();
        return false;
    }
    if (LengthOf(line) < CurCol) {
        if (!GrowLine(line, CurCol))
            return false;
        ChangeText(line)[0] = static_cast<uint8_t>(CurCol);
    }
    if (ScratchFirst == ScratchLast && !fits)
        return InsertLongLine(line, show);
    if (ScratchFirst == ScratchLast) {
        std::string s = TextOf(ScratchFirst);
        if (!InsertText(s, line, CurCol))
            return false;
        BlockBegin = line;
        BlockEnd = line;
        BlockBeginCol = CurCol;
        BlockEndCol = static_cast<int16_t>(CurCol + s.size() - 1);
        FreeScratch();
        BlockHidden = !show;
        return true;
    }

    LineRec* below = line->Next;
    SplitLine(line, CurCol);
    if (line->Next == below)
        return false;
    LineRec* t = line->Next;
    LineRec* first = ScratchFirst;
    LineRec* last = ScratchLast;
    ScratchFirst = nullptr;
    ScratchLast = nullptr;

    // A part whose text cannot be added for lack of memory goes in as a line of its own, so
    // that nothing of the scratch list is lost.
    LineRec* above = line;
    LineRec* inner = first->Next;
    BlockBegin = line;
    BlockBeginCol = CurCol;
    if (CurCol - 1 + LengthOf(first) <= MaxLineLength && InsertText(TextOf(first), line, CurCol)) {
        FreeLine(first);
    } else {
        LinkAfter(above, first);
        above = first;
        BlockBegin = first;
        BlockBeginCol = 1;
    }
    // The inner lines are linked among themselves already: they go in as one chain.
    if (inner != last) {
        LineRec* innerLast = last->Prev;
        LineRec* after = above->Next;
        LinksChanged();
        inner->Prev = above;
        innerLast->Next = after;
        if (after != nullptr)
            after->Prev = innerLast;
        above->Next = inner;
        above = innerLast;
    }
    int16_t lastLength = LengthOf(last);
    if (lastLength + LengthOf(t) <= MaxLineLength && InsertText(TextOf(last), t, 1)) {
        FreeLine(last);
        BlockEnd = t;
    } else {
        LinkAfter(above, last);
        BlockEnd = last;
    }
    BlockEndCol = lastLength;
    BlockHidden = !show;
    return true;
}

// A move whose insertion at the cursor was refused puts the text back where it was taken out.
void PutBackRemoved()
{
    if (RemovedAt == nullptr) {
        FreeScratch();
        return;
    }
    TopLine = RemovedAt;
    CurLine = RemovedAt;
    CurRow = 1;
    CurCol = RemovedCol;
    if (!InsertScratch(CurLine, true))
        FreeScratch();
}

} // namespace

void CopyBlock()
{
    MemReserve = CopyReserve;
    TakeBlock(true, false);
    MemReserve = StandardReserve;
    PutScratch(CurLine, true);
    SyncTopLine();
    TextChanged = true;
    BlockHidden = BlockBegin == nullptr || BlockEnd == nullptr;
}

void MoveBlock()
{
    if (CursorInBlock())
        return;
    MemReserve = CopyReserve;
    TakeBlock(true, true);
    MemReserve = StandardReserve;
    if (!InsertScratch(CurLine, true))
        PutBackRemoved();
    RemovedAt = nullptr;
    SyncTopLine();
    Redraw();
    TextChanged = true;
    BlockHidden = BlockBegin == nullptr || BlockEnd == nullptr;
}

void DeleteBlock()
{
    TakeBlock(false, true);
    RemovedAt = nullptr;
    TextChanged = true;
    BlockHidden = true;
}

// A move copies the whole block into the scratch list before it removes anything, so that a
// copy given up for lack of memory leaves the text as it was.
void TakeBlock(bool copy, bool remove)
{
    RightClickBegins = true;
    RemovedAt = nullptr;
    if (BlockHidden || BlockBegin == nullptr || BlockEnd == nullptr)
        return;
    // An end mark above the begin mark (or before it on the same line) is refused: the walk
    // for the end would run off the end of the text.
    BlockWalk walk = WalkBlock();
    if (!walk.Forward)
        return;
    if (!EnoughMemory(copy, remove)) {
        MemoryTone();
        return;
    }
    if (copy && !CopyToScratch())
        return;
    if (!remove)
        return;
    if (BlockBegin == BlockEnd)
        RemoveSingleLine();
    else
        RemoveLines(walk);
    BlockBegin = nullptr;
    BlockEnd = nullptr;
    BlockHidden = true;
    SyncTopLine();
    Redraw();
    TextChanged = true;
}

void PutScratch(LineRec* line, bool show)
{
    if (!InsertScratch(line, show))
        FreeScratch();
}

void PutReadScratch(LineRec* line, bool show)
{
    if (!InsertScratch(line, show, true))
        FreeScratch();
}

int32_t BlockBytes(LineRec* first, LineRec* last)
{
    if (first == nullptr)
        return 0;
    int32_t bytes = first->Capacity + FirstLineExtra;
    for (LineRec* line = first; line != nullptr && line != last; line = line->Next)
        bytes += line->Capacity + LineExtra;
    return bytes;
}
