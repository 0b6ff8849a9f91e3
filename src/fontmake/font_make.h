#pragma once
// Making a font for the PC's character generator: 256 glyphs of 8x16 pixels, glyph c at byte
// 16 x c, each the glyph of the character that an alphabet's Unicode table gives code c.
// Rules for callers:
// - Fonts are searched in the order given: hand-drawn glyphs first, then a large font.
// - Codes the table does not name get their code page 437 glyph where a font has it, so the
//   editor's frames and menus still draw; code 0 and the blanks (U+0020, U+00A0) stay empty.

#include "alphabet/unicode_table.h"
#include "fontmake/glyph_source.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int FontFileBytes = 256 * 16;

// Fills font. False when the table names a character that no font has, with the reason in
// *error; each glyph squeezed from 16 pixels to 8 adds a note to *notes.
[[nodiscard]] bool MakeFont(const UnicodeTableRec& table, const std::string& tableName,
                            const std::vector<const GlyphSetRec*>& fonts,
                            uint8_t font[FontFileBytes], std::vector<std::string>* notes,
                            std::string* error);
