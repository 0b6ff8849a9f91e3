#pragma once
// Every command of the editor, named once: key bindings and menu items point into this list,
// and the dispatch runs what it gives. Rules for callers:
// - Cmd::None is no command: a key bound to nothing goes to the menu bar's Alt shortcuts, and
//   a menu item with none pushes nothing (the Quit menu's "Not yet"). Cmd::Nothing is a
//   command that does nothing (^N, ^P, ^U).
// - CommandOf never fails: every Cmd below Count has its record.
// - The names are what the README's key table shows.
// - The three prefixes are the dispatch's own, which reads their second key: Run is null here.

#include "shell/command_ids.h"

#include <cstdint>

using CommandProc = void (*)();

struct CommandRec {
    Cmd Id;
    const char* Name;
    CommandProc Run; // null for Cmd::None
};

[[nodiscard]] const CommandRec& CommandOf(Cmd id);

// Bound operations that are not an operation of another module as they stand.
void NoCommand();        // ^N, ^P, ^U
void SaveTextCmd();      // ^K S: to FileName, asking for a name only for a new file
void SaveTextAsCmd();    // ^K N: always asks for a name, FileName unchanged
void ReplaceFileCmd();   // ^K O: the file replaces the text
void InsertFileCmd();    // ^K R: the file goes in at the cursor
void LeftMarginCmd();    // ^O L: LeftMargin := CurCol
void RightMarginCmd();   // ^O R: RightMargin := CurCol
void ToggleAutoIndent(); // ^Q I
