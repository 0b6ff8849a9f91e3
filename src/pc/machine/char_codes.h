#pragma once
// The way back from characters to codes: which code each Unicode character has in a character
// table (the character generator's, CharGenUnicode, which the loaded font's ".UNI" fills and
// code page 437 completes). Text that comes in as Unicode (a paste, a character typed on a Greek
// or Russian keyboard layout, the window's clipboard) takes its codes from it, so that it shows
// as it came; text going out (the clipboard copy) takes the characters the same table gives.
// Rules for callers:
// - ASCII 32..126 is itself. A character the table gives to two codes (one the font's table
//   names, and the code page 437 code it left alone) takes the named one: the code whose
//   character differs from code page 437's. Code 0 (a blank cell) and 13 (a line end) are
//   nobody's code; code page 437's look-alikes (Greek beta for the sharp s) stand where the
//   table left their code alone.
// - The table in force is CharGenUnicode: the character generator publishes it whenever it
//   changes. On the main thread CharCodesInForce is it; the copies of other threads follow it
//   through CharCodesCopy, which is cheap when nothing changed.

#include <cstdint>
#include <string>

// Room for every code's character and code page 437's look-alikes.
constexpr int CharCodesMax = 272;

struct CharCodesRec {
    uint32_t Stamp = 0;          // CharGenStamp of the table it was made from
    int Count = 0;               // entries used
    char32_t Char[CharCodesMax]; // sorted
    uint8_t Code[CharCodesMax];  // the code of Char[i]
};

void BuildCharCodes(const char32_t table[256], CharCodesRec* codes);

// The code of ch, or -1 when the table has none.
[[nodiscard]] int CharCode(const CharCodesRec& codes, char32_t ch);

// Code page 437 alone, the table of the power-on font.
[[nodiscard]] const CharCodesRec& Cp437Codes();

// Main thread: the codes of the table last published; code page 437 before the first.
[[nodiscard]] const CharCodesRec& CharCodesInForce();

// Any thread: makes *copy the table the main thread last put in force (after a font was loaded
// or read). True when it changed.
bool CharCodesCopy(CharCodesRec* copy);

// Main thread, by the character generator whenever CharGenUnicode changed (stamp: the
// CharGenStamp it has now).
void PublishCharCodes(const char32_t table[256], uint32_t stamp);

// A byte that came as no character (pasted, not UTF-8): PastedByte + the byte, beyond Unicode.
constexpr char32_t PastedByte = 0x110000;

// Characters that had no code: how many, and the first few of them, each once.
constexpr size_t NoCodeKept = 8;
struct NoCodeRec {
    uint64_t Count = 0;
    std::u32string First;

    bool operator==(const NoCodeRec&) const = default;
};
void NoteNoCode(NoCodeRec* missed, char32_t ch);
// Adds what more noted to *missed.
void AddNoCode(NoCodeRec* missed, const NoCodeRec& more);

// Pasted characters (paste.h: line ends as CR, pasted bytes as PastedByte + byte) as codes
// through the table: ASCII and pasted bytes as they are; every other character that has no code
// in codes, and Ctrl-Z (which would end the text when it is read again), is left out and noted
// in *missed.
[[nodiscard]] std::string PastedAsCodes(const CharCodesRec& codes, const std::u32string& chars,
                                        NoCodeRec* missed);

// The characters of codes through a table of 256 (CharGenUnicode), as UTF-8; each code whose
// character is no printable one (a control character, nothing) as U+FFFD.
[[nodiscard]] std::string CodesAsUtf8(const std::string& codes, const char32_t table[256]);
