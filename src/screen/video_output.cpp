#include "screen/video_output.h"

#include "pc/machine/video.h"
#include "screen/video_init.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Strings are length-prefixed with at most 255 characters.
constexpr size_t MaxStringLen = 255;
// Cells that exist at a video segment; writes past them go nowhere.
constexpr unsigned VideoCellCount = VideoMaxRows * VideoCols;

unsigned CellIndex(uint8_t row, uint8_t col)
{
    return static_cast<unsigned>((row - 1) * CellsPerRow + (col - 1));
}

// Character and attribute into a cell, or the character alone for KeepAttr.
void StoreCell(uint16_t* cells, unsigned index, int16_t attr, uint8_t ch)
{
    if (index >= VideoCellCount)
        return;
    if (attr == KeepAttr)
        cells[index] = static_cast<uint16_t>((cells[index] & 0xFF00) | ch);
    else
        cells[index] = static_cast<uint16_t>((attr & 0xFF) << 8 | ch);
}

void StoreAttr(uint16_t* cells, unsigned index, uint8_t attr)
{
    if (index >= VideoCellCount)
        return;
    cells[index] = static_cast<uint16_t>(attr << 8 | (cells[index] & 0x00FF));
}

uint16_t LoadCell(unsigned index)
{
    if (index >= VideoCellCount)
        return 0;
    return VideoCells(VideoSeg)[index];
}

// Writes s from the cell index on, without clipping; returns the cell after the last one. The
// characters past the last cell that exists go nowhere, as StoreCell's would: the cells that do
// take theirs in one run.
unsigned StoreString(unsigned index, int16_t attr, const std::string& s)
{
    size_t len = std::min(s.size(), MaxStringLen);
    size_t stored = index < VideoCellCount ? std::min<size_t>(len, VideoCellCount - index) : 0;
    if (stored > 0) {
        uint16_t* to = VideoCells(VideoSeg) + index;
        if (attr == KeepAttr) {
            const auto* text = reinterpret_cast<const uint8_t*>(s.data());
            for (size_t i = 0; i < stored; ++i)
                to[i] = static_cast<uint16_t>((to[i] & 0xFF00) | text[i]);
        } else {
            CellsOfChars(to, s.data(), stored, static_cast<uint8_t>(attr & 0xFF));
        }
    }
    return index + static_cast<unsigned>(len);
}

// The last row or column of a rectangle, computed in 8 bits as the loops have always done.
uint8_t LastOf(uint8_t first, uint8_t count)
{
    return static_cast<uint8_t>(first + count - 1);
}

// Calls visit(index) for every cell of the rectangle, row after row, left to right. Nothing
// where the last row is above the first; a row is skipped where the last column is left of
// the first.
template <typename Visit>
void ForEachCell(uint8_t top, uint8_t left, uint8_t height, uint8_t width, Visit visit)
{
    uint8_t bottom = LastOf(top, height);
    uint8_t right = LastOf(left, width);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            visit(CellIndex(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
}

} // namespace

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

// Sixteen cells at a time where SSE2 is there: each character byte paired with the attribute
// byte.
void CellsOfChars(uint16_t* to, const char* text, size_t n, uint8_t attr)
{
    const auto* chars = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
#if defined(__SSE2__)
    __m128i high = _mm_set1_epi8(static_cast<char>(attr));
    for (; i + 16 <= n; i += 16) {
        __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(sixteen, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(sixteen, high));
    }
#endif
    auto cellHigh = static_cast<uint16_t>(attr << 8);
    for (; i < n; ++i)
        to[i] = static_cast<uint16_t>(cellHigh | chars[i]);
}

void PutChar(uint8_t row, uint8_t col, int16_t attr, uint8_t ch)
{
    StoreCell(VideoCells(VideoSeg), CellIndex(row, col), attr, ch);
}

void PutString(uint8_t row, uint8_t col, int16_t attr, const std::string& s)
{
    WritePos = static_cast<uint16_t>(StoreString(CellIndex(row, col), attr, s));
}

void PutStringHere(int16_t attr, const std::string& s)
{
    WritePos = static_cast<uint16_t>(StoreString(WritePos, attr, s));
}

void SetWritePos(uint8_t row, uint8_t col)
{
    WritePos = static_cast<uint16_t>(CellIndex(row, col));
}

void PutCentred(uint8_t row, uint8_t col, int16_t attr, const std::string& s)
{
    size_t len = std::min(s.size(), MaxStringLen);
    PutString(row, static_cast<uint8_t>(col - static_cast<int>(len / 2)), attr, s);
}

void SetAttr(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr)
{
    if (height == 0 || width == 0)
        return;
    uint16_t* cells = VideoCells(VideoSeg);
    ForEachCell(top, left, height, width,
                [cells, attr](unsigned index) { StoreAttr(cells, index, attr); });
}

void SetCellAttr(uint8_t row, uint8_t col, uint8_t attr)
{
    StoreAttr(VideoCells(VideoSeg), CellIndex(row, col), attr);
}

void FillRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr, uint8_t ch)
{
    if (height == 0 || width == 0)
        return;
    uint16_t* cells = VideoCells(VideoSeg);
    ForEachCell(top, left, height, width,
                [cells, attr, ch](unsigned index) { StoreCell(cells, index, attr, ch); });
}

void SaveRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint16_t* buf)
{
    size_t next = 0;
    ForEachCell(top, left, height, width,
                [buf, &next](unsigned index) { buf[next++] = LoadCell(index); });
}

void RestoreRect(uint8_t top, uint8_t left, uint8_t height, uint8_t width, const uint16_t* buf)
{
    uint16_t* cells = VideoCells(VideoSeg);
    size_t next = 0;
    ForEachCell(top, left, height, width, [cells, buf, &next](unsigned index) {
        uint16_t word = buf[next++];
        StoreCell(cells, index, static_cast<int16_t>(word >> 8), static_cast<uint8_t>(word));
    });
}

uint8_t ShadowAttr(uint8_t attr)
{
    uint8_t foreground = attr & 0x0F;
    return foreground > 8 ? static_cast<uint8_t>(foreground - 8) : foreground;
}

void DrawShadow(uint8_t top, uint8_t left, uint8_t height, uint8_t width)
{
    uint16_t* cells = VideoCells(VideoSeg);
    auto darken = [cells](unsigned index) {
        if (index < VideoCellCount)
            StoreAttr(cells, index, ShadowAttr(static_cast<uint8_t>(cells[index] >> 8)));
    };
    uint8_t bottom = static_cast<uint8_t>(top + height + 1);
    uint8_t rightEdge = static_cast<uint8_t>(left + width + 1);
    // The two columns right of the frame, one row lower than the frame.
    ForEachCell(top, rightEdge, static_cast<uint8_t>(bottom - top + 1), 2, darken);
    // The row below the frame, from its third column to its right edge.
    ForEachCell(bottom, static_cast<uint8_t>(left + 1), 1, width, darken);
}

void DrawFrame(uint8_t top, uint8_t left, uint8_t height, uint8_t width, uint8_t attr,
               uint8_t style, uint8_t fill)
{
    // A style the table does not hold draws as style 0: no frame.
    if (style >= 5)
        style = 0;
    if (fill != 0) {
        if (style == 0)
            FillRect(top, left, height, width, attr, fill);
        else
            FillRect(static_cast<uint8_t>(top + 1), static_cast<uint8_t>(left + 1), height, width,
                     attr, fill);
    }
    if (style == 0)
        return;
    const uint8_t* chars = FrameStyles[style];
    const uint8_t topLeft = chars[0], horizontal = chars[1], topRight = chars[2];
    const uint8_t vertical = chars[3], bottomRight = chars[4], bottomLeft = chars[5];
    auto at = [attr](int row, int col, uint8_t ch) {
        PutChar(static_cast<uint8_t>(row), static_cast<uint8_t>(col), attr, ch);
    };
    int bottom = top + height + 1;
    int right = left + width + 1;
    for (int row = top + 1; row <= top + height; ++row) {
        at(row, left, vertical);
        at(row, right, vertical);
    }
    for (int col = left + 1; col <= left + width; ++col) {
        at(top, col, horizontal);
        at(bottom, col, horizontal);
    }
    at(top, left, topLeft);
    at(top, right, topRight);
    at(bottom, left, bottomLeft);
    at(bottom, right, bottomRight);
}

uint8_t AttrAt(uint8_t row, uint8_t col)
{
    return static_cast<uint8_t>(LoadCell(CellIndex(row, col)) >> 8);
}

uint8_t CharAt(uint8_t row, uint8_t col)
{
    return static_cast<uint8_t>(LoadCell(CellIndex(row, col)) & 0xFF);
}

void SetCursorPos(uint8_t row, uint8_t col)
{
    BiosSetCursorPos(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
}

void SetCursorShape(int16_t shape)
{
    BiosSetCursorShape(static_cast<uint8_t>(shape & 0x0F), static_cast<uint8_t>(shape >> 4));
    // A monochrome adapter does not hide the cursor for this shape, so it goes out of sight
    // past the last column.
    if (shape == HiddenCursor && VideoMode == 7)
        SetCursorPos(1, 81);
}
