#pragma once
// The keys that a terminal's terminfo entry names, for the decoder (terminal_decoder.h): each
// key capability that names a key of the PC keyboard, given as the bytes xterm sends for that
// key, so that the decoder's own rules say which BIOS key it is.
// Rules for callers:
// - Known forms win: a capability whose bytes the decoder already reads as a key is left out
//   of the table, so the terminal's entry adds keys and never changes one.
// - The function keys past F12 are read in the entry's own numbering: where kf13 carries a
//   modifier (xterm and its kin), kf13..kf24 are Shift-F1..F12, kf25.. Ctrl, kf37.. Ctrl-Shift,
//   kf49.. Alt, kf61.. Alt-Shift; elsewhere (the DEC terminals, rxvt, the Linux console) F13..F20
//   are Shift-F3..F10, F21 and F22 Shift-F11 and F12, F23..F34 Ctrl-F1..F12 and F35..F44
//   Ctrl-Shift-F3..F12.

#include "pc/terminal/terminal_decoder.h"

#include <string>
#include <vector>

// The key capabilities read from an entry, in the order TerminalKeyCapabilityBytes takes them.
[[nodiscard]] const std::vector<std::string>& TerminalKeyCapabilities();

// The bytes xterm sends for the key that capability name names in an entry whose kf13 is
// kf13Bytes; empty when the PC keyboard has no such key (F11 and F12 have no BIOS code, the
// keypad's own keys, the mouse).
[[nodiscard]] std::string XtermBytesForCapability(const std::string& name,
                                                  const std::string& kf13Bytes);

// The table of an entry: values[i] is the entry's string for TerminalKeyCapabilities()[i],
// empty where it has none.
[[nodiscard]] std::vector<TerminalKeyRec> TerminalKeyTable(const std::vector<std::string>& values);

// The table of the terminal named by TERM (read once, on the first call; empty when terminfo
// does not know the terminal). Any thread; safe to call from the decoder's ExtraKeys.
[[nodiscard]] const std::vector<TerminalKeyRec>* TerminfoKeyTable();
