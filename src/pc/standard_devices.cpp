#include "pc/standard_devices.h"

#include "pc/device.h"
#if HAVE_SDL2
#include "pc/window_device.h"
#endif

void OfferStandardDevices()
{
#if HAVE_SDL2
    OfferDevice(&WindowDevice);
#endif
}
