#pragma once
// The key-map file ("SCRIVEL.MAP", or the one SCRIVEL_MAP names) and the alphabet tables built from
// it: the plain and mapped alphabets, character classes, word breaks, shift pairs and the keyboard
// rows. Rules for callers:
// - LoadKeyMap builds every table once at start-up; afterwards only ActiveAlphabet changes.
// - An alphabet slot is code - 31: slot 1 is code 32, slot 224 code 255; slot 0 is unused.
// - Both alphabets type every code 127..255 as itself unless the key map names that key.

#include <cstdint>
#include <string>

// Slots 1..224 of an alphabet table, for the codes 32..255; the arrays hold AlphabetSlots + 1
// entries so that the slot number indexes them directly.
constexpr int AlphabetSlots = 224;
// CharClass values.
constexpr char LetterClass = 'A';
constexpr char OtherClass = '.';
constexpr char BlankClass = ' ';
// KeyboardRows: four rows of 62 characters; the shifted character of a key stands 33 positions
// to the right of its unshifted one.
constexpr int KeyboardRowCount = 4;
constexpr int KeyboardRowLength = 62;
constexpr int ShiftedOffset = 33;

extern uint8_t PlainAlphabet[AlphabetSlots + 1];  // the identity, 32..255
extern uint8_t MappedAlphabet[AlphabetSlots + 1]; // plain, overwritten by the key-map file
extern uint8_t* ActiveAlphabet;                   // PlainAlphabet or MappedAlphabet
extern char CharClass[256];                       // LetterClass, OtherClass or BlankClass
extern bool WordBreak[256];                       // separates words for the whole-word test
extern uint8_t ShiftSwap[256];                    // the same key's character in the other shift
// Row j of the keyboard drawing is KeyboardRows[j - 1].
extern const std::string KeyboardRows[KeyboardRowCount];

// 0-9, A-Z, a-z.
[[nodiscard]] constexpr bool IsWordChar(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The key-map file's name in ProgramDir.
extern const char KeyMapName[];

// The key-map file to read: the one that $SCRIVEL_MAP names (a path, or a bare name beside the
// program, ".MAP" added to a name without an extension), else KeyMapName in ProgramDir. Empty
// when the program's directory is needed and unknown.
[[nodiscard]] std::string KeyMapPath();

// Builds every table and reads the key map from ProgramDir; failures sound ErrorTone.
void LoadKeyMap();
// Slot c - 31 of ActiveAlphabet; c in 32..255 (a control code comes back unchanged).
[[nodiscard]] uint8_t TranslateChar(uint8_t c);
// Every character (32..126) replaced through ActiveAlphabet.
[[nodiscard]] std::string TranslateString(const std::string& s);
void ToggleAlphabet();    // ^O A
void SwapShiftAtCursor(); // ^O K
