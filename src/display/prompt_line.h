#pragma once
// The prompt line on screen row 1 and the reading of a typed line there. Rules for callers:
// - Build a prompt with one or more ShowPrompt calls; the command dispatch clears it after every
//   command. Prompt texts are shown as they stand.
// - PromptLine, PromptCol and PromptActive are editor state (shell/editor_state.h).

#include "input/key_codes.h"

#include <cstdint>
#include <string>

// Appends s at PromptCol and shows the prompt line.
void ShowPrompt(const std::string& s);
// Empties the prompt line and shows the status line again.
void ClearPrompt();
// What a prompt reads: a search or replacement text takes pasted characters through the table in
// force, as the text does (the loaded font's, char_codes.h); a file name, a number or options
// take them through code page 437. Characters with no code are left out and told about after
// the command (noted with the input, paste.h).
enum class PromptText : uint8_t { Plain, Alphabet };
// How a prompt takes typed keys: the codes a key types into the answer, with *command set for
// Enter, Backspace and Del, which then do their work (KeyThroughMap has this form).
using PromptTyping = std::string (*)(KeyCode k, bool* command);
// Overwrites s with the typed line (at most 80 characters); returns on Enter, no cancel. Typed
// characters go into it as they are, or through typing when one is given.
void ReadPromptLine(std::string& s, PromptText kind = PromptText::Plain,
                    PromptTyping typing = nullptr);
// Waits for y, Y, n or N; true for yes.
[[nodiscard]] bool AskYesNo();
// Changes a..z to A..Z in place; every other byte stays.
void UpperCase(std::string& s);
// The next key code for line input (8, 127, 13 or 32..126), or 0; does not wait.
[[nodiscard]] KeyCode PromptKey();
