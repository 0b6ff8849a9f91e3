#include "fontmake/glyph_source.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int CellRows = 16;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Where(const std::string& name, size_t index)
{
    return name + " line " + std::to_string(index + 1) + ": ";
}

// A run of hexadecimal digits, all of it; false when it holds anything else.
bool ParseHex(const std::string& digits, unsigned long* value)
{
    if (digits.empty() || digits.size() > 8)
        return false;
    char* end = nullptr;
    *value = std::strtoul(digits.c_str(), &end, 16);
    return *end == '\0' && digits.find_first_of("+- \t") == std::string::npos;
}

bool ReadHexFont(const std::vector<std::string>& lines, const std::string& name,
                 GlyphSetRec* glyphs, std::string* error)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#')
            continue;
        size_t colon = line.find(':');
        unsigned long cp = 0;
        if (colon == std::string::npos || !ParseHex(line.substr(0, colon), &cp) || cp > 0x10FFFF) {
            *error = Where(name, i) + "not a line \"XXXX:\" and the glyph's digits";
            return false;
        }
        std::string hex = line.substr(colon + 1);
        if (hex.size() != 32 && hex.size() != 64) {
            *error = Where(name, i) + "a glyph has 32 or 64 hexadecimal digits";
            return false;
        }
        GlyphRec glyph = {};
        glyph.Width = hex.size() == 32 ? 8 : 16;
        size_t per = hex.size() / CellRows;
        for (int row = 0; row < CellRows; ++row) {
            unsigned long bits = 0;
            if (!ParseHex(hex.substr(row * per, per), &bits)) {
                *error = Where(name, i) + "a glyph has 32 or 64 hexadecimal digits";
                return false;
            }
            glyph.Rows[row] = static_cast<uint16_t>(glyph.Width == 8 ? bits << 8 : bits);
        }
        (*glyphs)[static_cast<char32_t>(cp)] = glyph;
    }
    return true;
}

// The words of a line.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

// Numbers after the keyword; false when there are fewer than n or one is not a number. No
// number of a font is near the limit, which leaves the sums of a few of them room.
bool Numbers(const std::vector<std::string>& words, size_t n, std::vector<long>* out)
{
    constexpr long Limit = 1L << 24;
    if (words.size() < n + 1)
        return false;
    out->clear();
    for (size_t i = 1; i <= n; ++i) {
        char* end = nullptr;
        long v = std::strtol(words[i].c_str(), &end, 10);
        if (*end != '\0' || words[i].empty() || v < -Limit || v > Limit)
            return false;
        out->push_back(v);
    }
    return true;
}

struct BdfFontRec {
    long Ascent = -1, Descent = -1; // from the properties, else from the bounding box
};

struct BdfCharRec {
    long Encoding = -1;
    long Advance = 8;
    long BoxWidth = 0, BoxHeight = 0, BoxX = 0, BoxY = 0;
};

// Sets the pixels of one BITMAP row into the glyph; false when a set pixel falls outside the cell.
bool PlaceBdfRow(const BdfFontRec& font, const BdfCharRec& ch, long row, unsigned long bits,
                 size_t bytes, GlyphRec* glyph)
{
    long cellRow = font.Ascent - (ch.BoxHeight + ch.BoxY) + row;
    for (long x = 0; x < ch.BoxWidth; ++x) {
        if (!(bits >> (bytes * 8 - 1 - static_cast<size_t>(x)) & 1))
            continue;
        long cellCol = ch.BoxX + x;
        if (cellRow < 0 || cellRow >= CellRows || cellCol < 0 || cellCol >= glyph->Width)
            return false;
        glyph->Rows[cellRow] = static_cast<uint16_t>(glyph->Rows[cellRow] | 0x8000 >> cellCol);
    }
    return true;
}

