#pragma once
// The Unicode table of an alphabet: which character each of its 256 codes stands for. It is
// the table a font is made from and the ".UNI" file that goes with the font. One line a code:
//
//     152 U+03B1   alpha: anything after the character is a comment
//     153 β        the character itself, in UTF-8, will do as well
//
// The code is decimal or, after "$", hexadecimal. Empty lines and lines starting with "#" are
// comments. Lines end in LF, CR LF or CR.
// Rules for callers:
// - A table that parses names each code at most once and gives each character to one code.
// - Characters are printable: no control characters (C0, DEL, C1), no surrogates.

#include <string>

struct UnicodeTableRec {
    char32_t Char[256]; // the character of each code the table names; 0 for the others
    int Line[256];      // the line that named the code; 0 for the others
};

// Parses the text of a table. False with the reason in *error, as "name line N: ...".
[[nodiscard]] bool ParseUnicodeTable(const std::string& text, const std::string& name,
                                     UnicodeTableRec* table, std::string* error);

// The table as a ".UNI" file: one "code U+XXXX" line for each code it names, in code order.
[[nodiscard]] std::string FormatUnicodeTable(const UnicodeTableRec& table);
