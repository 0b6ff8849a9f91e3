#pragma once
// Code page 437, the PC's own character set: the Unicode character that each
// of the 256 codes shows on an IBM PC's text screen (0 as a blank, 1..31 and
// 127 as their PC glyphs such as U+263A and U+2302).

#include <cstdint>

extern const char32_t Cp437Unicode[256];

// The code page 437 code of a Unicode character, or -1 when the page has none.
int Cp437FromUnicode(char32_t ch);
