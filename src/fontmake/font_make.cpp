#include "fontmake/font_make.h"

#include "pc/machine/cp437.h"

#include <cstdio>
#include <cstring>

namespace {

const GlyphRec* FindGlyph(const std::vector<const GlyphSetRec*>& fonts, char32_t ch)
{
    for (const GlyphSetRec* set : fonts) {
        auto it = set->find(ch);
        if (it != set->end())
            return &it->second;
    }
    return nullptr;
}

std::string UPlus(char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    return buf;
}

} // namespace

bool MakeFont(const UnicodeTableRec& table, const std::string& tableName,
              const std::vector<const GlyphSetRec*>& fonts, uint8_t font[FontFileBytes],
              std::vector<std::string>* notes, std::string* error)
{
    std::memset(font, 0, FontFileBytes);
    for (int c = 0; c < 256; ++c) {
        bool named = table.Line[c] != 0;
        char32_t ch = named ? table.Char[c] : Cp437Unicode[c];
        if (ch == 0 || ch == 0x20 || ch == 0xA0)
            continue;
        const GlyphRec* glyph = FindGlyph(fonts, ch);
        if (glyph == nullptr && named) {
            *error = tableName + " line " + std::to_string(table.Line[c]) + ": code " +
                     std::to_string(c) + " is " + UPlus(ch) + ", and no font has a glyph for it";
            return false;
        }
        if (glyph == nullptr)
            continue;
        if (glyph->Width > 8 && named)
            notes->push_back("code " + std::to_string(c) + ", " + UPlus(ch) +
                             ": the glyph is 16 pixels wide and was squeezed to 8; "
                             "look at it, or draw it by hand in a font given first");
        NarrowGlyph(*glyph, font + c * 16);
    }
    return true;
}
