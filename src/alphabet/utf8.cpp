#include "alphabet/utf8.h"

#include <cstdint>

long DecodeUtf8(const std::string& text, size_t* pos)
{
    size_t at = *pos;
    ++*pos;
    uint8_t lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        return -1;
    long ch = lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if (at + i >= text.size())
            return -1;
        uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return -1;
        ch = ch << 6 | (next & 0x3F);
    }
    static const long Least[4] = {0, 0x80, 0x800, 0x10000};
    if (ch < Least[more] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return -1;
    *pos = at + static_cast<size_t>(more) + 1;
    return ch;
}

void AppendUtf8(std::string* text, char32_t ch)
{
    if (ch < 0x80) {
        text->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        text->push_back(static_cast<char>(0xC0 | ch >> 6));
        text->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        text->push_back(static_cast<char>(0xE0 | ch >> 12));
        text->push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        text->push_back(static_cast<char>(0xF0 | ch >> 18));
        text->push_back(static_cast<char>(0x80 | (ch >> 12 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}
