// The warning tones as the speaker plays them: notes, their lengths and the silences after them,
// on the virtual clock.
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
#include "screen/tones.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Note {
    int Hz;
    int64_t LengthMs;
    int64_t SilenceMs;
};

TEST(Tones, PlayTheirNotesWithTheirLengthsAndSilences)
{
    struct Case {
        const char* Label;
        void (*Play)();
        std::vector<Note> Notes;
    };
    const Case cases[] = {
        {"MarginBell", MarginBell, {{2560, 50, 50}, {2560, 50, 50}}},
        {"MemoryTone", MemoryTone, {{432, 50, 25}, {216, 200, 25}, {108, 450, 25}}},
        {"FallingTone(432)",
         [] { FallingTone(432); },
         {{432, 50, 25}, {216, 200, 25}, {108, 450, 25}}},
        {"FallingTone(865)",
         [] { FallingTone(865); },
         {{865, 50, 25}, {432, 200, 25}, {216, 450, 25}}},
        {"ErrorTone",
         ErrorTone,
         {{864, 50, 25},
          {432, 200, 25},
          {216, 450, 25},
          {108, 50, 25},
          {54, 200, 25},
          {27, 450, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ResetMachine(3);
        int64_t start = MachineMicros();
        c.Play();
        int64_t end = MachineMicros();
        const std::vector<HeadlessTone>& tones = HeadlessTones();
        ASSERT_EQ(tones.size(), c.Notes.size());
        int64_t at = start;
        for (size_t i = 0; i < tones.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tones[i].Hz, c.Notes[i].Hz);
            EXPECT_EQ(tones[i].StartMicros, at);
            EXPECT_EQ(tones[i].EndMicros - tones[i].StartMicros, c.Notes[i].LengthMs * 1000);
            at = tones[i].EndMicros + c.Notes[i].SilenceMs * 1000;
        }
        EXPECT_EQ(end, at);
    }
}

} // namespace
