#pragma once
// The window device of a static program (one that cannot open SDL2, see ProgramCanOpenLibraries
// in program.h): it opens by handing the run to scrivel-window, the same program built to load
// SDL2, beside it. It is chosen where the window device would be: asked for by
// SCRIVEL_DEVICE=window, or with no terminal but a display. Its Open returns only when that
// program is not there or cannot start; nothing has been shown by then.

#include "pc/machine/device.h"

extern const Device WindowExecDevice;
