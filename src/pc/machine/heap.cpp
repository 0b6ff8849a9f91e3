#include "pc/machine/heap.h"

#include "pc/machine/prefault.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

// Two kinds of block. Small ones (up to SmallLimit bytes: line records and buffers) come from
// slabs, one size class for every 16 bytes, with no header: a block's slab is found by
// rounding its address down, and the slab knows its class. A slab that falls empty can serve
// any class next. Larger blocks get their own calloc chunk behind a hidden header that links
// it into the list of live blocks. HeapInit gives back every slab and every large block at
// once. Neither the slabs' headers nor the large blocks' headers are charged against the
// budget.

uint8_t* HeapArena = nullptr;
HeapRunRec HeapRuns[HeapClassCount] = {};
int64_t HeapUncharged = DefaultHeapBudget;

namespace {

constexpr size_t ClassStep = HeapClassStep;
constexpr size_t SmallLimit = HeapSmallLimit;
constexpr int ClassCount = HeapClassCount;

// Slabs are SlabBytes long and aligned to SlabBytes; they are cut from stocks of
// SlabsPerStock slabs that are mapped at once (untouched, they cost no memory).
constexpr size_t SlabBytes = 64 * 1024;
constexpr size_t SlabsPerStock = 32;

// Under AddressSanitizer a poisoned gap follows every small block, and free blocks are
// poisoned too, so that writing past a line buffer is caught as it is in a malloc chunk.
// LeakSanitizer does not look into slabs: no small block may hold the only pointer to memory
// from malloc.
constexpr size_t RedZone = HeapRedZone;

// At the start of every slab. A slab with room is on its class's list; a slab that is full is
// on no list until a block of it comes back. While a run of its fresh blocks is set aside in
// HeapRuns, Fresh and Live do not count what the run handed out: the run is ended, and they
// are brought up to date, before anything else looks at the slab.
struct Slab {
    Slab* Prev;
    Slab* Next;
    void* FreeBlocks; // blocks given back, chained through their first bytes
    uint8_t* Fresh;   // the first block never handed out
    uint8_t* End;     // no block starts at or past End
    uint32_t Live;    // blocks handed out
    int Class;        // the size class its blocks are of
    bool Listed;
    bool Used; // the slab served before, so its fresh blocks are not zero
};
constexpr size_t SlabHeaderBytes = 64;
static_assert(sizeof(Slab) <= SlabHeaderBytes);

struct LargeHeader { // 16 bytes: the block after it stays 16-byte aligned
    LargeHeader* Prev;
    LargeHeader* Next;
};

// A growing array of addresses (malloc'd: the heap cannot serve itself).
struct AddressStack {
    uint8_t** Items;
    size_t Count;
    size_t Room;
};

// Slabs taken from stocks since HeapInit, and how many of the first take their pages as they
// are touched.
size_t SlabsMapped = 0;
constexpr size_t SlabsFaultedByPage = 8;
// HeapExpect: less than this is not worth helper threads (some 50 us to make each).
constexpr size_t MinExpectBytes = 8 * SlabBytes;

constexpr size_t StockBytes = SlabsPerStock * SlabBytes;
// The arena: one stretch of address space, reserved without access when the first stock is
// wanted, from which the stocks are cut one after the other (each made accessible as it is
// taken), so that a block's place fits 32 bits. Its size follows the budget: far more than the
// budget can fill, however the slabs are shared out; past the most that 32 bits can name, no
// more.
constexpr size_t MinArenaBytes = size_t{256} << 20;
constexpr size_t MaxArenaBytes = size_t{1} << 36;
constexpr size_t ArenaPerBudget = 16;
constexpr size_t MinArenaStocks = 1;
size_t ArenaBytes = 0; // reserved; 0 before the first stock
size_t StocksTaken = 0;
size_t StocksReady = 0; // made accessible: those taken, and those HeapExpect made ready ahead

int64_t Budget = DefaultHeapBudget; // what is charged is Budget - HeapUncharged
LargeHeader* LiveLarge = nullptr;
Slab* WithRoom[ClassCount] = {};
Slab* RunSlab[ClassCount] = {}; // the slab whose fresh blocks HeapRuns holds, or null
uint8_t* Stock = nullptr;       // the next slab of the current stock
size_t StockLeft = 0;           // slabs left in it
// Slabs that fell empty, for the next slab of any class. They keep their pages, as memory
// given back to malloc mostly does: a text loaded after another one reuses the memory of the
// first instead of faulting in new pages. What the program holds is thus bounded by the most
// it ever held at once, and HeapInit gives it all back.
AddressStack EmptySlabs = {};

bool Push(AddressStack* stack, uint8_t* address)
{
    if (stack->Count == stack->Room) {
        size_t room = stack->Room == 0 ? 16 : stack->Room * 2;
        auto* grown = static_cast<uint8_t**>(std::realloc(stack->Items, room * sizeof(uint8_t*)));
        if (grown == nullptr)
            return false;
        stack->Items = grown;
        stack->Room = room;
    }
    stack->Items[stack->Count++] = address;
    return true;
}

int ClassOf(size_t size)
{
    return size == 0 ? 0 : static_cast<int>((size - 1) / ClassStep);
}

size_t Stride(int cls)
{
    return (static_cast<size_t>(cls) + 1) * ClassStep + RedZone;
}

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(SlabBytes - 1));
}

