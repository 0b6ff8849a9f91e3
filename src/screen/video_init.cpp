#include "screen/video_init.h"

#include "pc/machine/clock.h"
#include "pc/machine/program.h"
#include "pc/machine/video.h"

#include <cmath>
#include <string>

namespace {

// The library's message table.
const char* const Messages[] = {
    "Wrong video mode", // 0
};
constexpr int MessageCount = sizeof(Messages) / sizeof(Messages[0]);

} // namespace

uint8_t VideoMode = 0;
uint16_t VideoSeg = 0;
uint8_t ScreenCols = 80;
uint8_t ScreenRows = 25;
int16_t StartCursor = 0;
int16_t HiddenCursor = 1;
int16_t LineCursor = 0x76;
int16_t HalfCursor = 0x74;
int16_t BlockCursor = 0x71;

void VideoInit()
{
    VideoMode = GetVideoMode();
    if (VideoMode != 2 && VideoMode != 3 && VideoMode != 7)
        FatalError(0);
    StartCursor = ReadBiosCursor();
    ScreenCols = 80;
    HiddenCursor = 1;
    if (VideoMode == 7) {
        LineCursor = 0xCB;
        HalfCursor = 0xC6;
        BlockCursor = 0xC1;
        VideoSeg = MonoVideoSeg;
    } else {
        LineCursor = 0x76;
        HalfCursor = 0x74;
        BlockCursor = 0x71;
        VideoSeg = ColorVideoSeg;
    }
    uint8_t rows = GetScreenRows();
    if (rows < 1)
        rows = 1;
    if (rows > MaxScreenRows)
        rows = MaxScreenRows;
    ScreenRows = rows;
}

uint8_t GetVideoMode()
{
    return BiosVideoMode;
}

int16_t ReadBiosCursor()
{
    return static_cast<int16_t>(BiosCursorLastLine * 16 + BiosCursorFirstLine);
}

uint8_t GetScreenRows()
{
    return BiosScreenRows;
}

void FatalError(uint8_t n)
{
    if (n < MessageCount)
        WriteStdout(std::string(Messages[n]) + "\n");
    // The program did not run: a script that started it must not take that for success.
    ProgramExit(1);
}

void WaitMs(double ms)
{
    // Rounded half up by hand: the program needs nothing else of the maths library.
    double micros = ms * 1000.0 + 0.5;
    if (!(micros > 0))
        micros = 0;
    if (micros > 4294967295.0)
        micros = 4294967295.0;
    BiosWait(static_cast<uint32_t>(micros));
}
