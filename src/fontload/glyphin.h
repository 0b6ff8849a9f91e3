#pragma once
// The font loader: reads a font file of 256 glyphs of 8x16 pixels and loads it into the display
// adapter's character generator.

#include <cstdint>
#include <string>

// 256 glyphs of 16 bytes; only the first FontBytes bytes of a file are read.
constexpr int FontBytes = 4096;

extern uint8_t FontTable[FontBytes];

// True when the first FontBytes bytes of the file name are in FontTable.
[[nodiscard]] bool LoadFontFile(const std::string& name);
// The character table that comes with a font, for displays that show characters: the file
// beside it with the extension ".UNI", lines "code U+XXXX" (code decimal); codes it does not
// name get their code page 437 character. Only its first 16 KiB are read.
void LoadUnicodeTable(const std::string& fontName, char32_t table[256]);
// Loads glyphs 0..254 of FontTable into the adapter; glyph 255 keeps its old shape. False when
// the character generator could not be kept for the displays.
[[nodiscard]] bool LoadFontBios();
// The whole program: banner, one parameter (or --help, --version), messages; exit code 0 when
// the font was loaded (and after --help, --version), 1 for a wrong parameter count, a font file
// that could not be loaded (with the reason) and a font that could not be kept.
int GlyphinMain(int argc, char** argv);
