#include "screen/tones.h"

#include "pc/machine/speaker.h"
#include "screen/video_init.h"

namespace {

constexpr int BellHz = 2560;
constexpr double BellMs = 50;
constexpr double ToneGapMs = 25;

void Note(int hz, double lengthMs, double silenceMs)
{
    SpeakerOn(hz);
    WaitMs(lengthMs);
    SpeakerOff();
    WaitMs(silenceMs);
}

} // namespace

void MarginBell()
{
    Note(BellHz, BellMs, BellMs);
    Note(BellHz, BellMs, BellMs);
}

void FallingTone(int16_t f)
{
    for (int i = 1; i <= 3; ++i) {
        Note(f, i * i * 50.0, ToneGapMs);
        f = static_cast<int16_t>(f / 2);
    }
}

void MemoryTone()
{
    FallingTone(432);
}

void ErrorTone()
{
    FallingTone(864);
    FallingTone(108);
}
