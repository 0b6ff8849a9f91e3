#pragma once
// The program's heap: a fixed budget for the run, charged exactly what each
// allocation asks for (16 bytes a line record, Capacity + 1 a text buffer).
// Rules for callers:
// - HeapFree is given the size that HeapAlloc was given; the budget gets back
//   exactly that.
// - The budget is whole: the largest free block is all that is free.

#include <cstddef>
#include <cstdint>

constexpr int64_t DefaultHeapBudget = 16 * 1024 * 1024;

// Sets the budget (bytes) for a fresh run; every block still held is given back.
void HeapInit(int64_t budget);

// A block of size bytes for which the budget is charged `charge` bytes, for a
// record whose size here differs from what the budget counts. HeapFree's rule
// holds for both numbers.
[[nodiscard]] void* HeapAllocCharged(size_t size, size_t charge);
void HeapFreeCharged(void* block, size_t size, size_t charge);

// Null when the budget cannot pay for it. The memory is zeroed.
[[nodiscard]] inline void* HeapAlloc(size_t size)
{
    return HeapAllocCharged(size, size);
}
inline void HeapFree(void* block, size_t size)
{
    HeapFreeCharged(block, size, size);
}

int64_t LargestFreeBlock();
int64_t TotalFree();
int64_t HeapInUse();
int64_t HeapBudget();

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
