#pragma once
// Converting texts between scrivel's 8-bit codes and UTF-8, through an alphabet's Unicode table.
// A code the table names stands for the table's character; every other code for what it is in
// any PC text file: 0..31 and 127 the control characters, 32..126 ASCII, 128..255 code page 437.
// Lines end in CR LF in a scrivel text and in LF in UTF-8.
// Rules for callers:
// - A conversion either succeeds whole or fails with the line and column of the first thing it
//   cannot carry over; converting back gives the same bytes. Characters that have no code (and
//   codes that have no character of their own) do not stop it: all of them are counted with
//   their first places, for the whole story, and a replacement, when one is given, takes their
//   place. Ctrl-Z (U+001A, code 26) counts among them both ways, since scrivel ends a text
//   there.
// - A code whose character the table gives to another code has no character of its own: it
//   cannot be converted, since it would come back as that other code.

#include "alphabet/unicode_table.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct AlphabetRec {
    std::string Name;                             // the table's name, for messages
    char32_t CodeChar[256];                       // the character each code stands for
    int OwnerOf[256];                             // -1, or the code that took this code's character
    std::unordered_map<char32_t, uint8_t> CodeOf; // the code of each character
};

// The alphabet of a table; a null table gives plain code page 437. False when the table names a
// code that a text uses for its line ends (10 or 13), with the reason in *error.
[[nodiscard]] bool BuildAlphabet(const UnicodeTableRec* table, const std::string& name,
                                 AlphabetRec* alphabet, std::string* error);

// What a conversion could not carry over: each character with no code (or code with no
// character of its own), in the order they first came, with their counts and first places.
constexpr int PlacesKept = 3;
struct MissingRec {
    char32_t Char = 0; // the character; for a code, the character another code has
    int Code = -1;     // the code that has no character of its own; -1 for a character
    uint64_t Count = 0;
    int Places = 0; // places kept, at most PlacesKept
    int Line[PlacesKept] = {};
    int Col[PlacesKept] = {};
};
struct MissingReportRec {
    std::vector<MissingRec> Items;
    uint64_t Total = 0;
    std::unordered_map<int64_t, size_t> Index; // the item of each character or code
};

// A scrivel text as UTF-8. False with "line L, column C: ..." in *error: the first fault, or
// the first code without a character of its own when no replacement (0: none) is given.
// *missing (may be null) gets every code without a character of its own.
[[nodiscard]] bool ScrivelToUtf8(const AlphabetRec& alphabet, const std::string& text,
                                 std::string* utf8, std::string* error, char32_t replacement = 0,
                                 MissingReportRec* missing = nullptr);
// UTF-8 (LF or CR LF line ends, a leading byte-order mark skipped) as a scrivel text; the same
// for the characters that have no code. A replacement must have a code itself.
[[nodiscard]] bool Utf8ToScrivel(const AlphabetRec& alphabet, const std::string& utf8,
                                 std::string* text, std::string* error, char32_t replacement = 0,
                                 MissingReportRec* missing = nullptr);

// A character as the messages show it: U+XXXX, and itself in quotes where it is printable.
[[nodiscard]] std::string ShownCharacter(char32_t ch);

// The whole story of what had no code, a line a character with its count and first places,
// and what the user can do; replaced says the replacement was written in their place.
[[nodiscard]] std::string MissingStory(const MissingReportRec& missing, const AlphabetRec& alphabet,
                                       char32_t replacement);
