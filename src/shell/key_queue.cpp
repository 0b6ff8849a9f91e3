#include "shell/key_queue.h"

#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "screen/video_init.h"
#include "screen/video_output.h"

#include <string>

KeyCode KeyQueue[KeyQueueSize] = {};
EventRec WaitingEvents[WaitingEventsSize] = {};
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

int16_t NextSlot(int16_t i, int size)
{
    return static_cast<int16_t>(i + 1 == size ? 0 : i + 1);
}

bool CanGiveKey(const EventRec& event)
{
    return event.Kind != EvMove && event.Kind != EvNone;
}

// Translates the oldest waiting event: CurEvent becomes it, and its codes go into the queue.
void TranslateWaitingEvent()
{
    EventRec event;
    if (!TakeWaitingEvent(event))
        return;
    CurEvent = event;
    KeyCode code = TranslateEventHook != nullptr ? TranslateEventHook()
                   : CurEvent.Kind == EvKey      ? CurEvent.Key
                                                 : 0;
    if (code != 0)
        PushKey(code);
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
    if (KeyHead == KeyTail && !KeyReady())
        return 0;
    KeyCode code = KeyQueue[KeyTail];
    KeyTail = NextSlot(KeyTail, KeyQueueSize);
    // A notice on row 1 stands until the next key; the status line comes back at its drawing.
    StatusNotice.clear();
    return code;
}

void FlushKeys()
{
    KeyHead = KeyTail;
    EventHead = EventTail;
    KeyIndexState.KeyEventsWaiting = 0;
}

bool PollInput()
{
    if (ScreenRowsHook != nullptr && GetScreenRows() != ScreenRows)
        ScreenRowsHook();
    if (NextSlot(EventHead, WaitingEventsSize) == EventTail && InputPending()) {
        // As many events wait as the queue has room for: this one is lost, as a key is on a
        // full queue, and the message stands until the next event, which is swallowed too.
        EventRec keep = CurEvent;
        NextInput();
        ShowBufferFull();
        NextInput();
        CurEvent = keep;
    } else if (InputPending()) {
        EventRec keep = CurEvent;
        NextInput();
        WaitingEvents[EventHead] = CurEvent;
        EventHead = NextSlot(EventHead, WaitingEventsSize);
        if (CanGiveKey(CurEvent))
            ++KeyIndexState.KeyEventsWaiting;
        CurEvent = keep;
    }
    return KeyHead != KeyTail || KeyIndexState.KeyEventsWaiting > 0;
}

bool KeyReady()
{
    while (KeyHead == KeyTail) {
        if (!EventsWaiting())
            (void)PollInput();
        if (!EventsWaiting())
            return false;
        TranslateWaitingEvent();
    }
    return true;
}

bool EventsWaiting()
{
    return EventHead != EventTail;
}

bool TakeWaitingEvent(EventRec& event)
{
    if (!EventsWaiting())
        return false;
    event = WaitingEvents[EventTail];
    EventTail = NextSlot(EventTail, WaitingEventsSize);
    if (CanGiveKey(event))
        --KeyIndexState.KeyEventsWaiting;
    return true;
}

void NextAnswer()
{
    if (KeyHead != KeyTail) {
        KeyCode code = KeyQueue[KeyTail];
        KeyTail = NextSlot(KeyTail, KeyQueueSize);
        CurEvent = {};
        CurEvent.Kind = code == LeftClickCode ? EvLeftClick : EvKey;
        if (code != LeftClickCode)
            CurEvent.Key = code;
        return;
    }
    EventRec event;
    if (TakeWaitingEvent(event)) {
        CurEvent = event;
        return;
    }
    NextInput();
}

bool CheckAbort()
{
    return EditorReady ? PollInput() : false;
}
