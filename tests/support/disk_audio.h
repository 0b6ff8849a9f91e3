#pragma once
// Test support: the notes in what SDL's disk audio driver wrote (SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE), as the speaker asked for them.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The disk audio driver writes what the speaker asked SDL for: 16-bit mono.
inline constexpr int DiskAudioRate = 48000;

struct Note {
    double Hz;
    double StartMs, Ms; // from the first sample of the file
};

// The notes in the samples: each a run of non-zero samples (silence is 0),
// its pitch from the rising edges of the square wave.
inline std::vector<Note> NotesIn(const std::string& raw)
{
    std::vector<int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    std::vector<Note> notes;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        size_t start = i, first = 0, last = 0;
        int edges = 0;
        for (; i < s.size() && s[i] != 0; ++i) {
            if (i > start && s[i - 1] < 0 && s[i] > 0) {
                if (edges++ == 0)
                    first = i;
                last = i;
            }
        }
        double hz = edges > 1 ? (edges - 1) * double(DiskAudioRate) / double(last - first) : 0;
        notes.push_back({hz, start * 1000.0 / DiskAudioRate, (i - start) * 1000.0 / DiskAudioRate});
    }
    return notes;
}
