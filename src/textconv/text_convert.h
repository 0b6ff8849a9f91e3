#pragma once
// Converting texts between scrivel's 8-bit codes and UTF-8, through an alphabet's Unicode table.
// A code the table names stands for the table's character; every other code for what it is in
// any PC text file: 0..31 and 127 the control characters, 32..126 ASCII, 128..255 code page 437.
// Lines end in CR LF in a scrivel text and in LF in UTF-8.
// Rules for callers:
// - A conversion either succeeds whole or fails with the line and column of the first character
//   it cannot carry over; converting back gives the same bytes.
// - A code whose character the table gives to another code has no character of its own: it
//   cannot be converted, since it would come back as that other code.

#include "alphabet/unicode_table.h"

#include <cstdint>
#include <string>
#include <unordered_map>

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

// A scrivel text as UTF-8. False with "line L, column C: ..." in *error.
[[nodiscard]] bool ScrivelToUtf8(const AlphabetRec& alphabet, const std::string& text,
                                 std::string* utf8, std::string* error);
// UTF-8 (LF or CR LF line ends, a leading byte-order mark skipped) as a scrivel text.
[[nodiscard]] bool Utf8ToScrivel(const AlphabetRec& alphabet, const std::string& utf8,
                                 std::string* text, std::string* error);
