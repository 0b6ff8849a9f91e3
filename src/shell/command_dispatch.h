#pragma once
// The command dispatch: the one place where control codes and the ^K, ^O and ^Q sequences are
// bound to operations. After every command it clears the prompt line and sets RedrawNeeded.

#include <cstdint>

using KeyCode = int16_t;

// For every code below 32, above 255, and 127.
void DispatchCommand(KeyCode code);
void DispatchK();
void DispatchO();
void DispatchQ();
// The letter that selects the command for a second key: ^A..^Z and a..z become A..Z; codes of
// 256 and up (and the negative mouse code) give 0; everything else is unchanged.
[[nodiscard]] uint8_t FoldCommandKey(KeyCode code);
