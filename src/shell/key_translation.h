#pragma once
// The translation of PC keys and mouse actions into the control-key sequences of the key queue:
// F2 becomes ^K ^S, a right click in the text ^K ^B or ^K ^K, and so on. Rules for callers:
// - The key queue knows nothing of menus, cursor or prompt line: InstallKeyTranslation, at
//   start-up, gives it TranslateEvent and the clearing of the prompt line on every push.
// - TranslateEvent may push a prefix itself, move the cursor (a right click in the text) and
//   close the menus (the keys that leave menu mode).

#include "input/key_codes.h"

// CurEvent, just taken, as key codes: pushes any prefix and returns the code still to push, 0
// for none.
[[nodiscard]] KeyCode TranslateEvent();
// Installs TranslateEvent and the prompt line's clearing in the key queue's hooks.
void InstallKeyTranslation();
