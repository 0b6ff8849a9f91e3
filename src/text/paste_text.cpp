#include "text/paste_text.h"

#include "display/screen_view.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_edit.h"
#include "text/line_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr char LineEnd = '\r';

// A new line linked after line, with room for the next n pasted characters (at most 255).
LineRec* AddLineAfter(LineRec* line, size_t n)
{
    LineRec* added = NewLine(static_cast<int16_t>(std::min<size_t>(n, MaxLineLength)));
    if (added != nullptr)
        LinkAfter(line, added);
    return added;
}

// Moves the characters from col on to a new line after line; null (after MemoryTone) when
// the line cannot be made, the text unchanged.
LineRec* SplitOffTail(LineRec* line, int col)
{
    int len = line->Text[0];
    int n = len - col + 1;
    LineRec* tail = AddLineAfter(line, static_cast<size_t>(n));
    if (tail == nullptr)
        return nullptr;
    uint8_t* text = ChangeText(line);
    uint8_t* tailText = ChangeText(tail);
    std::memcpy(tailText + 1, text + col, static_cast<size_t>(n));
    tailText[0] = static_cast<uint8_t>(n);
    std::memset(text + col, ' ', static_cast<size_t>(n));
    text[0] = static_cast<uint8_t>(col - 1);
    return tail;
}

// Appends codes[from, to) (no line end among them) to line, going on on new lines past 255
// characters; line becomes the last line written. False when memory ran out.
bool AppendRun(LineRec** line, int32_t* linesAdded, const std::string& codes, size_t from,
               size_t to)
{
    while (from < to) {
        int len = (*line)->Text[0];
        if (len >= MaxLineLength) {
            LineRec* added = AddLineAfter(*line, to - from);
            if (added == nullptr)
                return false;
            *line = added;
            ++*linesAdded;
            continue;
        }
        int take = static_cast<int>(std::min<size_t>(to - from, MaxLineLength - len));
        if (!GrowLine(*line, static_cast<int16_t>(len + take)))
            return false;
        uint8_t* text = ChangeText(*line);
        std::memcpy(text + len + 1, codes.data() + from, static_cast<size_t>(take));
        text[0] = static_cast<uint8_t>(len + take);
        from += static_cast<size_t>(take);
    }
    return true;
}

// Puts tail back after the text of line and frees it, when both fit on one line. After a
// failure (mayGrow false) only a line that needs no more memory takes it, so that no second
// tone sounds. Sets *memoryShort when the line could not grow.
bool JoinTail(LineRec* line, LineRec* tail, bool mayGrow, bool* memoryShort)
{
    int len = line->Text[0];
    int n = tail->Text[0];
    if (len + n > MaxLineLength || (!mayGrow && len + n > line->Capacity))
        return false;
    if (!GrowLine(line, static_cast<int16_t>(len + n))) {
        *memoryShort = true;
        return false;
    }
    uint8_t* text = ChangeText(line);
    std::memcpy(text + len + 1, tail->Text + 1, static_cast<size_t>(n));
    text[0] = static_cast<uint8_t>(len + n);
    LinksChanged();
    line->Next = tail->Next;
    if (tail->Next != nullptr)
        tail->Next->Prev = line;
    FreeLine(tail);
    return true;
}

int16_t MarkCol(int base, int offset)
{
    return static_cast<int16_t>(std::clamp(base + offset, 1, static_cast<int>(MaxLineLength)));
}

} // namespace

bool PasteIntoText(const std::string& codes, size_t* used)
{
    if (used != nullptr)
        *used = 0;
    if (codes.empty())
        return true;
    LineRec* first = CurLine;
    int col = CurCol;
    // The pasted text starts at the cursor; a cursor beyond the text pads the line with blanks
    // (a cursor past position 255 starts a new line at once).
    int at = std::min(col - 1, static_cast<int>(MaxLineLength));
    // Marks at or right of the cursor travel with the text that follows the paste.
    bool beginMoves = BlockBegin == first && BlockBeginCol >= col;
    bool endMoves = BlockEnd == first && BlockEndCol >= col;
    int beginOffset = BlockBeginCol - col;
    int endOffset = BlockEndCol - col;

    LineRec* tail = nullptr;
    if (col <= first->Text[0]) {
        tail = SplitOffTail(first, col);
        if (tail == nullptr)
            return false;
    }
    TextChanged = true;
    RedrawNeeded = true;

    LineRec* line = first;
    int32_t linesAdded = 0;
    bool ok = true;
    size_t i = 0;
    while (ok && i < codes.size()) {
        if (codes[i] == LineEnd) {
            size_t next = codes.find(LineEnd, i + 1);
            size_t run = (next == std::string::npos ? codes.size() : next) - i - 1;
            LineRec* added = AddLineAfter(line, run);
            if (added == nullptr) {
                ok = false;
                break;
            }
            line = added;
            ++linesAdded;
            ++i;
            continue;
        }
        size_t end = std::min(codes.find(LineEnd, i), codes.size());
        if (line == first && first->Text[0] < at) {
            if (!GrowLine(first, static_cast<int16_t>(at))) {
                ok = false;
                break;
            }
            ChangeText(first)[0] = static_cast<uint8_t>(at);
        }
        ok = AppendRun(&line, &linesAdded, codes, i, end);
        if (ok)
            i = end;
    }

    if (used != nullptr)
        *used = ok ? codes.size() : i;
    // The cursor goes right after the pasted text; what followed it comes after the cursor.
    int pastedEnd = line->Text[0];
    LineRec* tailLine = line;
    int tailStart = pastedEnd + 1;
    if (tail != nullptr) {
        bool memoryShort = false;
        if (!JoinTail(line, tail, ok, &memoryShort)) {
            tailLine = tail;
            tailStart = 1;
        }
        ok = ok && !memoryShort;
    }
    if (beginMoves) {
        BlockBegin = tailLine;
        BlockBeginCol = MarkCol(tailStart, beginOffset);
        if (tailLine != first)
            ClearBlockFlag(first);
    }
    if (endMoves) {
        BlockEnd = tailLine;
        BlockEndCol = MarkCol(tailStart, endOffset);
    }

    CurLine = line;
    CurCol = static_cast<int16_t>(pastedEnd + 1);
    SyncTopLine();
    while (linesAdded > 0) {
        int16_t step = static_cast<int16_t>(std::min<int32_t>(linesAdded, INT16_MAX));
        StepLineNo(step);
        linesAdded -= step;
    }
    return ok;
}
