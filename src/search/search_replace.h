#pragma once
// Search and replace with the options B(ackward), N(o case), W(ords), A(sk), G(lobal), and the
// repetition of the last command with ^L. Rules for callers:
// - SearchText, ReplaceText and SearchOptions are editor state (shell/editor_state.h).
// - The search moves pending input into the key queue between lines, so typing is kept.
// - A replacement asked about (A) is scrolled into view horizontally before the question.

#include <cstdint>

struct LineRec;

// The search's state between commands (search_replace); the texts and options as typed are
// the prompt's (shell/editor_state.h).
struct SearchStateRec {
    int16_t SearchLen = 0;        // length of SearchText, set when a search text is accepted
    int16_t ReplaceGrowth = 0;    // length of ReplaceText - SearchLen
    bool OptBackward = false;     // B
    bool OptNoCase = false;       // N
    bool OptWords = false;        // W
    bool OptAsk = false;          // A, replace only
    bool OptGlobal = false;       // G, replace only
    bool LastWasReplace = false;  // decides what ^L repeats
    bool SearchFound = false;     // result of the last FindNext
    bool SearchCancelled = false; // a prompt ended without a search text

    bool operator==(const SearchStateRec&) const = default;
};

extern SearchStateRec SearchState;

inline int16_t& SearchLen = SearchState.SearchLen;
inline int16_t& ReplaceGrowth = SearchState.ReplaceGrowth;
inline bool& OptBackward = SearchState.OptBackward;
inline bool& OptNoCase = SearchState.OptNoCase;
inline bool& OptWords = SearchState.OptWords;
inline bool& OptAsk = SearchState.OptAsk;
inline bool& OptGlobal = SearchState.OptGlobal;
inline bool& LastWasReplace = SearchState.LastWasReplace;
inline bool& SearchFound = SearchState.SearchFound;
inline bool& SearchCancelled = SearchState.SearchCancelled;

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
