// scrivel-font as a real process: the same glyphs from a .hex font and from a BDF font made of
// the same pixels, fonts searched in order, and a table naming a character no font has.
#include "support/machine_fixture.h"
#include "support/program_run.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Characters of the fixture: Cyrillic Zhe, alpha, Coptic alfa, and a wide (16-pixel) glyph.
const std::vector<std::string> FixtureChars = {"0416", "03B1", "2C80", "4E00"};

// The fixture's lines of GNU Unifont, "XXXX:digits".
std::map<std::string, std::string> UnifontLines()
{
    std::map<std::string, std::string> lines;
    std::string all = ReadFileBytes(UNIFONT_HEX);
    for (const std::string& ch : FixtureChars) {
        size_t at = all.find("\n" + ch + ":");
        EXPECT_NE(at, std::string::npos) << ch;
        size_t end = all.find('\n', at + 1);
        lines[ch] = all.substr(at + 1 + ch.size() + 1, end - at - ch.size() - 2);
    }
    return lines;
}

// The 16 rows of a glyph, 16 pixels each (an 8-pixel glyph in the left half).
std::vector<unsigned> Rows(const std::string& digits)
{
    std::vector<unsigned> rows;
    size_t per = digits.size() / 16;
    for (size_t r = 0; r < 16; ++r) {
        unsigned v = static_cast<unsigned>(std::stoul(digits.substr(r * per, per), nullptr, 16));
        rows.push_back(per == 2 ? v << 8 : v);
    }
    return rows;
}

// The same glyphs as a BDF font, each cut to the box of its set pixels, so that the reader must
// place them by their offsets from the baseline (two rows above the cell's bottom).
std::string BdfOf(const std::map<std::string, std::string>& lines)
{
    std::string bdf = "STARTFONT 2.1\nFONT -test-fixture\nSIZE 16 75 75\n"
                      "FONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 14\n"
                      "FONT_DESCENT 2\nENDPROPERTIES\nCHARS " +
                      std::to_string(lines.size()) + "\n";
    for (const auto& [ch, digits] : lines) {
        std::vector<unsigned> rows = Rows(digits);
        int top = 16, bottom = -1, left = 16, right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (rows[static_cast<size_t>(y)] & (0x8000u >> x)) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        int w = right - left + 1, h = bottom - top + 1;
        char head[200];
        std::snprintf(head, sizeof head,
                      "STARTCHAR U+%s\nENCODING %lu\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d %d %d\n"
                      "BITMAP\n",
                      ch.c_str(), std::stoul(ch, nullptr, 16), digits.size() == 32 ? 8 : 16, w, h,
                      left, 14 - bottom - 1);
        bdf += head;
        for (int y = top; y <= bottom; ++y) {
            unsigned bits = (rows[static_cast<size_t>(y)] << left) & 0xFFFF;
            char row[8];
            if (w <= 8)
                std::snprintf(row, sizeof row, "%02X\n", bits >> 8);
            else
                std::snprintf(row, sizeof row, "%04X\n", bits);
            bdf += row;
        }
        bdf += "ENDCHAR\n";
    }
    return bdf + "ENDFONT\n";
}

std::string HexOf(const std::map<std::string, std::string>& lines)
{
    std::string hex;
    for (const auto& [ch, digits] : lines)
        hex += ch + ":" + digits + "\n";
    return hex;
}

const char Table[] = "# the fixture's alphabet\n"
                     "128 U+0416  zhe\n"
                     "129 α\n"
                     "130 U+2C80\n"
                     "131 U+4E00  a wide glyph\n";

class FontMaker : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("fontmake"); }
    void TearDown() override { fs::remove_all(Dir); }
    ProgramRunRec Make(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {SCRIVEL_FONT_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, "", Dir);
    }
    std::string Dir;
};

TEST_F(FontMaker, AHexFontAndABdfFontGiveTheSameGlyphs)
{
    std::map<std::string, std::string> lines = UnifontLines();
    ASSERT_TRUE(WriteFileBytes(Dir + "/fixture.hex", HexOf(lines)));
    ASSERT_TRUE(WriteFileBytes(Dir + "/fixture.bdf", BdfOf(lines)));
    ASSERT_TRUE(WriteFileBytes(Dir + "/runes.tbl", Table));
    ProgramRunRec fromHex = Make({"runes.tbl", "fixture.hex"});
    ASSERT_EQ(fromHex.ExitCode, 0) << fromHex.Err;
    ProgramRunRec fromBdf = Make({"-o", "BDF", "runes.tbl", "fixture.bdf"});
    ASSERT_EQ(fromBdf.ExitCode, 0) << fromBdf.Err;

    std::string font = ReadFileBytes(Dir + "/RUNES.FNT");
    ASSERT_EQ(font.size(), 4096u);
    EXPECT_EQ(ReadFileBytes(Dir + "/BDF.FNT"), font);
    EXPECT_EQ(ReadFileBytes(Dir + "/RUNES.UNI"),
              "128 U+0416\n129 U+03B1\n130 U+2C80\n131 U+4E00\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/BDF.UNI"), ReadFileBytes(Dir + "/RUNES.UNI"));
    // The narrow glyphs row for row as Unifont draws them; the wide one squeezed, with a note.
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned> rows = Rows(lines[FixtureChars[static_cast<size_t>(i)]]);
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(static_cast<uint8_t>(font[static_cast<size_t>((128 + i) * 16 + y)]),
                      rows[static_cast<size_t>(y)] >> 8)
                << FixtureChars[static_cast<size_t>(i)] << " row " << y;
    }
    EXPECT_NE(font.substr(131 * 16, 16), std::string(16, '\0'));
    for (const ProgramRunRec* run : {&fromHex, &fromBdf})
        EXPECT_NE(run->Err.find("code 131, U+4E00: the glyph is 16 pixels wide"),
                  std::string::npos);
    // Codes the table does not name have their code page 437 glyph where a font has one: none
    // has here.
    EXPECT_EQ(font.substr(65 * 16, 16), std::string(16, '\0'));
}

