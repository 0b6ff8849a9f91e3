// The window device under SDL's offscreen video and disk audio drivers: cells
// drawn from the character generator in the PC's colours, glyphs loaded while
// it runs, the cursor, the keyboard's scan codes and the speaker's notes.
#include "pc/headless/png_writer.h"
#include "pc/machine/chargen.h"
#include "pc/machine/clock.h"
#include "pc/machine/device.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/speaker.h"
#include "pc/machine/title.h"
#include "pc/machine/video.h"
#include "pc/speaker/audio_speaker.h"
#include "pc/window/sdl_library.h"
#include "pc/window/window_device.h"
#include "pc/window/window_keys.h"
#include "support/disk_audio.h"
#include "support/machine_fixture.h"
#include "support/window_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class WindowDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (UnderSanitizer)
            GTEST_SKIP() << SdlUnderSanitizer;
        Dir = MakeTempDir("window");
        ASSERT_TRUE(OpenOffscreenWindow(Dir));
    }
    void TearDown() override
    {
        if (!UnderSanitizer)
            CloseOffscreenWindow(Dir);
    }
    uint32_t Pixel(int x, int y) { return WindowFramePixels()[y * 640 + x]; }
    std::string Dir;
};

} // namespace

TEST_F(WindowDeviceTest, CellsShowTheirGlyphInTheirColours)
{
    VideoRam[0] = 0x1E41; // 'A', yellow on blue
    BiosSetCursorShape(1, 0);
    DevicePresent();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool set = CharGenerator[65 * 16 + y] & (0x80 >> x);
            EXPECT_EQ(Pixel(x, y), set ? 0xFFFF55u : 0x0000AAu) << x << "," << y;
        }
    }
}

// The program's title goes to the title bar, each code as its character and never as a
// control code (27 is the PC's left arrow glyph, 155 the cent sign).
TEST_F(WindowDeviceTest, TheTitleBarShowsTheProgramsTitle)
{
    SetProgramTitle("scrivel - a\x1b\x9b.txt");
    DevicePresent();
    EXPECT_STREQ(WindowTitle(), "scrivel - a\u2190\u00a2.txt");
    SetProgramTitle("scrivel");
    DevicePresent();
    EXPECT_STREQ(WindowTitle(), "scrivel");
}

TEST_F(WindowDeviceTest, AGlyphLoadedWhileRunningShowsAtOnce)
{
    VideoRam[1] = 0x0741;
    BiosSetCursorShape(1, 0);
    DevicePresent();
    uint8_t glyphs[255 * 16] = {};
    for (int c = 0; c < 255; ++c)
        glyphs[c * 16 + 4] = 0xFF; // every glyph a bar on its fifth row
    ASSERT_TRUE(BiosLoadUserFont(glyphs, 255, 0, 16, 0, nullptr));
    CharGenReset(); // as if another program had loaded it: only the file says so
    DevicePresent();
    EXPECT_EQ(Pixel(8, 4), 0xAAAAAAu);
    EXPECT_EQ(Pixel(8, 5), 0x000000u);
}

// A window that has no pixels to give for a while (SDL could not make its surface) gets nothing
// drawn into it, and is drawn whole once it has them again.
TEST_F(WindowDeviceTest, AWindowWithoutPixelsIsDrawnWholeOnceItHasThem)
{
    DevicePresent();
    auto* sdl = const_cast<SdlFunctions*>(Sdl());
    auto getSurface = sdl->GetWindowSurface;
    sdl->GetWindowSurface = [](SDL_Window*) -> SDL_Surface* { return nullptr; };
    VideoReset(3, 30); // a new frame: the window's pixels are fetched again
    DevicePresent();
    VideoRam[0] = 0x1E41;
    DevicePresent();
    sdl->GetWindowSurface = getSurface;
    DevicePresent();
    ASSERT_EQ(WindowFrameHeight(), 30 * 16);
    EXPECT_EQ(Pixel(0, 0), 0x0000AAu); // 'A' in yellow on blue, drawn at last
    bool someYellow = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            someYellow = someYellow || Pixel(x, y) == 0xFFFF55u;
    EXPECT_TRUE(someYellow);
}

