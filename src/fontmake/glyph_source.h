#pragma once
// The glyphs a font is made from: a font in GNU Unifont's ".hex" form (lines "XXXX:" and 32 or 64
// hexadecimal digits, a glyph of 8 or 16 x 16 pixels) or in the BDF form, read into 16 pixel rows
// per character.
// Rules for callers:
// - A BDF font must have cells 16 pixels high and be encoded in Unicode (a CHARSET_REGISTRY, where
//   there is one, of "ISO10646"); a glyph is placed on the font's baseline.
// - In a ".hex" font, lines starting with "#" are comments (hand-drawn glyphs carry their
//   picture there).

#include <cstdint>
#include <map>
#include <string>

struct GlyphRec {
    uint16_t Rows[16]; // top row first; bit 15 is the leftmost of up to 16 pixels
    int Width;         // 8, or up to 16 for a wide glyph
};

using GlyphSetRec = std::map<char32_t, GlyphRec>;

// Reads the text of a font file (either form, told apart by its first line). False with the
// reason in *error, as "name line N: ...".
[[nodiscard]] bool ReadGlyphSource(const std::string& text, const std::string& name,
                                   GlyphSetRec* glyphs, std::string* error);

// The glyph as 8 pixel rows of one byte (bit 7 the leftmost): a wide glyph is squeezed, each
// pair of pixels becoming one.
void NarrowGlyph(const GlyphRec& glyph, uint8_t rows[16]);
