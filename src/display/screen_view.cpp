#include "display/screen_view.h"

#include "input/mouse_driver.h"
#include "pc/machine/heap.h"
#include "pc/machine/video.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/line_store.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// The free-memory figure leaves out the line store's standing reserve; it stays 4096 even while
// a block copy raises MemReserve.
constexpr int64_t StatusReserve = 4096;

// Writes text into a status row from column col on (1-based); what would pass column 80 is
// dropped. Returns the column after the text.
int PutField(std::string& row, int col, std::string_view text)
{
    auto from = static_cast<size_t>(col - 1);
    if (from < row.size())
        std::memcpy(row.data() + from, text.data(), std::min(text.size(), row.size() - from));
    return col + static_cast<int>(text.size());
}

// A number's decimal digits as std::to_string writes them, without building a string.
struct DecimalText {
    char Chars[24];
    size_t Len;
    [[nodiscard]] std::string_view View() const { return {Chars, Len}; }
};

DecimalText Decimal(long long n)
{
    DecimalText t;
    t.Len = static_cast<size_t>(std::to_chars(t.Chars, t.Chars + sizeof t.Chars, n).ptr - t.Chars);
    return t;
}

// What the status line shows depends on these and on FileName alone.
struct StatusFieldsRec {
    int16_t LeftMargin, RightMargin;
    int64_t Free;
    int32_t LineNo;
    int16_t Col;
    bool AutoIndent, InsertMode;
    uint8_t Cols;
    uint16_t Seg;

    bool operator==(const StatusFieldsRec&) const = default;
};

// The status line as last drawn: its fields and its cells.
struct StatusDrawnRec {
    bool Drawn = false;
    StatusFieldsRec Fields;
    std::string FileName;
    std::string Notice;
    uint16_t Cells[CellsPerRow];
};

bool ValidRow(int16_t row)
{
    return row >= 1 && row <= MaxScreenRows;
}

// Gives NormalAttr back to columns first..last of a window row, kept within 1..TextWidth.
void UnmarkCols(int16_t row, int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(TextWidth));
    if (first <= last)
        SetAttr(static_cast<uint8_t>(row), static_cast<uint8_t>(first), 1,
                static_cast<uint8_t>(last - first + 1), NormalAttr);
}

// One window row showing line, or blanks when the text ended above it.
void DrawTextRow(int16_t row, const LineRec* line)
{
    // One row's characters, kept from row to row: a redraw asks for no memory.
    static std::string buf;
    buf.assign(ScreenCols, ' ');
    if (line == nullptr) {
        PutShadowRow(buf, row, NormalAttr);
        FlushShadowRow(row);
        return;
    }
    int n = std::min(line->Capacity + 1 - LeftCol, static_cast<int>(TextWidth));
    if (n > 0)
        std::memcpy(buf.data(), line->Text + LeftCol, static_cast<size_t>(n));
    bool inBlock = (line->Flags & BlockFlag) != 0;
    PutString(static_cast<uint8_t>(row), 1, inBlock ? BlockAttr : NormalAttr, buf);
    if (!inBlock)
        return;
    if (line == BlockBegin && BlockBeginCol > LeftCol)
        UnmarkCols(row, 1, BlockBeginCol - LeftCol);
    if (line == BlockEnd && BlockEndCol < LeftCol + TextWidth)
        UnmarkCols(row, BlockEndCol - LeftCol + 2, TextWidth);
}

// The status line's fields: the file's name, the menu key, margins, free memory, line, column,
// auto-indent and insert mode.
void PutStatusFields(std::string& row)
{
    PutField(row, 1, FileName);
    PutField(row, 18, "F10: menu");
    // The margins as "left..right", each cut to three characters.
    int col = PutField(row, 30, Decimal(LeftMargin).View().substr(0, 3));
    col = PutField(row, col, "..");
    PutField(row, col, Decimal(RightMargin).View().substr(0, 3));
    PutField(row, 38, "Free:");
    // Integer division rounds toward zero, also for the negative figure of a nearly full heap.
    PutField(row, 44, Decimal((TotalFree() - StatusReserve) / 1024).View());
    PutField(row, 52, "Lin.");
    // A line number of six or seven digits shows whole: "Col." follows it directly, as it does
    // a number of five, and the fields after it move right as far as they must, into the blanks
    // the row leaves (two columns at most: the heap holds fewer than ten million lines, and a
    // column number has at most five digits).
    int end = PutField(row, 57, Decimal(CurLineNo).View());
    col = PutField(row, std::max(62, end), "Col.");
    end = PutField(row, col, Decimal(CurCol).View());
    col = std::max(72, end + 1);
    if (AutoIndent)
        col = PutField(row, col, "AI") + 1;
    if (InsertMode)
        PutField(row, std::max(75, col), "INS");
}

} // namespace