TEST_F(WindowDeviceTest, CursorShapesCoverTheirScanLines)
{
    struct Case {
        const char* what;
        uint8_t first, last;
        int top, bottom; // pixel rows lit, bottom excluded
    };
    const Case cases[] = {
        {"line", 6, 7, 12, 16},
        {"half", 4, 7, 8, 16},
        {"block", 1, 7, 2, 16},
        {"hidden", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoRam[2 * 80 + 5] = 0x0720;
        BiosSetCursorPos(2, 5);
        BiosSetCursorShape(c.first, c.last);
        // The cursor blinks: present until a frame shows it (or it is hidden).
        bool lit = false;
        for (int tries = 0; tries < 60 && !lit; ++tries) {
            DevicePresent();
            for (int y = 0; y < 16; ++y)
                lit = lit || Pixel(5 * 8, 2 * 16 + y) != 0;
            if (!lit)
                DeviceSleep(20000);
        }
        for (int y = 0; y < 16; ++y) {
            bool expected = y >= c.top && y < c.bottom;
            EXPECT_EQ(Pixel(5 * 8 + 3, 2 * 16 + y) != 0, expected) << "row " << y;
        }
    }
}

TEST_F(WindowDeviceTest, WritesAScreenshot)
{
    const char* text = "scrivel window device";
    for (int i = 0; text[i] != 0; ++i)
        VideoRam[80 + i] = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(text[i]));
    DevicePresent();
    std::string path = Dir + "/shot.png";
    ASSERT_TRUE(WritePng(path.c_str(), WindowFramePixels(), 640, WindowFrameHeight()));
    std::string png = ReadFileBytes(path);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The whole frame: 640 x 400 pixels in the header.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x90", 8));
}

TEST(WindowKeys, ScanCodesGiveTheBiosWordsOfAUsKeyboard)
{
    struct Case {
        const char* what;
        uint8_t scan;
        bool shift, ctrl, alt, caps;
        uint16_t word;
    };
    const Case cases[] = {
        {"a", 0x1E, false, false, false, false, 0x1E61},
        {"Shift-a", 0x1E, true, false, false, false, 0x1E41},
        {"Caps a", 0x1E, false, false, false, true, 0x1E41},
        {"Ctrl-a", 0x1E, false, true, false, false, 0x1E01},
        {"Alt-a", 0x1E, false, false, true, false, 0x1E00},
        {"1", 0x02, false, false, false, false, 0x0231},
        {"Shift-1", 0x02, true, false, false, false, 0x0221},
        {"Alt-1", 0x02, false, false, true, false, 0x7800},
        {"Enter", 0x1C, false, false, false, false, 0x1C0D},
        {"Esc", 0x01, false, false, false, false, 0x011B},
        {"Backspace", 0x0E, false, false, false, false, 0x0E08},
        {"Alt-Backspace", 0x0E, false, false, true, false, 0x0E00},
        {"Tab", 0x0F, false, false, false, false, 0x0F09},
        {"Shift-Tab", 0x0F, true, false, false, false, 0x0F00},
        {"F1", 0x3B, false, false, false, false, 0x3B00},
        {"Shift-F2", 0x3C, true, false, false, false, 0x5500},
        {"Ctrl-F3", 0x3D, false, true, false, false, 0x6000},
        {"Alt-F9", 0x43, false, false, true, false, 0x7000},
        {"F10", 0x44, false, false, false, false, 0x4400},
        {"Left", 0x4B, false, false, false, false, 0x4B00},
        {"Ctrl-Left", 0x4B, false, true, false, false, 0x7300},
        {"Ctrl-Home", 0x47, false, true, false, false, 0x7700},
        {"Ctrl-PgUp", 0x49, false, true, false, false, 0x8400},
        {"Ctrl-PgDn", 0x51, false, true, false, false, 0x7600},
        {"Del", 0x53, false, false, false, false, 0x5300},
        {"Ctrl-\\", 0x2B, false, true, false, false, 0x2B1C},
        {"Shift-;", 0x27, true, false, false, false, 0x273A},
        {"Ctrl-2", 0x03, false, true, false, false, 0x0300},
        {"Shift alone", 0x2A, true, false, false, false, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BiosWordForKey(c.scan, c.shift, c.ctrl, c.alt, c.caps), c.word);
    }
}

