#include "pc/speaker/audio_speaker.h"

#if HAVE_SDL2
#include "pc/window/sdl_library.h"

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int TimerClockHz = 1193181;

#if HAVE_SDL2
constexpr int SampleRate = 48000;
// 240 samples are 5 ms: short enough for the 50 ms notes, and a whole number of
// milliseconds, which keeps SDL's paced drivers in step with real time.
constexpr int BufferSamples = 240;
constexpr int16_t Amplitude = 4000;

SDL_AudioDeviceID Audio = 0;
bool OpenTried = false; // since the last Close: a tone opens the device only once
int AudioRate = SampleRate;
// Phase step a sample, 2^32 a period; 0 while silent. Written by the program,
// read by SDL's audio thread.
std::atomic<uint32_t> PhaseStep{0};
uint32_t Phase = 0; // audio thread only

void FillAudio(void*, Uint8* stream, int len)
{
    auto* out = reinterpret_cast<int16_t*>(stream);
    int samples = len / 2;
    uint32_t step = PhaseStep.load(std::memory_order_relaxed);
    if (step == 0) {
        for (int i = 0; i < samples; ++i)
            out[i] = 0;
        Phase = 0;
        return;
    }
    for (int i = 0; i < samples; ++i) {
        Phase += step;
        out[i] = (Phase & 0x80000000u) ? -Amplitude : Amplitude;
    }
}

// Runs f with standard error sent to /dev/null: sound libraries that find no
// device say so there, and that would land on a terminal's screen.
template <typename F> auto Quietly(F f)
{
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    auto result = f();
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0)
        close(null);
    return result;
}

bool SpeakerOpen()
{
    if (Audio != 0)
        return true;
    OpenTried = true;
    if (Sdl() == nullptr)
        return false;
    // The program's own signal handling stays in force.
    if (Sdl()->WasInit(SDL_INIT_VIDEO) == 0)
        Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return Quietly([] {
        if (Sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{}, have{};
        want.freq = SampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = BufferSamples;
        want.callback = FillAudio;
        Audio = Sdl()->OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (Audio == 0) {
            Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        AudioRate = have.freq;
        PhaseStep.store(0, std::memory_order_relaxed);
        Sdl()->PauseAudioDevice(Audio, 0);
        return true;
    });
}

void SpeakerClose()
{
    OpenTried = false;
    if (Audio == 0)
        return;
    Sdl()->CloseAudioDevice(Audio);
    Audio = 0;
    Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
}

bool SpeakerToneOn(int hz)
{
    if (hz <= 0)
        return false;
    if (Audio == 0 && !OpenTried)
        (void)SpeakerOpen();
    if (Audio == 0)
        return false;
    double step = SpeakerTimerHz(hz) * 4294967296.0 / AudioRate;
    // Above half the sample rate a square wave cannot be played: silence.
    PhaseStep.store(step < 2147483648.0 ? static_cast<uint32_t>(step) : 0,
                    std::memory_order_relaxed);
    return true;
}

void SpeakerToneOff()
{
    PhaseStep.store(0, std::memory_order_relaxed);
}

bool SpeakerIsOpen()
{
    return Audio != 0;
}
#else
bool SpeakerOpen()
{
    return false;
}
void SpeakerClose() {}
bool SpeakerToneOn(int)
{
    return false;
}
void SpeakerToneOff() {}
bool SpeakerIsOpen()
{
    return false;
}
#endif

} // namespace

double SpeakerTimerHz(int hz)
{
    if (hz <= 0)
        return 0;
    // The timer counts down from the divisor; a pitch below 19 Hz would need
    // a divisor past 16 bits, and the timer then takes it modulo 65536.
    int divisor = (TimerClockHz / hz) & 0xFFFF;
    if (divisor == 0)
        divisor = 65536;
    return static_cast<double>(TimerClockHz) / divisor;
}

const SquareWaveSpeakerRec SquareWaveSpeaker = {
    .Open = SpeakerOpen,
    .Close = SpeakerClose,
    .ToneOn = SpeakerToneOn,
    .ToneOff = SpeakerToneOff,
    .IsOpen = SpeakerIsOpen,
};