void Redraw()
{
    MouseHide();
    DrawStatus();
    const LineRec* line = TopLine;
    for (int16_t row = static_cast<int16_t>(WinTop + 1); row <= WinBottom; ++row) {
        // Quirk: giving way to input leaves the mouse pointer hidden until a redraw completes.
        if (PollInput())
            return;
        DrawTextRow(row, line);
        if (line != nullptr)
            line = line->Next;
    }
    MouseShow();
}

void DrawWindowRows(int16_t firstRow)
{
    const LineRec* line = TopLine;
    for (int16_t row = static_cast<int16_t>(WinTop + 1); row <= WinBottom; ++row) {
        if (row >= firstRow)
            DrawTextRow(row, line);
        if (line != nullptr)
            line = line->Next;
    }
}

void DrawStatus()
{
    // A key asks for the status line three times (the prompt row cleared, the key done, the
    // window redrawn): one drawn from the same fields, whose cells still stand in the shadow
    // row and in video memory, is the same line and is left as it is.
    static StatusDrawnRec drawn;
    StatusFieldsRec now{LeftMargin, RightMargin, TotalFree(), CurLineNo, CurCol,
                        AutoIndent, InsertMode,  ScreenCols,  VideoSeg};
    const uint16_t* video = VideoCells(VideoSeg);
    if (drawn.Drawn && now == drawn.Fields && FileName == drawn.FileName &&
        StatusNotice == drawn.Notice &&
        std::memcmp(ShadowScreen[0], drawn.Cells, sizeof drawn.Cells) == 0 &&
        std::memcmp(video, drawn.Cells, sizeof drawn.Cells) == 0)
        return;
    static std::string row; // kept from call to call, as DrawTextRow's
    row.assign(ScreenCols, ' ');
    if (!StatusNotice.empty())
        PutField(row, 1, StatusNotice);
    else
        PutStatusFields(row);
    PutShadowRow(row, 1, NormalAttr);
    FlushShadowRow(1);
    drawn.Fields = now;
    drawn.FileName = FileName;
    drawn.Notice = StatusNotice;
    std::memcpy(drawn.Cells, ShadowScreen[0], sizeof drawn.Cells);
    drawn.Drawn = true;
}

void PutShadowRow(const std::string& s, int16_t row, uint8_t attr)
{
    if (!ValidRow(row))
        return;
    uint16_t* cells = ShadowScreen[row - 1];
    size_t n = std::min(s.size(), static_cast<size_t>(CellsPerRow));
    CellsOfChars(cells, s.data(), n, attr);
    std::fill(cells + n, cells + CellsPerRow, static_cast<uint16_t>(attr << 8 | ' '));
}

void FlushShadowRow(int16_t row)
{
    if (!ValidRow(row))
        return;
    uint16_t* video = VideoCells(VideoSeg) + (row - 1) * CellsPerRow;
    std::memcpy(video, ShadowScreen[row - 1], sizeof ShadowScreen[0]);
}

void StepLineNo(int16_t delta)
{
    CurLineNo += delta;
    DrawStatus();
}

void CountLineNo()
{
    if (CheckAbort())
        return;
    int32_t n = 0;
    if (CountLineNumber(CurLine, CheckAbort, &n))
        CurLineNo = n;
}

void AdjustLeftCol()
{
    if (CurCol > TextWidth && CurCol > LeftCol + TextWidth - 2)
        LeftCol = static_cast<int16_t>(CurCol - TextWidth + 1);
    if (CurCol < LeftCol)
        LeftCol = CurCol;
}
