#pragma once
// The PC keyboard as the BIOS offers it: the keyboard buffer of character and
// scan code pairs (INT 16h), the shift flags (0040:0017) and the keyboard
// interrupt (INT 9), whose vector a program may take over.
// Rules for callers:
// - Devices feed keys only through KeyboardInterrupt, from one thread at a time.
// - INT 16h is meant for the program's keyboard hook, which runs inside that
//   interrupt; nothing else reads the buffer.

#include <atomic>
#include <cstdint>

// Shift-flag bits of 0040:0017.
constexpr uint8_t ShiftRight = 0x01;
constexpr uint8_t ShiftLeft = 0x02;
constexpr uint8_t ShiftCtrl = 0x04;
constexpr uint8_t ShiftAlt = 0x08;
constexpr uint8_t ShiftScrollLock = 0x10;
constexpr uint8_t ShiftNumLock = 0x20;
constexpr uint8_t ShiftCapsLock = 0x40;
constexpr uint8_t ShiftInsert = 0x80;

extern uint8_t BiosShiftFlags;

// INT 16h AH = 01h: true when a key waits; its word (scan code in the high
// byte, character in the low byte) in *key. AH = 00h takes it.
[[nodiscard]] bool BiosKeyAvailable(uint16_t* key);
uint16_t BiosReadKey();

// The INT 9 vector: called with the byte read from port 60h after the BIOS
// has decoded it. Null: only the BIOS handles the key.
// Atomic: the program takes the vector over and gives it back while a device's reader may be
// inside the interrupt.
using KeyboardVectorProc = void (*)(uint8_t scan);
extern std::atomic<KeyboardVectorProc> KeyboardVector;

// Device side. One key event: the port-60h scan byte (bit 7 set for a
// release), the word the BIOS buffers for it (0: none, as for shift keys and
// releases) and the shift flags after it. Raises the input interrupt.
void KeyboardInterrupt(uint8_t scan, uint16_t biosKey, uint8_t shiftFlags);

// Flow control between a device's reader and the program, for keys and mouse
// reports alike: a program that holds input in queues of its own sets
// InputHasRoom; the reader waits with WaitForInputRoom before it delivers the
// next event, and the program calls InputRoomMade whenever it takes an event
// out of its queues. Nothing typed is then lost to a full queue.
// WaitForInputRoom returns false, at once and from then on, once the device has
// called CancelInputRoomWait (it closes: the program takes no more events);
// ResumeInputRoomWait (and KeyboardReset) lets it wait again.
// The check is set and cleared by the program's thread while a reader may be asking it, so it
// is an atomic pointer; ask through InputRoomNow, which reads it once.
extern std::atomic<bool (*)()> InputHasRoom;
[[nodiscard]] bool InputRoomNow(); // true when no check is set
bool WaitForInputRoom();
void InputRoomMade();
void CancelInputRoomWait();
void ResumeInputRoomWait();

// Empties the BIOS buffer and forgets the vector (start of a run, tests).
void KeyboardReset();
