#include "pc/machine/video.h"

uint16_t VideoRam[VideoMaxRows * VideoCols];
uint8_t BiosVideoMode = 3;
uint8_t BiosScreenRows = 25;
uint8_t BiosCursorRow = 0;
uint8_t BiosCursorCol = 0;
uint8_t BiosCursorLastLine = 7;
uint8_t BiosCursorFirstLine = 6;
uint8_t CharGenerator[256 * 16];
uint32_t CharGenStamp = 0;

namespace {

// Writes to the segment of the other adapter land here and show nowhere.
uint16_t OtherAdapterSink[VideoMaxRows * VideoCols];

} // namespace

uint16_t* VideoCells(uint16_t segment)
{
    uint16_t own = BiosVideoMode == 7 ? MonoVideoSeg : ColorVideoSeg;
    return segment == own ? VideoRam : OtherAdapterSink;
}

void BiosSetCursorPos(uint8_t row, uint8_t col)
{
    BiosCursorRow = row;
    BiosCursorCol = col;
}

void BiosSetCursorShape(uint8_t firstLine, uint8_t lastLine)
{
    BiosCursorFirstLine = firstLine;
    BiosCursorLastLine = lastLine;
}

void VideoReset(uint8_t mode, uint8_t rows)
{
    BiosVideoMode = mode;
    if (rows < 1)
        rows = 1;
    if (rows > VideoMaxRows)
        rows = VideoMaxRows;
    BiosScreenRows = rows;
    for (uint16_t& cell : VideoRam)
        cell = 0x0720;
    BiosCursorRow = 0;
    BiosCursorCol = 0;
    if (mode == 7)
        BiosSetCursorShape(11, 12);
    else
        BiosSetCursorShape(6, 7);
}

void VideoSetRows(uint8_t rows)
{
    if (rows < 1)
        rows = 1;
    if (rows > VideoMaxRows)
        rows = VideoMaxRows;
    BiosScreenRows = rows;
}

void DumpScreen(FILE* out)
{
    for (int row = 0; row < BiosScreenRows; ++row) {
        char line[VideoCols + 2];
        for (int col = 0; col < VideoCols; ++col) {
            unsigned ch = VideoRam[row * VideoCols + col] & 0xFF;
            line[col] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : (ch == 0 ? ' ' : '.');
        }
        line[VideoCols] = '\n';
        line[VideoCols + 1] = 0;
        fputs(line, out);
    }
}