size_t ArenaBytesFor(int64_t budget)
{
    size_t want = MinArenaBytes;
    if (budget > 0 && static_cast<size_t>(budget) < MaxArenaBytes / ArenaPerBudget)
        want = std::max(want, static_cast<size_t>(budget) * ArenaPerBudget);
    else if (budget > 0)
        want = MaxArenaBytes;
    return (want + StockBytes - 1) / StockBytes * StockBytes;
}

// The arena, aligned to a stock: reserved that much larger, then trimmed. Where the address
// space is limited (ulimit -v), a smaller one, down to one stock.
bool ReserveArena()
{
    void* raw = MAP_FAILED;
    size_t want = ArenaBytesFor(Budget);
    for (;;) {
        raw = mmap(nullptr, want + StockBytes, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw != MAP_FAILED)
            break;
        if (want <= MinArenaStocks * StockBytes)
            return false;
        want = std::max(want / 2 / StockBytes, MinArenaStocks) * StockBytes;
    }
    auto* start = static_cast<uint8_t*>(raw);
    auto* aligned = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(start) + StockBytes - 1) & ~(StockBytes - 1));
    size_t head = static_cast<size_t>(aligned - start);
    if (head > 0)
        munmap(start, head);
    munmap(aligned + want, StockBytes - head);
    HeapArena = aligned;
    ArenaBytes = want;
    StocksTaken = 0;
    return true;
}

// The next stock of the arena. The first one's pages cost nothing until a slab of it is
// taken. Every stock after it is mapped whole by one call: a long text then costs the kernel
// one call a stock instead of thousands of faults (or one a slab), and at most the last stock
// is resident beyond its use. It is mapped in small pages, not as a huge page: the kernel hands
// back small pages from those just freed, where a huge page is often fresh memory that a
// virtual machine's host has still to back and the kernel to clear, which made a long load
// slower in most runs and much slower in some.
bool MapStock()
{
    if (ArenaBytes == 0 && !ReserveArena())
        return false;
    if ((StocksTaken + 1) * StockBytes > ArenaBytes)
        return false;
    uint8_t* stock = HeapArena + StocksTaken * StockBytes;
    if (StocksTaken == StocksReady) {
        if (mprotect(stock, StockBytes, PROT_READ | PROT_WRITE) != 0)
            return false;
        if (StocksTaken > 0) {
            madvise(stock, StockBytes, MADV_NOHUGEPAGE);
            madvise(stock, StockBytes, MADV_POPULATE_WRITE);
        }
        ++StocksReady;
    }
    ++StocksTaken;
    Stock = stock;
    StockLeft = SlabsPerStock;
    return true;
}