TEST_F(FontMaker, TheFirstFontThatHasAGlyphGivesIt)
{
    std::map<std::string, std::string> lines = UnifontLines();
    ASSERT_TRUE(WriteFileBytes(Dir + "/fixture.hex", HexOf(lines)));
    // A hand-drawn zhe: a comment line with its picture may stand above it.
    ASSERT_TRUE(WriteFileBytes(Dir + "/hand.hex", "# a box\n0416:" + std::string(32, 'F') + "\n"));
    ASSERT_TRUE(WriteFileBytes(Dir + "/runes.tbl", Table));
    ProgramRunRec run = Make({"runes.tbl", "hand.hex", "fixture.hex"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::string font = ReadFileBytes(Dir + "/RUNES.FNT");
    EXPECT_EQ(font.substr(128 * 16, 16), std::string(16, '\xFF'));
    EXPECT_EQ(static_cast<uint8_t>(font[129 * 16 + 8]), Rows(lines["03B1"])[8] >> 8);
}

TEST_F(FontMaker, ErrorsNameTheirLineAndWriteNothing)
{
    std::map<std::string, std::string> lines = UnifontLines();
    ASSERT_TRUE(WriteFileBytes(Dir + "/fixture.hex", HexOf(lines)));
    ASSERT_TRUE(WriteFileBytes(Dir + "/fixture.bdf", BdfOf(lines)));
    struct Case {
        const char* Label;
        std::string Table;
        std::string Font;
        std::string Message;
    };
    std::string tall = BdfOf(lines);
    // Real BDF fonts name their encoding; a Unicode one is read, another is refused.
    std::string unicode = BdfOf(lines);
    unicode.replace(unicode.find("FONT_ASCENT"), 0, "CHARSET_REGISTRY \"ISO10646\"\n");
    ASSERT_TRUE(WriteFileBytes(Dir + "/unicode.bdf", unicode));
    ASSERT_TRUE(WriteFileBytes(Dir + "/runes.tbl", "128 U+0416\n"));
    ProgramRunRec good = Make({"runes.tbl", "unicode.bdf"});
    EXPECT_EQ(good.ExitCode, 0) << good.Err;
    std::filesystem::remove(Dir + "/RUNES.FNT");
    std::filesystem::remove(Dir + "/RUNES.UNI");
    tall.replace(tall.find("FONT_ASCENT 14"), 14, "FONT_ASCENT 15");
    std::string wide = BdfOf(lines);
    wide.replace(wide.find("BBX "), 4, "BBX 99");
    // Numbers past any font's, which the cell's arithmetic cannot take.
    std::string far = BdfOf(lines);
    far.replace(far.find("FONTBOUNDINGBOX 16 16 0 -2"), 26,
                "FONTBOUNDINGBOX 16 16 0 -9223372036854775808");
    std::string low = BdfOf(lines);
    low.replace(low.find("BBX "), 4, "BBX 1 1 -9223372036854775807 ");
    std::string latin = BdfOf(lines);
    latin.replace(latin.find("FONT_ASCENT"), 0, "CHARSET_REGISTRY \"ISO8859\"\n");
    const std::vector<Case> cases = {
        {"a character no font has", "128 U+0416\n129 U+2C81\n", "fixture.hex",
         "runes.tbl line 2: code 129 is U+2C81, and no font has a glyph for it"},
        {"the same in a BDF font", "128 U+2C81\n", "fixture.bdf",
         "runes.tbl line 1: code 128 is U+2C81, and no font has a glyph for it"},
        {"a bad table", "128 U+0416\n128 U+03B1\n", "fixture.hex",
         "runes.tbl line 2: code 128 was named on line 1 already"},
        {"a bad hex line", "128 U+0416\n", "0416:00FF\n", "line 1: a glyph has 32 or 64"},
        {"cells not 16 high", "128 U+0416\n", tall, "the font's cells must be 16 pixels high"},
        {"a box too wide", "128 U+0416\n", wide, "BBX: numbers missing or out of range"},
        {"a number past any font's", "128 U+0416\n", far,
         "line 4: FONTBOUNDINGBOX: numbers missing or out of range"},
        {"a box placed past any font's", "128 U+0416\n", low, "BBX: numbers missing or out"},
        {"not Unicode", "128 U+0416\n", latin, "line 6: the font is encoded in \"ISO8859\", not"},
        {"a missing font", "128 U+0416\n", "", "cannot open nothing.hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ASSERT_TRUE(WriteFileBytes(Dir + "/runes.tbl", c.Table));
        std::string font = c.Font;
        if (font.empty()) {
            font = "nothing.hex";
        } else if (font.find('\n') != std::string::npos) {
            ASSERT_TRUE(WriteFileBytes(Dir + "/given.font", c.Font));
            font = "given.font";
        }
        ProgramRunRec run = Make({"runes.tbl", font});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(Dir + "/RUNES.FNT"));
        EXPECT_FALSE(fs::exists(Dir + "/RUNES.UNI"));
    }
    ProgramRunRec run = Make({"runes.tbl"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("usage: scrivel-font"), std::string::npos);
}

} // namespace
