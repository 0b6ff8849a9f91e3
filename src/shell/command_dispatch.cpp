#include "shell/command_dispatch.h"

#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "shell/editor_state.h"
#include "shell/key_bindings.h"
#include "shell/key_queue.h"
#include "text/cursor_move.h"

void DispatchCommand(KeyCode code)
{
    if (PendingPrefix != 0) {
        // The second key of a prefix: its command, or nothing for a key bound to none.
        KeyCode prefix = PendingPrefix;
        PendingPrefix = 0;
        CommandProc run = PrefixCommand(static_cast<uint8_t>(prefix + 64), FoldCommandKey(code));
        if (run != nullptr)
            run();
    } else {
        CommandProc run = ControlCommand(code);
        if (run != nullptr)
            run();
        else
            MenuShortcut(code);
        // A prefix is one command with its second key: it ends only then.
        if (PendingPrefix != 0)
            return;
    }
    ClearPrompt();
    RedrawNeeded = true;
}

bool PrefixPending()
{
    return PendingPrefix != 0;
}

void DispatchK()
{
    PendingPrefix = CtrlCode('K');
}

void DispatchO()
{
    PendingPrefix = CtrlCode('O');
}

void DispatchQ()
{
    PendingPrefix = CtrlCode('Q');
}

uint8_t FoldCommandKey(KeyCode code)
{
    // The code counts as unsigned, so the negative mouse code ends a prefix like an extended key.
    uint16_t c = static_cast<uint16_t>(code);
    if (c >= 256)
        return 0;
    if (c >= 1 && c <= 26)
        return static_cast<uint8_t>(c + 64);
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 32);
    return static_cast<uint8_t>(c);
}

CommandProc ControlCommand(KeyCode code)
{
    // The prefixes are the dispatch's own: it reads their second key itself.
    switch (FirstKeyCommand(code)) {
    case Cmd::PrefixK: return DispatchK;
    case Cmd::PrefixO: return DispatchO;
    case Cmd::PrefixQ: return DispatchQ;
    default: return CommandOf(FirstKeyCommand(code)).Run;
    }
}

CommandProc PrefixCommand(uint8_t prefix, uint8_t key)
{
    return CommandOf(SecondKeyCommand(CtrlCode(static_cast<char>(prefix)), key)).Run;
}
