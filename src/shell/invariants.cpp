#include "shell/invariants.h"

#include "input/event_queue.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <cstdint>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace {

// Sets *why (when asked) and answers false, so that a check can end with `return Broken(...)`.
bool Broken(std::string* why, const std::string& text)
{
    if (why != nullptr)
        *why = text;
    return false;
}

// A line costs the heap its record and its buffer of Capacity + 1 bytes.
int64_t LineCost(const LineRec* line)
{
    return LineRecBytes + line->Capacity + 1;
}

// The most lines the heap can hold: a walk longer than this has met a cycle.
int64_t MostLines()
{
    return HeapBudget() / (LineRecBytes + 16) + 1;
}

std::string Where(const char* list, int64_t lineNo)
{
    std::ostringstream text;
    text << list << " line " << lineNo << ": ";
    return text.str();
}

bool CheckOneLine(const LineRec* line, const char* list, int64_t lineNo, std::string* why)
{
    if (line->Text == nullptr)
        return Broken(why, Where(list, lineNo) + "no text buffer");
    if (line->Capacity < 15 || line->Capacity > MaxLineLength || (line->Capacity + 1) % 16 != 0)
        return Broken(why, Where(list, lineNo) + "capacity " + std::to_string(line->Capacity));
    if (line->Text[0] > line->Capacity)
        return Broken(why, Where(list, lineNo) + "length " + std::to_string(line->Text[0]) +
                               " over capacity " + std::to_string(line->Capacity));
    for (int i = line->Text[0] + 1; i <= line->Capacity; ++i) {
        if (line->Text[i] != ' ')
            return Broken(why, Where(list, lineNo) + "position " + std::to_string(i) +
                                   " past the length is not blank");
    }
    // The history's marks stand only while its step is open, and each says what the notes say.
    uint16_t allowed = ChangeNote.Open ? BlockFlag | MadeFlag | NotedFlag : BlockFlag;
    if ((line->Flags & ~allowed) != 0)
        return Broken(why, Where(list, lineNo) + "flags " + std::to_string(line->Flags));
    const NotedLineRec* noted = NotedLine(line);
    if ((line->Flags & NotedFlag) != 0 && (noted == nullptr || !noted->Old || noted->OldGone))
        return Broken(why, Where(list, lineNo) + "marked as noted without a note of it");
    if ((line->Flags & NotedFlag) == 0 && noted != nullptr && !noted->OldGone)
        return Broken(why, Where(list, lineNo) + "noted without its mark");
    return true;
}

const LineRec* WalkToFirstLine()
{
    const LineRec* first = TopLine;
    for (int64_t steps = 0; first->Prev != nullptr && steps <= MostLines(); ++steps)
        first = first->Prev;
    return first->Prev == nullptr ? first : nullptr;
}

// Whether line is one of LineList's, from its first line; null counts as one.
bool InTextOrNull(const LineRec* line, const LineRec* first)
{
    if (line == nullptr)
        return true;
    for (const LineRec* l = first; l != nullptr; l = l->Next)
        if (l == line)
            return true;
    return false;
}

bool CheckWindow(std::string* why)
{
    int16_t height = static_cast<int16_t>(WinBottom - WinTop);
    if (CurRow < 1 || CurRow > height)
        return Broken(why, "CurRow " + std::to_string(CurRow) + " outside the window's " +
                               std::to_string(height) + " rows");
    const LineRec* line = TopLine;
    for (int16_t row = 1; row < CurRow && line != nullptr; ++row)
        line = line->Next;
    if (line != CurLine)
        return Broken(why, "CurLine is not CurRow - 1 = " + std::to_string(CurRow - 1) +
                               " lines after TopLine");
    if (CurCol < 1)
        return Broken(why, "CurCol " + std::to_string(CurCol));
    if (LeftCol < 1)
        return Broken(why, "LeftCol " + std::to_string(LeftCol));
    return true;
}

bool CheckMarks(std::string* why)
{
    const LineRec* first = WalkToFirstLine();
    if (!InTextOrNull(BlockBegin, first))
        return Broken(why, "BlockBegin is not a line of the text");
    if (!InTextOrNull(BlockEnd, first))
        return Broken(why, "BlockEnd is not a line of the text");
    for (int i = 1; i <= 9; ++i) {
        if (!InTextOrNull(MarkedLines[i], first))
            return Broken(why, "MarkedLines[" + std::to_string(i) + "] is not a line of the text");
    }
    return true;
}

int64_t ListCost(const LineRec* first)
{
    int64_t cost = 0;
    for (const LineRec* line = first; line != nullptr; line = line->Next)
        cost += LineCost(line);
    return cost;
}

