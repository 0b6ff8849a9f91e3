// The alphabet tools' fuzz targets (scrivel-text's table and conversions, scrivel-font) on a
// fixed pseudo-random corpus, a bounded number of inputs each, beside their kept corpus.
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int Inputs(int normal)
{
    return UnderSanitizer ? normal / 10 : normal;
}

// A first byte of any value, then pieces that the target understands and random bytes.
Bytes Input(std::mt19937& rng, const std::vector<std::string>& pieces, size_t most)
{
    Bytes out = {static_cast<uint8_t>(rng())};
    size_t n = rng() % most;
    while (out.size() < n) {
        if (rng() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
        } else {
            const std::string& p = pieces[rng() % pieces.size()];
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

} // namespace

TEST(Fuzz, ConverterTablesReadAsTheyAreWritten)
{
    std::mt19937 rng(10);
    const std::vector<std::string> pieces = {"128", " ",  "\t", "U+", "u+", "0391", "$",  "FF",
                                             "\n",  "\r", "#",  "β",  "13", "10",   "65", "A"};
    for (int i = 0; i < Inputs(1000); ++i) {
        Bytes input = Input(rng, pieces, 200);
        FuzzTextTable(input.data(), input.size());
    }
}

TEST(Fuzz, ConversionsAreWholeAndComeBack)
{
    std::mt19937 rng(11);
    const std::vector<std::string> pieces = {
        "a", "\r", "\n", "\r\n", "\xEF\xBB\xBF", "λ", "\x01", "\xA2", "\xE0", "\xC3", "é", "\t"};
    for (int i = 0; i < Inputs(1000); ++i) {
        Bytes input = Input(rng, pieces, 60);
        FuzzTextConvert(input.data(), input.size());
    }
}

TEST(Fuzz, FontMakerMakesWholeFontsOrSaysWhere)
{
    std::mt19937 rng(12);
    const std::vector<std::string> pieces = {"65 U+0041\n",
                                             std::string(1, '\0'),
                                             "0041:",
                                             "00000000000000000000000000000000",
                                             "\n",
                                             "STARTFONT 2.1\n",
                                             "FONTBOUNDINGBOX 8 16 0 -2\n",
                                             "STARTCHAR A\n",
                                             "ENCODING 65\n",
                                             "BBX 8 2 0 0\n",
                                             "BITMAP\n",
                                             "FF\n",
                                             "ENDCHAR\n",
                                             "-1"};
    for (int i = 0; i < Inputs(1000); ++i) {
        Bytes input = Input(rng, pieces, 300);
        FuzzFontMaker(input.data(), input.size());
    }
}
