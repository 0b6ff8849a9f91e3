#include "alphabet/unicode_table.h"

#include "alphabet/utf8.h"

#include <cstdio>
#include <map>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A number of digits in base 10 or 16 that ends at a blank or the end of the line; -1 when
// malformed or larger than limit.
long ReadNumber(const std::string& line, size_t* pos, int base, long limit)
{
    long value = 0;
    size_t start = *pos;
    for (; *pos < line.size() && !IsBlank(line[*pos]); ++*pos) {
        int d = HexDigit(line[*pos]);
        if (d < 0 || d >= base)
            return -1;
        value = value * base + d;
        if (value > limit)
            return -1;
    }
    return *pos == start ? -1 : value;
}

bool IsPrintable(long ch)
{
    return ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F) && !(ch >= 0xD800 && ch <= 0xDFFF) &&
           ch <= 0x10FFFF;
}

// "U+XXXX" or one UTF-8 character, ending at a blank or the end of the line; -1 when malformed.
long ReadCharacter(const std::string& line, size_t* pos)
{
    if (line.compare(*pos, 2, "U+") == 0 || line.compare(*pos, 2, "u+") == 0) {
        *pos += 2;
        return ReadNumber(line, pos, 16, 0x10FFFF);
    }
    long ch = DecodeUtf8(line, pos);
    if (*pos < line.size() && !IsBlank(line[*pos]))
        return -1;
    return ch;
}

std::string Where(const std::string& name, int lineNo)
{
    return name + " line " + std::to_string(lineNo) + ": ";
}

std::string UPlus(char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    return buf;
}

// One line of the table; false with the reason in *error.
bool ParseLine(const std::string& line, int lineNo, const std::string& name, UnicodeTableRec* table,
               std::map<char32_t, int>* codeOf, std::string* error)
{
    size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos == line.size() || line[pos] == '#')
        return true;
    bool hex = line[pos] == '$';
    if (hex)
        ++pos;
    long code = ReadNumber(line, &pos, hex ? 16 : 10, 255);
    if (code < 0) {
        *error = Where(name, lineNo) + "a code 0..255 must start the line";
        return false;
    }
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    long ch = pos < line.size() ? ReadCharacter(line, &pos) : -1;
    if (ch < 0) {
        *error = Where(name, lineNo) + "code " + std::to_string(code) +
                 " needs a character: U+XXXX or the character itself";
        return false;
    }
    if (!IsPrintable(ch)) {
        *error = Where(name, lineNo) + UPlus(static_cast<char32_t>(ch)) +
                 " is not a printable character";
        return false;
    }
    if (table->Line[code] != 0) {
        *error = Where(name, lineNo) + "code " + std::to_string(code) + " was named on line " +
                 std::to_string(table->Line[code]) + " already";
        return false;
    }
    auto taken = codeOf->find(static_cast<char32_t>(ch));
    if (taken != codeOf->end()) {
        *error = Where(name, lineNo) + UPlus(static_cast<char32_t>(ch)) + " was given to code " +
                 std::to_string(taken->second) + " on line " +
                 std::to_string(table->Line[taken->second]) + " already";
        return false;
    }
    table->Char[code] = static_cast<char32_t>(ch);
    table->Line[code] = lineNo;
    (*codeOf)[static_cast<char32_t>(ch)] = static_cast<int>(code);
    return true;
}

} // namespace

bool ParseUnicodeTable(const std::string& text, const std::string& name, UnicodeTableRec* table,
                       std::string* error)
{
    for (int c = 0; c < 256; ++c) {
        table->Char[c] = 0;
        table->Line[c] = 0;
    }
    std::map<char32_t, int> codeOf;
    size_t start = 0;
    for (int lineNo = 1; start < text.size(); ++lineNo) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (!ParseLine(text.substr(start, end - start), lineNo, name, table, &codeOf, error))
            return false;
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return true;
}

std::string FormatUnicodeTable(const UnicodeTableRec& table)
{
    std::string text;
    for (int c = 0; c < 256; ++c)
        if (table.Line[c] != 0)
            text += std::to_string(c) + " " + UPlus(table.Char[c]) + "\n";
    return text;
}
