#include "pc/window/x_errors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

void (*DisplayLost)() = nullptr;

int DropError(Display*, XErrorEvent*)
{
    return 0;
}

int ConnectionLost(Display*)
{
    DisplayLost();
    return 0; // not reached: Xlib would end the process here
}

} // namespace

bool WatchXErrors(void (*displayLost)())
{
    // The library SDL's X11 video opens by the same name, so the same copy; kept for the run.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr)
        return false;
    auto setError = reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    auto setIoError =
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    bool set = setError != nullptr && setIoError != nullptr;
    if (set) {
        DisplayLost = displayLost;
        (void)setError(DropError);
        (void)setIoError(ConnectionLost);
    }
    return set;
}