void LinkSlab(int cls, Slab* slab)
{
    slab->Prev = nullptr;
    slab->Next = WithRoom[cls];
    if (slab->Next != nullptr)
        slab->Next->Prev = slab;
    WithRoom[cls] = slab;
    slab->Listed = true;
}

void UnlinkSlab(int cls, Slab* slab)
{
    if (slab->Prev != nullptr)
        slab->Prev->Next = slab->Next;
    else
        WithRoom[cls] = slab->Next;
    if (slab->Next != nullptr)
        slab->Next->Prev = slab->Prev;
    slab->Prev = nullptr;
    slab->Next = nullptr;
    slab->Listed = false;
}

// Out of line, so that the common path of an allocation stays short.
[[gnu::noinline]] Slab* NewSlab(int cls)
{
    uint8_t* base;
    bool used = EmptySlabs.Count > 0;
    if (used) {
        base = EmptySlabs.Items[--EmptySlabs.Count];
    } else {
        if (StockLeft == 0 && !MapStock())
            return nullptr;
        base = Stock;
        Stock += SlabBytes;
        --StockLeft;
        // In the first stock, past the first few slabs (a small text's), one call maps a
        // slab's pages at once, cheaper than a page fault for each; the first ones take only
        // the pages they use. The later stocks were mapped whole. A kernel that cannot do it
        // maps them as they are first touched.
        if (++SlabsMapped > SlabsFaultedByPage && SlabsMapped <= SlabsPerStock)
            madvise(base, SlabBytes, MADV_POPULATE_WRITE);
    }
    auto* slab = reinterpret_cast<Slab*>(base);
    slab->Used = used;
    slab->Class = cls;
    slab->FreeBlocks = nullptr;
    slab->Fresh = base + SlabHeaderBytes;
    slab->End = base + SlabHeaderBytes + (SlabBytes - SlabHeaderBytes) / Stride(cls) * Stride(cls);
    slab->Live = 0;
    ASAN_POISON_MEMORY_REGION(slab->Fresh, static_cast<size_t>(base + SlabBytes - slab->Fresh));
    LinkSlab(cls, slab);
    return slab;
}

// Small blocks are a few times 16 bytes, too short for a general memset to start up.
void ZeroBlock(void* block, size_t bytes)
{
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < bytes; i += ClassStep)
        std::memset(p + i, 0, ClassStep);
}

// Every case of a small block: a slab to be begun, a block given back, a slab that served
// before, the last block of a slab.
[[gnu::noinline]] void* TakeSmall(int cls)
{
    size_t bytes = Stride(cls) - RedZone;
    Slab* slab = WithRoom[cls];
    if (slab == nullptr && (slab = NewSlab(cls)) == nullptr)
        return nullptr;
    void* block;
    if (slab->FreeBlocks != nullptr) {
        block = slab->FreeBlocks;
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        std::memcpy(&slab->FreeBlocks, block, sizeof(void*));
        ZeroBlock(block, bytes);
    } else {
        block = slab->Fresh;
        slab->Fresh += Stride(cls);
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        if (slab->Used)
            ZeroBlock(block, bytes);
    }
    ++slab->Live;
    if (slab->FreeBlocks == nullptr && slab->Fresh >= slab->End)
        UnlinkSlab(cls, slab);
    return block;
}

// The class's run ends: its slab counts what the run handed out again.
void EndRun(int cls)
{
    Slab* slab = RunSlab[cls];
    if (slab == nullptr)
        return;
    HeapRunRec* run = &HeapRuns[cls];
    slab->Live += static_cast<uint32_t>(static_cast<size_t>(run->Next - slab->Fresh) / Stride(cls));
    slab->Fresh = run->Next;
    *run = {};
    RunSlab[cls] = nullptr;
    if (slab->FreeBlocks == nullptr && slab->Fresh >= slab->End)
        UnlinkSlab(cls, slab);
}

