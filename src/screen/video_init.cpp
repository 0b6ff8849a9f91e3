#include "screen/video_init.h"

#include <cstdlib>

uint8_t VideoMode = 0;
uint16_t VideoSeg = 0;
uint8_t ScreenCols = 80;
uint8_t ScreenRows = 25;
int16_t StartCursor = 0;
int16_t HiddenCursor = 1;
int16_t LineCursor = 0x76;
int16_t HalfCursor = 0x74;
int16_t BlockCursor = 0x71;

void VideoInit() // PENDING
{
}

uint8_t GetVideoMode() // PENDING
{
    return 0;
}

int16_t ReadBiosCursor() // PENDING
{
    return 0;
}

uint8_t GetScreenRows() // PENDING
{
    return 0;
}

void FatalError(uint8_t n) // PENDING
{
    (void)n;
    std::exit(0);
}

void WaitMs(double ms) // PENDING
{
    (void)ms;
}
