#include "alphabet/key_map.h"

uint8_t PlainAlphabet[AlphabetSlots + 1] = {};
uint8_t MappedAlphabet[AlphabetSlots + 1] = {};
uint8_t* ActiveAlphabet = PlainAlphabet;
char CharClass[256] = {};
bool WordBreak[256] = {};
uint8_t ShiftSwap[256] = {};

// clang-format off
const std::string KeyboardRows[KeyboardRowCount] = {
    " ` 1 2 3 4 5 6 7 8 9 0 - = \\      ~ ! @ # $ % ^ & * ( ) _ + | ",
    "    q w e r t y u i o p [ ]          Q W E R T Y U I O P { }  ",
    "     a s d f g h j k l ; '            A S D F G H J K L : \"   ",
    "      z x c v b n m , . /              Z X C V B N M < > ?    ",
};
// clang-format on

void LoadKeyMap() // PENDING
{
}

uint8_t TranslateChar(uint8_t c)
{
    return ActiveAlphabet[c - 31];
}

std::string TranslateString(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(TranslateChar(static_cast<uint8_t>(c)));
    return out;
}

void ToggleAlphabet() // PENDING
{
}

void SwapShiftAtCursor() // PENDING
{
}