// The fresh blocks of the class's first slab with room are set aside as its run, when no
// block given back waits there to be taken first. A slab that served before is zeroed first,
// all at once.
void StartRun(int cls)
{
    Slab* slab = WithRoom[cls];
    if (slab == nullptr || slab->FreeBlocks != nullptr || slab->Fresh >= slab->End)
        return;
    if (slab->Used) {
        auto bytes = static_cast<size_t>(slab->End - slab->Fresh);
        ASAN_UNPOISON_MEMORY_REGION(slab->Fresh, bytes);
        std::memset(slab->Fresh, 0, bytes);
        ASAN_POISON_MEMORY_REGION(slab->Fresh, bytes);
        slab->Used = false;
    }
    HeapRuns[cls] = {slab->Fresh, slab->End};
    RunSlab[cls] = slab;
}

// The next block of the class's run; null when it has none.
void* TakeFromRun(int cls)
{
    HeapRunRec* run = &HeapRuns[cls];
    uint8_t* block = run->Next;
    if (block >= run->End)
        return nullptr;
    run->Next = block + Stride(cls);
    ASAN_UNPOISON_MEMORY_REGION(block, Stride(cls) - RedZone);
    return block;
}

// A small block when the class's run has none: the run ends, and a new one begins where it
// can; otherwise a block given back, or the first of a new slab, and then a run.
[[gnu::noinline]] void* TakeSmallBlock(int cls)
{
    EndRun(cls);
    StartRun(cls);
    void* block = TakeFromRun(cls);
    if (block != nullptr)
        return block;
    block = TakeSmall(cls);
    if (block != nullptr)
        StartRun(cls);
    return block;
}

[[gnu::noinline]] void* TakeLarge(size_t size)
{
    auto* header = static_cast<LargeHeader*>(std::calloc(1, sizeof(LargeHeader) + size));
    if (header == nullptr)
        return nullptr;
    header->Next = LiveLarge;
    if (LiveLarge != nullptr)
        LiveLarge->Prev = header;
    LiveLarge = header;
    return header + 1;
}

// The slab's own class decides where the block goes, so that a wrong size given to HeapFree
// can only put the accounts wrong, never the slabs.
void GiveBackSmall(void* block)
{
    Slab* slab = SlabOf(block);
    int cls = slab->Class;
    if (RunSlab[cls] == slab)
        EndRun(cls);
    std::memcpy(block, &slab->FreeBlocks, sizeof(void*));
    ASAN_POISON_MEMORY_REGION(block, Stride(cls) - RedZone);
    slab->FreeBlocks = block;
    --slab->Live;
    if (!slab->Listed)
        LinkSlab(cls, slab);
    // An empty slab goes to the empty ones unless it is the only one of its class with room,
    // which stays with its class.
    if (slab->Live == 0 && (slab->Prev != nullptr || slab->Next != nullptr) &&
        Push(&EmptySlabs, reinterpret_cast<uint8_t*>(slab)))
        UnlinkSlab(cls, slab);
}

} // namespace

void HeapInit(int64_t budget)
{
    PrefaultWait();
    while (LiveLarge != nullptr) {
        LargeHeader* next = LiveLarge->Next;
        std::free(LiveLarge);
        LiveLarge = next;
    }
    if (ArenaBytes > 0) {
        ASAN_UNPOISON_MEMORY_REGION(HeapArena, StocksTaken * StockBytes);
        munmap(HeapArena, ArenaBytes);
    }
    HeapArena = nullptr;
    ArenaBytes = 0;
    StocksTaken = 0;
    StocksReady = 0;
    EmptySlabs.Count = 0;
    for (Slab*& slab : WithRoom)
        slab = nullptr;
    for (Slab*& slab : RunSlab)
        slab = nullptr;
    for (HeapRunRec& run : HeapRuns)
        run = {};
    Stock = nullptr;
    StockLeft = 0;
    SlabsMapped = 0;
    Budget = budget > 0 ? budget : 0;
    HeapUncharged = Budget;
}

