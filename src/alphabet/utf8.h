#pragma once
// UTF-8, as the alphabet tools read and write it.
// Rules for callers:
// - Decoding is strict: overlong forms, surrogates, values past U+10FFFF and cut sequences are
//   not characters.

#include <cstddef>
#include <string>

// The character that starts at text[*pos], moving *pos past it; -1 (and *pos one byte on) when
// the bytes there are not UTF-8.
[[nodiscard]] long DecodeUtf8(const std::string& text, size_t* pos);
// Appends ch (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string* text, char32_t ch);
