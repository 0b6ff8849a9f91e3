#pragma once
// A small PNG writer for screenshots: 8-bit RGB, compressed by zlib.

#include <cstdint>

// pixels: width x height values of 0xRRGGBB, row by row. False on failure.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height);
