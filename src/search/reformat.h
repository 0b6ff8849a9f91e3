#pragma once
// Paragraph reformat between the margins, centring of a line and the setting of the margins.
// Rules for callers:
// - 1 <= LeftMargin < RightMargin <= 255 and BellCol = RightMargin - 5 always hold.
// - A paragraph runs from the cursor line to the first empty or blank line; lines above the
//   cursor line are never touched.
// - CenterLine puts LeftMargin - 1 + (RightMargin - LeftMargin + 1 - w) div 2 blanks before a
//   text of w characters (none beyond LeftMargin when it is wider than the margins).

#include <cstdint>

struct LineRec;

void ReformatParagraph();         // ^B
void CenterLine();                // ^O C
void SetLeftMargin(int16_t col);  // ^O L with CurCol; nothing unless 0 < col < RightMargin
void SetRightMargin(int16_t col); // ^O R with CurCol; nothing unless LeftMargin < col < 256
// Drops the block when line is in it, squeezes blanks and indents to LeftMargin; true when the
// line was empty. A line that the indentation would push past 255 characters stays unindented;
// when the line cannot grow it stays as it was.
bool NormalizeLine(LineRec* line);
// For a line longer than RightMargin: true with pos set to the blank where it may break.
[[nodiscard]] bool FindBreak(LineRec* line, int16_t& pos);
// Splits line at the break FindBreak allows; without one the line stays too long.
void BreakLine(LineRec* line);
// Joins the next line onto line (shorter than RightMargin). Returns the line to look at next:
// line itself after a join, the next line when the join failed. ended tells that the paragraph
// ended: at an empty line (returned, or null at the end of the text) or at a blank one (line
// is returned).
LineRec* FillLine(LineRec* line, bool& ended);
