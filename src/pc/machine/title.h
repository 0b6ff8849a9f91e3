#pragma once
// The title of the running program, as the device shows it: the terminal's window title,
// the window's title bar. The program sets it; each device shows it as best it can and gives
// the user's own title back when the program ends.
// Rules for callers:
// - The text is code page 437 codes, as the program writes to the screen; each device turns
//   them into characters it can show, never into control codes.
// - Main thread only (the program sets it, the device reads it when it presents).

#include <cstdint>
#include <string>

// At most this many codes are kept; a longer title is cut.
constexpr size_t ProgramTitleMax = 200;

void SetProgramTitle(const std::string& title);
[[nodiscard]] const std::string& ProgramTitle();
// Counts the changes: 0 while the program has set no title.
[[nodiscard]] uint32_t ProgramTitleSerial();
