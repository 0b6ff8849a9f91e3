// The sample alphabets in the editor on the window device, with a screenshot of each.
#include "alphabet/key_map.h"
#include "alphabet/program_dir.h"
#include "input/event_queue.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/chargen.h"
#include "pc/machine/device.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/main_loop.h"
#include "support/editor_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if HAVE_SDL2
#include "pc/headless/png_writer.h"
#include "pc/window/window_device.h"
#include "support/window_fixture.h"

namespace {

// A key pressed and released on the PC keyboard.
void Press(uint16_t biosKey)
{
    uint8_t scan = static_cast<uint8_t>(biosKey >> 8);
    KeyboardInterrupt(scan, biosKey, 0);
    KeyboardInterrupt(static_cast<uint8_t>(scan | 0x80), 0, 0);
}

// The editor works off every line before the next is typed: the event queue holds only so much.
void TypeOnPc(const std::string& text)
{
    for (char c : text) {
        Press(AsciiBiosKey(static_cast<uint8_t>(c)));
        if (c == '\r')
            RunEditor();
    }
}

// True when the frame's cell (1-based) shows the glyph in the two colours.
::testing::AssertionResult CellShows(int row, int col, const uint8_t* glyph, uint32_t fg,
                                     uint32_t bg)
{
    const uint32_t* frame = WindowFramePixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t want = (glyph[y] & (0x80 >> x)) ? fg : bg;
            uint32_t got = frame[((row - 1) * 16 + y) * 640 + (col - 1) * 8 + x];
            if (got != want)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << got;
        }
    return ::testing::AssertionSuccess();
}

struct SampleCase {
    const char* Name;
    std::string Keys; // typed after ^O A and ^O D
};

// A greeting and the alphabet's letters, in its own keys.
const std::vector<SampleCase> SampleCases = {
    {"GREEK", "Kalhm;era k;osme!\rAlf;abhtoQ abgdezhuiklmnjoprstyfxcvw\r"
              ";a;e;h;i;o;y;v :i:y ;:i;:y ;A;E;H;I;O;Y;V :I:Y ;<;>;.;-;';\":\"q; :"},
    {"CYRILLIC",
     "Ghbdtn vbh!\rqwertyuiop[]asdfghjkl;'zxcvbnm,.`\rQWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~\r"
     "\\s\\S\\]\\}\\'\\\"\\o\\O\\u\\U\\`\\~\\<\\>\\-\\/ \\<Ghbd\\sn cd\\sn\\>"},
    {"SRMK", "Ydravo svete!\rqwertyuiop[]asdfghjkl;'\\zxcvbnm\rQWERTYUIOP{}ASDFGHJKL:\"|ZXCVBNM\r"
             "`y`Y`]`}`'`\"`e`E`i`I `@Ydravo`# `<svete`> `-`.`~"},
    {"IPA", "fOn@tIk\rABCDEFGHIJKLMNOPQRSTUVWXYZ @{}123456789&?\"%:'`g"},
    {"COPTIC", "Rvme\rabgdezhuiklmnjoprstyfxcvwq[];'/\rABGDEZHUIKLMNJOPRSTYFXCVWQ{}:\"?"},
};

} // namespace

// Each sample alphabet in the editor on the window device: its font in the character generator
// (what glyphin NAME leaves there), its key map named by SCRIVEL_MAP, the keyboard display and
// some text typed. Every cell of the keyboard display and of the text shows the font's glyph for
// its code; the screenshot is a build artifact (the README shows copies of them).
TEST(SampleAlphabet, EachAlphabetInAWindowShowsItsGlyphsAndKeyboard)
{
    if (UnderSanitizer)
        GTEST_SKIP() << SdlUnderSanitizer;
    for (const SampleCase& c : SampleCases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        std::string dir = MakeTempDir("sample");
        ASSERT_TRUE(OpenOffscreenWindow(dir));
        std::string font = ReadFileBytes(SAMPLE_ALPHABET_DIR "/" + name + ".FNT");
        ASSERT_GE(font.size(), 4096u);
        const auto* glyphs = reinterpret_cast<const uint8_t*>(font.data());
        ASSERT_TRUE(BiosLoadUserFont(glyphs, 255, 0, 16, 0, nullptr));
        SetProgramDirForTest(SAMPLE_ALPHABET_DIR);
        setenv("SCRIVEL_MAP", (name + ".MAP").c_str(), 1);
        StartScrivel();
        for (char key : {'a', 'd'}) {
            Press(CtrlKey('o'));
            Press(CtrlKey(key));
        }
        TypeOnPc(c.Keys);
        RunEditor();
        DevicePresent();

        std::filesystem::create_directories(SCRIVEL_ARTIFACTS_DIR);
        std::string png = SCRIVEL_ARTIFACTS_DIR "/alphabet-" + name + ".png";
        EXPECT_TRUE(WritePng(png.c_str(), WindowFramePixels(), 640, WindowFrameHeight()));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);

        // The keyboard display in light green on rows 3..6, the text in yellow from row 7.
        ASSERT_TRUE(KeyboardShown);
        ASSERT_EQ(ActiveAlphabet, MappedAlphabet);
        for (int j = 1; j <= KeyboardRowCount; ++j) {
            std::string shown = TranslateString(KeyboardRows[j - 1]);
            for (int col = 1; col <= KeyboardRowLength; ++col) {
                uint8_t code = static_cast<uint8_t>(shown[static_cast<size_t>(col - 1)]);
                EXPECT_TRUE(CellShows(2 + j, col, glyphs + code * 16, 0x55FF55, 0x000000))
                    << "keyboard row " << j << " column " << col;
            }
        }
        for (int lineNo = 1; lineNo <= TextLineCount(); ++lineNo) {
            std::string line = TextLine(lineNo);
            for (size_t i = 0; i < line.size(); ++i) {
                if (6 + lineNo == BiosCursorRow + 1 && static_cast<int>(i) == BiosCursorCol)
                    continue; // the cursor covers that cell's lower rows
                uint8_t code = static_cast<uint8_t>(line[i]);
                EXPECT_TRUE(CellShows(6 + lineNo, static_cast<int>(i) + 1, glyphs + code * 16,
                                      0xFFFF55, 0x000000))
                    << "line " << lineNo << " column " << i + 1;
            }
        }
        // Every key of the map typed something of the alphabet's own: a code above 127.
        EXPECT_GT(static_cast<uint8_t>(TextLine(2)[1]), 127);

        ShutdownScrivel();
        unsetenv("SCRIVEL_MAP");
        SetProgramDirForTest("");
        CloseOffscreenWindow(dir);
    }
}
#endif
