#include "shell/command_dispatch.h"

#include "alphabet/key_map.h"
#include "alphabet/keyboard_display.h"
#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "files/directory.h"
#include "files/file_commands.h"
#include "input/event_queue.h"
#include "menus/editor_menus.h"
#include "search/reformat.h"
#include "search/search_replace.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/cursor_move.h"
#include "text/line_edit.h"

namespace {

// The first keys: control codes 0..31. Null entries go to MenuShortcut.
// clang-format off
const CommandProc ControlCommands[32] = {
    nullptr,           // 0
    WordLeft,          // ^A
    ReformatParagraph, // ^B
    PageDown,          // ^C
    CursorRight,       // ^D
    LineUp,            // ^E
    WordRight,         // ^F
    DeleteChar,        // ^G
    Backspace,         // ^H, Backspace
    TabRelative,       // ^I, Tab
    StartOrEnd,        // ^J
    DispatchK,         // ^K
    RepeatSearch,      // ^L
    EnterKey,          // ^M, Enter
    NoCommand,         // ^N
    DispatchO,         // ^O
    NoCommand,         // ^P
    DispatchQ,         // ^Q
    PageUp,            // ^R
    CursorLeft,        // ^S
    DeleteWord,        // ^T
    NoCommand,         // ^U
    ToggleInsert,      // ^V
    ScrollUp,          // ^W
    LineDown,          // ^X
    DeleteLineCmd,     // ^Y
    ScrollDown,        // ^Z
    OpenMenuBar,       // Esc
    nullptr,           // 28..31: MenuShortcut, which finds nothing for them
    nullptr,
    nullptr,
    nullptr,
};
// clang-format on

struct PrefixBinding {
    uint8_t Key; // the folded second key
    CommandProc Run;
};

// clang-format off
const PrefixBinding KCommands[] = {
    {'2', DupLastWord},
    {'A', EraseAll},
    {'B', MarkBlockBegin},
    {'C', CopyBlock},
    {'D', ListDirectory},
    {'H', ToggleBlockHidden},
    {'J', ChangeDir},
    {'K', MarkBlockEnd},
    {'M', MarkLineCmd},
    {'N', SaveTextAsCmd},
    {'O', ReplaceFileCmd},
    {'R', InsertFileCmd},
    {'S', SaveTextCmd},
    {'V', MoveBlock},
    {'W', WriteBlock},
    {'X', QuitEditor},
    {'Y', DeleteBlock},
};

const PrefixBinding OCommands[] = {
    {'A', ToggleAlphabet},
    {'C', CenterLine},
    {'D', ToggleKeyboard},
    {'I', GoToColCmd},
    {'K', SwapShiftAtCursor},
    {'L', LeftMarginCmd},
    {'N', GoToLineCmd},
    {'R', RightMarginCmd},
};

const PrefixBinding QCommands[] = {
    {'A', ReplaceCommand},
    {'B', GoBlockBegin},
    {'C', BottomOfText},
    {'D', EndOfLine},
    {'F', FindCommand},
    {'I', ToggleAutoIndent},
    {'J', JumpMarkCmd},
    {'K', GoBlockEnd},
    {'R', TopOfText},
    {'S', StartOfLine},
    {'Y', DeleteToEol},
};
// clang-format on

template <size_t N> CommandProc FindBinding(const PrefixBinding (&table)[N], uint8_t key)
{
    for (const PrefixBinding& binding : table) {
        if (binding.Key == key)
            return binding.Run;
    }
    return nullptr;
}

// The second key of a prefix. The window is brought up to date while the editor waits for it.
KeyCode ReadCommandKey()
{
    for (;;) {
        Redraw();
        if (PollInput())
            break;
        // Nothing waits and the window is drawn: sleep instead of drawing it again and again.
        WaitForInput(nullptr);
    }
    return PopKey();
}

// Reads the second key of a prefix and runs its command; an unbound key does nothing.
void RunPrefix(uint8_t prefix)
{
    CommandProc run = PrefixCommand(prefix, FoldCommandKey(ReadCommandKey()));
    if (run != nullptr)
        run();
}

} // namespace

void DispatchCommand(KeyCode code)
{
    CommandProc run = ControlCommand(code);
    if (run != nullptr)
        run();
    else
        MenuShortcut(code);
    ClearPrompt();
    RedrawNeeded = true;
}

void DispatchK()
{
    RunPrefix('K');
}

void DispatchO()
{
    RunPrefix('O');
}

void DispatchQ()
{
    RunPrefix('Q');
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
    if (code >= 0 && code < 32)
        return ControlCommands[code];
    if (code == DelCode)
        return DeleteChar;
    if (code == F10Code)
        return OpenMenuBar;
    if (code == LeftClickCode)
        return ClickMenuBar;
    return nullptr;
}

CommandProc PrefixCommand(uint8_t prefix, uint8_t key)
{
    switch (prefix) {
    case 'K': return FindBinding(KCommands, key);
    case 'O': return FindBinding(OCommands, key);
    case 'Q': return FindBinding(QCommands, key);
    default: return nullptr;
    }
}

void NoCommand() {}

void SaveTextCmd()
{
    SaveText(false);
}

void SaveTextAsCmd()
{
    SaveText(true);
}

void ReplaceFileCmd()
{
    LoadFile(true);
}

void InsertFileCmd()
{
    LoadFile(false);
}

void LeftMarginCmd()
{
    SetLeftMargin(CurCol);
}

void RightMarginCmd()
{
    SetRightMargin(CurCol);
}

void ToggleAutoIndent()
{
    AutoIndent = !AutoIndent;
}
