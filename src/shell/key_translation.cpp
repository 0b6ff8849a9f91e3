#include "shell/key_translation.h"

#include "display/prompt_line.h"
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "shell/command_dispatch.h"
#include "shell/editor_state.h"
#include "shell/key_bindings.h"
#include "shell/key_queue.h"
#include "text/cursor_move.h"

namespace {

// The code of a click in the text window while no menu is active; 0 elsewhere or with a menu.
KeyCode TextWindowClick(KeyCode code)
{
    if (MenuActive)
        return 0;
    (void)FindItemAtMouse(MenuBar);
    return ClickZone == ScreenZone::TextWindow ? code : 0;
}

// A turn of the wheel: one code a step, while the text window is what the keys work on (no menu,
// no prefix waiting for its second key); 0 otherwise.
KeyCode WheelSteps()
{
    int steps = CurEvent.Wheel;
    if (MenuActive || PrefixPending() || steps == 0)
        return 0;
    KeyCode code = steps < 0 ? WheelUpCode : WheelDownCode;
    for (int i = 1; i < (steps < 0 ? -steps : steps); ++i)
        PushKey(code);
    return code;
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
    case EvWheel: return WheelSteps();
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
    const BindingRec* binding = PcKeyBinding(code);
    if (binding == nullptr)
        return code;
    if (binding->Condition == When::OnlyWithoutMenu && MenuActive)
        return code;
    KeyCode prefix = 0, second = code;
    if (!CommandKeys(binding->Command, prefix, second))
        return code;
    if (prefix != 0)
        PushKey(prefix);
    if (binding->Condition == When::CloseMenus && MenuActive)
        CloseMenus();
    return second;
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
