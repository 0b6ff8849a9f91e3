#include "text/line_edit.h"

#include "alphabet/key_map.h"
#include "display/screen_view.h"
#include "pc/machine/video.h"
#include "screen/tones.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/line_store.h"

#include <cstring>
#include <string>

namespace {

constexpr uint8_t Blank = 32;

bool IsWordAt(const LineRec* line, int p)
{
    return CharClass[CharAtPos(line, p)] == LetterClass;
}

// The last non-blank position of the whole buffer, searching down from the capacity; 1 when
// the buffer is blank.
int LastNonBlank(const LineRec* line)
{
    int last = line->Capacity;
    while (last > 1 && line->Text[last] == Blank)
        --last;
    return last;
}

// Moves positions from..capacity of line to start (< from) and blanks the freed end.
void MoveLeft(LineRec* line, int from, int start)
{
    int count = line->Capacity - from + 1;
    uint8_t* text = ChangeText(line);
    std::memmove(text + start, text + from, static_cast<size_t>(count));
    std::memset(text + start + count, Blank, static_cast<size_t>(from - start));
}

// String insertion at col: the text from col on moves right; a col beyond the text's end
// appends right after the text. The caller has made room; nothing passes the capacity.
void InsertChars(LineRec* line, int col, const std::string& s)
{
    int len = line->Text[0];
    if (col > len)
        col = len + 1;
    int k = static_cast<int>(s.size());
    if (len + k > line->Capacity)
        k = line->Capacity - len;
    if (k <= 0)
        return;
    uint8_t* text = ChangeText(line);
    std::memmove(text + col + k, text + col, static_cast<size_t>(len - col + 1));
    std::memcpy(text + col, s.data(), static_cast<size_t>(k));
    text[0] = static_cast<uint8_t>(len + k);
}

// The echo of a typed character on screen row r, column x: the cells from x on move one right
// first in insert mode. Cells outside the screen are not touched.
void EchoChar(int r, int x, uint8_t attr, uint8_t ch, bool insert)
{
    if (r < 1 || r > ScreenRows || x < 1 || x > CellsPerRow)
        return;
    uint16_t* row = VideoCells(VideoSeg) + (r - 1) * CellsPerRow;
    if (insert) {
        if (x < TextWidth && x < CellsPerRow)
            std::memmove(row + x, row + x - 1, static_cast<size_t>(CellsPerRow - x) * 2);
        row[x - 1] = static_cast<uint16_t>(attr << 8 | ch);
    } else {
        row[x - 1] = static_cast<uint16_t>((row[x - 1] & 0xFF00) | ch);
    }
}

void PlaceCursorAfterEcho(int r, int x)
{
    int col = x + 1 > CellsPerRow ? CellsPerRow : x + 1;
    SetCursorPos(static_cast<uint8_t>(r), static_cast<uint8_t>(col));
}

// Moves the cursor one line down after Enter: the window scrolls when it is on the last row.
void StepCursorDown()
{
    StepLineNo(1);
    CurLine = CurLine->Next;
    if (CurRow >= WinBottom - WinTop)
        TopLine = TopLine->Next;
    else
        ++CurRow;
}

} // namespace

