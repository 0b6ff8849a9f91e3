#include "text/cursor_move.h"

#include "alphabet/key_map.h"
#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "pc/machine/speaker.h"
#include "screen/tones.h"
#include "screen/video_init.h"
#include "shell/editor_state.h"
#include "text/line_edit.h"
#include "text/line_store.h"

namespace {

// The PC BIOS sounds the bell character with an 896 Hz note of 31/64 of a second.
constexpr int ConsoleBellHz = 896;
constexpr double ConsoleBellMs = 484.0;

// Rows of the text window.
int16_t WindowRows()
{
    return static_cast<int16_t>(WinBottom - WinTop);
}

bool IsBlankAt(const LineRec* line, int pos)
{
    return CharAtPos(line, pos) == ' ';
}

char ClassAt(const LineRec* line, int pos)
{
    return CharClass[CharAtPos(line, pos)];
}

void UpOneLine()
{
    if (CurLine->Prev == nullptr)
        return;
    StepLineNo(-1);
    CurLine = CurLine->Prev;
    if (CurRow == 1)
        TopLine = TopLine->Prev;
    else
        --CurRow;
}

void DownOneLine()
{
    if (CurLine->Next == nullptr)
        return;
    StepLineNo(+1);
    CurLine = CurLine->Next;
    if (CurRow >= WindowRows())
        TopLine = TopLine->Next;
    else
        ++CurRow;
}

// The position after the last non-blank character of the buffer; the capacity itself when the
// last position is taken.
int16_t AfterLastChar(const LineRec* line)
{
    int16_t p = line->Capacity;
    while (p >= 1 && line->Text[p] == ' ')
        --p;
    if (p == 0)
        return 1;
    if (p == line->Capacity)
        return p;
    return static_cast<int16_t>(p + 1);
}

bool AtEndOfText()
{
    return CurCol >= CurLine->Capacity && CurLine->Next == nullptr;
}

// The run time's console writes character 7 as a beep.
void ConsoleBell()
{
    SpeakerOn(ConsoleBellHz);
    WaitMs(ConsoleBellMs);
    SpeakerOff();
}

} // namespace

bool ParseWholeNumber(const std::string& s, int32_t& n)
{
    n = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size())
        return false;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
        if (value > INT32_MAX)
            return false;
    }
    n = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool AskWholeNumber(const char* prompt, int32_t& n)
{
    ShowPrompt(prompt);
    std::string s;
    ReadPromptLine(s);
    ClearPrompt();
    return ParseWholeNumber(s, n);
}

void CursorLeft()
{
    if (CurCol > 1) {
        --CurCol;
        if (CurCol < LeftCol)
            LeftCol = CurCol;
    } else if (CurLine->Prev != nullptr) {
        UpOneLine();
        CurCol = AfterLastChar(CurLine);
    }
    if (CurCol == BellCol)
        MarginBell();
}

void CursorRight()
{
    // Quirk: no upper limit; the cursor may pass the end of the line and column 255.
    if (CurCol < INT16_MAX)
        ++CurCol;
    if (CurCol == BellCol)
        MarginBell();
}

void LineUp()
{
    UpOneLine();
}

void LineDown()
{
    DownOneLine();
}

void WordLeft()
{
    if (CurCol != 1)
        CurCol = PrevWordStart();
    else if (CurLine->Prev != nullptr) {
        UpOneLine();
        CurCol = AfterLastChar(CurLine);
    }
}

void StepRight()
{
    if (CurCol >= CurLine->Capacity && CurLine->Next != nullptr) {
        DownOneLine();
        CurCol = 1;
    } else if (CurCol < INT16_MAX) {
        ++CurCol;
    }
}

void WordRight()
{
    if (AtEndOfText())
        return;
    if (CurCol > CurLine->Capacity)
        CurCol = CurLine->Capacity;
    bool wasOnWord = false;
    if (IsBlankAt(CurLine, CurCol)) {
        int i = CurCol;
        while (i <= CurLine->Capacity && IsBlankAt(CurLine, i))
            ++i;
        if (i > CurLine->Capacity) {
            if (CurLine->Next != nullptr) {
                CurCol = CurLine->Capacity;
                StepRight();
                return;
            }
        } else {
            CurCol = static_cast<int16_t>(i);
        }
    } else {
        char c = ClassAt(CurLine, CurCol);
        while (ClassAt(CurLine, CurCol) == c && !AtEndOfText())
            StepRight();
        wasOnWord = true;
    }
    if (IsBlankAt(CurLine, CurCol)) {
        while (CurCol < CurLine->Capacity && IsBlankAt(CurLine, CurCol))
            StepRight();
        if (wasOnWord && IsBlankAt(CurLine, CurCol))
            CurCol = AfterLastChar(CurLine);
    }
}

