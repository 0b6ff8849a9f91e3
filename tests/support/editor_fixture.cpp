#include "support/editor_fixture.h"

#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless_device.h"
#include "pc/paste.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

#include <cstring>

void StartEditor(uint8_t mode, uint8_t rows, int64_t heapBudget)
{
    ResetMachine(mode, rows, heapBudget);
    StartScrivel();
}

namespace {

// A pass may take the last scripted event and then halt, as the real loop does when nothing
// is left to do; the halt then finds nothing scripted. That is the end of the run, not a hang.
// A command that waits for an answer nobody scripted is the test's own handler's business.
void (*TestStarved)() = nullptr;
void StarvedAtTheEnd()
{
    if (!MainLoopIdle)
        TestStarved();
}

} // namespace

int RunEditor()
{
    int passes = 0;
    TestStarved = HeadlessStarved;
    HeadlessStarved = StarvedAtTheEnd;
    // A generous bound: a test that needs more passes than this is stuck.
    while (passes < 1000000 && !QuitFlag) {
        bool idle = HeadlessPending() == 0 && !InputPending() && KeyHead == KeyTail &&
                    (MenuActive || (!RedrawNeeded && PasteAvailable() == 0));
        if (idle)
            break;
        MainLoopPass();
        ++passes;
    }
    HeadlessStarved = TestStarved;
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

LineRec* FirstLine()
{
    LineRec* line = CurLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    return line;
}

LineRec* Line(int lineNo)
{
    LineRec* line = FirstLine();
    for (int i = 1; i < lineNo && line != nullptr; ++i)
        line = line->Next;
    return lineNo >= 1 ? line : nullptr;
}

int LineNoOf(const LineRec* target)
{
    int n = 1;
    for (LineRec* line = FirstLine(); line != nullptr; line = line->Next, ++n) {
        if (line == target)
            return n;
    }
    return 0;
}

std::vector<std::string> AllLines()
{
    std::vector<std::string> lines;
    for (LineRec* line = FirstLine(); line != nullptr; line = line->Next)
        lines.emplace_back(reinterpret_cast<const char*>(line->Text + 1), line->Text[0]);
    return lines;
}

void SetText(const std::vector<std::string>& lines)
{
    LineRec* first = nullptr;
    LineRec* last = nullptr;
    for (const std::string& s : lines) {
        LineRec* line = NewLine(static_cast<int16_t>(s.size()));
        ASSERT_NE(line, nullptr);
        std::memcpy(line->Text + 1, s.data(), s.size());
        line->Text[0] = static_cast<uint8_t>(s.size());
        line->Prev = last;
        if (last != nullptr)
            last->Next = line;
        else
            first = line;
        last = line;
    }
    // The old lines go, with every mark that referred to them.
    for (LineRec* line = FirstLine(); line != nullptr;) {
        LineRec* next = line->Next;
        FreeLine(line);
        line = next;
    }
    BlockBegin = nullptr;
    BlockEnd = nullptr;
    BlockHidden = true;
    for (LineRec*& mark : MarkedLines)
        mark = nullptr;
    TopLine = first;
    CurLine = first;
    CurRow = 1;
    CurCol = 1;
    LeftCol = 1;
    RedrawNeeded = true;
    RunEditor();
}

void Command(char prefix, char key, const char* answer)
{
    HeadlessKey(CtrlKey(prefix));
    HeadlessKey(AsciiBiosKey(static_cast<uint8_t>(key)));
    if (answer != nullptr) {
        HeadlessType(answer);
        HeadlessKey(BiosKeyEnter);
    }
    RunEditor();
}

int TonesAt(int hz)
{
    int n = 0;
    for (const HeadlessTone& tone : HeadlessTones())
        n += tone.Hz == hz ? 1 : 0;
    return n;
}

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
