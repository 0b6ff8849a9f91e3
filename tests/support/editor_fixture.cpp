#include "support/editor_fixture.h"

#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless_device.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

void StartEditor(uint8_t mode, uint8_t rows, int64_t heapBudget)
{
    ResetMachine(mode, rows, heapBudget);
    StartScrivel();
}

int RunEditor()
{
    int passes = 0;
    // A generous bound: a test that needs more passes than this is stuck.
    while (passes < 1000000 && !QuitFlag) {
        bool idle = HeadlessPending() == 0 && !InputPending() && KeyHead == KeyTail &&
                    (MenuActive || !RedrawNeeded);
        if (idle)
            break;
        MainLoopPass();
        ++passes;
    }
    return passes;
}

void TypeKeys(const std::string& text)
{
    HeadlessType(text.c_str());
    RunEditor();
}

void PressKey(uint16_t biosKey, uint8_t shiftFlags)
{
    HeadlessKey(biosKey, shiftFlags);
    RunEditor();
}

uint16_t CtrlKey(char letter)
{
    uint8_t code = static_cast<uint8_t>((letter | 0x20) - 'a' + 1);
    return static_cast<uint16_t>((AsciiBiosKey(static_cast<uint8_t>(letter | 0x20)) & 0xFF00) |
                                 code);
}

uint16_t AltKey(char letter)
{
    return static_cast<uint16_t>(AsciiBiosKey(static_cast<uint8_t>(letter | 0x20)) & 0xFF00);
}

namespace {

LineRec* FirstLine()
{
    LineRec* line = CurLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    return line;
}

} // namespace

std::string TextLine(int lineNo)
{
    LineRec* line = FirstLine();
    for (int i = 1; line != nullptr && i < lineNo; ++i)
        line = line->Next;
    if (line == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(line->Text + 1), line->Text[0]);
}

int TextLineCount()
{
    int n = 0;
    for (LineRec* line = FirstLine(); line != nullptr; line = line->Next)
        ++n;
    return n;
}

namespace {

::testing::AssertionResult CheckOneLine(const LineRec* line, int lineNo)
{
    if (line->Capacity < 15 || line->Capacity > 255 || (line->Capacity + 1) % 16 != 0)
        return ::testing::AssertionFailure()
               << "line " << lineNo << ": capacity " << line->Capacity;
    if (line->Text[0] > line->Capacity)
        return ::testing::AssertionFailure() << "line " << lineNo << ": length " << +line->Text[0]
                                             << " over capacity " << line->Capacity;
    for (int i = line->Text[0] + 1; i <= line->Capacity; ++i) {
        if (line->Text[i] != ' ')
            return ::testing::AssertionFailure()
                   << "line " << lineNo << ": position " << i << " past the length is not blank";
    }
    if ((line->Flags & ~BlockFlag) != 0)
        return ::testing::AssertionFailure() << "line " << lineNo << ": flags " << line->Flags;
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult CheckLineList()
{
    if (TopLine == nullptr || CurLine == nullptr)
        return ::testing::AssertionFailure() << "TopLine or CurLine is null";
    const LineRec* first = TopLine;
    while (first->Prev != nullptr)
        first = first->Prev;
    bool topSeen = false;
    bool curSeen = false;
    int lineNo = 1;
    for (const LineRec* line = first; line != nullptr; line = line->Next, ++lineNo) {
        if (line->Next != nullptr && line->Next->Prev != line)
            return ::testing::AssertionFailure() << "line " << lineNo << ": Next->Prev is wrong";
        ::testing::AssertionResult one = CheckOneLine(line, lineNo);
        if (!one)
            return one;
        if (line == TopLine)
            topSeen = true;
        if (line == CurLine) {
            if (!topSeen)
                return ::testing::AssertionFailure() << "CurLine lies above TopLine";
            curSeen = true;
        }
    }
    if (!curSeen)
        return ::testing::AssertionFailure() << "CurLine is not in the list";
    const LineRec* last = nullptr;
    for (const LineRec* line = ScratchFirst; line != nullptr; line = line->Next) {
        if (line->Prev != last)
            return ::testing::AssertionFailure() << "ScratchList: Prev is wrong";
        ::testing::AssertionResult one = CheckOneLine(line, 0);
        if (!one)
            return one;
        last = line;
    }
    if (ScratchLast != last)
        return ::testing::AssertionFailure() << "ScratchLast is not the last scratch line";
    return ::testing::AssertionSuccess();
}
