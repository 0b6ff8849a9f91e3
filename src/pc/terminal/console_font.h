#pragma once
// The font of the Linux virtual console, for the text mode of a real Linux
// console: the glyphs a font loader puts into the PC's character generator
// also go into the console's font (KDFONTOP), so the console shows them.
// Rules for callers:
// - Only where there is a virtual console: standard output is one
//   (/dev/tty1, /dev/tty2, ...), or /dev/tty0 can be written. Elsewhere, and
//   when SCRIVEL_CONSOLE=none, nothing happens.
// - The console gets 256 glyphs of 8x16; the codes past those given keep the
//   console's current glyphs (cut to 8x16), or blanks when it cannot be read.

#include <cstdint>

// Loads count (at most 256) glyphs of 16 bytes, codes 0..count-1, into the
// console's font. False when there is no virtual console or it refused.
bool LoadConsoleFont(const uint8_t* glyphs, int count);

// The same on an open console; for tests and for callers that hold one.
bool SetConsoleFont(int fd, const uint8_t* glyphs, int count);

// True for the name of a virtual console: /dev/tty followed by digits.
[[nodiscard]] bool IsVirtualConsoleName(const char* name);

// The system call, replaceable so that tests see the calls without a console.
extern int (*ConsoleIoctl)(int fd, unsigned long request, void* arg);
