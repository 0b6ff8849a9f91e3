#pragma once
// A line record: its links, its buffer and its flags. The line store (text/line_store) makes,
// links and frees them; this header holds the record alone, so that the undo history's notes
// can read and mark records without the line store's procedures.

#include "pc/machine/heap.h"

#include <cstdint>

// Bit 0 of Flags: the line lies inside the shown block.
constexpr uint16_t BlockFlag = 1;
// Bits the undo history's open step sets on live records and clears when it closes, so that
// its walks over many lines ask the record instead of the table of notes: bit 1, the line was
// made during the step; bit 2, the line has a note of its old text.
constexpr uint16_t MadeFlag = 2;
constexpr uint16_t NotedFlag = 4;
// Heap cost of a record, for the memory estimates of the block commands; a line costs the heap
// LineRecBytes + Capacity + 1 bytes.
constexpr int LineRecBytes = 16;

// A field of a line record that holds a heap block by its place (32 bits, see HeapPlaceOf) and
// reads and is assigned as a plain pointer to it: a line record thus takes the 16 bytes the
// budget charges for it. Only null or a block of the heap may be stored.
template <typename T> class HeapLink {
public:
    HeapLink() = default;
    HeapLink(T* block) : Place(HeapPlaceOf(block)) {}
    HeapLink& operator=(T* block)
    {
        Place = HeapPlaceOf(block);
        return *this;
    }
    operator T*() const { return static_cast<T*>(HeapBlockAt(Place)); }
    T* operator->() const { return *this; }

private:
    uint32_t Place = NoPlace;
};

struct LineRec {
    HeapLink<LineRec> Next;       // null on the last line of a list
    HeapLink<LineRec> Prev;       // null on the first line
    HeapLink<const uint8_t> Text; // Text[0] the length, Text[1..Capacity] the characters
    uint16_t Flags;               // BlockFlag, and while a step is open MadeFlag, NotedFlag
    int16_t Capacity;             // 15, 31, ..., 255
};
static_assert(sizeof(LineRec) == LineRecBytes);

// Whether the open step made the line, a live line.
[[nodiscard]] inline bool MadeInStep(const LineRec* line)
{
    return (line->Flags & MadeFlag) != 0;
}
