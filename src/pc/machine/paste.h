#pragma once
// Pasted text on its way from a device's reader to the program, apart from the keys, so that
// it goes into the text exactly as pasted: never through the alphabet table, never as a
// command.
// Rules for callers:
// - The device's reader is the only producer, the program's main loop the only consumer.
// - Text is Unicode characters, which the consumer turns into codes through the table it
//   wants (char_codes.h); every line end is one CR, whatever the terminal sent. A byte that
//   came as no character (not UTF-8, or from a terminal of 8-bit characters) is PastedByte +
//   the byte (char_codes.h), and stands for that code as it is.
// - Nothing is dropped: the buffer grows as a paste arrives (a 200 KB paste is 200 KB).
// - PasteAppend raises the input interrupt, so a program halted for input wakes up.
// - Keys typed after a paste are delivered on the keyboard as usual; a consumer that wants
//   them after the pasted text takes the paste first whenever PasteAvailable says so.
// - Characters left out for want of a code (typed, or pasted into a line being read) are noted
//   here too, from any thread, so that the program can say so (NoteLeftOut).

#include "pc/machine/char_codes.h"

#include <cstddef>
#include <string>

// Device side: one run of a paste; ended is true on its last run.
void PasteAppend(const std::u32string& chars, bool ended);
// The same for text in UTF-8 (a clipboard's): CR LF and a lone LF become CR, a byte that is not
// UTF-8 a pasted byte.
void PasteAppendUtf8(const std::string& utf8, bool ended);
// The same for a run of codes as they stand (ASCII as itself, every other byte a pasted byte).
void PasteAppendCodes(const std::string& codes, bool ended);

// Characters waiting, and the ends of pastes not yet taken: nonzero while PasteTake has
// anything to hand over.
[[nodiscard]] size_t PasteAvailable();
// How many whole pastes have ended since the last reset.
[[nodiscard]] int PastesEnded();

struct PasteRunRec {
    std::u32string Chars;
    bool EndsPaste = false; // the run takes the paste's last characters (or only its end)
};

// Takes at most max characters, oldest first, never beyond the end of one paste.
PasteRunRec PasteTake(size_t max);

// Empties the buffer (start of a run, tests).
void PasteReset();

// Characters left out: one typed that has no code in the table in force (it was not typed), or
// those a consumer left out.
void NoteLeftOut(char32_t ch);
void NoteLeftOut(const NoCodeRec& missed);
// What was noted since the last call.
[[nodiscard]] NoCodeRec TakeLeftOut();
