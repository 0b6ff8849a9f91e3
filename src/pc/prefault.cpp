#include "pc/prefault.h"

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

uint8_t* Stretch = nullptr;
size_t StretchBytes = 0;
size_t PieceBytes = 0;
std::atomic<size_t> NextPiece{0};
// Set once every helper is made: making one maps its stack, which waits while another one
// faults pages in.
std::atomic<bool> Go{false};
pthread_t Helpers[MaxHelpers];
int HelperCount = 0;

void FaultPieces()
{
    for (;;) {
        size_t at = NextPiece.fetch_add(PieceBytes, std::memory_order_relaxed);
        if (at >= StretchBytes)
            return;
        // A kernel without MADV_POPULATE_WRITE leaves the pages to be faulted in by use.
        madvise(Stretch + at, std::min(PieceBytes, StretchBytes - at), MADV_POPULATE_WRITE);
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

void PrefaultStart(uint8_t* start, size_t bytes, size_t pieceBytes)
{
    PrefaultWait();
    Stretch = start;
    StretchBytes = bytes;
    PieceBytes = pieceBytes;
    NextPiece.store(0, std::memory_order_relaxed);
    size_t pieces = (bytes + pieceBytes - 1) / pieceBytes;
    int want = static_cast<int>(std::min<size_t>(pieces, MaxHelpers));
    want = std::min(want, SpareCpus());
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
