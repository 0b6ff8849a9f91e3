#include "shell/key_queue.h"

#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "screen/video_init.h"
#include "screen/video_output.h"

#include <string>

KeyCode KeyQueue[KeyQueueSize] = {};
KeyCode (*TranslateEventHook)() = nullptr;
void (*KeyPushHook)() = nullptr;
void (*ScreenRowsHook)() = nullptr;

namespace {

void ShowBufferFull()
{
    bool shown = MouseShown;
    if (shown)
        MouseHide();
    SetCursorPos(1, 1);
    std::string row = "Buffer full???";
    row.resize(CellsPerRow, ' ');
    PutString(1, 1, 0x0E, row);
    if (shown)
        MouseShow();
}

} // namespace

void PushKey(KeyCode code)
{
    if ((KeyHead + 1) % KeyQueueSize == KeyTail) {
        // The message stays until the status row is next drawn; the code is lost.
        ShowBufferFull();
        NextInput();
        return;
    }
    if (KeyPushHook != nullptr)
        KeyPushHook();
    KeyQueue[KeyHead] = code;
    KeyHead = static_cast<int16_t>(KeyHead + 1 == KeyQueueSize ? 0 : KeyHead + 1);
}

KeyCode PopKey()
{
    KeyCode code = KeyQueue[KeyTail];
    KeyTail = static_cast<int16_t>(KeyTail + 1 == KeyQueueSize ? 0 : KeyTail + 1);
    // A notice on row 1 stands until the next key; the status line comes back at its drawing.
    StatusNotice.clear();
    return code;
}

void FlushKeys()
{
    KeyHead = KeyTail;
}

bool PollInput()
{
    if (ScreenRowsHook != nullptr && GetScreenRows() != ScreenRows)
        ScreenRowsHook();
    if (InputPending()) {
        NextInput();
        KeyCode code = TranslateEventHook != nullptr ? TranslateEventHook()
                       : CurEvent.Kind == EvKey      ? CurEvent.Key
                                                     : 0;
        if (code != 0)
            PushKey(code);
    }
    return KeyHead != KeyTail;
}

bool TakeTypedAhead(KeyCode& code)
{
    if (KeyHead == KeyTail)
        return false;
    code = PopKey();
    return true;
}

bool CheckAbort()
{
    return EditorReady ? PollInput() : false;
}
