#include "pc/machine/prefault.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

namespace {

// Beyond a few helpers the kernel's own locks make the faults no faster.
constexpr int MaxHelpers = 4;
constexpr size_t HelperStackBytes = 64 * 1024;
// Helpers that fault in pages under one page table wait for each other's lock: a piece is
// aligned to its size and never larger than what one page table maps, so that helpers at work
// on a long stretch each have their own; a short stretch is still shared out among them.
constexpr size_t MinPieceBytes = 256 * 1024;
constexpr size_t PageTableReach = 2 * 1024 * 1024;

uintptr_t StretchStart = 0;
uintptr_t StretchEnd = 0;
size_t PieceBytes = MinPieceBytes;
std::atomic<size_t> NextPiece{0};
// Set once every helper is made: making one maps its stack, which waits while another one
// faults pages in.
std::atomic<bool> Go{false};
pthread_t Helpers[MaxHelpers];
int HelperCount = 0;

void FaultPieces()
{
    uintptr_t base = StretchStart / PieceBytes * PieceBytes; // the first piece may be shorter
    for (;;) {
        size_t i = NextPiece.fetch_add(1, std::memory_order_relaxed);
        uintptr_t from = std::max(base + i * PieceBytes, StretchStart);
        if (from >= StretchEnd)
            return;
        uintptr_t to = std::min(base + (i + 1) * PieceBytes, StretchEnd);
        // A kernel without MADV_POPULATE_WRITE leaves the pages to be faulted in by use.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
}

void* Helper(void*)
{
    Go.wait(false, std::memory_order_acquire);
    FaultPieces();
    return nullptr;
}

// The CPUs this process may run on, less the caller's own.
int SpareCpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set) - 1;
}

} // namespace

void PrefaultStart(uint8_t* start, size_t bytes)
{
    PrefaultWait();
    StretchStart = reinterpret_cast<uintptr_t>(start);
    StretchEnd = StretchStart + bytes;
    NextPiece.store(0, std::memory_order_relaxed);
    int want = std::min(MaxHelpers, SpareCpus());
    PieceBytes = MinPieceBytes;
    while (PieceBytes < PageTableReach &&
           PieceBytes * static_cast<size_t>(std::max(want, 1)) < bytes)
        PieceBytes *= 2;
    size_t pieces = (StretchStart % PieceBytes + bytes + PieceBytes - 1) / PieceBytes;
    want = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(want, 0)), pieces));
    pthread_attr_t attr;
    bool attrOk = pthread_attr_init(&attr) == 0;
    if (attrOk)
        pthread_attr_setstacksize(&attr, HelperStackBytes);
    // The helpers take no signal: those are the main loop's and the input reader's.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    while (HelperCount < want &&
           pthread_create(&Helpers[HelperCount], attrOk ? &attr : nullptr, Helper, nullptr) == 0)
        ++HelperCount;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (attrOk)
        pthread_attr_destroy(&attr);
    Go.store(true, std::memory_order_release);
    Go.notify_all();
    if (HelperCount == 0)
        FaultPieces();
}

void PrefaultWait()
{
    while (HelperCount > 0)
        pthread_join(Helpers[--HelperCount], nullptr);
    Go.store(false, std::memory_order_relaxed);
}
