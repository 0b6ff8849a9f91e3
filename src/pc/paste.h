#pragma once
// Pasted text on its way from a device's reader to the program, apart from the keys, so that
// it goes into the text exactly as pasted: never through the alphabet table, never as a
// command.
// Rules for callers:
// - The device's reader is the only producer, the program's main loop the only consumer.
// - Text is code page 437 codes; every line end is one CR, whatever the terminal sent.
// - Nothing is dropped: the buffer grows as a paste arrives (a 200 KB paste is 200 KB).
// - PasteAppend raises the input interrupt, so a program halted for input wakes up.
// - Keys typed after a paste are delivered on the keyboard as usual; a consumer that wants
//   them after the pasted text takes the paste first whenever PasteAvailable says so.

#include <cstddef>
#include <string>

// Device side: one run of a paste; ended is true on its last run.
void PasteAppend(const std::string& text, bool ended);

// Characters waiting, and how many whole pastes have ended since the last reset.
[[nodiscard]] size_t PasteAvailable();
[[nodiscard]] int PastesEnded();

// Takes at most max characters, oldest first.
std::string PasteTake(size_t max);

// Empties the buffer (start of a run, tests).
void PasteReset();
