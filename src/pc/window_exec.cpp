#include "pc/window_exec.h"

#include "pc/program.h"
#include "pc/window_device.h"

#include <string>
#include <unistd.h>

extern char** environ;

namespace {

bool WindowExecOpen()
{
    if (!WindowDisplayNamed())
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