bool ReadBdfFont(const std::vector<std::string>& lines, const std::string& name,
                 GlyphSetRec* glyphs, std::string* error)
{
    BdfFontRec font;
    BdfCharRec ch;
    std::vector<long> n;
    bool inChar = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> w = Words(lines[i]);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        bool good = true;
        if (key == "FONTBOUNDINGBOX" && (good = Numbers(w, 4, &n))) {
            if (font.Ascent < 0) {
                font.Ascent = n[1] + n[3];
                font.Descent = -n[3];
            }
        } else if (key == "FONT_ASCENT" && (good = Numbers(w, 1, &n))) {
            font.Ascent = n[0];
        } else if (key == "FONT_DESCENT" && (good = Numbers(w, 1, &n))) {
            font.Descent = n[0];
        } else if (key == "CHARSET_REGISTRY" && w.size() >= 2 && w[1] != "\"ISO10646\"") {
            // ENCODING is read as the Unicode character; another registry would give wrong ones.
            *error = Where(name, i) + "the font is encoded in " + w[1] + ", not in Unicode";
            return false;
        } else if (key == "STARTCHAR") {
            ch = BdfCharRec();
            inChar = true;
        } else if (key == "ENCODING" && inChar && (good = Numbers(w, 1, &n))) {
            ch.Encoding = n[0];
        } else if (key == "DWIDTH" && inChar && (good = Numbers(w, 1, &n))) {
            ch.Advance = n[0];
        } else if (key == "BBX" && inChar && (good = Numbers(w, 4, &n))) {
            ch.BoxWidth = n[0], ch.BoxHeight = n[1], ch.BoxX = n[2], ch.BoxY = n[3];
            // Up to 32 pixels a row (eight digits) and as many rows as the cell has.
            good = ch.BoxWidth >= 0 && ch.BoxWidth <= 32 && ch.BoxHeight >= 0 &&
                   ch.BoxHeight <= CellRows;
        } else if (key == "BITMAP" && inChar) {
            if (font.Ascent < 0 || font.Ascent + font.Descent != CellRows) {
                *error = Where(name, i) + "the font's cells must be 16 pixels high";
                return false;
            }
            GlyphRec glyph = {};
            glyph.Width = ch.Advance > 8 ? 16 : 8;
            size_t bytes = static_cast<size_t>((ch.BoxWidth + 7) / 8);
            for (long row = 0; row < ch.BoxHeight; ++row) {
                unsigned long bits = 0;
                size_t at = i + 1 + static_cast<size_t>(row);
                std::vector<std::string> digits;
                if (at < lines.size())
                    digits = Words(lines[at]);
                if (digits.size() != 1 || digits[0].size() != bytes * 2 ||
                    !ParseHex(digits[0], &bits)) {
                    *error = Where(name, at) + "a bitmap row of " + std::to_string(bytes * 2) +
                             " hexadecimal digits was expected";
                    return false;
                }
                if (!PlaceBdfRow(font, ch, row, bits, bytes, &glyph)) {
                    *error = Where(name, at) + "the glyph does not fit a cell of " +
                             std::to_string(glyph.Width) + " x 16 pixels";
                    return false;
                }
            }
            i += static_cast<size_t>(ch.BoxHeight);
            if (ch.Encoding >= 0 && ch.Encoding <= 0x10FFFF)
                (*glyphs)[static_cast<char32_t>(ch.Encoding)] = glyph;
            inChar = false;
        }
        if (!good) {
            *error = Where(name, i) + key + ": numbers missing or out of range";
            return false;
        }
    }
    return true;
}

} // namespace

bool ReadGlyphSource(const std::string& text, const std::string& name, GlyphSetRec* glyphs,
                     std::string* error)
{
    std::vector<std::string> lines = SplitLines(text);
    if (!lines.empty() && lines[0].rfind("STARTFONT", 0) == 0)
        return ReadBdfFont(lines, name, glyphs, error);
    return ReadHexFont(lines, name, glyphs, error);
}

void NarrowGlyph(const GlyphRec& glyph, uint8_t rows[16])
{
    for (int row = 0; row < CellRows; ++row) {
        unsigned wide = glyph.Rows[row];
        if (glyph.Width <= 8) {
            rows[row] = static_cast<uint8_t>(wide >> 8);
            continue;
        }
        uint8_t narrow = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (wide & (3u << (14 - 2 * bit)))
                narrow = static_cast<uint8_t>(narrow | (0x80 >> bit));
        rows[row] = narrow;
    }
}
