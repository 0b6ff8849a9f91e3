#include "support/editor_fixture.h"

#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless_device.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "text/line_store.h"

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
                    (MenuActive || !RedrawNeeded);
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

::testing::AssertionResult CheckLineList()
{
    std::string why;
    if (!CheckLineStore(&why))
        return ::testing::AssertionFailure() << why;
    return ::testing::AssertionSuccess();
}
