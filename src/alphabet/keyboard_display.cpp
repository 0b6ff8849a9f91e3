#include "alphabet/keyboard_display.h"

#include "alphabet/key_map.h"
#include "display/screen_view.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

void DrawKeyboard()
{
    FillRect(static_cast<uint8_t>(WinTop - 3), 1, 4, 80, KeyboardAttr, ' ');
    for (int j = 1; j <= KeyboardRowCount; ++j) {
        std::string row = TranslateString(KeyboardRows[j - 1]).substr(0, 80);
        PutString(static_cast<uint8_t>(WinTop - 4 + j), 1, KeyboardAttr, row);
    }
}

void ToggleKeyboard()
{
    KeyboardShown = !KeyboardShown;
    if (KeyboardShown) {
        WinTop = static_cast<int16_t>(WinTop + 4);
        DrawKeyboard();
    } else {
        WinTop = static_cast<int16_t>(WinTop - 4);
    }
    SyncTopLine();
    Redraw();
}
