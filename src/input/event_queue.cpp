#include "input/event_queue.h"

#include "input/mouse_driver.h"
#include "pc/machine/clock.h"
#include "pc/machine/heap.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/program.h"
#include "pc/machine/video.h"

#include <new>

namespace {

constexpr size_t EventQueueBytes = 1204;
static_assert(sizeof(EventRec) == 12, "an event is 12 bytes");
static_assert(sizeof(EventQueue) == EventQueueBytes, "a queue is 1204 bytes");
static_assert(std::atomic<int16_t>::is_always_lock_free, "queue indices need no lock");

// Shift-flag change that alone posts nothing: the Insert state bit.
constexpr uint8_t InsertStateBit = 0x80;
// Condition mask for the mouse handler: movement and both buttons' presses and releases.
// Movement and both buttons, and the wheel of the drivers that have one.
constexpr uint16_t MouseConditionMask = 31 | MouseWheelBit;

KeyboardVectorProc SavedKeyboardVector = nullptr;

int16_t NextIndex(int16_t index)
{
    return static_cast<int16_t>(index >= EventQueueSlots ? 1 : index + 1);
}

EventRec NoEvent()
{
    EventRec none = {};
    none.Kind = EvNone;
    none.Time = NoEventTime;
    return none;
}

EventQueue* NewQueue()
{
    void* block = HeapAlloc(EventQueueBytes);
    if (block == nullptr)
        return nullptr;
    auto* queue = new (block) EventQueue;
    queue->Read.store(1, std::memory_order_relaxed);
    queue->Write.store(1, std::memory_order_relaxed);
    return queue;
}

// Producer side: true when the slot after the write index is not the read index.
bool HasRoom(const EventQueue* queue)
{
    if (queue == nullptr)
        return true;
    int16_t next = NextIndex(queue->Write.load(std::memory_order_relaxed));
    return next != queue->Read.load(std::memory_order_acquire);
}

// Called by a device's reader before it delivers the next key or mouse report.
bool BothQueuesHaveRoom()
{
    std::lock_guard<std::mutex> gate(ProducerGate);
    return HasRoom(KeyEvents) && HasRoom(MouseEvents);
}

void PostKeyEvent(int16_t kind, int32_t time, EventRec body)
{
    body.Kind = kind;
    body.Time = time;
    PostEvent(KeyEvents, body);
}

} // namespace

std::mutex ProducerGate;
EventQueue* KeyEvents = nullptr;
EventQueue* MouseEvents = nullptr;
EventRec CurEvent = {};
int16_t PrevKind = 0;
int32_t PrevTime = 0;
// The event NextInput took last, as it classified it: the click steps pair with this one, so
// that what a caller does to CurEvent afterwards cannot break a click.
EventRec LastTaken = {};
uint8_t LastShift = 0;

void InitInput(int16_t width, int16_t rows)
{
    // Deliberate difference: the mouse is confined to the rows the BIOS reports, which on a
    // terminal may be more or fewer than the 25 the editor asks for.
    (void)rows;
    // Started again in the same run: take the old installation down first. After a fresh
    // machine the old queues went with its heap, and the vector is no longer ours.
    if (KeyboardVector == KeyboardHook)
        InputExit();

    LastShift = BiosShiftFlags;
    EventQueue* keys = NewQueue();
    EventQueue* mice = NewQueue();
    {
        std::lock_guard<std::mutex> gate(ProducerGate);
        KeyEvents = keys;
        MouseEvents = mice;
    }
    SavedKeyboardVector = KeyboardVector;
    KeyboardVector = KeyboardHook;

    MousePresent = MouseDriverReset();
    LastMouseCol = static_cast<uint8_t>(width + 1);
    if (MousePresent) {
        MouseWindow(1, static_cast<uint8_t>(width), 1, BiosScreenRows);
        LastMouseCol = MouseCellCol();
        LastMouseRow = MouseCellRow();
        MouseDriverSetHandler(MouseConditionMask, MouseHandler);
    }
    AddExitProc(InputExit);

    CurEvent = {};
    CurEvent.Kind = EvNone;
    CurEvent.Time = 0;
    PrevKind = EvNone;
    PrevTime = 0;
    LastTaken = {};
    MouseShown = false;
    InputHasRoom = BothQueuesHaveRoom;
}

bool InputPending()
{
    PresentIfDue();
    return PeekNextEvent().Kind != EvNone;
}

// The click steps: CurEvent, just taken, paired with the event taken before it.
static void Classify()
{
    int32_t dt = CurEvent.Time - PrevTime;
    if (dt > ClickTicks)
        return;
    // A click step pairs this event with the one taken just before it, so anything in between
    // (a move into another cell, a key, a shift change) breaks the click.
    switch (CurEvent.Kind) {
    case EvLeftUp:
        if (PrevKind == EvLeftDown)
            CurEvent.Kind = EvLeftClick;
        else if (PrevKind == EvLeftPress2)
            CurEvent.Kind = EvLeftDouble;
        break;
    case EvLeftDown:
        if (PrevKind == EvLeftClick)
            CurEvent.Kind = EvLeftPress2;
        break;
    case EvRightUp:
        if (PrevKind == EvRightDown)
            CurEvent.Kind = EvRightClick;
        else if (PrevKind == EvRightPress2)
            CurEvent.Kind = EvRightDouble;
        break;
    case EvRightDown:
        if (PrevKind == EvRightClick)
            CurEvent.Kind = EvRightPress2;
        break;
    default: break;
    }
}

