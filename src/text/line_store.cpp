#include "text/line_store.h"

#include "pc/dos/dos_file.h"
#include "pc/machine/heap.h"
#include "screen/tones.h"
#include "shell/editor_state.h"

#include <cstring>

// Heap accounting. The heap charges exactly what each allocation asks for. A LineRec holds its
// links and its buffer by their places in the heap, 32 bits each, so it takes the LineRecBytes
// the budget counts for it: a line costs the budget, and the memory, exactly 16 + Capacity + 1,
// as every estimate made with LineRecBytes assumes.

int32_t BlockFlagged = 0;
uint32_t BlockFlagClears = 0;
MadeLinesRec MadeLines = {};

namespace {

size_t BufferBlockSize(int16_t capacity)
{
    return static_cast<size_t>(capacity) + 1;
}

int Length(const LineRec* line)
{
    return line->Text[0];
}

// The text's shape as far as it is known, valid while KnownAt is LinkChanges.
struct ShapeRec {
    LineRec* Line; // a line whose number is known, or null
    int32_t Number;
    LineRec* First;
    LineRec* Last; // the last line, or null
    int32_t Count; // its number: the lines of the text
};

uint32_t LinkChanges = 0;

void DropMadeLine(const LineRec* line)
{
    for (int i = 0; i < MadeLines.Count; ++i) {
        if (MadeLines.Lines[i] == line) {
            MadeLines.Lines[i] = MadeLines.Lines[--MadeLines.Count];
            return;
        }
    }
}
uint32_t KnownAt = ~0u;
ShapeRec Known = {};

// The shape, emptied first when the links changed since it was noted.
ShapeRec* Shape()
{
    if (KnownAt != LinkChanges) {
        Known = {};
        KnownAt = LinkChanges;
    }
    return &Known;
}

} // namespace

int16_t RoundCapacity(int16_t n)
{
    return static_cast<int16_t>((n + 1 + 15) / 16 * 16 - 1);
}

