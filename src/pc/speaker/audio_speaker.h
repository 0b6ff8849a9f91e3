#pragma once
// The PC speaker on the machine's sound card: a square wave at the pitch
// timer channel 2 would give (1193181 / (1193181 / hz)), played through SDL2
// audio where the build has it. Devices that show the PC call it from their
// ToneOn and ToneOff; without a sound card they keep their own way to beep.
// Rules for callers:
// - Open may be called again after Close; every operation is safe before Open
//   and after Close. The first ToneOn after Close (or ever) opens the device
//   itself when Open was not called, so a device needs no more than its
//   ToneOn and ToneOff calls; if that open fails, tones stay off until Close.
// - A tone starts and stops within one audio buffer (5 ms) of the call.

struct SquareWaveSpeakerRec {
    bool (*Open)();         // false: no audio device opens here
    void (*Close)();        // safe to call twice
    bool (*ToneOn)(int hz); // false: nothing sounds (no audio device, or hz <= 0)
    void (*ToneOff)();
    bool (*IsOpen)();
};

extern const SquareWaveSpeakerRec SquareWaveSpeaker;

// The frequency the PC's timer really gives for a requested pitch.
[[nodiscard]] double SpeakerTimerHz(int hz);
