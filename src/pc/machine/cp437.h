#pragma once
// Code page 437: the character set of the PC's text-mode character generator, as Unicode.
// Rules for callers:
// - Code 0 stands for a blank cell (U+0020 when shown); 1..31 and 127 are the PC's
//   glyphs (smileys, card suits, arrows), not control codes.

#include <cstdint>

// The Unicode character each code page 437 code shows.
extern const char16_t Cp437Unicode[256];

// Look-alikes that keyboards and other code pages produce for a code page 437 glyph (Greek
// beta for the sharp s), taken as that code.
struct Cp437Alias {
    char32_t Ch;
    uint8_t Code;
};
constexpr int Cp437AliasCount = 7;
extern const Cp437Alias Cp437Aliases[Cp437AliasCount];

// Whether a device may show ch as it stands: no control code (C0, DEL, C1), no half of a
// surrogate pair, nothing beyond Unicode.
[[nodiscard]] bool ShowableCharacter(char32_t ch);

// Writes ch (at most U+10FFFF) as UTF-8 into out, which has room for 4 bytes; returns the
// number of bytes written.
int EncodeUtf8(char32_t ch, char* out);

// The code page 437 code that shows the character, or -1 when the code page has none.
// Codes 0..31 and 127 are never returned for the ASCII control characters.
[[nodiscard]] int UnicodeToCp437(char32_t ch);