void NextInput()
{
    PrevTime = LastTaken.Time;
    PrevKind = LastTaken.Kind;
    CurEvent = TakeNextEvent();
    Classify();
    LastTaken = CurEvent;
}

void WaitForInput(bool (*workWaits)())
{
    // The stamp is sampled before the queues are looked at: an interrupt that comes after the
    // look but before the halt has changed it, so the halt returns at once instead of sleeping
    // past the input it brought.
    uint32_t stamp = InputInterruptStamp();
    if (InputPending() || (workWaits != nullptr && workWaits()))
        return;
    HaltForInput(stamp, -1);
}

void PostEvent(EventQueue* queue, const EventRec& event)
{
    if (queue == nullptr)
        return;
    int16_t write = queue->Write.load(std::memory_order_relaxed);
    queue->Slots[write - 1] = event;
    int16_t next = NextIndex(write);
    // A full queue keeps its index: the event just stored is lost to the next one.
    if (next != queue->Read.load(std::memory_order_acquire))
        queue->Write.store(next, std::memory_order_release);
}

EventRec TakeEvent(EventQueue* queue)
{
    EventRec event = PeekEvent(queue);
    if (event.Kind == EvNone)
        return event;
    int16_t read = queue->Read.load(std::memory_order_relaxed);
    queue->Read.store(NextIndex(read), std::memory_order_release);
    InputRoomMade();
    return event;
}

EventRec PeekEvent(EventQueue* queue)
{
    if (queue == nullptr)
        return NoEvent();
    int16_t read = queue->Read.load(std::memory_order_relaxed);
    if (read == queue->Write.load(std::memory_order_acquire))
        return NoEvent();
    return queue->Slots[read - 1];
}

EventRec TakeNextEvent()
{
    for (;;) {
        EventRec mouse = PeekEvent(MouseEvents);
        EventRec key = PeekEvent(KeyEvents);
        if (mouse.Kind != EvNone || key.Kind != EvNone)
            return key.Time <= mouse.Time ? TakeEvent(KeyEvents) : TakeEvent(MouseEvents);
        WaitForInput(nullptr);
    }
}

EventRec PeekNextEvent()
{
    EventRec mouse = PeekEvent(MouseEvents);
    EventRec key = PeekEvent(KeyEvents);
    return key.Time <= mouse.Time ? key : mouse;
}

void KeyboardHook(uint8_t scan)
{
    if (SavedKeyboardVector != nullptr)
        SavedKeyboardVector(scan);
    std::lock_guard<std::mutex> gate(ProducerGate);
    if (KeyEvents != nullptr)
        KeyboardEvent(scan);
}

void KeyboardEvent(uint8_t scan)
{
    int32_t time = BiosTicks();
    EventRec body = {};
    uint16_t biosKey = 0;
    if (BiosKeyAvailable(&biosKey)) {
        biosKey = BiosReadKey();
        uint8_t ch = static_cast<uint8_t>(biosKey & 0xFF);
        body.Key = static_cast<KeyCode>(ch != 0 ? ch : 256 + (biosKey >> 8));
        // Quirk: LastShift is not brought up to date when a key is taken.
        PostKeyEvent(EvKey, time, body);
        return;
    }
    uint8_t shift = BiosShiftFlags;
    if (shift == LastShift) {
        if (scan < 128) {
            body.ScanCode = scan;
            body.ShiftFlags = shift;
            PostKeyEvent(EvRawKey, time, body);
        }
    } else if (shift > LastShift) {
        uint8_t changed = LastShift ^ shift;
        if (changed != InsertStateBit) {
            body.ShiftFlags = changed;
            PostKeyEvent(EvShift, time, body);
        }
    }
    LastShift = shift;
}

void InputExit()
{
    bool hooked = KeyboardVector == KeyboardHook;
    bool attached = KeyEvents != nullptr || MouseEvents != nullptr;
    if (!hooked && !attached)
        return;
    if (hooked) {
        MouseHide();
        (void)MouseDriverReset(); // also removes the handler
        KeyboardVector = SavedKeyboardVector;
    }
    SavedKeyboardVector = nullptr;
    InputHasRoom = nullptr;
    InputRoomMade(); // a reader waiting for room looks again and goes on
    EventQueue* keys = nullptr;
    EventQueue* mice = nullptr;
    {
        std::lock_guard<std::mutex> gate(ProducerGate);
        keys = KeyEvents;
        mice = MouseEvents;
        KeyEvents = nullptr;
        MouseEvents = nullptr;
    }
    // Without our hook in the vector the machine was started afresh under us, and its heap
    // took the queues with it.
    if (hooked) {
        HeapFree(keys, EventQueueBytes);
        HeapFree(mice, EventQueueBytes);
    }
}
