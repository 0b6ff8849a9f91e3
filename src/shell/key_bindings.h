#pragma once
// The one table of key bindings: which key, or which second key after ^K, ^O or ^Q, gives
// which command. Rules for callers:
// - Keys the dispatch binds (When::Dispatch): control codes, Del (127), F10 and the left click
//   as first keys, and the folded second keys of the prefixes (FoldCommandKey).
// - PC keys (F-keys, Alt keys, the keypad) reach the key queue as the control-key sequence of
//   their command (CommandKeys), so that each of them does exactly what its sequence does;
//   their When says what an open menu does to them.
// - Where a command has several keys, its first dispatch binding is its sequence, and its
//   first PC key is the shortcut its menu item shows.

#include "input/key_codes.h"
#include "shell/command_ids.h"

#include <cstdint>
#include <string>

enum class When : uint8_t {
    Dispatch,       // bound by the dispatch itself
    Always,         // a PC key, in edit mode and menu mode alike; an open menu stays open
    CloseMenus,     // a PC key that closes an open menu, so its codes reach the edit-mode step
    OnlyWithoutMenu // a PC key that passes unchanged to the menus while one is open
};

struct BindingRec {
    KeyCode Prefix; // 0: a first key; else CtrlCode('K'), 'O' or 'Q'
    KeyCode Key;    // the key; after a prefix, the folded letter or digit
    Cmd Command;
    When Condition;
};

// The command of a first key that the dispatch binds; Cmd::None for the others.
[[nodiscard]] Cmd FirstKeyCommand(KeyCode code);
// The command of a folded second key after the prefix; Cmd::None: nothing.
[[nodiscard]] Cmd SecondKeyCommand(KeyCode prefix, uint8_t key);
// The binding of a PC key; null for a key that is not one.
[[nodiscard]] const BindingRec* PcKeyBinding(KeyCode code);
// The control-key sequence of a command: prefix (0 for none) and the key, a letter as its
// control code. False for a command that no key of the dispatch reaches.
bool CommandKeys(Cmd command, KeyCode& prefix, KeyCode& key);
// The name of the first PC key bound to a command ("F3", "Alt-F2", "Ctrl-left"); empty for none.
[[nodiscard]] std::string ShortcutName(Cmd command);
// Every binding in the table's order, for the key table and the tests.
[[nodiscard]] const BindingRec* Bindings(size_t& count);
// The name of a key as the key table writes it: "^A", "^K B", "F7", "Esc".
[[nodiscard]] std::string KeyName(const BindingRec& binding);
