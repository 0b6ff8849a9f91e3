#pragma once
// The input event library: two time-stamped event queues (keyboard, mouse), the keyboard hook
// and the recognition of clicks and double clicks. Rules for callers:
// - Only the keyboard hook posts to KeyEvents and only the mouse handler to MouseEvents; the
//   main loop is the only consumer.
// - Classified kinds (negative) are produced only by NextInput and appear only in CurEvent.
// - Rows and columns of mouse events: Row and Col are 1-based and are what the editor reads.

#include "input/key_codes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// Event kinds: raw kinds are powers of two, classified kinds negative, 0 no event.
constexpr int16_t EvNone = 0;
constexpr int16_t EvMove = 1;
constexpr int16_t EvLeftDown = 2;
constexpr int16_t EvLeftUp = 4;
constexpr int16_t EvRightDown = 8;
constexpr int16_t EvRightUp = 16;
constexpr int16_t EvWheel = 128; // the wheel turned (an extension: the PC's mouse has none)
constexpr int16_t EvKey = 256;
constexpr int16_t EvRawKey = 512;
constexpr int16_t EvShift = 1024;
constexpr int16_t EvLeftClick = -1;
constexpr int16_t EvLeftPress2 = -2;
constexpr int16_t EvLeftDouble = -3;
constexpr int16_t EvRightClick = -4;
constexpr int16_t EvRightPress2 = -5;
constexpr int16_t EvRightDouble = -6;

// Longest interval, in timer ticks, between the two events of a click step (about 0.44 s).
constexpr int16_t ClickTicks = 8;
// Slots of an event queue; one is always free, so a queue holds at most 99 events.
constexpr int EventQueueSlots = 100;
// Time of the empty answer of TakeEvent and PeekEvent, so a real event is always earlier.
constexpr int32_t NoEventTime = 2147483647;

// One event: 12 bytes, as the queues have always held them. The data fields share their six
// bytes, so only the ones of the event's kind mean something; Time comes after them so that
// the record needs no padding.
struct EventRec {
    int16_t Kind; // Ev... kind, 0: no event
    union {
        KeyCode Key; // EvKey: character code, or 256 + scan code when the character is 0
        struct {
            uint8_t ScanCode;   // EvRawKey: scan code read from the keyboard port
            uint8_t ShiftFlags; // EvRawKey: BIOS shift flags; EvShift: the bits that changed
        };
        struct {
            uint8_t MouseRow0; // mouse kinds: cell row, 0-based
            uint8_t MouseCol0; // mouse kinds: cell column, 0-based
            uint8_t MouseRow;  // mouse kinds: cell row, 1-based
            uint8_t MouseCol;  // mouse kinds: cell column, 1-based
            uint8_t Buttons;   // mouse kinds: button state reported by the driver
            int8_t Wheel;      // EvWheel: steps, positive toward the user (down)
        };
    };
    int32_t Time; // BIOS tick count when recorded, 18.2 a second
};

// A circular queue of 1204 bytes: empty when Read = Write; the slot at Write is always free.
// One producer and one consumer, without locks: the producer fills the slot at Write and then
// publishes Write (release); the consumer reads Write (acquire), copies the slot at Read and
// then publishes Read (release). Neither writes the other's index.
struct EventQueue {
    std::atomic<int16_t> Read;       // 1..EventQueueSlots, written only by the consumer
    std::atomic<int16_t> Write;      // 1..EventQueueSlots, written only by the producer
    EventRec Slots[EventQueueSlots]; // slot i (1..EventQueueSlots) is Slots[i - 1]
};

// Held by a producer (the keyboard hook, the mouse handler) while it posts, and by InitInput and
// InputExit while they attach or detach the queues, so that no queue is freed under a device's
// reader. The consumer never takes it.
extern std::mutex ProducerGate;
extern EventQueue* KeyEvents;   // written only by the keyboard hook; null before InitInput
extern EventQueue* MouseEvents; // written only by the mouse handler; null before InitInput
extern EventRec CurEvent;       // the event last returned by NextInput, after classification
extern int16_t PrevKind;        // classified kind of the event before CurEvent
extern int32_t PrevTime;        // time of the event before CurEvent
extern uint8_t LastShift;       // BIOS shift flags last seen by the keyboard hook

// Allocates the queues, hooks the keyboard, detects the mouse and installs InputExit. The mouse
// is confined to columns 1..width and to the rows the video BIOS reports.
void InitInput(int16_t width, int16_t rows);
// Presents the screen when it is due, then looks whether an event waits.
[[nodiscard]] bool InputPending();
// Waits for the next event of either queue and leaves it, classified, in CurEvent.
void NextInput();
// Sleeps until the next input interrupt (a key, the mouse, pasted text), unless an event waits
// already or workWaits (null: nothing else) tells of work the caller has queued elsewhere, such
// as key codes or pasted text. Every loop that waits for the user sleeps here.
void WaitForInput(bool (*workWaits)());
// A full queue keeps its index: the event stored is overwritten by the next one.
void PostEvent(EventQueue* queue, const EventRec& event);
// Kind 0 and NoEventTime when the queue is empty.
[[nodiscard]] EventRec TakeEvent(EventQueue* queue);
[[nodiscard]] EventRec PeekEvent(EventQueue* queue);
// Waits without time-out; the earlier of the two queues' heads wins, the keyboard on a tie.
[[nodiscard]] EventRec TakeNextEvent();
// Kind 0 when both queues are empty.
[[nodiscard]] EventRec PeekNextEvent();
// Keyboard interrupt handler, installed as KeyboardVector: the BIOS has decoded the key; passes
// the scan code on to the vector it replaced, then KeyboardEvent(scan).
void KeyboardHook(uint8_t scan);
// Posts EvKey, EvRawKey or EvShift for one keyboard interrupt with the scan code read.
void KeyboardEvent(uint8_t scan);
// Exit procedure: hides and resets the mouse, restores the keyboard vector, frees the queues.
// Safe to call again and before InitInput.
void InputExit();
