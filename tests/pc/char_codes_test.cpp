#include "pc/machine/char_codes.h"
#include "pc/machine/cp437.h"
#include "pc/machine/paste.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A Greek table as the sample alphabet has it: 128.. capitals, 152.. small letters, the rest of
// the codes (224, code page 437's alpha, among them) left to code page 437.
void GreekTable(char32_t table[256])
{
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    for (int i = 0; i < 24; ++i) {
        table[128 + i] = U'\u0391' + static_cast<char32_t>(i < 17 ? i : i + 1); // no U+03A2
        table[152 + i] = U'\u03B1' + static_cast<char32_t>(i < 17 ? i : i + 1);
    }
    table[176] = U'\u03C2'; // final sigma over a box-drawing code
}

TEST(CharCodes, TheFontsOwnCodesWinOverCodePage437)
{
    char32_t table[256];
    GreekTable(table);
    CharCodesRec codes;
    BuildCharCodes(table, &codes);
    struct Case {
        char32_t Ch;
        int Code;
    };
    const Case cases[] = {
        {U'a', 'a'},      {U' ', ' '},
        {U'~', '~'},      {U'\u03B1', 152}, // alpha: the font's code, not code page 437's 224
        {U'\u03B3', 154},                   // gamma, which code page 437 lacks
        {U'\u03A3', 145},                   // capital sigma: the font's, not 228
        {U'\u03C2', 176},                   // final sigma, over a box-drawing code
        {U'\u2591', -1},                    // the box-drawing character of code 176 is gone with it
        {U'\u00E9', -1},                    // e acute: code 130 is capital gamma here
        {U'\u00DF', 225},                   // sharp s: code 225 is still code page 437's
        {U'\u263A', 1},                     // the smiley of code 1
        {U'\u266A', -1},                    // the note of code 13, a line end
        {U'\u0416', -1},                    // Cyrillic: no code
        {U'\u4E2D', -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharCode(codes, c.Ch), c.Code) << "U+" << std::hex << static_cast<int>(c.Ch);
}

TEST(CharCodes, CodePage437WithItsLookAlikes)
{
    EXPECT_EQ(CharCode(Cp437Codes(), U'\u00E9'), 130);
    EXPECT_EQ(CharCode(Cp437Codes(), U'\u03B1'), 224);
    EXPECT_EQ(CharCode(Cp437Codes(), U'\u03B2'), 225) << "beta for the sharp s";
    EXPECT_EQ(CharCode(Cp437Codes(), U'\u03B3'), -1);
    char32_t table[256];
    GreekTable(table);
    CharCodesRec codes;
    BuildCharCodes(table, &codes);
    EXPECT_EQ(CharCode(codes, U'\u03B2'), 153) << "beta has a code of its own there";
}

TEST(CharCodes, PastedTextLeavesOutWhatHasNoCodeAndCountsIt)
{
    char32_t table[256];
    GreekTable(table);
    CharCodesRec codes;
    BuildCharCodes(table, &codes);
    NoCodeRec missed;
    std::u32string pasted = U"\u03B1\u03B2\u03B3 \u0416\u0436\u0416\r\x1A\t";
    pasted.push_back(PastedByte + 0xE0);
    EXPECT_EQ(PastedAsCodes(codes, pasted, &missed), "\x98\x99\x9A \r\t\xE0");
    EXPECT_EQ(missed.Count, 4u);
    EXPECT_EQ(missed.First, (std::u32string{U'\u0416', U'\u0436', 0x1A}));
}

TEST(CharCodes, CodesOutAndBackAreTheSameCodes)
{
    char32_t table[256];
    GreekTable(table);
    CharCodesRec codes;
    BuildCharCodes(table, &codes);
    std::string text = "abc \x98\x99\x9A\x80\x91\xB0\x01\x0A";
    std::string utf8 = CodesAsUtf8(text, table);
    EXPECT_EQ(utf8, "abc \u03B1\u03B2\u03B3\u0391\u03A3\u03C2\u263A\u25D9");
    std::u32string chars;
    for (char32_t ch : U"abc \u03B1\u03B2\u03B3\u0391\u03A3\u03C2\u263A\u25D9")
        if (ch != 0)
            chars.push_back(ch);
    NoCodeRec missed;
    EXPECT_EQ(PastedAsCodes(codes, chars, &missed), text);
    EXPECT_EQ(missed.Count, 0u);
}

} // namespace
