// Builds 8x16 fonts for the PC's character generator from GNU Unifont's
// unifont.hex: every code of a code table gets the glyph of its Unicode
// character. Wide (16-pixel) glyphs are squeezed to 8 pixels.
//
//   fontconv unifont.hex --cp437 --source out.cpp   the default font, as C++
//   fontconv unifont.hex --table map.txt --font out.FNT --unicode out.UNI
//
// A table file has lines "code U+XXXX" (code decimal or $hex); codes it does
// not name keep their code page 437 glyph. Lines starting with # are comments.

#include "pc/cp437.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Glyph = std::vector<uint8_t>; // 16 rows

bool ParseHexGlyph(const std::string& hex, Glyph* glyph)
{
    glyph->assign(16, 0);
    if (hex.size() == 32) {
        for (int row = 0; row < 16; ++row)
            (*glyph)[row] = static_cast<uint8_t>(std::stoul(hex.substr(row * 2, 2), nullptr, 16));
        return true;
    }
    if (hex.size() == 64) {
        for (int row = 0; row < 16; ++row) {
            unsigned wide = static_cast<unsigned>(std::stoul(hex.substr(row * 4, 4), nullptr, 16));
            uint8_t narrow = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (wide & (3u << (14 - 2 * bit)))
                    narrow = static_cast<uint8_t>(narrow | (0x80 >> bit));
            (*glyph)[row] = narrow;
        }
        return true;
    }
    return false;
}

bool ReadUnifont(const char* path, std::map<char32_t, Glyph>* glyphs)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        if (cp > 0xFFFF)
            continue;
        Glyph glyph;
        if (ParseHexGlyph(line.substr(colon + 1), &glyph))
            (*glyphs)[cp] = glyph;
    }
    return true;
}

bool ReadTable(const char* path, char32_t table[256])
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string code, uni;
        if (!(words >> code >> uni) || uni.size() < 3 || uni.compare(0, 2, "U+") != 0)
            continue;
        long c = code[0] == '$' ? std::strtol(code.c_str() + 1, nullptr, 16)
                                : std::strtol(code.c_str(), nullptr, 10);
        if (c < 0 || c > 255)
            continue;
        table[c] = static_cast<char32_t>(std::strtoul(uni.c_str() + 2, nullptr, 16));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fontconv unifont.hex [--table F] [--font F.FNT] "
                             "[--unicode F.UNI] [--source F.cpp]\n");
        return 2;
    }
    std::map<char32_t, Glyph> glyphs;
    if (!ReadUnifont(argv[1], &glyphs)) {
        std::fprintf(stderr, "fontconv: cannot read %s\n", argv[1]);
        return 1;
    }
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    const char* fontOut = nullptr;
    const char* unicodeOut = nullptr;
    const char* sourceOut = nullptr;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--cp437")
            continue;
        if (i + 1 >= argc)
            return 2;
        if (arg == "--table" && !ReadTable(argv[++i], table)) {
            std::fprintf(stderr, "fontconv: cannot read %s\n", argv[i]);
            return 1;
        } else if (arg == "--font") {
            fontOut = argv[++i];
        } else if (arg == "--unicode") {
            unicodeOut = argv[++i];
        } else if (arg == "--source") {
            sourceOut = argv[++i];
        }
    }
    uint8_t font[256 * 16] = {};
    for (int c = 0; c < 256; ++c) {
        auto it = glyphs.find(table[c]);
        // Codes 0, 32 and 255 are blank cells on the PC.
        if (it == glyphs.end() || c == 0 || table[c] == 0x20 || table[c] == 0xA0)
            continue;
        std::memcpy(font + c * 16, it->second.data(), 16);
    }
    if (fontOut != nullptr) {
        std::ofstream out(fontOut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(font), sizeof font);
        if (!out)
            return 1;
    }
    if (unicodeOut != nullptr) {
        std::ofstream out(unicodeOut);
        for (int c = 0; c < 256; ++c)
            if (table[c] != Cp437Unicode[c]) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%d U+%04X\n", c, static_cast<unsigned>(table[c]));
                out << buf;
            }
        if (!out)
            return 1;
    }
    if (sourceOut != nullptr) {
        std::ofstream out(sourceOut);
        out << "// Generated by fontconv from GNU Unifont (unifont.hex): the PC's code page 437\n"
               "// 8x16 font. Do not edit.\n#include \"pc/default_font.h\"\n\n"
               "const uint8_t DefaultFont[256 * 16] = {\n";
        for (int i = 0; i < 256 * 16; ++i) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X,", font[i]);
            out << buf << ((i % 16) == 15 ? "\n" : "");
        }
        out << "};\n";
        if (!out)
            return 1;
    }
    return 0;
}
