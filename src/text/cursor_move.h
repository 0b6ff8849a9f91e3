#pragma once
// Cursor movement and scrolling in the text window. Rules for callers:
// - Every operation keeps CurLine exactly CurRow - 1 lines below TopLine.
// - CurCol may lie beyond the line's length and beyond its capacity.
// - Moving to another line steps CurLineNo through StepLineNo, except where noted.

#include <cstdint>
#include <string>

void CursorLeft();  // ^S
void CursorRight(); // ^D
void LineUp();      // ^E
void LineDown();    // ^X
void WordLeft();    // ^A
void WordRight();   // ^F
// The single step of WordRight: to the next position, or to column 1 of the next line.
void StepRight();
void ScrollUp();   // ^W; does not step CurLineNo
void ScrollDown(); // ^Z; does not step CurLineNo
// A step of the mouse wheel: the window shows WheelLines lines further up (or down), as far as
// the text goes; the cursor keeps its line unless that line would leave the window, then it
// stays on the window's first (or last) row. Neither steps CurLineNo.
constexpr int WheelLines = 3;
void WheelUp();
void WheelDown();
void PageUp();       // ^R
void PageDown();     // ^C
void StartOfLine();  // ^Q S
void EndOfLine();    // ^Q D
void StartOrEnd();   // ^J
void TopOfText();    // ^Q R
void BottomOfText(); // ^Q C
// Puts CurLine on the last window row, or as low as the start of the text allows.
void CurLineToBottom();
void GoToCol(int16_t col);
// Line n (or the last line) becomes the top window row with the cursor on it; n <= 1: first line.
void GoToLine(int32_t n);
void GoToColCmd();  // ^O I
void GoToLineCmd(); // ^O N
// Moves the cursor to the cell of the last mouse event (CurEvent).
void ClickToCursor();
// The run time's integer conversion of a prompt answer: leading blanks, an optional sign and
// digits, nothing after them. False (n = 0) for an empty, malformed or out-of-range answer.
[[nodiscard]] bool ParseWholeNumber(const std::string& s, int32_t& n);
// Shows prompt, reads the answer and clears the prompt line; ParseWholeNumber of the answer.
[[nodiscard]] bool AskWholeNumber(const char* prompt, int32_t& n);