void TypeChar(uint8_t ch)
{
    if (CurCol >= MaxLineLength)
        return;
    TextChanged = true;
    // The echo goes where the text cursor was last placed.
    int r = WinTop + CurRow;
    int x = BiosCursorCol + 1;
    uint8_t a = NormalAttr;
    if (x >= 1 && x <= CellsPerRow && r >= 1 && r <= ScreenRows)
        a = AttrAt(static_cast<uint8_t>(r), static_cast<uint8_t>(x));
    if (CurCol < LeftCol)
        LeftCol = CurCol;
    if (CurCol > LeftCol + TextWidth - 2)
        AdjustLeftCol();
    int len = CurLine->Text[0];
    if (InsertMode) {
        int need = len < CurCol ? CurCol + 1 : len + 1;
        // Backspace and Del keep the length, so that typing and taking back at one place
        // lengthens the line by a trailing blank each time. At 255 the blank in the last
        // position drops out for the new character: a line that shows room never refuses it.
        bool blankDrops =
            need > MaxLineLength && len == MaxLineLength && CurLine->Text[MaxLineLength] == ' ';
        if (blankDrops)
            need = MaxLineLength;
        if (CurLine->Capacity < need && !GrowLine(CurLine, static_cast<int16_t>(need)))
            return;
        uint8_t* t = ChangeText(CurLine);
        std::memmove(t + CurCol + 1, t + CurCol, static_cast<size_t>(CurLine->Capacity - CurCol));
        t[CurCol] = ch;
        t[0] = static_cast<uint8_t>(len < CurCol ? CurCol : blankDrops ? len : len + 1);
        // A character typed on the block's first character lands before the block; one typed
        // right after its last character lands after it.
        if (CurLine == BlockEnd && CurCol <= BlockEndCol)
            ++BlockEndCol;
        if (CurLine == BlockBegin && CurCol <= BlockBeginCol)
            ++BlockBeginCol;
        EchoChar(r, x, a, ch, true);
    } else {
        if (len <= CurCol) {
            if (!GrowLine(CurLine, CurCol))
                return;
            ChangeText(CurLine)[0] = static_cast<uint8_t>(CurCol);
        }
        ChangeText(CurLine)[CurCol] = ch;
        EchoChar(r, x, a, ch, false);
    }
    ++CurCol;
    PlaceCursorAfterEcho(r, x);
    // Typing never breaks a line: the bell is the only margin signal.
    if (CurCol == BellCol)
        MarginBell();
    RedrawNeeded = true;
}

void ToggleInsert()
{
    InsertMode = !InsertMode;
    SetCursorShape(InsertMode ? InsertCursor : OverwriteCursor);
}

void DeleteChar()
{
    TextChanged = true;
    if (CurCol >= CurLine->Capacity && !GrowLine(CurLine, static_cast<int16_t>(CurCol + 1)))
        return;
    int last = LastNonBlank(CurLine);
    MoveLeft(CurLine, CurCol + 1, CurCol);
    // Quirk: a line whose only non-blank character stands in column 1 counts as blank, so
    // deleting that character also joins the next line.
    if (CurCol > last || last == 1)
        (void)JoinWithNext();
}

void DeleteWord()
{
    TextChanged = true;
    if (CurCol >= CurLine->Capacity) {
        if (!GrowLine(CurLine, static_cast<int16_t>(CurCol + 1)))
            return;
        if (CurCol > LastNonBlank(CurLine) && !JoinWithNext())
            return;
    } else if (CurLine->Text[CurCol] != Blank) {
        // A word, or a run of other characters, up to the first character of another class; a
        // run that reaches the end of the buffer keeps its last character.
        int start = CurCol;
        char cls = CharClass[CurLine->Text[CurCol]];
        while (CharClass[CurLine->Text[CurCol]] == cls && CurCol < CurLine->Capacity)
            ++CurCol;
        MoveLeft(CurLine, CurCol, start);
        CurCol = static_cast<int16_t>(start);
    } else {
        int last = LastNonBlank(CurLine);
        if ((CurCol > last || last == 1) && !JoinWithNext())
            return;
    }
    // The blanks after the removed word, or those a join brought to the cursor, go too.
    if (CurLine->Text[CurCol] == Blank) {
        int i = CurCol;
        while (i < CurLine->Capacity && CurLine->Text[i] == Blank)
            ++i;
        if (i == CurLine->Capacity)
            return;
        MoveLeft(CurLine, i, CurCol);
    }
}

void DeleteToEol()
{
    TextChanged = true;
    DeleteCols(CurLine, CurCol, MaxLineLength);
}

