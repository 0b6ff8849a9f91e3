#pragma once
// A watch over a start that waits on something outside the program (a display opened over a
// connection that takes the request and never answers): when the start has not ended within
// the time, the program says so on standard error and ends with exit code 1, instead of hanging
// with nothing shown. Rules for callers:
// - Only before anything is shown or changed: the end is immediate (no exit procedures run).
// - One watch at a time, from the main thread; AnswerWatchEnd always follows AnswerWatchBegin.

#include <string>

// Starts the watch; message is what is written (after "scrivel: ") when time runs out.
void AnswerWatchBegin(const std::string& message, int seconds);
// The start has ended, well or not: the watch stops.
void AnswerWatchEnd();
