#include "files/directory.h"

#include "alphabet/keyboard_display.h"
#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/menu_engine.h"
#include "pc/dos/dos_file.h"
#include "screen/tones.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/key_reader.h"

#include <string>

namespace {

// Rows 3 to the row above the last hold the entries, five fields of 16 columns a row; the last
// row holds the paging line (on a 25-row screen: rows 3..24, 110 entries a page, row 25).
constexpr uint8_t ListTop = 3;
constexpr uint8_t PagingCentre = 39;
constexpr int FieldWidth = 16;
constexpr int FieldsPerRow = 5;
constexpr uint8_t DirectoryAttr = 0x0F; // bright white on black
constexpr uint8_t PagingAttr = 0x4F;    // bright white on red
constexpr int16_t MissingDirTone = 432;
// A field shows at most this many columns, so that a blank always parts two fields.
constexpr size_t FieldText = FieldWidth - 1;

constexpr char MoreLine[] = " -- MORE -- Press space bar or click mouse ";
constexpr char CloseLine[] = " Press space bar or click mouse ";

uint8_t PagingRow()
{
    return ScreenRows;
}

int EntriesPerPage()
{
    return (PagingRow() - ListTop) * FieldsPerRow;
}

// Rows 3 to the last, cleared before and after the listing.
void ClearListArea()
{
    FillRect(ListTop, 1, static_cast<uint8_t>(PagingRow() - ListTop + 1), CellsPerRow, NormalAttr,
             ' ');
}

// Takes keys typed ahead, then input events, until the space bar or a click (true: go on) or
// Esc (false: the listing ends); everything else is dropped.
bool WaitForUser()
{
    for (;;) {
        (void)WaitKey(KeyWait::Answer);
        if (CurEvent.Kind == EvKey && CurEvent.Key == ' ')
            return true;
        if (CurEvent.Kind == EvKey && CurEvent.Key == EscCode)
            return false;
        if (CurEvent.Kind == EvLeftClick || CurEvent.Kind == EvRightClick)
            return true;
    }
}

// The entry's 16-column field. A name longer than the field allows is cut and ends in "~", so
// that no two fields run together; every byte is shown as the glyph of its code.
std::string EntryField(const std::string& name, bool directory)
{
    size_t room = directory ? FieldText - 2 : FieldText;
    std::string shown = name;
    if (shown.size() > room)
        shown = shown.substr(0, room - 1) + "~";
    std::string field = directory ? "[" + shown + "]" : shown;
    field.resize(FieldWidth, ' ');
    return field;
}

bool IsDriveLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The one drive of this system.
bool DriveExists(char c)
{
    return c == 'c' || c == 'C';
}

} // namespace

void ListDirectory()
{
    if (MenuActive)
        CloseMenus();
    SetCursorShape(HiddenCursor);
    MouseMoveTo(4, 1);
    MouseHide();
    ClearListArea();
    DosSearchRec search{};
    bool found = DosFindFirst("*.*", DosAttrDirectory, &search);
    SetWritePos(ListTop, 1);
    int count = 0;
    while (found) {
        if (++count > EntriesPerPage()) {
            PutCentred(PagingRow(), PagingCentre, PagingAttr, MoreLine);
            if (!WaitForUser())
                break;
            ClearListArea();
            SetWritePos(ListTop, 1);
            count = 1;
        }
        bool directory = search.Attr == DosAttrDirectory;
        PutStringHere(directory ? DirectoryAttr : NormalAttr, EntryField(search.Name, directory));
        found = DosFindNext(&search);
    }
    if (found) {
        DosFindClose(&search); // Esc: the rest of the entries is not shown
    } else {
        PutCentred(PagingRow(), PagingCentre, PagingAttr, CloseLine);
        (void)WaitForUser();
    }
    ClearListArea();
    Redraw();
    if (KeyboardShown)
        DrawKeyboard();
    MouseMoveTo(3, 1);
    MouseShow();
    SetCursorShape(InsertMode ? InsertCursor : OverwriteCursor);
}

void ChangeDir()
{
    if (MenuActive)
        CloseMenus();
    ShowPrompt("Directory: ");
    std::string answer;
    ReadPromptLine(answer);
    if (answer.empty())
        return;
    bool ok;
    if (answer.size() >= 2 && answer[1] == ':' && IsDriveLetter(answer[0])) {
        // The drive alone makes its root current; with a path, that path on the drive.
        ok = DriveExists(answer[0]) && DosChDir(answer.size() == 2 ? answer + "\\" : answer);
    } else {
        ok = DosChDir(answer);
    }
    if (!ok)
        FallingTone(MissingDirTone);
}
