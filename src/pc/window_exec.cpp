#include "pc/window_exec.h"

#include "pc/program.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

bool WindowExecOpen()
{
    // As the window device itself: no display and no driver named, no window.
    bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!display && std::getenv("SDL_VIDEODRIVER") == nullptr)
        return false;
    std::string path = SiblingProgramPath("scrivel-window");
    if (path.empty())
        return false;
    char* argv[] = {path.data(), nullptr};
    execve(path.c_str(), argv, environ);
    return false;
}

} // namespace

const Device WindowExecDevice = {
    .Name = "window",
    .Open = WindowExecOpen,
};
