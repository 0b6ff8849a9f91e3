#include "pc/machine/speaker.h"

#include "pc/machine/device.h"

void SpeakerOn(int hz)
{
    if (hz <= 0)
        return;
    DeviceToneOn(hz);
}

void SpeakerOff()
{
    DeviceToneOff();
}
