#pragma once
// Typing through the key map with its dead keys: a key that begins a sequence of the map waits,
// showing nothing and changing nothing, until the next key says what it types. Rules for callers:
// - Every key code bound for the text (or for a prompt that takes the alphabet) goes through
//   KeyThroughMap, commands included, so that a waiting dead key is never lost or left behind.
// - Dead keys work only in the mapped alphabet; in the plain one every key types itself.
// - A dead key's accent is its own entry in the key map (what the keyboard display shows on
//   it), or for several dead keys in a row their sequence's entry, else their accents in turn.

#include "input/key_codes.h"

#include <string>

// The codes key k types now, in the order they go into the text. For a character key (32..255
// except 127) that is its code, or nothing while it waits as a dead key, or the accent of the
// dead keys it follows and then its own code (a blank after them types the accent alone). Any
// other key types the accent of a waiting dead key; *command is then set and the key goes on to
// the command dispatch.
[[nodiscard]] std::string KeyThroughMap(KeyCode k, bool* command);
// The accent of the dead keys that wait, which no longer wait (empty when none do): for input
// that comes without a key, such as a paste.
[[nodiscard]] std::string TakeDeadKeys();
// True while a dead key waits.
[[nodiscard]] bool DeadKeyWaits();
// Forgets a waiting dead key (start-up).
void ResetDeadKeys();
