#pragma once
// The window device: the PC's adapter on a desktop, in an SDL2 window of
// 80 x rows cells of 8x16 pixels, scaled by whole numbers. It draws video
// memory through the character generator, so every code shows its loaded
// glyph; it reads the keyboard as scan codes of a US PC keyboard and plays
// the speaker's square waves.
// Rules for callers:
// - Chosen by SCRIVEL_DEVICE=window, or when no terminal is there but a
//   display is.
// - SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program as on the terminal
//   (end_signals.h), noticed at the next present, wait or sleep; closing the
//   window is a hang-up, and so is the display going away. SDL's own signal handlers are not
//   installed.

#include "pc/machine/device.h"

#include <cstdint>

extern const Device WindowDevice;

// Why no window was tried, for a message.
constexpr char NoDisplayNamed[] = "no display is named for a window (DISPLAY and WAYLAND_DISPLAY "
                                  "are not set)";

// A display to open a window on is named (DISPLAY or WAYLAND_DISPLAY), or a video driver of
// SDL's own (SDL_VIDEODRIVER): without either no window is tried.
[[nodiscard]] bool WindowDisplayNamed();

// The last frame drawn, 640 x (16 x rows) pixels of 0xRRGGBB, row by row.
const uint32_t* WindowFramePixels();
int WindowFrameHeight();

// The title the window shows: the program's title (title.h) once it has set one.
const char* WindowTitle();
