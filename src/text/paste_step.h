#pragma once
// Pasted text on its way into the text being edited, and what the editor says about it. Rules
// for callers:
// - Pasted characters take the codes of the table in force (the loaded font's, char_codes.h).
//   A character that has no code there is left out; the rest goes in, and row 1 then says how
//   many were left out and shows the first few, until the status line is next drawn (the next
//   key). Characters typed without a code, and those a prompt left out, are told the same way.
// - When memory runs out in a paste the rest of that paste is dropped, and row 1 says how many
//   of its lines went in and how many did not (a line cut short counts as not in).
// - The main loop calls PasteStep before it takes a key, when no menu is open, no prompt reads
//   a line, no key code waits and something pasted does (PasteAvailable); and ShowPasteNotice
//   when it has nothing left to do but sleep (the window drawn).

#include "pc/machine/char_codes.h"

#include <cstdint>
#include <string>

// The paste going in now.
struct PasteTallyRec {
    uint64_t LineEnds = 0; // line ends taken
    bool OpenLine = false; // characters taken since the last line end
    bool Dropping = false; // memory ran out: the rest of the paste is dropped
    uint64_t EndsIn = 0;   // line ends that went in before memory ran out
    NoCodeRec Missed;

    bool operator==(const PasteTallyRec&) const = default;
};

// What the paste and the notices keep between passes (paste_step).
struct PasteNoticeRec {
    PasteTallyRec Tally;
    NoCodeRec LeftOut;       // characters left out since the last notice
    std::string MemoryShort; // the memory notice of the last paste, if it had one
    std::string Posted;      // another command's notice

    bool operator==(const PasteNoticeRec&) const = default;
};
extern PasteNoticeRec PasteNotices;

// Takes one run of the paste into the text.
void PasteStep();

// Another command's notice (the clipboard's), shown the same way after the command.
void PostNotice(const std::string& text);

// Shows the notice that waits, if any, on row 1, with what the input noted as left out
// (paste.h).
void ShowPasteNotice();

// The notices' texts, at most 80 characters.
[[nodiscard]] std::string NoCodeNotice(const NoCodeRec& missed);
[[nodiscard]] std::string PasteMemoryNotice(uint64_t linesIn, uint64_t linesOut);
