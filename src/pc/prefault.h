#pragma once
// Faulting in memory ahead of its use, on helper threads. The kernel hands out and clears
// small pages one at a time, a few microseconds each; pieces that lie in page tables of their
// own (2 MiB apart) are faulted in side by side, while the caller goes on with its work.
// Rules for callers:
// - Between PrefaultStart and PrefaultWait the range stays mapped and accessible; the caller
//   may already use it (a page it touches first is faulted in by its touch).
// - PrefaultWait before anything is unmapped or mapped anew there.

#include <cstddef>
#include <cstdint>

struct PrefaultPiece {
    uint8_t* Start;
    size_t Bytes;
};
constexpr size_t PrefaultMaxPieces = 16;

// Faults in the pieces (at most PrefaultMaxPieces; the helpers take them in order). Where no
// helper can be had (one CPU, no thread), the caller's thread does it before the call returns.
void PrefaultStart(const PrefaultPiece* pieces, size_t count);
// Waits until the helpers of the last PrefaultStart are done; at once when there are none.
void PrefaultWait();