namespace {

// A new unlinked line of capacity cap whose buffer, at *text, is still to be filled; null,
// after MemoryTone, when the reserve would be touched. The heap's blocks come zeroed: no
// links, no flags.
[[gnu::always_inline]] inline LineRec* MakeLine(int16_t cap, uint8_t** text)
{
    int64_t size = cap + 1;
    if (LargestFreeBlock() <= MemReserve + LineRecBytes + size) {
        MemoryTone();
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(HeapAlloc(BufferBlockSize(cap)));
    LineRec* line = nullptr;
    if (buffer != nullptr)
        line = static_cast<LineRec*>(HeapAlloc(sizeof(LineRec)));
    if (line == nullptr) {
        HeapFree(buffer, BufferBlockSize(cap));
        MemoryTone();
        return nullptr;
    }
    LinksChanged();
    if (!MadeLines.Lost) {
        if (MadeLines.Count < MadeLinesKept) {
            MadeLines.Lines[MadeLines.Count++] = line;
        } else {
            MadeLines.Lost = true;
            MadeLines.Count = 0;
        }
    }
    NoteLineMade(line);
    line->Text = buffer;
    line->Capacity = cap;
    *text = buffer;
    return line;
}

} // namespace

LineRec* NewLine(int16_t n)
{
    int16_t cap = RoundCapacity(n);
    uint8_t* text = nullptr;
    LineRec* line = MakeLine(cap, &text);
    if (line == nullptr)
        return nullptr;
    text[0] = 0;
    std::memset(text + 1, ' ', static_cast<size_t>(cap));
    return line;
}

namespace {

// A buffer is Capacity + 1 bytes, a whole number of pieces of 16 (the heap's blocks are aligned
// to them). Most lines are a few pieces long: copied a piece at a time, with the last piece
// of the characters taken overlapping the one before it, they need no call to the general
// copy and fill, whose start-up costs more than the copy itself.
constexpr size_t Piece = 16;
constexpr uint8_t BlankPiece[Piece] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Copies the n bytes at from to to, n from 0 to 15.
[[gnu::always_inline]] inline void CopyFew(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        // 1 to 3 bytes: the first, the middle and the last cover them.
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Fills the buffer of capacity cap, RoundCapacity(length), with the length characters at chars
// and blanks after them, which thus all lie in its last piece.
[[gnu::always_inline]] inline void FillBuffer(uint8_t* text, int16_t cap, const uint8_t* chars,
                                              size_t length)
{
    // The last piece gets its blanks first; the characters then go over its start.
    std::memcpy(text + cap + 1 - Piece, BlankPiece, Piece);
    uint8_t* to = text + 1;
    if (length >= Piece) {
        for (size_t at = 0; at + Piece <= length; at += Piece)
            std::memcpy(to + at, chars + at, Piece);
        std::memcpy(to + length - Piece, chars + length - Piece, Piece);
    } else {
        CopyFew(to, chars, length);
    }
    text[0] = static_cast<uint8_t>(length);
}

// NewLineOf, also taken inline by the loop that reads a file.
[[gnu::always_inline]] inline LineRec* MakeLineOf(const uint8_t* chars, size_t length)
{
    // RoundCapacity of a length that is not negative.
    auto cap = static_cast<int16_t>(length | 15);
    uint8_t* text = nullptr;
    LineRec* line = MakeLine(cap, &text);
    if (line == nullptr)
        return nullptr;
    FillBuffer(text, cap, chars, length);
    return line;
}

} // namespace

LineRec* NewLineOf(const uint8_t* chars, size_t length)
{
    return MakeLineOf(chars, length);
}

bool GrowLine(LineRec* line, int16_t n)
{
    int16_t cap = RoundCapacity(n);
    if (line->Capacity >= cap)
        return true;
    if (cap > MaxLineLength)
        return false;
    int64_t size = cap + 1;
    if (LargestFreeBlock() < MemReserve + size) {
        MemoryTone();
        return false;
    }
    auto* text = static_cast<uint8_t*>(HeapAlloc(BufferBlockSize(cap)));
    if (text == nullptr) {
        MemoryTone();
        return false;
    }
    int length = Length(line);
    std::memcpy(text, static_cast<const uint8_t*>(line->Text), static_cast<size_t>(length) + 1);
    std::memset(text + 1 + length, ' ', static_cast<size_t>(cap - length));
    HeapFree(const_cast<uint8_t*>(static_cast<const uint8_t*>(line->Text)),
             BufferBlockSize(line->Capacity));
    line->Text = text;
    line->Capacity = cap;
    return true;
}

void FreeLine(LineRec* line)
{
    LinksChanged();
    if ((line->Flags & BlockFlag) != 0)
        --BlockFlagged;
    if (MadeLines.Count > 0)
        DropMadeLine(line);
    NoteLineFreed(line, line->Text);
    HeapFree(const_cast<uint8_t*>(static_cast<const uint8_t*>(line->Text)),
             BufferBlockSize(line->Capacity));
    HeapFree(line, sizeof(LineRec));
}

void DeleteLine(LineRec* line)
{
    if (line == BlockBegin) {
        if (BlockBegin == BlockEnd || line->Next == nullptr) {
            BlockBegin = nullptr;
            BlockEnd = nullptr;
            BlockHidden = true;
        } else {
            BlockBegin = line->Next;
        }
    } else if (line == BlockEnd) {
        if (line->Prev != nullptr) {
            BlockEnd = line->Prev;
        } else {
            BlockEnd = nullptr;
            BlockHidden = true;
        }
    }

    if (line == TopLine) {
        if (line->Prev == nullptr) {
            --CurRow;
            if (line == CurLine) {
                CurLine = line->Next;
                CurRow = 1;
            }
            TopLine = line->Next;
        } else {
            if (line == CurLine) {
                CurLine = line->Prev;
                CurRow = 1;
            }
            TopLine = line->Prev;
        }
    } else if (line == CurLine) {
        if (line->Next == nullptr) {
            CurLine = line->Prev;
            --CurRow;
        } else {
            CurLine = line->Next;
        }
    } else {
        // The cursor line lies within the window's rows of TopLine; a longer walk means the
        // caller is between two states (a block command moves the window's top above the lines
        // it removes, each already unlinked), and walking on to the cursor would cost the whole
        // text for every line removed.
        int rows = WinBottom - WinTop;
        int steps = 0;
        for (LineRec* p = TopLine; p != nullptr && p != CurLine && steps < rows;
             p = p->Next, ++steps) {
            if (p == line) {
                // Quirk: a line deleted above the cursor line leaves the cursor on its screen
                // row, on the line that follows the cursor line (on the last line it moves up).
                if (CurLine->Next == nullptr)
                    --CurRow;
                else
                    CurLine = CurLine->Next;
                break;
            }
        }
    }

    FreeLine(line);

    for (int i = 1; i <= 9; ++i) {
        if (MarkedLines[i] == line)
            MarkedLines[i] = nullptr;
    }
}

bool JoinLines(LineRec* a, uint8_t sep)
{
    if (a->Next == nullptr)
        return false;
    LineRec* b = a->Next;
    TrimLine(b);

    int lenA = Length(a);
    // Quirk: whichever line is joined, it is first padded with blanks up to the cursor column.
    if (CurCol > lenA) {
        if (!GrowLine(a, CurCol)) {
            MemoryTone();
            return false;
        }
        ChangeText(a)[0] = static_cast<uint8_t>(CurCol);
        lenA = CurCol;
    }

    int lenB = Length(b);
    int newLen = lenA + lenB + (sep != 0 ? 1 : 0);
    if (newLen > MaxLineLength)
        return false;
    if (!GrowLine(a, static_cast<int16_t>(newLen))) {
        MemoryTone();
        return false;
    }
    uint8_t* textA = ChangeText(a);
    uint8_t* p = textA + lenA + 1;
    if (sep != 0)
        *p++ = sep;
    std::memcpy(p, b->Text + 1, static_cast<size_t>(lenB));
    textA[0] = static_cast<uint8_t>(newLen);

    LinksChanged();
    a->Next = b->Next;
    if (a->Next != nullptr)
        a->Next->Prev = a;
    DeleteLine(b);
    return true;
}

bool JoinWithNext()
{
    return JoinLines(CurLine, 0);
}

void TrimLine(LineRec* line)
{
    int length = Length(line);
    while (length > 0 && line->Text[length] == ' ')
        --length;
    if (length != Length(line))
        ChangeText(line)[0] = static_cast<uint8_t>(length);
}

bool InsertText(const std::string& s, LineRec* line, int16_t col)
{
    int len = Length(line);
    int n = len + static_cast<int>(s.size());
    if (n > MaxLineLength)
        n = MaxLineLength;
    if (!GrowLine(line, static_cast<int16_t>(n)))
        return false;

    int at = col < 1 ? 1 : col;
    if (at > len + 1)
        at = len + 1;
    // Characters that would pass position 255 are cut off the end of the result.
    int room = MaxLineLength - (at - 1);
    int take = static_cast<int>(s.size()) < room ? static_cast<int>(s.size()) : room;
    int tail = len - (at - 1);
    if (tail > room - take)
        tail = room - take;
    uint8_t* text = ChangeText(line);
    std::memmove(text + at + take, text + at, static_cast<size_t>(tail));
    std::memcpy(text + at, s.data(), static_cast<size_t>(take));
    int newLen = (at - 1) + take + tail;
    // Positions cut off at the end go back to blanks, as the invariant wants.
    for (int i = newLen + 1; i <= len; ++i)
        text[i] = ' ';
    text[0] = static_cast<uint8_t>(newLen);
    return true;
}

bool SetLineText(LineRec* line, const uint8_t* chars, size_t length)
{
    auto n = static_cast<int16_t>(length);
    if (!GrowLine(line, n))
        return false;
    int old = Length(line);
    uint8_t* text = ChangeText(line);
    std::memcpy(text + 1, chars, length);
    for (int i = n + 1; i <= old; ++i)
        text[i] = ' ';
    text[0] = static_cast<uint8_t>(n);
    return true;
}

void SyncTopLine()
{
    CurRow = 1;
    int16_t rows = static_cast<int16_t>(WinBottom - WinTop);
    LineRec* p = TopLine;
    while (p != nullptr && p != CurLine) {
        p = p->Next;
        if (CurRow >= rows)
            TopLine = TopLine->Next;
        else
            ++CurRow;
    }
}

bool ReadTextCut = false;
bool ReadTextFailed = false;
ReadEnd ReadTextEnd = ReadEnd::Whole;
int ReadTextError = 0;
DosFileId ReadTextId{};
int32_t ReadTextLines = 0;

namespace {

// Appends lines holding the count spans to the list that ends at *last (null: the list is
// empty, and ScratchFirst gets the first line), counting them in ReadTextLines; false when
// memory ran out first.
bool AppendLines(const TextLineSpan* spans, size_t count, LineRec** last)
{
    LineRec* prev = *last;
    bool whole = true;
    for (const TextLineSpan* span = spans; span != spans + count; ++span) {
        LineRec* line = MakeLineOf(span->Chars, span->Length);
        if (line == nullptr) {
            whole = false;
            break;
        }
        if (prev == nullptr) {
            ScratchFirst = line;
        } else {
            prev->Next = line;
            line->Prev = prev;
        }
        prev = line;
        ++ReadTextLines;
    }
    *last = prev;
    return whole;
}

} // namespace

void ReadTextFile(const std::string& name)
{
    ReadTextCut = false;
    ReadTextFailed = false;
    ReadTextEnd = ReadEnd::Whole;
    ReadTextError = 0;
    ReadTextId = DosFileId{};
    ReadTextLines = 0;
    TextFileRec file;
    if (!TextOpen(&file, name)) {
        ReadTextEnd = ReadEnd::NotOpened;
        ReadTextError = file.Error;
        return;
    }
    ReadTextId = DosHandleIdentity(file.Handle);
    // The lines will take at least the file's bytes: their pages are made ready meanwhile.
    HeapExpect(TextFileBytes(&file));
    LineRec* last = nullptr;
    std::string text;
    constexpr size_t SpanRoom = 64;
    TextLineSpan spans[SpanRoom];
    for (;;) {
        // Most lines are taken straight from the read buffer, many at a time; the rest, and the
        // end, are found the slow way.
        size_t count = TextTakeShortLines(&file, MaxLineLength, spans, SpanRoom);
        if (count == 0) {
            if (TextAtEnd(&file))
                break;
            TextReadLine(&file, &text, MaxLineLength);
            spans[0] = {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
            count = 1;
        }
        if (!AppendLines(spans, count, &last)) {
            ReadTextCut = true;
            ReadTextEnd = ReadEnd::OutOfMemory;
            break;
        }
    }
    ScratchLast = last;
    LinksChanged();
    // A read that failed ends the file early, as its end would: the text is not the file. So
    // does a Ctrl-Z with more of the file after it.
    if (file.Failed) {
        ReadTextFailed = true;
        ReadTextCut = true;
        ReadTextEnd = ReadEnd::ReadFailed;
        ReadTextError = file.Error;
    } else if (!ReadTextCut && TextMoreAfterCtrlZ(&file)) {
        ReadTextCut = true;
        ReadTextEnd = ReadEnd::CtrlZ;
    }
    TextClose(&file);
    HeapExpectDone();
}

void FreeScratch()
{
    LineRec* line = ScratchLast;
    while (line != nullptr) {
        LineRec* prev = line->Prev;
        FreeLine(line);
        line = prev;
    }
    ScratchFirst = nullptr;
    ScratchLast = nullptr;
}

void LinksChanged()
{
    NoteLinksChanging();
    ++LinkChanges;
}

uint32_t LinkChangeCount()
{
    return LinkChanges;
}

void ForgetMadeLines()
{
    MadeLines.Count = 0;
    MadeLines.Lost = false;
}

bool LineMadeLately(const LineRec* line)
{
    for (int i = 0; i < MadeLines.Count; ++i) {
        if (MadeLines.Lines[i] == line)
            return true;
    }
    return false;
}

void ForgetEveryLine()
{
    BlockFlagged = 0;
    // Nothing is known of the lines made: the flags must be found by a walk.
    MadeLines.Count = 0;
    MadeLines.Lost = true;
    LinksChanged();
}

void NoteLineNumber(LineRec* line, int32_t number)
{
    ShapeRec* shape = Shape();
    shape->Line = line;
    shape->Number = number;
    if (number == 1)
        shape->First = line;
    if (line->Next == nullptr) {
        shape->Last = line;
        shape->Count = number;
    }
}

bool CountLineNumber(LineRec* line, bool (*giveWay)(), int32_t* number)
{
    const ShapeRec* shape = Shape();
    // Back towards the first line and, where something is known, ahead towards a known line.
    const LineRec* back = line;
    const LineRec* ahead = shape->Line != nullptr || shape->Last != nullptr ? line : nullptr;
    int32_t n = 0;
    for (int32_t steps = 0;; ++steps) {
        if (back->Prev == nullptr) {
            n = steps + 1;
            break;
        }
        if (back == shape->Line) {
            n = shape->Number + steps;
            break;
        }
        if (ahead != nullptr && ahead == shape->Line) {
            n = shape->Number - steps;
            break;
        }
        if (ahead != nullptr && ahead == shape->Last) {
            n = shape->Count - steps;
            break;
        }
        // Asking for input costs far more than a step; every 64 lines is soon enough.
        if ((steps + 1) % 64 == 0 && giveWay())
            return false;
        back = back->Prev;
        if (ahead != nullptr)
            ahead = ahead->Next;
    }
    *number = n;
    NoteLineNumber(line, n);
    return true;
}

LineRec* FirstLineOfText(LineRec* line)
{
    ShapeRec* shape = Shape();
    if (shape->First != nullptr)
        return shape->First;
    while (line->Prev != nullptr)
        line = line->Prev;
    shape->First = line;
    return line;
}

LineRec* LastLineOfText(LineRec* line)
{
    ShapeRec* shape = Shape();
    if (shape->Last != nullptr)
        return shape->Last;
    // A walk from a line whose number is known learns how many lines there are.
    bool numbered = line == shape->Line;
    int32_t steps = 0;
    LineRec* last = line;
    for (; last->Next != nullptr; ++steps)
        last = last->Next;
    if (numbered) {
        shape->Last = last;
        shape->Count = shape->Number + steps;
    }
    return last;
}

bool KnownShapeAgrees(const LineRec* first)
{
    const ShapeRec* shape = Shape();
    if (shape->First != nullptr && shape->First != first)
        return false;
    bool lineSeen = shape->Line == nullptr;
    const LineRec* line = first;
    for (int32_t n = 1; line != nullptr; ++n, line = line->Next) {
        if (line == shape->Line) {
            if (n != shape->Number)
                return false;
            lineSeen = true;
        }
        if (line->Next == nullptr && shape->Last != nullptr &&
            (line != shape->Last || n != shape->Count))
            return false;
    }
    return lineSeen;
}
