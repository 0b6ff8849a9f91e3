#pragma once
// Search and replace with the options B(ackward), N(o case), W(ords), A(sk), G(lobal), and the
// repetition of the last command with ^L. Rules for callers:
// - SearchText, ReplaceText and SearchOptions are editor state (shell/editor_state.h).
// - The search moves pending input into the key queue between lines, so typing is kept.
// - A replacement asked about (A) is scrolled into view horizontally before the question.

#include <cstdint>

struct LineRec;

extern int16_t SearchLen;     // length of SearchText, set when a search text is accepted
extern int16_t ReplaceGrowth; // length of ReplaceText - SearchLen
extern bool OptBackward;      // B
extern bool OptNoCase;        // N
extern bool OptWords;         // W
extern bool OptAsk;           // A, replace only
extern bool OptGlobal;        // G, replace only
extern bool LastWasReplace;   // decides what ^L repeats
extern bool SearchFound;      // result of the last FindNext
extern bool SearchCancelled;  // a prompt ended without a search text

void FindCommand();    // ^Q F
void ReplaceCommand(); // ^Q A
void RepeatSearch();   // ^L
// atCursor: a match may begin at the cursor; redraw: redraw before, and after a success.
void FindNext(bool atCursor, bool redraw);
void ReplaceLoop(bool atCursor);
// From (line, col) on: true with line, col set to the match and lines advanced by the number
// of lines moved (negative backward). False leaves the arguments as they were.
[[nodiscard]] bool SearchForward(LineRec*& line, int16_t& col, int32_t& lines);
[[nodiscard]] bool SearchBackward(LineRec*& line, int16_t& col, int32_t& lines);
// The whole-word test for a match of SearchLen characters at col of line.
[[nodiscard]] bool IsWholeWord(LineRec* line, int16_t col);
// The three prompts; each sets SearchCancelled first.
void AskSearchText();
void AskReplaceText();
void AskOptions();
// Capitalises SearchOptions and sets the option flags from it.
void ParseOptions();
// Asks "Replace ... (y/n)? " at the match; true for yes.
[[nodiscard]] bool AskReplace();
// Replaces the match at CurCol; false, with the line unchanged, when the line cannot grow
// (past 255 characters, or after MemoryTone when memory is short).
[[nodiscard]] bool ReplaceAtCursor();
