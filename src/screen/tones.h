#pragma once
// The editor's warning tones on the PC speaker, the only signal of most failures.

#include <cstdint>

// Two short high beeps (2560 Hz): the margin bell, also a refused scroll.
void MarginBell();
// Three falling notes f, f div 2, f div 4 of 50, 200 and 450 ms; a failed change of directory.
void FallingTone(int16_t f);
// FallingTone(432): a line could not be allocated or grown without touching the heap reserve.
void MemoryTone();
// FallingTone(864) then FallingTone(108): the key-map file could not be used.
void ErrorTone();
