#include "pc/speaker.h"

#include "pc/device.h"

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
