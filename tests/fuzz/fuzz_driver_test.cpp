// Every fuzz target on its kept corpus (tests/fuzz/corpus/<target>: what libFuzzer found worth
// keeping, and every finding once fixed), and on a fixed pseudo-random corpus, a bounded number
// of inputs each, so that every test run fuzzes a little. SCRIVEL_FUZZ_ITERATIONS sets the
// number of pseudo-random inputs per target for a longer run.
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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

// Inputs made of pieces whose first byte is the target's own choices (what to convert, which
// options), taken at random.
Bytes WithChoices(std::mt19937& rng, const std::vector<std::string>& pieces, size_t most)
{
    Bytes input = FromPieces(rng, pieces, most);
    if (!input.empty())
        input[0] = static_cast<uint8_t>(rng());
    return input;
}

std::vector<std::filesystem::path> CorpusFiles(const std::string& target)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(SCRIVEL_FUZZ_CORPUS) + "/" + target, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A finding in the kept corpus aborts with what broke, like any other.
TEST(Fuzz, EveryTargetKeepsToItsRulesOnItsKeptCorpus)
{
    for (size_t t = 0; t < FuzzTargetCount; ++t) {
        const FuzzTargetRec& target = FuzzTargets[t];
        SCOPED_TRACE(target.Name);
        std::vector<std::filesystem::path> files = CorpusFiles(target.Name);
        EXPECT_FALSE(files.empty()) << "no kept corpus for " << target.Name;
        for (const std::filesystem::path& file : files)
            RunTarget(target.Run, FileBytes(file));
    }
}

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

TEST(Fuzz, UnicodeTableReaderTakesTheGoodLinesOnly)
{
    std::mt19937 rng(6);
    const std::vector<std::string> pieces = {"200",       " ",  "U+", "05D0", "41", "\n", "\r\n",
                                             "\r",        "x",  "#",  "300",  "+",  "-",  "0x",
                                             "FFFFFFFFF", "\t", "u+", "65",   "255"};
    int n = Iterations(2000);
    for (int i = 0; i < n; ++i) {
        Bytes input = FromPieces(rng, pieces, 400);
        if (!input.empty())
            input[0] = static_cast<uint8_t>(rng()); // both halves: any bytes, described tables
        RunTarget(FuzzUnicodeTable, input);
    }
}

TEST(Fuzz, CharGenFileLoadsWholeFilesOnly)
{
    std::mt19937 rng(7);
    int n = Iterations(500);
    for (int i = 0; i < n; ++i) {
        Bytes input = RandomBytes(rng, 64);
        input.resize(rng() % 2 ? 5129 + rng() % 3 - 1 : rng() % 9000);
        if (input.size() > 9) {
            input[0] = static_cast<uint8_t>(rng());
            if (rng() % 2)
                std::copy_n("SCRVCG01", 8, input.begin() + 1);
        }
        RunTarget(FuzzCharGenFile, input);
    }
}

TEST(Fuzz, DosNamesFollowTheNamingRules)
{
    std::mt19937 rng(8);
    int n = Iterations(5000);
    for (int i = 0; i < n; ++i) {
        Bytes input = RandomBytes(rng, 40);
        // Mostly pieces (bytes below 32), some bytes as typed.
        for (uint8_t& b : input)
            if (rng() % 4 != 0)
                b = static_cast<uint8_t>(b % 32);
        RunTarget(FuzzDosName, input);
    }
}

TEST(Fuzz, TerminalWriterShowsEveryFrameInAnEmulator)
{
    std::mt19937 rng(9);
    int n = Iterations(2000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzTerminalWriter, RandomBytes(rng, 300));
}

TEST(Fuzz, ConverterTablesReadAsTheyAreWritten)
{
    std::mt19937 rng(10);
    const std::vector<std::string> pieces = {"128", " ",  "\t", "U+", "u+", "0391", "$",  "FF",
                                             "\n",  "\r", "#",  "β",  "13", "10",   "65", "A"};
    int n = Iterations(1000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzTextTable, WithChoices(rng, pieces, 200));
}

TEST(Fuzz, ConversionsAreWholeAndComeBack)
{
    std::mt19937 rng(11);
    const std::vector<std::string> pieces = {
        "a", "\r", "\n", "\r\n", "\xEF\xBB\xBF", "λ", "\x01", "\xA2", "\xE0", "\xC3", "é", "\t"};
    int n = Iterations(1000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzTextConvert, WithChoices(rng, pieces, 60));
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
    int n = Iterations(1000);
    for (int i = 0; i < n; ++i)
        RunTarget(FuzzFontMaker, WithChoices(rng, pieces, 300));
}
