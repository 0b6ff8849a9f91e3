#pragma once
// Test support for search and reformat: a started editor whose text a test sets directly, and
// a user who answers the prompts as they come.

#include "support/editor_fixture.h"

#include <string>
#include <vector>

struct LineRec;

std::vector<std::string> AllText();
// The line with this 1-based number, null beyond the end.
LineRec* LineNo(int lineNo);
// Puts the cursor on line lineNo at column col, with the first line at the top of the window
// (or lineNo at the top when it lies below the window).
void PutCursor(int lineNo, int col);
int CursorLineNo();
int TopLineNo();

// Each time the editor waits for input with nothing scripted, the top screen row is recorded
// (without its trailing blanks) and the next answer is typed. With no answer left the test ends
// as a starved one.
void AnswerWith(const std::vector<std::string>& answers);
// The top rows recorded so far.
const std::vector<std::string>& PromptsSeen();
// LeftCol each time an answer was typed.
const std::vector<int>& LeftColsSeen();
