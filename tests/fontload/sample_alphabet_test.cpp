// The sample alphabet in the editor on the window device: the Greek font in
// the character generator, its key map from the program's directory, and a
// screenshot of the window (a build artifact) with the keyboard display and
// some Greek typed.
#include "alphabet/program_dir.h"
#include "input/event_queue.h"
#include "pc/chargen.h"
#include "pc/device.h"
#include "pc/headless_device.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "shell/editor_state.h"
#include "shell/main_loop.h"
#include "support/editor_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#if HAVE_SDL2
#include "support/window_fixture.h"

namespace {

// A key pressed and released on the PC keyboard.
void Press(uint16_t biosKey)
{
    uint8_t scan = static_cast<uint8_t>(biosKey >> 8);
    KeyboardInterrupt(scan, biosKey, 0);
    KeyboardInterrupt(static_cast<uint8_t>(scan | 0x80), 0, 0);
}

void TypeOnPc(const std::string& text)
{
    for (char c : text)
        Press(AsciiBiosKey(static_cast<uint8_t>(c)));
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

} // namespace

TEST(SampleAlphabet, TheEditorInAWindowShowsGreekAndItsKeyboard)
{
    if (UnderSanitizer)
        GTEST_SKIP() << SdlUnderSanitizer;
    std::string dir = MakeTempDir("sample");
    ASSERT_TRUE(OpenOffscreenWindow(dir));

    // What glyphin GREEK leaves in the adapter, and scrivel with the key map
    // installed beside it.
    std::string font = ReadFileBytes(SAMPLE_ALPHABET_DIR "/GREEK.FNT");
    ASSERT_GE(font.size(), 4096u);
    const auto* glyphs = reinterpret_cast<const uint8_t*>(font.data());
    ASSERT_TRUE(BiosLoadUserFont(glyphs, 255, 0, 16, 0, nullptr));
    SetProgramDirForTest(SAMPLE_ALPHABET_DIR);
    StartScrivel();
    for (char key : {'a', 'd'}) {
        Press(CtrlKey('o'));
        Press(CtrlKey(key));
    }
    TypeOnPc("Kalhmera kosme!\rAlfabhto: abgdezhuiklmnjoprstyfxcvw");
    RunEditor();
    DevicePresent();

    std::filesystem::create_directories(SCRIVEL_ARTIFACTS_DIR);
    std::string png = SCRIVEL_ARTIFACTS_DIR "/sample-alphabet.png";
    EXPECT_TRUE(WindowSavePng(png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 640u * 400u * 3u);

    // The keyboard display in light green: "a" types alpha (152) in the
    // Greek map; the text in yellow from row 7: Kappa (137), alpha.
    EXPECT_TRUE(KeyboardShown);
    EXPECT_TRUE(CellShows(5, 6, glyphs + 152 * 16, 0x55FF55, 0x000000));
    EXPECT_TRUE(CellShows(5, 39, glyphs + 128 * 16, 0x55FF55, 0x000000));
    EXPECT_TRUE(CellShows(7, 1, glyphs + 137 * 16, 0xFFFF55, 0x000000));
    EXPECT_TRUE(CellShows(7, 2, glyphs + 152 * 16, 0xFFFF55, 0x000000));
    EXPECT_EQ(static_cast<uint8_t>(TextLine(1)[0]), 137);

    ShutdownScrivel();
    SetProgramDirForTest("");
    CloseOffscreenWindow(dir);
}
#endif
