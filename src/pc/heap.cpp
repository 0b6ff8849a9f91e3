#include "pc/heap.h"

#include <cstdlib>

namespace {

// Every block carries a hidden header that links it into the list of live
// blocks, so that a fresh run (HeapInit) can give back everything the last
// one held. The header is not charged against the budget.
struct BlockHeader {
    BlockHeader* Prev;
    BlockHeader* Next;
    size_t Size;
    size_t Pad; // keeps the block 16-byte aligned
};

int64_t Budget = DefaultHeapBudget;
int64_t InUse = 0;
BlockHeader* LiveBlocks = nullptr;

} // namespace

void HeapInit(int64_t budget)
{
    while (LiveBlocks != nullptr) {
        BlockHeader* next = LiveBlocks->Next;
        std::free(LiveBlocks);
        LiveBlocks = next;
    }
    Budget = budget > 0 ? budget : 0;
    InUse = 0;
}

void* HeapAlloc(size_t size)
{
    if (static_cast<int64_t>(size) > Budget - InUse)
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
    if (header == nullptr)
        return nullptr;
    header->Size = size;
    header->Next = LiveBlocks;
    if (LiveBlocks != nullptr)
        LiveBlocks->Prev = header;
    LiveBlocks = header;
    InUse += static_cast<int64_t>(size);
    return header + 1;
}

void HeapFree(void* block, size_t size)
{
    if (block == nullptr)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    (void)size; // the header knows; callers pass it to keep their own accounts honest
    if (header->Prev != nullptr)
        header->Prev->Next = header->Next;
    else
        LiveBlocks = header->Next;
    if (header->Next != nullptr)
        header->Next->Prev = header->Prev;
    InUse -= static_cast<int64_t>(header->Size);
    std::free(header);
}

int64_t LargestFreeBlock()
{
    return Budget - InUse;
}

int64_t TotalFree()
{
    return Budget - InUse;
}

int64_t HeapInUse()
{
    return InUse;
}

int64_t HeapBudget()
{
    return Budget;
}
