#include "textconv/text_convert.h"

#include "alphabet/utf8.h"
#include "pc/cp437.h"

#include <cstdio>

namespace {

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr char32_t ByteOrderMark = 0xFEFF;

// A CR kept as it is, right before a line end, would come back as part of the line end.
const char LoneCrBeforeLineEnd[] = "a carriage return right before a line end: it would come "
                                   "back as part of the line end";

char32_t PlainChar(int code)
{
    return code < 128 ? static_cast<char32_t>(code) : Cp437Unicode[code];
}

std::string UPlus(char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    return buf;
}

std::string At(int line, int col)
{
    return "line " + std::to_string(line) + ", column " + std::to_string(col) + ": ";
}

// The character as the message shows it: its number, and itself where it is printable.
std::string Shown(char32_t ch)
{
    std::string text = UPlus(ch);
    if (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0)) {
        text += " \"";
        AppendUtf8(&text, ch);
        text += "\"";
    }
    return text;
}

} // namespace

bool BuildAlphabet(const UnicodeTableRec* table, const std::string& name, AlphabetRec* alphabet,
                   std::string* error)
{
    alphabet->Name = name;
    alphabet->CodeOf.clear();
    for (int c : {LineFeed, CarriageReturn})
        if (table != nullptr && table->Line[c] != 0) {
            *error = name + " line " + std::to_string(table->Line[c]) + ": code " +
                     std::to_string(c) + " ends the lines of a text and cannot be a character";
            return false;
        }
    // The table's own codes first, so that they keep their characters.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < 256; ++c) {
            bool named = table != nullptr && table->Line[c] != 0;
            if (named != (pass == 0))
                continue;
            char32_t ch = named ? table->Char[c] : PlainChar(c);
            alphabet->CodeChar[c] = ch;
            alphabet->OwnerOf[c] = -1;
            if (c == LineFeed || c == CarriageReturn)
                continue;
            auto [it, added] = alphabet->CodeOf.emplace(ch, static_cast<uint8_t>(c));
            if (!added)
                alphabet->OwnerOf[c] = it->second;
        }
    return true;
}

bool ScrivelToUtf8(const AlphabetRec& alphabet, const std::string& text, std::string* utf8,
                   std::string* error)
{
    utf8->clear();
    // A text that starts with the byte-order mark's own character keeps it behind a mark, since
    // a leading mark is skipped on the way back.
    if (!text.empty() && alphabet.CodeChar[static_cast<uint8_t>(text[0])] == ByteOrderMark)
        AppendUtf8(utf8, ByteOrderMark);
    int line = 1, col = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t code = static_cast<uint8_t>(text[i]);
        if (code == CarriageReturn) {
            bool pair = i + 1 < text.size() && text[i + 1] == LineFeed;
            if (!pair && text.compare(i + 1, 2, "\r\n") == 0) {
                *error = At(line, col) + LoneCrBeforeLineEnd;
                return false;
            }
            utf8->push_back(pair ? '\n' : '\r');
            i += pair ? 1 : 0;
            ++line, col = 1;
            continue;
        }
        if (code == LineFeed) {
            *error = At(line, col) + "a line feed without a carriage return before it: a scrivel "
                                     "text ends its lines with CR LF";
            return false;
        }
        if (alphabet.OwnerOf[code] >= 0) {
            *error = At(line, col) + "code " + std::to_string(code) +
                     " has no character of its own in " + alphabet.Name + ": " +
                     Shown(alphabet.CodeChar[code]) + " is code " +
                     std::to_string(alphabet.OwnerOf[code]);
            return false;
        }
        AppendUtf8(utf8, alphabet.CodeChar[code]);
        ++col;
    }
    return true;
}

bool Utf8ToScrivel(const AlphabetRec& alphabet, const std::string& utf8, std::string* text,
                   std::string* error)
{
    text->clear();
    int line = 1, col = 1;
    size_t pos = 0;
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) // a byte-order mark
        pos = 3;
    while (pos < utf8.size()) {
        long ch = DecodeUtf8(utf8, &pos);
        if (ch == '\r' || ch == '\n') {
            bool pair = ch == '\r' && pos < utf8.size() && utf8[pos] == '\n';
            if (ch == '\r' && utf8.compare(pos, 2, "\r\n") == 0) {
                *error = At(line, col) + LoneCrBeforeLineEnd;
                return false;
            }
            pos += pair ? 1 : 0;
            text->push_back(static_cast<char>(CarriageReturn));
            if (ch == '\n' || pair) // a lone CR stays as it is
                text->push_back(static_cast<char>(LineFeed));
            ++line, col = 1;
            continue;
        }
        if (ch < 0) {
            *error = At(line, col) + "the bytes there are not UTF-8";
            return false;
        }
        auto it = alphabet.CodeOf.find(static_cast<char32_t>(ch));
        if (it == alphabet.CodeOf.end()) {
            *error = At(line, col) + Shown(static_cast<char32_t>(ch)) + " has no code in " +
                     alphabet.Name;
            return false;
        }
        text->push_back(static_cast<char>(it->second));
        ++col;
    }
    return true;
}
