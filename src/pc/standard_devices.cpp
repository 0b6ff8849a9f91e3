#include "pc/standard_devices.h"

#include "pc/machine/device.h"
#include "pc/terminal/terminal_device.h"
#if HAVE_SDL2
#include "pc/machine/program.h"
#include "pc/window/window_device.h"
#include "pc/window/window_exec.h"
#endif

// The terminal when standard input and output are one; else a window where a display is.
void OfferStandardDevices()
{
    OfferDevice(&TerminalDevice);
#if HAVE_SDL2
    // A static program cannot open SDL2: scrivel-window, which can, takes the run over.
    OfferDevice(ProgramCanOpenLibraries() ? &WindowDevice : &WindowExecDevice);
#endif
}

const char* NoDeviceMessage()
{
#if HAVE_SDL2
    return "A terminal of at least 80 columns and 14 rows on standard input and output, or a "
           "display for a window, is needed.";
#else
    return "A terminal of at least 80 columns and 14 rows is needed on standard input and "
           "output.";
#endif
}
