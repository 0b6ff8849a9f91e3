#include "alphabet/key_map.h"
#include "alphabet/keyboard_display.h"
#include "display/prompt_line.h"
#include "files/directory.h"
#include "files/file_commands.h"
#include "menus/editor_menus.h"
#include "search/reformat.h"
#include "search/search_replace.h"
#include "shell/command_dispatch.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/cursor_move.h"
#include "text/line_edit.h"

#include <gtest/gtest.h>

namespace {

struct FoldCase {
    const char* Label;
    KeyCode Code;
    uint8_t Folded;
};

TEST(FoldCommandKey, MapsSecondKeysToTheirCommandLetter)
{
    const FoldCase cases[] = {
        {"Ctrl-A", 1, 'A'},         {"Ctrl-B", 2, 'B'},     {"Ctrl-Z", 26, 'Z'},
        {"small a", 'a', 'A'},      {"small z", 'z', 'Z'},  {"capital B", 'B', 'B'},
        {"digit 2", '2', '2'},      {"zero", 0, 0},         {"Esc", 27, 27},
        {"Ctrl-backslash", 28, 28}, {"backquote", 96, 96},  {"open brace", 123, 123},
        {"Del", 127, 127},          {"code 255", 255, 255}, {"code 256", 256, 0},
        {"F10", 256 + 0x44, 0},     {"left click", -1, 0},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(FoldCommandKey(c.Code), c.Folded) << c.Label;
}

struct BindingCase {
    const char* Label;
    KeyCode Code;
    CommandProc Run;
};

TEST(ControlCommand, BindsEveryFirstKey)
{
    const BindingCase cases[] = {
        {"^A", 1, WordLeft},
        {"^B", 2, ReformatParagraph},
        {"^C", 3, PageDown},
        {"^D", 4, CursorRight},
        {"^E", 5, LineUp},
        {"^F", 6, WordRight},
        {"^G", 7, DeleteChar},
        {"^H", 8, Backspace},
        {"^I", 9, TabRelative},
        {"^J", 10, StartOrEnd},
        {"^K", 11, DispatchK},
        {"^L", 12, RepeatSearch},
        {"^M", 13, EnterKey},
        {"^N", 14, NoCommand},
        {"^O", 15, DispatchO},
        {"^P", 16, NoCommand},
        {"^Q", 17, DispatchQ},
        {"^R", 18, PageUp},
        {"^S", 19, CursorLeft},
        {"^T", 20, DeleteWord},
        {"^U", 21, NoCommand},
        {"^V", 22, ToggleInsert},
        {"^W", 23, ScrollUp},
        {"^X", 24, LineDown},
        {"^Y", 25, DeleteLineCmd},
        {"^Z", 26, ScrollDown},
        {"Esc", 27, OpenMenuBar},
        {"F10", 256 + 0x44, OpenMenuBar},
        {"Del", 127, DeleteChar},
        {"left click", -1, ClickMenuBar},
        // Everything else is offered to the menu bar's hot letters.
        {"Ctrl-backslash", 28, nullptr},
        {"code 31", 31, nullptr},
        {"Alt-F", 256 + 0x21, nullptr},
        {"F1", 256 + 0x3B, nullptr},
        {"Up", 256 + 0x48, nullptr},
    };
    for (const BindingCase& c : cases)
        EXPECT_EQ(ControlCommand(c.Code), c.Run) << c.Label;
}

struct PrefixCase {
    const char* Label;
    uint8_t Prefix;
    uint8_t Key;
    CommandProc Run;
};

TEST(PrefixCommand, BindsEverySecondKey)
{
    const PrefixCase cases[] = {
        {"^K 2", 'K', '2', DupLastWord},       {"^K A", 'K', 'A', EraseAll},
        {"^K B", 'K', 'B', MarkBlockBegin},    {"^K C", 'K', 'C', CopyBlock},
        {"^K D", 'K', 'D', ListDirectory},     {"^K H", 'K', 'H', ToggleBlockHidden},
        {"^K J", 'K', 'J', ChangeDir},         {"^K K", 'K', 'K', MarkBlockEnd},
        {"^K M", 'K', 'M', MarkLineCmd},       {"^K N", 'K', 'N', SaveTextAsCmd},
        {"^K O", 'K', 'O', ReplaceFileCmd},    {"^K R", 'K', 'R', InsertFileCmd},
        {"^K S", 'K', 'S', SaveTextCmd},       {"^K V", 'K', 'V', MoveBlock},
        {"^K W", 'K', 'W', WriteBlock},        {"^K X", 'K', 'X', QuitEditor},
        {"^K Y", 'K', 'Y', DeleteBlock},       {"^K E unbound", 'K', 'E', nullptr},
        {"^K Z unbound", 'K', 'Z', nullptr},   {"^K 0 (extended key)", 'K', 0, nullptr},
        {"^K Esc", 'K', 27, nullptr},          {"^O A", 'O', 'A', ToggleAlphabet},
        {"^O C", 'O', 'C', CenterLine},        {"^O D", 'O', 'D', ToggleKeyboard},
        {"^O I", 'O', 'I', GoToColCmd},        {"^O K", 'O', 'K', SwapShiftAtCursor},
        {"^O L", 'O', 'L', LeftMarginCmd},     {"^O N", 'O', 'N', GoToLineCmd},
        {"^O R", 'O', 'R', RightMarginCmd},    {"^O B unbound", 'O', 'B', nullptr},
        {"^O S unbound", 'O', 'S', nullptr},   {"^Q A", 'Q', 'A', ReplaceCommand},
        {"^Q B", 'Q', 'B', GoBlockBegin},      {"^Q C", 'Q', 'C', BottomOfText},
        {"^Q D", 'Q', 'D', EndOfLine},         {"^Q F", 'Q', 'F', FindCommand},
        {"^Q I", 'Q', 'I', ToggleAutoIndent},  {"^Q J", 'Q', 'J', JumpMarkCmd},
        {"^Q K", 'Q', 'K', GoBlockEnd},        {"^Q R", 'Q', 'R', TopOfText},
        {"^Q S", 'Q', 'S', StartOfLine},       {"^Q Y", 'Q', 'Y', DeleteToEol},
        {"^Q E unbound", 'Q', 'E', nullptr},   {"^Q 2 unbound", 'Q', '2', nullptr},
        {"no such prefix", 'X', 'B', nullptr},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(PrefixCommand(c.Prefix, c.Key), c.Run) << c.Label;
}

} // namespace
