#pragma once
// Paragraph reformat between the margins, centring of a line and the setting of the margins.
// Rules for callers:
// - 1 <= LeftMargin < RightMargin <= 255 and BellCol = RightMargin - 5 always hold.
// - A paragraph runs from the cursor line to the first empty or blank line; lines above the
//   cursor line are never touched.

#include <cstdint>

struct LineRec;

void ReformatParagraph();         // ^B
void CenterLine();                // ^O C
void SetLeftMargin(int16_t col);  // ^O L with CurCol; nothing unless 0 < col < RightMargin
void SetRightMargin(int16_t col); // ^O R with CurCol; nothing unless LeftMargin < col < 256
// Drops the block when line is in it, squeezes blanks and indents to LeftMargin; true when the
// line was empty.
bool NormalizeLine(LineRec* line);
// For a line longer than RightMargin: true with pos set to the blank where it may break.
[[nodiscard]] bool FindBreak(LineRec* line, int16_t& pos);
void BreakLine(LineRec* line);
void FillLine(LineRec* line);
