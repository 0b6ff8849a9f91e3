#pragma once
// The other end of speaker_relay: the player program's whole work. It opens the sound card
// (audio_speaker.h), answers one byte on fd (1: tones will sound, 0: no card here), then plays
// the pitches it is sent, four bytes each (a frequency in Hz; 0 is silence), until the editor
// closes its end or ends. Returns the player's exit status: 0, or 1 without a sound card.

[[nodiscard]] int RunSpeakerPlayer(int fd);