TEST_F(WindowDeviceTest, TonesHaveTheirPitchesAndLengths)
{
    // No sound card is held before the first tone.
    EXPECT_FALSE(SquareWaveSpeaker.IsOpen());
    struct Step {
        int hz;
        int ms, silenceMs;
    };
    // The margin bell, then the error tone's six falling notes.
    const Step steps[] = {
        {2560, 50, 50}, {2560, 50, 50}, {864, 50, 25}, {432, 200, 25},
        {216, 450, 25}, {108, 50, 25},  {54, 200, 25}, {27, 450, 25},
    };
    // The first frames take a while to draw; the waits below would count them.
    DevicePresent();
    BiosWait(30000);
    // What the program really waited, note by note (a busy machine may sleep longer).
    std::vector<double> onMs, offMs;
    for (const Step& step : steps) {
        int64_t start = MachineMicros();
        SpeakerOn(step.hz);
        BiosWait(static_cast<uint32_t>(step.ms) * 1000);
        SpeakerOff();
        int64_t end = MachineMicros();
        BiosWait(static_cast<uint32_t>(step.silenceMs) * 1000);
        onMs.push_back((end - start) / 1000.0);
        offMs.push_back((MachineMicros() - end) / 1000.0);
    }
    BiosWait(20000);
    DeviceClose(); // the driver writes its last buffer
    std::vector<Note> notes = NotesIn(ReadFileBytes(Dir + "/audio.raw"));
    ASSERT_EQ(notes.size(), std::size(steps));
    for (size_t i = 0; i < notes.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(step.hz) + " Hz");
        // The PC's timer divides 1193181 Hz: its pitches lie within 0.02% of
        // the notes; the edges are counted to a sample.
        EXPECT_NEAR(notes[i].Hz, step.hz, step.hz * 0.002);
        // Lengths come from the program's waits, which never end early; a tone
        // starts and stops on a 5 ms audio buffer, and the disk driver keeps
        // time only roughly.
        EXPECT_GE(onMs[i], step.ms - 1.0);
        EXPECT_NEAR(notes[i].Ms, onMs[i], 15 + onMs[i] * 0.1);
        if (i + 1 < notes.size()) {
            EXPECT_GE(offMs[i], step.silenceMs - 1.0);
            double gap = notes[i + 1].StartMs - notes[i].StartMs - notes[i].Ms;
            EXPECT_NEAR(gap, offMs[i], 15 + offMs[i] * 0.1);
        }
    }
}

TEST_F(WindowDeviceTest, TheSoundCardIsLetGoAfterAWhileOfSilence)
{
    SpeakerOn(440);
    BiosWait(20000);
    EXPECT_TRUE(SquareWaveSpeaker.IsOpen());
    SpeakerOff();
    // The waits of an idle program: the sound card goes after two seconds of silence.
    int64_t end = MachineMicros() + 6000000;
    while (SquareWaveSpeaker.IsOpen() && MachineMicros() < end)
        DeviceWaitInput(InputInterruptStamp(), 500000);
    EXPECT_FALSE(SquareWaveSpeaker.IsOpen());
    // The next tone opens it again.
    SpeakerOn(440);
    EXPECT_TRUE(SquareWaveSpeaker.IsOpen());
    SpeakerOff();
}

TEST(SquareWaveSpeaker, TheFirstToneOpensTheSoundCardOrReportsThatNoneIs)
{
    if (UnderSanitizer)
        GTEST_SKIP() << SdlUnderSanitizer;
    std::string dir = MakeTempDir("speaker");
    struct Case {
        const char* what;
        const char* driver;
        bool sounds;
    };
    const Case cases[] = {
        {"a sound card", "disk", true},
        {"none: the device keeps its own beep", "no-such-driver", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", (dir + "/audio.raw").c_str(), 1);
        EXPECT_EQ(SquareWaveSpeaker.ToneOn(440), c.sounds);
        EXPECT_EQ(SquareWaveSpeaker.IsOpen(), c.sounds);
        EXPECT_EQ(SquareWaveSpeaker.ToneOn(440), c.sounds) << "a failed open is not retried";
        SquareWaveSpeaker.ToneOff();
        SquareWaveSpeaker.Close();
        SquareWaveSpeaker.Close();
        EXPECT_FALSE(SquareWaveSpeaker.IsOpen());
    }
    EXPECT_FALSE(SquareWaveSpeaker.ToneOn(0));
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(dir);
}

// A window made taller or shorter shows as many rows as fit at its scale (at least 14), the
// PC's screen takes them and the program is woken to follow; a width alone changes no rows.
TEST_F(WindowDeviceTest, AResizedWindowGivesThePcScreenItsRows)
{
    struct SizeCase {
        int Width, Height, Rows;
    };
    const SizeCase cases[] = {
        {1280, 30 * 32, 30},                                               // scale 2
        {1280, 30 * 32 + 20, 30}, {1600, 30 * 32, 30}, {640, 20 * 16, 20}, // scale 1
        {1280, 14 * 32, 14},                                               // the fewest at scale 2
        {640, 10 * 16, 14}, // the frame is cut, the rows do not go below 14
        {1280, 25 * 32, 25},
    };
    DevicePresent();
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        uint32_t stamp = InputInterruptStamp();
        uint8_t before = BiosScreenRows;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = c.Width;
        e.window.data2 = c.Height;
        ASSERT_EQ(Sdl()->PushEvent(&e), 1);
        DevicePresent();
        EXPECT_EQ(BiosScreenRows, c.Rows);
        EXPECT_EQ(InputInterruptStamp() != stamp, before != c.Rows);
        DevicePresent();
        EXPECT_EQ(WindowFrameHeight(), c.Rows * 16);
    }
}
