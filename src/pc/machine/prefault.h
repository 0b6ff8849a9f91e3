#pragma once
// Faulting in memory ahead of its use, on helper threads. The kernel hands out and clears
// small pages one at a time, a few microseconds each; helpers fault in a stretch piece by
// piece, in order, ahead of the caller that fills it from its start.
// Rules for callers:
// - Between PrefaultStart and PrefaultWait the stretch stays mapped and accessible; the caller
//   may already use it (a page it touches first is faulted in by its touch).
// - PrefaultWait before anything is unmapped or mapped anew there.

#include <cstddef>
#include <cstdint>

// Faults in `bytes` from start on. Where no helper can be had (one CPU, no thread), the
// caller's thread does it before the call returns.
void PrefaultStart(uint8_t* start, size_t bytes);
// Waits until the helpers of the last PrefaultStart are done; at once when there are none.
void PrefaultWait();
