// The build's own use of the font maker: the PC's power-on font, code page 437 from GNU Unifont,
// written as C++ source for src/pc. It runs before the virtual PC exists, so it reads and writes
// with the standard library alone.
//
//   power_on_font unifont.hex default_font.cpp

#include "fontmake/font_make.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: power_on_font unifont.hex out.cpp\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    GlyphSetRec glyphs;
    std::string error;
    if (!in || !ReadGlyphSource(text.str(), argv[1], &glyphs, &error)) {
        std::fprintf(stderr, "power_on_font: cannot read %s %s\n", argv[1], error.c_str());
        return 1;
    }
    UnicodeTableRec table = {};
    uint8_t font[FontFileBytes];
    std::vector<std::string> notes;
    if (!MakeFont(table, "", {&glyphs}, font, &notes, &error)) {
        std::fprintf(stderr, "power_on_font: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2]);
    out << "// Generated from GNU Unifont (unifont.hex): the PC's code page 437\n"
           "// 8x16 font. Do not edit.\n#include \"pc/machine/default_font.h\"\n\n"
           "const uint8_t DefaultFont[256 * 16] = {\n";
    for (int i = 0; i < FontFileBytes; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X,", font[i]);
        out << buf << ((i % 16) == 15 ? "\n" : "");
    }
    out << "};\n";
    return out ? 0 : 1;
}
