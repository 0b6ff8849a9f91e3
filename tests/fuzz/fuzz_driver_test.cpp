// Every fuzz target on a fixed pseudo-random corpus, a bounded number of inputs each, so that
// every test run fuzzes a little. SCRIVEL_FUZZ_ITERATIONS sets the number of inputs per target
// for a longer run.
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Inputs per target: the given number, a tenth of it under the sanitizers, or what
// SCRIVEL_FUZZ_ITERATIONS says.
int Iterations(int normal)
{
    const char* text = std::getenv("SCRIVEL_FUZZ_ITERATIONS");
    if (text != nullptr) {
        char* end = nullptr;
        long n = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && n > 0)
            return static_cast<int>(n);
    }
    return UnderSanitizer ? normal / 10 : normal;
}

using Bytes = std::vector<uint8_t>;

// Inputs built from pieces that the target understands, mixed with plain random bytes.
Bytes FromPieces(std::mt19937& rng, const std::vector<std::string>& pieces, size_t most)
{
    Bytes out;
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

Bytes RandomBytes(std::mt19937& rng, size_t most)
{
    Bytes out(rng() % most);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

void RunTarget(int (*target)(const uint8_t*, size_t), const Bytes& input)
{
    target(input.data(), input.size());
}

} // namespace

TEST(Fuzz, EditorKeepsItsInvariants)
{
    std::mt19937 rng(1);
    int n = Iterations(2000);
    for (int i = 0; i < n; ++i) {
        Bytes input = RandomBytes(rng, 600);
        // Half the inputs begin by loading a seed file (F3, then a name and Enter), so that
        // they edit a text of some length.
        if (input.size() > 5 && rng() % 2 == 0) {
            input[1] = 0;
            input[2] = 2;
            input[3] = 10;
            input[4] = static_cast<uint8_t>(0x80 + rng() % 3);
        }
        RunTarget(FuzzEditor, input);
    }
}

TEST(Fuzz, KeyMapReaderKeepsItsTablesConsistent)
{
    std::mt19937 rng(2);
    const std::vector<std::string> pieces = {
        "a",  "Q",     " ",    "\t", "1",    "224", "-",  "+",    "$",      "FF",
        "e0", "32767", "-255", "x",  "\r\n", "\r",  "\n", "\x1a", "; note", "SCRIVEL.MAP"};
    int n = Iterations(8000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzKeyMap, FromPieces(rng, pieces, 300));
}

TEST(Fuzz, TextReaderFollowsTheReadingRules)
{
    std::mt19937 rng(3);
    const std::vector<std::string> pieces = {"word ",
                                             "\r\n",
                                             "\r",
                                             "\n",
                                             "\x1a",
                                             "\t",
                                             "\xff",
                                             std::string(100, 'x'),
                                             std::string(255, 'y'),
                                             std::string(1, '\0')};
    int n = Iterations(5000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzTextReader, FromPieces(rng, pieces, 3000));
}

TEST(Fuzz, FontLoaderLoadsWholeFontsOnly)
{
    std::mt19937 rng(4);
    int n = Iterations(2000);
    for (int i = 0; i < n; ++i) {
        Bytes input = RandomBytes(rng, 64);
        input.resize(rng() % 2 ? 4096 + rng() % 64 - 32 : rng() % 8200);
        RunTarget(FuzzFontLoader, input);
    }
}

TEST(Fuzz, TerminalDecoderGivesTheSameEventsInPieces)
{
    std::mt19937 rng(5);
    const std::vector<std::string> pieces = {"\x1b",
                                             "\x1b[",
                                             "\x1b[<",
                                             "\x1bO",
                                             "[",
                                             "0",
                                             "1",
                                             "2",
                                             "5",
                                             "9",
                                             "65",
                                             "300",
                                             ";",
                                             ":",
                                             "M",
                                             "m",
                                             "~",
                                             "u",
                                             "A",
                                             "Z",
                                             "?",
                                             "c",
                                             "200~",
                                             "201~",
                                             "\x1b[200~",
                                             "\x1b[201~",
                                             "\r",
                                             "\n",
                                             "\x7f",
                                             "\xc3\xa9",
                                             "\xe2\x82\xac",
                                             "\xf0\x9f\x98\x80",
                                             "\xc3",
                                             "a",
                                             " "};
    int n = Iterations(20000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzTerminalDecoder, FromPieces(rng, pieces, 200));
}