bool CheckHeap(std::string* why)
{
    int64_t expected = ListCost(WalkToFirstLine()) + ListCost(ScratchFirst);
    if (KeyEvents != nullptr)
        expected += static_cast<int64_t>(sizeof(EventQueue));
    if (MouseEvents != nullptr)
        expected += static_cast<int64_t>(sizeof(EventQueue));
    if (HeapInUse() != expected)
        return Broken(why, "the heap holds " + std::to_string(HeapInUse()) +
                               " bytes, the lines and event queues cost " +
                               std::to_string(expected));
    return true;
}

// The flags MarkBlockLines would leave are those of a whole walk over the block: every line of
// the shown block flagged, and no other line besides those flagged already; when it would look
// at the made lines alone, no line outside the block is flagged. The line store's count of
// flagged lines is right.
bool CheckBlockFlags(std::string* why)
{
    const LineRec* first = WalkToFirstLine();
    int64_t flagged = 0;
    for (const LineRec* line = first; line != nullptr; line = line->Next)
        flagged += (line->Flags & BlockFlag) != 0 ? 1 : 0;
    if (flagged != BlockFlagged)
        return Broken(why, std::to_string(flagged) + " lines carry the block flag, counted " +
                               std::to_string(BlockFlagged));
    std::vector<const LineRec*> toSet;
    if (!BlockFlagsToSet(&toSet))
        return true; // a walk over the block, or nothing, is what follows
    std::unordered_set<const LineRec*> willSet(toSet.begin(), toSet.end());
    size_t setInBlock = 0;
    int64_t flaggedInBlock = 0;
    int64_t lineNo = 1;
    for (const LineRec* line = BlockBegin; line != nullptr; line = line->Next, ++lineNo) {
        if (willSet.count(line) != 0)
            ++setInBlock;
        else if ((line->Flags & BlockFlag) == 0)
            return Broken(why, Where("the block's", lineNo) + "left without its flag");
        else
            ++flaggedInBlock;
        if (line == BlockEnd)
            break;
    }
    if (setInBlock != willSet.size())
        return Broken(why, "a line outside the block would be flagged");
    // Which made lines lie inside the block is told by the flags around them.
    if (flaggedInBlock != flagged)
        return Broken(why, "a line outside the block carries the block flag");
    return true;
}

} // namespace

bool CheckLineStore(std::string* why)
{
    if (TopLine == nullptr || CurLine == nullptr)
        return Broken(why, "TopLine or CurLine is null");
    const LineRec* first = WalkToFirstLine();
    if (first == nullptr)
        return Broken(why, "LineList has no first line: its Prev links run in a cycle");
    bool topSeen = false;
    bool curSeen = false;
    int64_t lineNo = 1;
    for (const LineRec* line = first; line != nullptr; line = line->Next, ++lineNo) {
        if (lineNo > MostLines())
            return Broken(why, "LineList runs in a cycle");
        if (line->Next != nullptr && line->Next->Prev != line)
            return Broken(why, Where("LineList", lineNo) + "Next->Prev is not the line");
        if (!CheckOneLine(line, "LineList", lineNo, why))
            return false;
        if (line == TopLine)
            topSeen = true;
        if (line == CurLine) {
            if (!topSeen)
                return Broken(why, "CurLine lies above TopLine");
            curSeen = true;
        }
    }
    if (!curSeen)
        return Broken(why, "CurLine is not in the list");
    const LineRec* last = nullptr;
    lineNo = 1;
    for (const LineRec* line = ScratchFirst; line != nullptr; line = line->Next, ++lineNo) {
        if (lineNo > MostLines())
            return Broken(why, "ScratchList runs in a cycle");
        if (line->Prev != last)
            return Broken(why, Where("ScratchList", lineNo) + "Prev is not the line before");
        if (!CheckOneLine(line, "ScratchList", lineNo, why))
            return false;
        last = line;
    }
    if (ScratchLast != last)
        return Broken(why, "ScratchLast is not the last scratch line");
    if (!KnownShapeAgrees(first))
        return Broken(why, "the line numbers the line store knows are not the text's");
    return true;
}

bool CheckEditorInvariants(std::string* why)
{
    if (!CheckLineStore(why) || !CheckWindow(why) || !CheckMarks(why))
        return false;
    if (ScratchFirst != nullptr)
        return Broken(why, "ScratchList holds lines between commands");
    if (!HistoryAgrees(why))
        return false;
    return CheckHeap(why) && CheckBlockFlags(why);
}
