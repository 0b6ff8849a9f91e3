#include "screen/video_output.h"

uint16_t WritePos = 0;

// clang-format off
const uint8_t FrameStyles[5][6] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, // no frame
    {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0}, // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8}, // double line
    {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4}, // double horizontal, single vertical
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3}, // single horizontal, double vertical
};
// clang-format on

void PutChar(uint8_t row, uint8_t col, int16_t attr, uint8_t ch) // PENDING
{
    (void)row;
    (void)col;
    (void)attr;
    (void)ch;
}

void PutString(uint8_t row, uint8_t col, int16_t attr, const std::string& s) // PENDING
{
    (void)row;
    (void)col;
    (void)attr;
    (void)s;
}

void PutStringHere(int16_t attr, const std::string& s) // PENDING
{
    (void)attr;
    (void)s;
}

void SetWritePos(uint8_t row, uint8_t col)
{
    WritePos = static_cast<uint16_t>((row - 1) * CellsPerRow + (col - 1));
}

void PutCentred(uint8_t row, uint8_t col, int16_t attr, const std::string& s)
{
    PutString(row, static_cast<uint8_t>(col - static_cast<int>(s.size() / 2)), attr, s);
}

void SetAttr(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr) // PENDING
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)attr;
}

void SetCellAttr(uint8_t row, uint8_t col, uint8_t attr) // PENDING
{
    (void)row;
    (void)col;
    (void)attr;
}

void FillRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr, // PENDING
              uint8_t ch)
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)attr;
    (void)ch;
}

void SaveRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint16_t* buf) // PENDING
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)buf;
}

void RestoreRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, // PENDING
                 const uint16_t* buf)
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)buf;
}

uint8_t ShadowAttr(uint8_t attr)
{
    uint8_t foreground = attr & 0x0F;
    return foreground > 8 ? static_cast<uint8_t>(foreground - 8) : foreground;
}

void DrawShadow(uint8_t top, uint8_t left, uint8_t height, uint8_t width) // PENDING
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
}

void DrawFrame(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr, // PENDING
               uint8_t style, uint8_t fill)
{
    (void)top;
    (void)left;
    (void)height;
    (void)width;
    (void)attr;
    (void)style;
    (void)fill;
}

uint8_t AttrAt(uint8_t row, uint8_t col) // PENDING
{
    (void)row;
    (void)col;
    return 0;
}

uint8_t CharAt(uint8_t row, uint8_t col) // PENDING
{
    (void)row;
    (void)col;
    return 0;
}

void SetCursorPos(uint8_t row, uint8_t col) // PENDING
{
    (void)row;
    (void)col;
}

void SetCursorShape(int16_t shape) // PENDING
{
    (void)shape;
}
