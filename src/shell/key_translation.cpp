#include "shell/key_translation.h"

#include "display/prompt_line.h"
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/cursor_move.h"

namespace {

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
    {F2Code,        When::CloseMenus,      CtrlCode('K'), CtrlCode('S')}, // save
    {AltF2Code,     When::CloseMenus,      CtrlCode('K'), CtrlCode('N')}, // save under a name
    {F3Code,        When::CloseMenus,      CtrlCode('K'), CtrlCode('O')}, // load
    {F7Code,        When::CloseMenus,      CtrlCode('K'), CtrlCode('B')}, // block begin
    {F8Code,        When::CloseMenus,      CtrlCode('K'), CtrlCode('K')}, // block end
    {F9Code,        When::CloseMenus,      CtrlCode('Q'), CtrlCode('F')}, // find
    {AltF9Code,     When::CloseMenus,      CtrlCode('Q'), CtrlCode('A')}, // replace
    {AltACode,      When::OnlyWithoutMenu, CtrlCode('O'), CtrlCode('A')}, // alphabet
    {AltHCode,      When::OnlyWithoutMenu, CtrlCode('K'), CtrlCode('H')}, // block hidden
    {AltICode,      When::OnlyWithoutMenu, CtrlCode('Q'), CtrlCode('I')}, // auto-indent
    {AltKCode,      When::OnlyWithoutMenu, CtrlCode('O'), CtrlCode('D')}, // keyboard display
    {AltLCode,      When::OnlyWithoutMenu, CtrlCode('K'), '2'},           // duplicate last word
    {AltNCode,      When::Always,          0,             CtrlCode('L')}, // repeat search
    {AltSCode,      When::OnlyWithoutMenu, CtrlCode('O'), CtrlCode('K')}, // swap shift
    {AltXCode,      When::OnlyWithoutMenu, CtrlCode('K'), CtrlCode('X')}, // quit
    {LeftCode,      When::Always,          0,             CtrlCode('S')}, // CursorLeft
    {RightCode,     When::Always,          0,             CtrlCode('D')}, // CursorRight
    {UpCode,        When::Always,          0,             CtrlCode('E')}, // LineUp
    {DownCode,      When::Always,          0,             CtrlCode('X')}, // LineDown
    {PgUpCode,      When::CloseMenus,      0,             CtrlCode('R')}, // PageUp
    {PgDnCode,      When::CloseMenus,      0,             CtrlCode('C')}, // PageDown
    {InsCode,       When::CloseMenus,      0,             CtrlCode('V')}, // ToggleInsert
    {DelKeyCode,    When::CloseMenus,      0,             DelCode},       // DeleteChar
    {HomeCode,      When::CloseMenus,      CtrlCode('Q'), CtrlCode('S')}, // StartOfLine
    {EndCode,       When::CloseMenus,      CtrlCode('Q'), CtrlCode('D')}, // EndOfLine
    {CtrlHomeCode,  When::CloseMenus,      CtrlCode('Q'), CtrlCode('R')}, // TopOfText
    {CtrlEndCode,   When::CloseMenus,      CtrlCode('Q'), CtrlCode('C')}, // BottomOfText
    {CtrlLeftCode,  When::CloseMenus,      0,             CtrlCode('A')}, // WordLeft
    {CtrlRightCode, When::CloseMenus,      0,             CtrlCode('F')}, // WordRight
    {CtrlPgUpCode,  When::CloseMenus,      0,             CtrlCode('W')}, // ScrollUp
    {CtrlPgDnCode,  When::CloseMenus,      0,             CtrlCode('Z')}, // ScrollDown
};
// clang-format on

// The code of a click in the text window while no menu is active; 0 elsewhere or with a menu.
KeyCode TextWindowClick(KeyCode code)
{
    if (MenuActive)
        return 0;
    (void)FindItemAtMouse(MenuBar);
    return ClickZone == ScreenZone::TextWindow ? code : 0;
}

// The code of CurEvent before translation, 0 for events that give none.
KeyCode EventCode()
{
    switch (CurEvent.Kind) {
    case EvKey: return CurEvent.Key;
    case EvLeftClick: return LeftClickCode;
    case EvLeftDouble: return TextWindowClick(AltSCode);
    case EvRightClick: return TextWindowClick(RightClickCode);
    case EvMove: HoverMenu(); return 0;
    default: return 0;
    }
}

// Pushes the prefix of a translated code, if any, and returns the code still to push.
KeyCode TranslateCode(KeyCode code)
{
    if (code == RightClickCode) {
        ClickToCursor();
        PushKey(CtrlCode('K'));
        KeyCode second = RightClickBegins ? CtrlCode('B') : CtrlCode('K');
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

// A key pressed while a message is on the prompt row removes it at once, even before its
// command runs; while a line is being typed there it does not.
void ClearPromptOnPush()
{
    if (!PromptActive)
        ClearPrompt();
}

} // namespace

KeyCode TranslateEvent()
{
    return TranslateCode(EventCode());
}

void InstallKeyTranslation()
{
    TranslateEventHook = TranslateEvent;
    KeyPushHook = ClearPromptOnPush;
}
