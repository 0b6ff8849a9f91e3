#pragma once
// The program's heap: a fixed budget for the run, charged exactly what each
// allocation asks for (16 bytes a line record, Capacity + 1 a text buffer).
// Rules for callers:
// - HeapFree is given the size that HeapAlloc was given; the budget gets back
//   exactly that.
// - The budget is whole: the largest free block is all that is free.

#include <cstddef>
#include <cstdint>
#include <sanitizer/asan_interface.h>

// The budget of a run: a million lines of 60 characters cost 80 MB, so it holds them and a copy
// of all of them. A line costs at least 32 bytes: at most 8,388,608 lines, seven digits, and at
// most 262,144 KB free, six. Nothing of it is touched before it is used.
constexpr int64_t DefaultHeapBudget = 256 * 1024 * 1024;

// Sets the budget (bytes) for a fresh run; every block still held is given back.
void HeapInit(int64_t budget);

// A block of size bytes for which the budget is charged `charge` bytes, for a
// record whose size here differs from what the budget counts. HeapFree's rule
// holds for both numbers.
[[nodiscard]] void* HeapAllocCharged(size_t size, size_t charge);
void HeapFreeCharged(void* block, size_t size, size_t charge);

// Small blocks (up to HeapSmallLimit bytes) come in size classes of HeapClassStep bytes. Under
// AddressSanitizer a poisoned gap of HeapRedZone bytes follows each of them.
constexpr size_t HeapClassStep = 16;
constexpr size_t HeapSmallLimit = 256;
constexpr int HeapClassCount = HeapSmallLimit / HeapClassStep;
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t HeapRedZone = 16;
#else
constexpr size_t HeapRedZone = 0;
#endif

// What the common case of an allocation reads and changes, so that it is taken inline: for each
// size class the run of fresh, zeroed blocks of one slab set aside for it (Next == End when it
// has none), and the budget not charged yet. Only the heap itself and HeapAlloc touch them.
struct HeapRunRec {
    uint8_t* Next; // the next block of the run
    uint8_t* End;  // no block of the run starts at or past End
};
extern HeapRunRec HeapRuns[HeapClassCount];
extern int64_t HeapUncharged;

// Null when the budget cannot pay for it. The memory is zeroed.
[[nodiscard]] inline void* HeapAlloc(size_t size)
{
    size_t cls = (size - 1) / HeapClassStep; // size 0 wraps round: not a small class
    if (cls < HeapClassCount && static_cast<int64_t>(size) <= HeapUncharged) {
        HeapRunRec* run = &HeapRuns[cls];
        uint8_t* block = run->Next;
        if (block < run->End) {
            run->Next = block + (cls + 1) * HeapClassStep + HeapRedZone;
            HeapUncharged -= static_cast<int64_t>(size);
            ASAN_UNPOISON_MEMORY_REGION(block, (cls + 1) * HeapClassStep);
            return block;
        }
    }
    return HeapAllocCharged(size, size);
}
inline void HeapFree(void* block, size_t size)
{
    HeapFreeCharged(block, size, size);
}

// The whole budget not charged: the largest free block is all that is free.
inline int64_t LargestFreeBlock()
{
    return HeapUncharged;
}
inline int64_t TotalFree()
{
    return HeapUncharged;
}
int64_t HeapInUse();
int64_t HeapBudget();

// About `bytes` of small blocks are wanted soon (a text is being read): the stocks they will
// need beyond those at hand, never more than the budget can pay for, are faulted in ahead on
// helper threads while the caller goes on. HeapExpectDone waits for them; HeapInit does too.
void HeapExpect(int64_t bytes);
void HeapExpectDone();

// The size bytes at block lie inside one small block the heap may have handed out (line
// records and text buffers are all small). Reads only the heap's own bookkeeping, allocates
// nothing and takes no lock, so a signal handler may ask it of a pointer it does not trust.
[[nodiscard]] bool HeapHolds(const void* block, size_t size);

// Every small block lies in one arena, so that 32 bits name any of them: a block's place is its
// distance from the arena's start in steps of 16 bytes (small blocks are 16-byte aligned), and
// place 0, the start of the first slab's header, names no block. Only a small block of this
// heap, or null, has a place. HeapInit ends every place (the arena is laid anew).
extern uint8_t* HeapArena;
constexpr uint32_t NoPlace = 0;

[[nodiscard]] inline uint32_t HeapPlaceOf(const void* block)
{
    if (block == nullptr)
        return NoPlace;
    return static_cast<uint32_t>(
        (reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(HeapArena)) >> 4);
}

[[nodiscard]] inline void* HeapBlockAt(uint32_t place)
{
    return place == NoPlace ? nullptr : HeapArena + (static_cast<uintptr_t>(place) << 4);
}
