#include "shell/editor_state.h"

#include "alphabet/key_map.h"
#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "pc/program.h"
#include "shell/command_dispatch.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/line_edit.h"
#include "text/line_store.h"

LineRec* TopLine = nullptr;
LineRec* CurLine = nullptr;
int16_t CurRow = 1;
int16_t CurCol = 1;
int32_t CurLineNo = 0;
int16_t LeftCol = 1;

int16_t BodyRows = 24;
int16_t TextWidth = 80;
int16_t WinTop = 2;
int16_t WinBottom = 25;

bool InsertMode = true;
int16_t InsertCursor = 0;
int16_t OverwriteCursor = 0;
bool AutoIndent = false;
bool KeyboardShown = false;

int16_t LeftMargin = 1;
int16_t RightMargin = 80;
int16_t BellCol = 75;

int64_t MemReserve = StandardReserve;
LineRec* ScratchFirst = nullptr;
LineRec* ScratchLast = nullptr;

std::string FileName = "*NEW FILE*";
bool TextChanged = false;
bool QuitFlag = false;

bool RedrawNeeded = true;
bool EditorReady = false;

LineRec* BlockBegin = nullptr;
LineRec* BlockEnd = nullptr;
bool BlockHidden = true;
LineRec* MarkedLines[10] = {};

std::string PromptLine;
int16_t PromptCol = 1;
bool PromptActive = false;

std::string SearchText;
std::string ReplaceText;
std::string SearchOptions;

int16_t KeyHead = 0;
int16_t KeyTail = 0;
bool RightClickBegins = true;

uint16_t ShadowScreen[MaxScreenRows][CellsPerRow] = {};

namespace {

// The one empty line the text starts with. The reserve is there for the work that follows, so a
// heap too small to hold it besides this line still gets the line; a heap that cannot hold even
// the line cannot run the editor at all.
LineRec* FirstLine()
{
    LineRec* line = NewLine(15);
    if (line == nullptr) {
        MemReserve = 0;
        line = NewLine(15);
        MemReserve = StandardReserve;
    }
    if (line == nullptr) {
        WriteStdout("scrivel: the heap is too small to hold a line\n");
        ProgramExit(1);
    }
    return line;
}

} // namespace

void InitEditor()
{
    EditorReady = false;
    PromptActive = false;
    SearchText.clear();
    ReplaceText.clear();
    SearchOptions.clear();
    KeyHead = 0;
    KeyTail = 0;
    PromptCol = 1;
    RedrawNeeded = true;

    OverwriteCursor = LineCursor;
    InsertCursor = HalfCursor;
    SetCursorShape(InsertCursor);

    BlockBegin = nullptr;
    BlockEnd = nullptr;
    BlockHidden = true;
    QuitFlag = false;
    RightClickBegins = true;

    for (int row = 0; row < ScreenRows && row < MaxScreenRows; ++row) {
        for (uint16_t& cell : ShadowScreen[row])
            cell = 0x0E00;
    }

    BodyRows = static_cast<int16_t>(ScreenRows - 1);
    TextWidth = 80;

    ScratchFirst = nullptr;
    ScratchLast = nullptr;
    FileName = "*NEW FILE*";

    InsertMode = true;
    AutoIndent = false;
    KeyboardShown = false;

    WinTop = 2;
    WinBottom = static_cast<int16_t>(WinTop + BodyRows - 1);

    LeftMargin = 1;
    RightMargin = TextWidth;
    BellCol = static_cast<int16_t>(RightMargin - 5);

    CurRow = 1;
    CurCol = 1;
    CurLineNo = 0;
    LeftCol = 1;

    MemReserve = StandardReserve;
    TopLine = FirstLine();
    CurLine = TopLine;
    for (LineRec*& marked : MarkedLines)
        marked = nullptr;

    EditorReady = true;

    ClearPrompt();
    Redraw();
    // After the first drawing, so that a missing or bad key map sounds over a drawn screen.
    LoadKeyMap();
}

void EditKeyStep()
{
    KeyCode c = PopKey();
    if (c < 32 || c > 255 || c == DelCode)
        DispatchCommand(c);
    else
        TypeChar(TranslateChar(static_cast<uint8_t>(c)));
    // The status line follows every key, even before the window is redrawn.
    if (!PollInput())
        DrawStatus();
}

void IdleStep()
{
    AdjustLeftCol();
    if (!RedrawNeeded)
        return;
    RedrawNeeded = false;
    SetCursorPos(static_cast<uint8_t>(WinTop + CurRow), static_cast<uint8_t>(CurCol - LeftCol + 1));
    CountLineNo();
    MarkBlockLines();
    Redraw();
}