void* HeapAllocCharged(size_t size, size_t charge)
{
    if (static_cast<int64_t>(charge) > HeapUncharged)
        return nullptr;
    void* block;
    if (size <= SmallLimit) {
        int cls = ClassOf(size);
        block = TakeFromRun(cls);
        if (block == nullptr && (block = TakeSmallBlock(cls)) == nullptr)
            return nullptr;
    } else {
        block = TakeLarge(size);
        if (block == nullptr)
            return nullptr;
    }
    HeapUncharged -= static_cast<int64_t>(charge);
    return block;
}

void HeapFreeCharged(void* block, size_t size, size_t charge)
{
    if (block == nullptr)
        return;
    HeapUncharged += static_cast<int64_t>(charge);
    if (size <= SmallLimit) {
        GiveBackSmall(block);
        return;
    }
    LargeHeader* header = static_cast<LargeHeader*>(block) - 1;
    if (header->Prev != nullptr)
        header->Prev->Next = header->Next;
    else
        LiveLarge = header->Next;
    if (header->Next != nullptr)
        header->Next->Prev = header->Prev;
    std::free(header);
}

void HeapExpect(int64_t bytes)
{
    PrefaultWait();
    bytes = std::min(bytes, HeapUncharged);
    // The empty slabs are resident, and so are the stocks made ready before.
    int64_t need = bytes - static_cast<int64_t>(EmptySlabs.Count * SlabBytes +
                                                (StocksReady - StocksTaken) * StockBytes);
    if (need < static_cast<int64_t>(MinExpectBytes) || (ArenaBytes == 0 && !ReserveArena()))
        return;
    // The rest of the current stock, as far as it is needed, and the stocks after it: one
    // stretch, which the slabs are taken from in order. Its slabs need no call of their own.
    size_t rest = std::min(StockLeft * SlabBytes, static_cast<size_t>(need));
    need -= static_cast<int64_t>(rest);
    SlabsMapped = SlabsPerStock;
    size_t stocks = (static_cast<size_t>(std::max<int64_t>(need, 0)) + StockBytes - 1) / StockBytes;
    stocks = std::min(stocks, ArenaBytes / StockBytes - StocksReady);
    uint8_t* first = HeapArena + StocksReady * StockBytes;
    if (stocks > 0 && mprotect(first, stocks * StockBytes, PROT_READ | PROT_WRITE) == 0) {
        madvise(first, stocks * StockBytes, MADV_NOHUGEPAGE);
        StocksReady += stocks;
    } else {
        stocks = 0;
    }
    uint8_t* start = rest > 0 ? Stock : first;
    uint8_t* end = stocks > 0 ? first + stocks * StockBytes : Stock + rest;
    if (end > start)
        PrefaultStart(start, static_cast<size_t>(end - start));
}

void HeapExpectDone()
{
    PrefaultWait();
}

int64_t HeapInUse()
{
    return Budget - HeapUncharged;
}

int64_t HeapBudget()
{
    return Budget;
}

bool HeapHolds(const void* block, size_t size)
{
    auto p = reinterpret_cast<uintptr_t>(block);
    auto start = reinterpret_cast<uintptr_t>(HeapArena);
    size_t taken = StocksTaken * StockBytes;
    if (HeapArena == nullptr || size == 0 || size > SmallLimit + RedZone)
        return false;
    if (p < start || p - start >= taken || taken > ArenaBytes)
        return false;
    // Inside a slab, after its header and not across its end.
    size_t at = (p - start) % SlabBytes;
    return at >= SlabHeaderBytes && at + size <= SlabBytes;
}
