#include "textconv/text_convert.h"

#include "alphabet/utf8.h"
#include "pc/machine/cp437.h"

#include <algorithm>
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

constexpr char32_t CtrlZ = 0x1A;

// A fault that stops a conversion is told after the first character it could not carry over,
// when there was one before it: the message names the first place first.
std::string After(const std::string& first)
{
    return first.empty() ? std::string() : first + "; further on, ";
}

// Counts one more of a character (code -1) or code at its place.
void NoteMissing(MissingReportRec* missing, char32_t ch, int code, int line, int col)
{
    int64_t key = code >= 0 ? -1 - code : static_cast<int64_t>(ch);
    auto [it, added] = missing->Index.emplace(key, missing->Items.size());
    if (added) {
        MissingRec item;
        item.Char = ch;
        item.Code = code;
        missing->Items.push_back(item);
    }
    MissingRec& item = missing->Items[it->second];
    ++item.Count;
    if (item.Places < PlacesKept) {
        item.Line[item.Places] = line;
        item.Col[item.Places] = col;
        ++item.Places;
    }
    ++missing->Total;
}

std::string WhyMissing(const AlphabetRec& alphabet, char32_t ch, int code)
{
    if (code == CtrlZ)
        return "code 26 (Ctrl-Z) would end the text there in scrivel";
    if (code >= 0)
        return "code " + std::to_string(code) + " has no character of its own in " + alphabet.Name +
               ": " + Shown(ch) + " is code " + std::to_string(alphabet.OwnerOf[code]);
    if (ch == CtrlZ)
        return Shown(ch) + " (Ctrl-Z) would end the text there in scrivel";
    return Shown(ch) + " has no code in " + alphabet.Name;
}

// The number with a comma every three digits, as the story writes counts.
std::string Count(uint64_t n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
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
                   std::string* error, char32_t replacement, MissingReportRec* missing)
{
    MissingReportRec own;
    if (missing == nullptr)
        missing = &own;
    std::string first;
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
                *error = After(first) + At(line, col) + LoneCrBeforeLineEnd;
                return false;
            }
            utf8->push_back(pair ? '\n' : '\r');
            i += pair ? 1 : 0;
            ++line, col = 1;
            continue;
        }
        if (code == LineFeed) {
            *error = After(first) + At(line, col) +
                     "a line feed without a carriage return before it: a scrivel "
                     "text ends its lines with CR LF";
            return false;
        }
        if (alphabet.OwnerOf[code] >= 0 || code == CtrlZ) {
            if (missing->Total == 0)
                first = At(line, col) + WhyMissing(alphabet, alphabet.CodeChar[code], code);
            NoteMissing(missing, alphabet.CodeChar[code], code, line, col);
            if (replacement != 0)
                AppendUtf8(utf8, replacement);
            ++col;
            continue;
        }
        AppendUtf8(utf8, alphabet.CodeChar[code]);
        ++col;
    }
    if (missing->Total > 0 && replacement == 0) {
        *error = first;
        return false;
    }
    return true;
}

bool Utf8ToScrivel(const AlphabetRec& alphabet, const std::string& utf8, std::string* text,
                   std::string* error, char32_t replacement, MissingReportRec* missing)
{
    MissingReportRec own;
    if (missing == nullptr)
        missing = &own;
    std::string first;
    char stand = 0;
    if (replacement != 0) {
        auto it = alphabet.CodeOf.find(replacement);
        if (it == alphabet.CodeOf.end() || replacement == CtrlZ || replacement == '\r' ||
            replacement == '\n') {
            *error = "the replacement " + Shown(replacement) + " has no code in " + alphabet.Name;
            return false;
        }
        stand = static_cast<char>(it->second);
    }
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
                *error = After(first) + At(line, col) + LoneCrBeforeLineEnd;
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
            *error = After(first) + At(line, col) + "the bytes there are not UTF-8";
            return false;
        }
        auto it = alphabet.CodeOf.find(static_cast<char32_t>(ch));
        if (it == alphabet.CodeOf.end() || ch == CtrlZ) {
            if (missing->Total == 0)
                first = At(line, col) + WhyMissing(alphabet, static_cast<char32_t>(ch), -1);
            NoteMissing(missing, static_cast<char32_t>(ch), -1, line, col);
            if (replacement != 0)
                text->push_back(stand);
            ++col;
            continue;
        }
        text->push_back(static_cast<char>(it->second));
        ++col;
    }
    if (missing->Total > 0 && replacement == 0) {
        *error = first;
        return false;
    }
    return true;
}

std::string ShownCharacter(char32_t ch)
{
    return Shown(ch);
}

std::string MissingStory(const MissingReportRec& missing, const AlphabetRec& alphabet,
                         char32_t replacement)
{
    if (missing.Total == 0)
        return "";
    bool codes = missing.Items[0].Code >= 0;
    std::string story =
        "scrivel-text: " + Count(missing.Total) +
        (codes ? (missing.Total == 1 ? " code has no character of its own in "
                                     : " codes have no character of their own in ")
               : (missing.Total == 1 ? " character has no code in "
                                     : " characters have no code in ")) +
        alphabet.Name + ", " + Count(missing.Items.size()) +
        (missing.Items.size() == 1 ? " different one" : " different ones") +
        (replacement != 0 ? "; " + Shown(replacement) + " stands in their place" : "") + ":\n";
    // The most frequent first: what to add to the table first.
    std::vector<const MissingRec*> order;
    for (const MissingRec& item : missing.Items)
        order.push_back(&item);
    std::stable_sort(order.begin(), order.end(),
                     [](const MissingRec* a, const MissingRec* b) { return a->Count > b->Count; });
    for (const MissingRec* item : order) {
        if (item->Code == CtrlZ)
            story += "  code 26 (Ctrl-Z, where scrivel ends a text)";
        else if (item->Code >= 0)
            story += "  code " + std::to_string(item->Code) + " (" + Shown(item->Char) + ", code " +
                     std::to_string(alphabet.OwnerOf[item->Code]) + ")";
        else if (item->Char == CtrlZ)
            story += "  " + Shown(item->Char) + " (Ctrl-Z, where scrivel ends a text)";
        else
            story += "  " + Shown(item->Char);
        story += ": " + Count(item->Count) + (item->Count == 1 ? " time" : " times") + ", at ";
        for (int i = 0; i < item->Places; ++i)
            story += (i > 0 ? "; " : "") + std::string("line ") + std::to_string(item->Line[i]) +
                     ", column " + std::to_string(item->Col[i]);
        story += item->Count > static_cast<uint64_t>(item->Places) ? " ...\n" : "\n";
    }
    if (replacement != 0)
        return story;
    if (codes)
        return story + "What you can do: name these codes in the alphabet's table with characters\n"
                       "no other code has, or convert with -r CHAR to write CHAR in their place.\n";
    return story + "What you can do: give these characters codes in the alphabet's table and make\n"
                   "its font again with scrivel-font, or convert with -r CHAR to write CHAR (a\n"
                   "character the alphabet has) in their place.\n";
}