void ScrollUp()
{
    if (TopLine->Prev == nullptr) {
        MarginBell();
        return;
    }
    TopLine = TopLine->Prev;
    CurLine = CurLine->Prev;
}

void ScrollDown()
{
    if (TopLine->Next == nullptr || CurLine->Next == nullptr) {
        MarginBell();
        return;
    }
    TopLine = TopLine->Next;
    CurLine = CurLine->Next;
}

void WheelUp()
{
    for (int i = 0; i < WheelLines && TopLine->Prev != nullptr; ++i) {
        TopLine = TopLine->Prev;
        if (CurRow < WindowRows())
            ++CurRow;
        else
            CurLine = CurLine->Prev;
    }
}

void WheelDown()
{
    // The window goes down until the last line stands on its first row, as paging does.
    for (int i = 0; i < WheelLines && TopLine->Next != nullptr; ++i) {
        TopLine = TopLine->Next;
        if (CurRow > 1)
            --CurRow;
        else
            CurLine = CurLine->Next;
    }
}

void PageUp()
{
    if (TopLine->Prev == nullptr) {
        CurLine = TopLine;
        CurRow = 1;
        CurLineNo = 1;
        return;
    }
    for (int i = 1; i < WindowRows() && TopLine->Prev != nullptr; ++i) {
        TopLine = TopLine->Prev;
        CurLine = CurLine->Prev;
    }
}

void PageDown()
{
    for (int i = 1; i < WindowRows() && TopLine->Next != nullptr; ++i) {
        TopLine = TopLine->Next;
        if (CurLine->Next != nullptr)
            CurLine = CurLine->Next;
        else
            --CurRow;
    }
}

void StartOfLine()
{
    CurCol = 1;
}

void EndOfLine()
{
    int16_t length = CurLine->Text[0];
    if (length == 0) {
        CurCol = 1;
        return;
    }
    CurCol = static_cast<int16_t>(length + 1);
    if (!GrowLine(CurLine, CurCol))
        return;
    while (CurCol > 1 && CurLine->Text[CurCol] == ' ')
        --CurCol;
    CurCol = CurLine->Text[CurCol] != ' ' ? static_cast<int16_t>(CurCol + 1) : int16_t{1};
}

void StartOrEnd()
{
    if (CurCol <= LeftMargin)
        EndOfLine();
    else
        StartOfLine();
}

void TopOfText()
{
    TopLine = FirstLineOfText(TopLine);
    CurLine = TopLine;
    CurRow = 1;
    CurCol = 1;
    LeftCol = 1;
}

void BottomOfText()
{
    CurLine = LastLineOfText(CurLine);
    CurCol = 1;
    LeftCol = 1;
    CurLineToBottom();
    EndOfLine();
}

void CurLineToBottom()
{
    CurRow = 1;
    TopLine = CurLine;
    while (CurRow < WindowRows() && TopLine->Prev != nullptr) {
        TopLine = TopLine->Prev;
        ++CurRow;
    }
}

void GoToCol(int16_t col)
{
    if (col <= 0 || col > MaxLineLength)
        return;
    if (GrowLine(CurLine, col)) {
        if (CurLine->Text[0] < col)
            ChangeText(CurLine)[0] = static_cast<uint8_t>(col);
        CurCol = col;
    } else {
        ConsoleBell();
    }
}

void GoToLine(int32_t n)
{
    while (CurLine->Prev != nullptr)
        CurLine = CurLine->Prev;
    for (int32_t i = 1; i < n && CurLine->Next != nullptr; ++i)
        CurLine = CurLine->Next;
    TopLine = CurLine;
    CurRow = 1;
}

void GoToColCmd()
{
    int32_t n = 0;
    if (AskWholeNumber("Goto col. #", n) && n > 0 && n <= MaxLineLength)
        GoToCol(static_cast<int16_t>(n));
}

void GoToLineCmd()
{
    int32_t n = 0;
    if (AskWholeNumber("Go to line #", n) && n > 0)
        GoToLine(n);
}

void ClickToCursor()
{
    int r = CurEvent.MouseRow;
    int cur = WinTop + CurRow;
    for (; r > cur; --r)
        DownOneLine();
    for (; r < cur; ++r)
        UpOneLine();
    int col = CurEvent.MouseCol + LeftCol - 1;
    if (col <= MaxLineLength)
        GoToCol(static_cast<int16_t>(col));
}
