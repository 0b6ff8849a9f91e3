// Video start-up, the fatal stop on an unsupported mode, and the BIOS wait on the virtual clock.
#include "pc/machine/clock.h"
#include "pc/machine/program.h"
#include "pc/machine/video.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "support/machine_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(VideoInit, ChoosesTheSegmentAndCursorShapesByMode)
{
    struct Case {
        uint8_t Mode;
        uint16_t Seg;
        int16_t Line, Half, Block;
    };
    const Case cases[] = {
        {2, 0xB800, 0x76, 0x74, 0x71},
        {3, 0xB800, 0x76, 0x74, 0x71},
        {7, 0xB000, 0xCB, 0xC6, 0xC1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        ResetMachine(c.Mode);
        VideoInit();
        EXPECT_EQ(VideoMode, c.Mode);
        EXPECT_EQ(VideoSeg, c.Seg);
        EXPECT_EQ(LineCursor, c.Line);
        EXPECT_EQ(HalfCursor, c.Half);
        EXPECT_EQ(BlockCursor, c.Block);
        EXPECT_EQ(HiddenCursor, 1);
        EXPECT_EQ(ScreenCols, 80);
        EXPECT_EQ(ScreenRows, 25);
    }
}

TEST(VideoInit, TakesTheRowCountFromTheBios)
{
    ResetMachine(3, 43);
    VideoInit();
    EXPECT_EQ(ScreenRows, 43);
    EXPECT_EQ(GetScreenRows(), 43);
}

TEST(VideoInit, StartCursorComesFromTheBiosCursorLinesAndGoesBack)
{
    ResetMachine(3);
    BiosCursorLastLine = 7;  // 0040:0060
    BiosCursorFirstLine = 6; // 0040:0061
    VideoInit();
    EXPECT_EQ(StartCursor, 0x76);
    SetCursorShape(BlockCursor);
    EXPECT_EQ(BiosCursorFirstLine, 1);
    SetCursorShape(StartCursor);
    EXPECT_EQ(BiosCursorFirstLine, 6);
    EXPECT_EQ(BiosCursorLastLine, 7);

    ResetMachine(7); // the monochrome adapter starts with lines 11 to 12
    VideoInit();
    EXPECT_EQ(StartCursor, 0xCB);
}

// Runs in the death test's child, after FatalError has written its message: reports what went
// to standard output on standard error, where the death test can see it.
void ReportCapturedStdout()
{
    std::string out = testing::internal::GetCapturedStdout();
    std::string shown;
    for (char ch : out)
        shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    std::fprintf(stderr, "stdout=[%s]\n", shown.c_str());
}

TEST(VideoInitDeathTest, AnUnsupportedModeStopsWithWrongVideoModeAndExitCode1)
{
    EXPECT_EXIT(
        {
            ResetMachine(1);
            testing::internal::CaptureStdout();
            AddExitProc(ReportCapturedStdout);
            VideoInit();
            std::fprintf(stderr, "VideoInit returned\n");
        },
        testing::ExitedWithCode(1), "^stdout=\\[Wrong video mode\\\\n\\]\n$");
}

TEST(WaitMs, WaitsTheMicrosecondsRoundedOnTheClock)
{
    struct Case {
        double Ms;
        int64_t Micros;
    };
    // 50 ms is CX 0, DX 50000; 1000 ms is CX 000Fh, DX 4240h.
    const Case cases[] = {{0.4, 400}, {50, 50000}, {1000, 0x000F4240}, {0.0004, 0}, {-3, 0}};
    ResetMachine(3);
    for (const Case& c : cases) {
        int64_t start = MachineMicros();
        WaitMs(c.Ms);
        EXPECT_EQ(MachineMicros() - start, c.Micros) << c.Ms;
    }
}

} // namespace
