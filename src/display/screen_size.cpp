#include "display/screen_size.h"

#include "display/screen_view.h"
#include "input/mouse_driver.h"
#include "screen/video_init.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

#include <algorithm>

void FollowScreenRows()
{
    uint8_t shown = GetScreenRows();
    if (!EditorReady || shown == ScreenRows)
        return;
    auto rows = static_cast<uint8_t>(std::clamp<int>(shown, MinEditorRows, MaxScreenRows));
    if (rows == ScreenRows)
        return;
    uint8_t before = ScreenRows;
    ScreenRows = rows;
    BodyRows = static_cast<int16_t>(rows - 1);
    WinBottom = rows;
    // The cursor's line stays where it is on the screen, unless the window now ends above it:
    // then the text moves up under it until it stands on the last row.
    auto height = static_cast<int16_t>(WinBottom - WinTop);
    while (CurRow > height && TopLine != nullptr && TopLine->Next != nullptr) {
        TopLine = TopLine->Next;
        --CurRow;
    }
    MouseWindow(1, static_cast<uint8_t>(ScreenCols), 1, rows);
    if (rows > before) {
        bool pointer = MouseShown;
        MouseHide();
        DrawWindowRows(static_cast<int16_t>(std::max<int>(before + 1, WinTop + 1)));
        if (pointer)
            MouseShow();
    }
    RedrawNeeded = true;
}