void DeleteLineCmd()
{
    TextChanged = true;
    LineRec* gone = CurLine;
    if (gone->Prev == nullptr && gone->Next == nullptr) {
        // The only line stays, emptied; marks that refer to it stay too.
        ClearBlockFlag(gone);
        uint8_t* text = ChangeText(gone);
        std::memset(text + 1, Blank, static_cast<size_t>(gone->Capacity));
        text[0] = 0;
    } else {
        LinksChanged();
        if (gone->Prev == nullptr) {
            TopLine = gone->Next;
            CurLine = gone->Next;
            CurLine->Prev = nullptr;
        } else if (gone->Next == nullptr) {
            CurLine = gone->Prev;
            CurLine->Next = nullptr;
            if (gone == TopLine)
                TopLine = CurLine;
        } else {
            if (gone == TopLine)
                TopLine = gone->Next;
            CurLine = gone->Next;
            gone->Prev->Next = gone->Next;
            gone->Next->Prev = gone->Prev;
        }
        // gone keeps its own links: DeleteLine moves the marks to a neighbour through them.
        DeleteLine(gone);
    }
    CurCol = 1;
    SyncTopLine();
}

void Backspace()
{
    TextChanged = true;
    if (CurCol == 1) {
        if (CurLine->Prev == nullptr)
            return;
        CurLine = CurLine->Prev;
        if (CurRow == 1)
            TopLine = CurLine;
        else
            --CurRow;
        // CurLineNo is not stepped: the idle recount corrects it.
        int last = LastNonBlank(CurLine);
        CurCol = static_cast<int16_t>(CurLine->Text[last] == Blank ? 1 : last + 1);
        (void)JoinWithNext();
    } else if (CurCol > CurLine->Capacity) {
        --CurCol; // only blank room to the left
    } else {
        MoveLeft(CurLine, CurCol, CurCol - 1);
        --CurCol;
    }
}

void TabRelative()
{
    const LineRec* above = CurLine->Prev;
    if (above == nullptr)
        return;
    int len = above->Text[0];
    if (CurCol > len)
        return;
    // The tab stops are the word starts of the line above.
    int i = CurCol;
    while (i < len && above->Text[i] != Blank)
        ++i;
    while (i < len && above->Text[i] == Blank)
        ++i;
    if (i <= CurCol)
        return;
    if (InsertMode) {
        TextChanged = true;
        int n = i - CurCol;
        if (GrowLine(CurLine, static_cast<int16_t>(CurLine->Text[0] + n)))
            InsertChars(CurLine, CurCol, std::string(static_cast<size_t>(n), ' '));
    }
    CurCol = static_cast<int16_t>(i);
    Redraw();
}

void EnterKey()
{
    TextChanged = true;
    if (InsertMode) {
        TrimLine(CurLine);
        SplitLine(CurLine, CurCol);
        SyncTopLine();
        // Without memory for the split the cursor still moves to the next line, if any.
        if (CurLine->Next != nullptr)
            StepCursorDown();
        CurCol = 1;
        if (CurLine->Text[0] < 1)
            ChangeText(CurLine)[0] = 1;
        if (AutoIndent)
            AutoIndentLine(CurLine);
    } else {
        if (CurLine->Next == nullptr) {
            LineRec* added = NewLine(15);
            if (added == nullptr)
                return;
            LinkAfter(CurLine, added);
        }
        StepCursorDown();
        LeftCol = 1;
        CurCol = 1;
        if (AutoIndent) {
            // Quirk: unlike insert mode, this indent ignores the left margin.
            const LineRec* above = CurLine->Prev;
            int i = 1;
            while (i < above->Capacity && above->Text[i] == Blank)
                ++i;
            CurCol = static_cast<int16_t>(above->Text[i] == Blank ? 1 : i);
        }
    }
    SyncTopLine();
}

