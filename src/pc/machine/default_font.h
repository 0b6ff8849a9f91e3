#pragma once
// The character generator's font at power-on: code page 437 in 8x16 cells,
// made at build time from GNU Unifont.

#include <cstdint>

extern const uint8_t DefaultFont[256 * 16];
