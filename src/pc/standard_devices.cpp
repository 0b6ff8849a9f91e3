#include "pc/standard_devices.h"

#include "pc/device.h"

void OfferStandardDevices()
{
}
