#include "shell/key_queue.h"

#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/clock.h"
#include "screen/video_output.h"
#include "text/cursor_move.h"

#include <string>

KeyCode KeyQueue[KeyQueueSize] = {};
uint8_t ClickZone = 0;

namespace {

// Control codes by letter: ^A is 1, ^Z is 26.
constexpr KeyCode Ctrl(char letter)
{
    return static_cast<KeyCode>(letter - 'A' + 1);
}

// Codes PollInput makes of mouse clicks before the translation below.
constexpr KeyCode RightClickCode = -4;
constexpr KeyCode AltS = 287;

// Where the last mouse position lies, as FindItemAtMouse tells it.
constexpr uint8_t TextWindowZone = 1;

enum class When : uint8_t {
    Always,         // in edit mode and menu mode alike; an open menu stays open
    CloseMenus,     // an open menu is closed, so the codes reach the edit-mode key step
    OnlyWithoutMenu // with a menu open the code passes unchanged to the menus
};

struct KeyTranslation {
    KeyCode Code;
    When Condition;
    KeyCode Prefix; // 0: a single code
    KeyCode Second;
};

// clang-format off
const KeyTranslation Translations[] = {
    {316, When::CloseMenus,      Ctrl('K'), Ctrl('S')}, // F2: save
    {361, When::CloseMenus,      Ctrl('K'), Ctrl('N')}, // Alt-F2: save under a name
    {317, When::CloseMenus,      Ctrl('K'), Ctrl('O')}, // F3: load
    {321, When::CloseMenus,      Ctrl('K'), Ctrl('B')}, // F7: block begin
    {322, When::CloseMenus,      Ctrl('K'), Ctrl('K')}, // F8: block end
    {323, When::CloseMenus,      Ctrl('Q'), Ctrl('F')}, // F9: find
    {368, When::CloseMenus,      Ctrl('Q'), Ctrl('A')}, // Alt-F9: replace
    {286, When::OnlyWithoutMenu, Ctrl('O'), Ctrl('A')}, // Alt-A: alphabet
    {291, When::OnlyWithoutMenu, Ctrl('K'), Ctrl('H')}, // Alt-H: block hidden
    {279, When::OnlyWithoutMenu, Ctrl('Q'), Ctrl('I')}, // Alt-I: auto-indent
    {293, When::OnlyWithoutMenu, Ctrl('O'), Ctrl('D')}, // Alt-K: keyboard display
    {294, When::OnlyWithoutMenu, Ctrl('K'), '2'},       // Alt-L: duplicate last word
    {305, When::Always,          0,         Ctrl('L')}, // Alt-N: repeat search
    {287, When::OnlyWithoutMenu, Ctrl('O'), Ctrl('K')}, // Alt-S: swap shift
    {301, When::OnlyWithoutMenu, Ctrl('K'), Ctrl('X')}, // Alt-X: quit
    {331, When::Always,          0,         Ctrl('S')}, // Left
    {333, When::Always,          0,         Ctrl('D')}, // Right
    {328, When::Always,          0,         Ctrl('E')}, // Up
    {336, When::Always,          0,         Ctrl('X')}, // Down
    {329, When::CloseMenus,      0,         Ctrl('R')}, // PgUp
    {337, When::CloseMenus,      0,         Ctrl('C')}, // PgDn
    {338, When::CloseMenus,      0,         Ctrl('V')}, // Ins
    {339, When::CloseMenus,      0,         127},       // Del
    {327, When::CloseMenus,      Ctrl('Q'), Ctrl('S')}, // Home
    {335, When::CloseMenus,      Ctrl('Q'), Ctrl('D')}, // End
    {375, When::CloseMenus,      Ctrl('Q'), Ctrl('R')}, // Ctrl-Home
    {373, When::CloseMenus,      Ctrl('Q'), Ctrl('C')}, // Ctrl-End
    {371, When::CloseMenus,      0,         Ctrl('A')}, // Ctrl-Left
    {372, When::CloseMenus,      0,         Ctrl('F')}, // Ctrl-Right
    {388, When::CloseMenus,      0,         Ctrl('W')}, // Ctrl-PgUp
    {374, When::CloseMenus,      0,         Ctrl('Z')}, // Ctrl-PgDn
};
// clang-format on

// The code of a click in the text window while no menu is active; 0 elsewhere or with a menu.
KeyCode TextWindowClick(KeyCode code)
{
    if (MenuActive)
        return 0;
    (void)FindItemAtMouse(MenuBar);
    return ClickZone == TextWindowZone ? code : 0;
}

// The code of CurEvent before translation, 0 for events that give none.
KeyCode EventCode()
{
    switch (CurEvent.Kind) {
    case EvKey: return CurEvent.Key;
    case EvLeftClick: return LeftClickCode;
    case EvLeftDouble: return TextWindowClick(AltS);
    case EvRightClick: return TextWindowClick(RightClickCode);
    case EvMove: HoverMenu(); return 0;
    default: return 0;
    }
}

// Pushes the prefix of a translated code, if any, and returns the code still to push.
KeyCode Translate(KeyCode code)
{
    if (code == RightClickCode) {
        ClickToCursor();
        PushKey(Ctrl('K'));
        KeyCode second = RightClickBegins ? Ctrl('B') : Ctrl('K');
        RightClickBegins = !RightClickBegins;
        return second;
    }
    for (const KeyTranslation& t : Translations) {
        if (t.Code != code)
            continue;
        if (t.Condition == When::OnlyWithoutMenu && MenuActive)
            return code;
        if (t.Prefix != 0)
            PushKey(t.Prefix);
        if (t.Condition == When::CloseMenus && MenuActive)
            CloseMenus();
        return t.Second;
    }
    return code;
}

void ShowBufferFull()
{
    bool shown = MouseShown;
    if (shown)
        MouseHide();
    SetCursorPos(1, 1);
    std::string row = "Buffer full???";
    row.resize(CellsPerRow, ' ');
    PutString(1, 1, 0x0E, row);
    if (shown)
        MouseShow();
}

} // namespace

void PushKey(KeyCode code)
{
    if ((KeyHead + 1) % KeyQueueSize == KeyTail) {
        // The message stays until the status row is next drawn; the code is lost.
        ShowBufferFull();
        NextInput();
        return;
    }
    if (!PromptActive)
        ClearPrompt();
    KeyQueue[KeyHead] = code;
    KeyHead = static_cast<int16_t>(KeyHead + 1 == KeyQueueSize ? 0 : KeyHead + 1);
}

KeyCode PopKey()
{
    KeyCode code = KeyQueue[KeyTail];
    KeyTail = static_cast<int16_t>(KeyTail + 1 == KeyQueueSize ? 0 : KeyTail + 1);
    return code;
}

void FlushKeys()
{
    KeyHead = KeyTail;
}

bool PollInput()
{
    if (InputPending()) {
        NextInput();
        KeyCode code = Translate(EventCode());
        if (code != 0)
            PushKey(code);
    }
    return KeyHead != KeyTail;
}

bool CheckAbort()
{
    return EditorReady ? PollInput() : false;
}

KeyCode ReadCommandKey()
{
    for (;;) {
        Redraw();
        if (PollInput())
            break;
        // Nothing waits and the window is drawn: sleep until input arrives instead of drawing
        // the same window again and again.
        uint32_t stamp = InputInterruptStamp();
        if (!InputPending())
            HaltForInput(stamp, -1);
    }
    return PopKey();
}