void DupLastWord()
{
    int s = PrevWordStart();
    if (s == 0 || !IsWordAt(CurLine, s))
        return;
    std::string w;
    for (int p = s; p < CurCol && IsWordAt(CurLine, p); ++p)
        w.push_back(static_cast<char>(CharAtPos(CurLine, p)));
    if (!GrowLine(CurLine, static_cast<int16_t>(CurLine->Text[0] + w.size())))
        return;
    TextChanged = true;
    // Quirk: beyond the end of the text the word lands right after the text, while the cursor
    // moves on from where it stood.
    InsertChars(CurLine, CurCol, w);
    CurCol = static_cast<int16_t>(CurCol + w.size());
}

int16_t PrevWordStart()
{
    if (CurCol == 1)
        return 0;
    int p = CurCol < CurLine->Capacity ? CurCol : CurLine->Capacity;
    if (IsWordAt(CurLine, p)) {
        --p;
        if (IsWordAt(CurLine, p)) { // inside a word: to its start
            while (p > 0 && IsWordAt(CurLine, p))
                --p;
            return static_cast<int16_t>(p + 1);
        }
        // On the first character of a word: to the start of the word before.
        while (p > 0 && !IsWordAt(CurLine, p))
            --p;
        while (p > 0 && IsWordAt(CurLine, p))
            --p;
        return static_cast<int16_t>(p + 1);
    }
    while (p > 0 && !IsWordAt(CurLine, p))
        --p;
    if (p == 0)
        return 1;
    while (p > 0 && IsWordAt(CurLine, p))
        --p;
    return static_cast<int16_t>(p + 1);
}

uint8_t CharAtPos(const LineRec* line, int pos)
{
    if (pos < 1 || pos > line->Capacity)
        return Blank;
    return line->Text[pos];
}

void LinkAfter(LineRec* line, LineRec* added)
{
    LinksChanged();
    added->Prev = line;
    added->Next = line->Next;
    if (line->Next != nullptr)
        line->Next->Prev = added;
    line->Next = added;
    if (line == ScratchLast)
        ScratchLast = added;
}

void SplitLine(LineRec* line, int16_t col)
{
    if (col < 1)
        col = 1;
    int len = line->Text[0];
    int n = len + 1 - col;
    if (n < 0)
        n = 0;
    LineRec* added = NewLine(static_cast<int16_t>(n));
    if (added == nullptr)
        return;
    LinkAfter(line, added);
    if (n > 0) {
        uint8_t* text = ChangeText(line);
        uint8_t* addedText = ChangeText(added);
        std::memcpy(addedText + 1, text + col, static_cast<size_t>(n));
        std::memset(text + col, Blank, static_cast<size_t>(n));
        text[0] = static_cast<uint8_t>(col - 1);
        addedText[0] = static_cast<uint8_t>(n);
    }
}

void AutoIndentLine(LineRec* line)
{
    const LineRec* above = line->Prev;
    if (above == nullptr || above->Text[0] == 0 || above->Text[1] != Blank)
        return;
    int plen = above->Text[0];
    int i = 1;
    while (i < plen && above->Text[i] == Blank)
        ++i;
    int a = i - LeftMargin + 1;
    if (a <= 0)
        return;
    int len = line->Text[0];
    if (!GrowLine(line, static_cast<int16_t>(len + a)))
        return;
    // Quirk: the text moves a - 1 places, the length grows by a (one more trailing blank).
    uint8_t* text = ChangeText(line);
    std::memmove(text + a, text + 1, static_cast<size_t>(len));
    std::memset(text + 1, Blank, static_cast<size_t>(a - 1));
    text[0] = static_cast<uint8_t>(len + a);
    CurCol = static_cast<int16_t>(a);
}

void DeleteCols(LineRec* line, int16_t from, int16_t to)
{
    int len = line->Text[0];
    if (from < 1)
        from = 1;
    if (to > len)
        to = static_cast<int16_t>(len);
    if (to < from)
        return;
    int count = to - from + 1;
    uint8_t* text = ChangeText(line);
    std::memmove(text + from, text + to + 1, static_cast<size_t>(len - to));
    std::memset(text + len - count + 1, Blank, static_cast<size_t>(count));
    text[0] = static_cast<uint8_t>(len - count);
}
