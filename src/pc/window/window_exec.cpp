/*
 * Replaces the running process with scrivel-window, passing on the arguments and the environment.
 * A successful execve does not come back, so all that follows it deals with failure, and each
 * false return has noted its reason first.
 */
#include "pc/window/window_exec.h"

#include "pc/machine/program.h"
#include "pc/window/window_device.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool WindowExecOpen()
{
    if (!WindowDisplayNamed()) {
        NoteDeviceFailure(NoDisplayNamed);
        return false;
    }
    std::string path = SiblingProgramPath("scrivel-window");
    if (path.empty()) {
        NoteDeviceFailure("the program's own path is unknown, so scrivel-window cannot be found");
        return false;
    }
    // The same command line: the file it names is loaded there.
    std::vector<char*> argv{path.data()};
    char** args = ProgramArguments();
    // Starts at 1 because path already stands as argv[0]; args[0] is tested first so an empty list
    // is not overrun.
    for (int i = 1; args[0] != nullptr && args[i] != nullptr; ++i)
        argv.push_back(args[i]);
    argv.push_back(nullptr);
    execve(path.c_str(), argv.data(), environ);
    // Saved at once: building the message could overwrite errno.
    int error = errno;
    NoteDeviceFailure(
        error == ENOENT
            ? "a window needs scrivel-window beside the program, and " + path + " is not there"
            : "scrivel-window cannot be started (" + path + "): " + std::strerror(error));
    return false;
}

} // namespace

const Device WindowExecDevice = {
    .Name = "window",
    .Open = WindowExecOpen,
};
