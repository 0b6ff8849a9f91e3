#include "shell/commands.h"

#include "alphabet/key_map.h"
#include "alphabet/keyboard_display.h"
#include "files/directory.h"
#include "files/file_commands.h"
#include "menus/editor_menus.h"
#include "search/reformat.h"
#include "search/search_replace.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/block_clipboard.h"
#include "text/cursor_move.h"
#include "text/line_edit.h"
#include "text/undo_history.h"

namespace {

// In the order of Cmd: CommandOf indexes it, and a test checks that every record stands at
// its own place.
// clang-format off
const CommandRec Commands[] = {
    {Cmd::None,         "",                          nullptr},
    {Cmd::Nothing,      "nothing",                   NoCommand},
    {Cmd::CharLeft,     "character left",            CursorLeft},
    {Cmd::CharRight,    "character right",           CursorRight},
    {Cmd::LineUp,       "line up",                   LineUp},
    {Cmd::LineDown,     "line down",                 LineDown},
    {Cmd::WordLeft,     "word left",                 WordLeft},
    {Cmd::WordRight,    "word right",                WordRight},
    {Cmd::PageUp,       "page up",                   PageUp},
    {Cmd::PageDown,     "page down",                 PageDown},
    {Cmd::ScrollUp,     "scroll up",                 ScrollUp},
    {Cmd::ScrollDown,   "scroll down",               ScrollDown},
    {Cmd::WheelUp,      "scroll three lines up",     WheelUp},
    {Cmd::WheelDown,    "scroll three lines down",   WheelDown},
    {Cmd::StartOfLine,  "start of line",             StartOfLine},
    {Cmd::EndOfLine,    "end of line",               EndOfLine},
    {Cmd::StartOrEnd,   "start or end of line",      StartOrEnd},
    {Cmd::TopOfText,    "top of text",               TopOfText},
    {Cmd::BottomOfText, "bottom of text",            BottomOfText},
    {Cmd::GoToLine,     "go to line",                GoToLineCmd},
    {Cmd::GoToCol,      "go to column",              GoToColCmd},
    {Cmd::DeleteChar,   "delete character",          DeleteChar},
    {Cmd::DeleteLeft,   "delete left",               Backspace},
    {Cmd::DeleteWord,   "delete word",               DeleteWord},
    {Cmd::DeleteLine,   "delete line",               DeleteLineCmd},
    {Cmd::DeleteToEol,  "delete to end of line",     DeleteToEol},
    {Cmd::ToggleInsert, "insert / overwrite",        ToggleInsert},
    {Cmd::Tab,          "tab",                       TabRelative},
    {Cmd::NewLine,      "new line",                  EnterKey},
    {Cmd::MarkBegin,   "block begin",               MarkBlockBegin},
    {Cmd::MarkEnd,     "block end",                 MarkBlockEnd},
    {Cmd::HideBlock,  "hide / show block",         ToggleBlockHidden},
    {Cmd::CopyBlock,    "copy block",                CopyBlock},
    {Cmd::MoveBlock,    "move block",                MoveBlock},
    {Cmd::DeleteBlock,  "delete block",              DeleteBlock},
    {Cmd::GoBlockBegin, "go to block begin",         GoBlockBegin},
    {Cmd::GoBlockEnd,   "go to block end",           GoBlockEnd},
    {Cmd::WriteBlock,   "write block to a file",     WriteBlock},
    {Cmd::MarkLine,     "mark line 1-9",             MarkLineCmd},
    {Cmd::JumpMark,     "jump to marked line 1-9",   JumpMarkCmd},
    {Cmd::Save,         "save",                      SaveTextCmd},
    {Cmd::SaveAs,       "save under another name",   SaveTextAsCmd},
    {Cmd::Load,         "load a file",               ReplaceFileCmd},
    {Cmd::InsertFile,   "insert a file",             InsertFileCmd},
    {Cmd::EraseAll,     "erase all (answer \"yes\")", EraseAll},
    {Cmd::Quit,         "quit",                      QuitEditor},
    {Cmd::Directory,    "directory",                 ListDirectory},
    {Cmd::ChangeDir,    "change directory",          ChangeDir},
    {Cmd::RepeatWord,   "repeat the last word",      DupLastWord},
    {Cmd::Find,         "find",                      FindCommand},
    {Cmd::Replace,      "replace",                   ReplaceCommand},
    {Cmd::RepeatFind,   "repeat find or replace",    RepeatSearch},
    {Cmd::Reformat,     "reformat paragraph",        ReformatParagraph},
    {Cmd::CenterLine,   "centre line",               CenterLine},
    {Cmd::LeftMarginHere,   "left margin at the cursor", LeftMarginCmd},
    {Cmd::RightMarginHere,  "right margin at the cursor", RightMarginCmd},
    {Cmd::ToggleIndent,   "auto-indent",               ToggleAutoIndent},
    {Cmd::Alphabet,     "plain / special alphabet",  ToggleAlphabet},
    {Cmd::OtherShift,   "other shift of the character", SwapShiftAtCursor},
    {Cmd::Keyboard,     "keyboard display",          ToggleKeyboard},
    {Cmd::OpenMenus,      "menu bar",                  OpenMenuBar},
    {Cmd::Click,        "a click: menu, cursor or keyboard", ClickMenuBar},
    {Cmd::Undo,         "undo",                      UndoCommand},
    {Cmd::Redo,         "redo",                      RedoCommand},
    {Cmd::CopyOut,      "copy the block to the clipboard", CopyBlockToClipboard},
    {Cmd::PasteIn,      "paste the clipboard (in the window)", PasteFromClipboard},
    {Cmd::PrefixK,      "block and file commands",   nullptr},
    {Cmd::PrefixO,      "options and layout",        nullptr},
    {Cmd::PrefixQ,      "quick moves and search",    nullptr},
};
// clang-format on
static_assert(sizeof(Commands) / sizeof(Commands[0]) == static_cast<size_t>(Cmd::Count));

} // namespace

const CommandRec& CommandOf(Cmd id)
{
    size_t i = static_cast<size_t>(id);
    return Commands[i < static_cast<size_t>(Cmd::Count) ? i : 0];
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
