#include "pc/standard_devices.h"

#include "pc/device.h"
#include "pc/terminal_device.h"

void OfferStandardDevices()
{
    OfferDevice(&TerminalDevice);
}

const char* NoDeviceMessage()
{
    return "A terminal of at least 80 columns and 14 rows is needed on standard input and "
           "output.";
}
