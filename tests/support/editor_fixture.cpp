#include "support/editor_fixture.h"

#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/paste.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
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
                    !EventsWaiting() && (MenuActive || (!RedrawNeeded && PasteAvailable() == 0));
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
        uint8_t* text = ChangeText(line);
        std::memcpy(text + 1, s.data(), s.size());
        text[0] = static_cast<uint8_t>(s.size());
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
    BlockState = BlockRec{};
    TopLine = first;
    CurLine = first;
    CurRow = 1;
    CurCol = 1;
    LeftCol = 1;
    RedrawNeeded = true;
    RunEditor();
}

void PutCursor(int lineNo, int col)
{
    TopLine = FirstLine();
    CurLine = Line(lineNo);
    CurCol = static_cast<int16_t>(col);
    SyncTopLine();
}

std::string Trimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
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

::testing::AssertionResult CheckLineList()
{
    std::string why;
    if (!CheckLineStore(&why))
        return ::testing::AssertionFailure() << why;
    return ::testing::AssertionSuccess();
}

void QuietEditorTest::SetUp()
{
    EditorTest::SetUp();
    HeadlessTones().clear();
}
