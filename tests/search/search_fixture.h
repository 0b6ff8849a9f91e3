#pragma once
// Test support for search and reformat: a user who answers the prompts as they come.

#include "support/editor_fixture.h"

#include <string>
#include <vector>

// Each time the editor waits for input with nothing scripted, the top screen row is recorded
// (without its trailing blanks) and the next answer is typed. With no answer left the test ends
// as a starved one.
void AnswerWith(const std::vector<std::string>& answers);
// The top rows recorded so far.
const std::vector<std::string>& PromptsSeen();
// LeftCol each time an answer was typed.
const std::vector<int>& LeftColsSeen();
