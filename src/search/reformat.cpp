#include "search/reformat.h"

#include "display/screen_view.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_edit.h"
#include "text/line_store.h"

#include <cstring>

// The margin bell rings this many columns before the right margin.
constexpr int16_t BellDistance = 5;

namespace {

// Writes count characters of src, after indent blanks, as the whole text of line, blanking
// the positions the old text held beyond the new end. The line must already hold the result.
void StoreText(LineRec* line, int indent, const uint8_t* src, int count)
{
    uint8_t* text = ChangeText(line);
    const int oldLen = text[0];
    std::memmove(text + 1 + indent, src, static_cast<size_t>(count));
    std::memset(text + 1, ' ', static_cast<size_t>(indent));
    const int newLen = indent + count;
    for (int pos = newLen + 1; pos <= oldLen; ++pos)
        text[pos] = ' ';
    text[0] = static_cast<uint8_t>(newLen);
}

void DropBlock()
{
    ClearBlockFlags();
    FreeScratch();
    BlockBegin = nullptr;
    BlockEnd = nullptr;
    BlockHidden = true;
}

} // namespace

void ReformatParagraph()
{
    Redraw();
    TextChanged = true;
    LineRec* line = CurLine;
    for (;;) {
        TrimLine(line);
        if (NormalizeLine(line))
            break;
        if (AutoIndent)
            AutoIndentLine(line);
        const int16_t len = line->Text[0];
        bool ended = false;
        if (len > RightMargin) {
            BreakLine(line);
            SyncTopLine();
            line = line->Next;
        } else if (len < RightMargin) {
            line = FillLine(line, ended);
        } else {
            line = line->Next;
        }
        const bool last = ended || line == nullptr || line->Text[0] == 0;
        if (line != nullptr && line->Next != nullptr) {
            CurLine = line->Next;
            CurCol = 1;
        }
        if (last)
            break;
    }
    SyncTopLine();
}

void CenterLine()
{
    TextChanged = true;
    LineRec* line = CurLine;
    const int len = line->Text[0];
    if (len == 0)
        return;
    int first = 1;
    while (first <= len && line->Text[first] == ' ')
        ++first;
    // A line of blanks has no text to centre.
    if (first > len)
        return;
    int last = len;
    while (line->Text[last] == ' ')
        --last;
    const int width = last - first + 1;
    // The text stands in the middle of the columns LeftMargin..RightMargin; an odd blank left
    // over goes to the right. Text wider than the margins starts at LeftMargin.
    int gap = (RightMargin - LeftMargin + 1 - width) / 2;
    if (gap < 0)
        gap = 0;
    const int indent = LeftMargin - 1 + gap;
    if (!GrowLine(line, static_cast<int16_t>(indent + width)))
        return;
    StoreText(line, indent, line->Text + first, width);
}

void SetLeftMargin(int16_t col)
{
    if (col > 0 && col < RightMargin)
        LeftMargin = col;
}

void SetRightMargin(int16_t col)
{
    if (col > LeftMargin && col <= MaxLineLength) {
        RightMargin = col;
        BellCol = static_cast<int16_t>(col - BellDistance);
    }
}

bool NormalizeLine(LineRec* line)
{
    if ((line->Flags & BlockFlag) != 0)
        DropBlock();
    const int len = line->Text[0];
    const bool empty = len == 0;

    uint8_t squeezed[MaxLineLength];
    int count = 0;
    if (len > 1) {
        bool afterBlank = true; // drops the leading blanks too
        for (int pos = 1; pos <= len; ++pos) {
            uint8_t c = line->Text[pos];
            if (c == ' ' && afterBlank)
                continue;
            afterBlank = c == ' ';
            squeezed[count++] = c;
        }
    } else {
        // Quirk: a line of one character keeps it as it stands.
        std::memcpy(squeezed, line->Text + 1, static_cast<size_t>(len));
        count = len;
    }

    // Quirk: an empty line is indented too; it then holds only blanks.
    int indent = LeftMargin > 1 ? LeftMargin - 1 : 0;
    // The indentation must not push characters past the end of a line: such a line stays
    // unindented, so that nothing of it is lost.
    if (indent + count > MaxLineLength)
        indent = 0;
    if (indent + count > line->Capacity && !GrowLine(line, static_cast<int16_t>(indent + count)))
        return empty;
    StoreText(line, indent, squeezed, count);
    return empty;
}

bool FindBreak(LineRec* line, int16_t& pos)
{
    const uint8_t* text = line->Text;
    const int len = text[0];
    int found = 0;
    for (int p = RightMargin + 1; p >= LeftMargin + 1 && found == 0; --p)
        if (p <= len && text[p] == ' ')
            found = p;
    for (int p = RightMargin + 1; p <= len && found == 0; ++p)
        if (text[p] == ' ')
            found = p;
    pos = static_cast<int16_t>(found);
    return found != 0 && found < len;
}

void BreakLine(LineRec* line)
{
    int16_t pos = 0;
    if (!FindBreak(line, pos))
        return;
    SplitLine(line, pos);
    SyncTopLine();
}

LineRec* FillLine(LineRec* line, bool& ended)
{
    ended = false;
    LineRec* next = line->Next;
    if (next == nullptr || next->Text[0] == 0) {
        ended = true;
        return next;
    }
    TrimLine(next);
    if (NormalizeLine(next)) {
        ended = true;
        return line;
    }
    if (AutoIndent)
        AutoIndentLine(next);
    if (!JoinLines(line, ' '))
        return next;
    SyncTopLine();
    return line;
}
