#pragma once
// Test support, in builds with SDL2: the window device under SDL's offscreen video and disk
// audio drivers, on a fresh virtual PC.

#include "pc/machine/chargen.h"
#include "pc/machine/device.h"
#include "pc/window/window_device.h"
#include "support/machine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Why window tests skip under the sanitizers: SDL's allocations would count as our leaks.
constexpr const char* SdlUnderSanitizer = "SDL's own allocations are not ours to check";

// Resets the machine and makes the window the current device; the disk audio and the
// character generator's file go into dir. False when the window does not open.
[[nodiscard]] inline bool OpenOffscreenWindow(const std::string& dir)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir + "/audio.raw").c_str(), 1);
    setenv("SCRIVEL_CHARGEN", (dir + "/chargen").c_str(), 1);
    ResetMachine();
    CharGenReset();
    if (!WindowDevice.Open())
        return false;
    CurrentDevice = &WindowDevice;
    return true;
}

// Closes the window, goes back to the headless device and removes dir.
inline void CloseOffscreenWindow(const std::string& dir)
{
    DeviceClose();
    CurrentDevice = &HeadlessDevice;
    unsetenv("SCRIVEL_CHARGEN");
    std::filesystem::remove_all(dir);
}
