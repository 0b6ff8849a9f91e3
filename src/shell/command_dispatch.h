#pragma once
// The command dispatch: the one place where control codes and the ^K, ^O and ^Q sequences are
// bound to operations. After every command it clears the prompt line and sets RedrawNeeded.
// Rules for callers:
// - DispatchCommand takes every code that is not typed: below 32, above 255, 127 and the
//   left-click code.
// - The bindings are the table of shell/key_bindings, read through ControlCommand and
//   PrefixCommand; what they return is exactly what the dispatch runs.

#include "input/key_codes.h"
#include "shell/commands.h"

#include <cstdint>

// For every code below 32, above 255, and 127, and for every code while a prefix waits for its
// second key (PrefixPending).
void DispatchCommand(KeyCode code);
// ^K, ^O and ^Q: the dispatch waits for the second key, which the next code it is given is.
void DispatchK();
void DispatchO();
void DispatchQ();
// A prefix was typed and its second key has not come yet.
[[nodiscard]] bool PrefixPending();
// The letter that selects the command for a second key: ^A..^Z and a..z become A..Z; codes of
// 256 and up (and the negative mouse code) give 0; everything else is unchanged.
[[nodiscard]] uint8_t FoldCommandKey(KeyCode code);

// The operation bound to a first key; null for the codes that go to MenuShortcut.
[[nodiscard]] CommandProc ControlCommand(KeyCode code);
// The operation bound to a folded second key after prefix 'K', 'O' or 'Q'; null: nothing.
[[nodiscard]] CommandProc PrefixCommand(uint8_t prefix, uint8_t key);
