#pragma once
// The PC speaker played by a program of its own: the sound card's library (SDL2 and the
// forty-odd it opens: PulseAudio, ALSA, ...) runs in scrivel-speaker, started beside the
// program at the first tone and fed the pitches through a socket. The editor itself then never
// loads a sound library, a fault in one cannot take the text with it, and the editor can be
// one static program.
// Rules for callers: the same as SquareWaveSpeaker's (audio_speaker.h): every call is safe in
// any order; the first ToneOn opens it when Open was not called; a failed open leaves tones off
// until Close. Close waits a moment for the player to end, then ends it.

#include "pc/speaker/audio_speaker.h"

extern const SquareWaveSpeakerRec SpeakerRelay;
