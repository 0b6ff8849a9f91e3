// SDL2 loaded at run time: every function the devices call is found in the real library, and
// a machine without the library has no window device and no sound card speaker.
#include "pc/audio_speaker.h"
#include "pc/sdl_loader.h"
#include "pc/window_device.h"
#include "support/machine_fixture.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(SdlLoader, FindsEveryFunctionTheDevicesCall)
{
    SdlUseLibrary(nullptr);
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY);
    if (library == nullptr)
        GTEST_SKIP() << "no SDL2 library on this machine";
    dlclose(library);
    ASSERT_TRUE(LoadSdl());
    // Every slot of the table holds a function.
    const auto* slots = reinterpret_cast<void* const*>(&Sdl);
    for (size_t i = 0; i < sizeof Sdl / sizeof(void*); ++i)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_TRUE(LoadSdl()) << "a second call finds it loaded";
}

TEST(SdlLoader, WithoutTheLibraryThereIsNoWindowAndNoSoundCard)
{
    ResetMachine();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlUseLibrary("libSDL2-not-on-this-machine.so.0");
    EXPECT_FALSE(LoadSdl());
    EXPECT_FALSE(WindowDevice.Open());
    EXPECT_FALSE(SquareWaveSpeaker.Open());
    EXPECT_FALSE(SquareWaveSpeaker.ToneOn(440));
    EXPECT_FALSE(SquareWaveSpeaker.IsOpen());
    SquareWaveSpeaker.Close();
    SdlUseLibrary(nullptr);
    unsetenv("SDL_VIDEODRIVER");
}
