#pragma once
// Character and line editing: typing, deleting, splitting, tabs, auto-indent and the
// duplication of the last word. Rules for callers:
// - Every operation that changes the text sets TextChanged.
// - Typing in insert mode shifts BlockBeginCol and BlockEndCol on their lines; nothing else here
//   moves the block columns.

#include <cstdint>

struct LineRec;

// Stores ch (already translated) at CurCol; echoes it and sets RedrawNeeded.
void TypeChar(uint8_t ch);
void ToggleInsert();  // ^V
void DeleteChar();    // ^G, Del
void DeleteWord();    // ^T
void DeleteToEol();   // ^Q Y
void DeleteLineCmd(); // ^Y
void Backspace();     // ^H
void TabRelative();   // ^I
void EnterKey();      // ^M
void DupLastWord();   // ^K 2
// Column of the start of the word at or before the cursor.
[[nodiscard]] int16_t PrevWordStart();
// The character at position pos of line; positions outside 1..capacity read as blanks.
[[nodiscard]] uint8_t CharAtPos(const LineRec* line, int pos);
// Links the unlinked line added into line's list (the text or the scratch list) right after it.
void LinkAfter(LineRec* line, LineRec* added);
// Moves columns col..length of line to a new line after it; nothing happens when NewLine fails.
void SplitLine(LineRec* line, int16_t col);
// Indents line like the line before it, beyond LeftMargin, and sets CurCol.
void AutoIndentLine(LineRec* line);
// Deletes columns from..to of line (to may exceed the length).
void DeleteCols(LineRec* line, int16_t from, int16_t to);
