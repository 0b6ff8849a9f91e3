/*
 * Loads the SDL2 library on the first request and fills a table of its functions by name. Sdl()
 * runs Open() once and keeps its result, table or null, for the rest of the run; each failing path
 * in Open() leaves its reason in Problem, which SdlProblem() hands out.
 */
#include "pc/window/sdl_library.h"

#include "pc/machine/program.h"

#include <dlfcn.h>

namespace {

// Points slot at the library's function of that name; false when the library has none.
template <typename Function> bool Load(void* library, Function& slot, const char* name)
{
    // The slot's own type gives the cast its target, so the table's declaration decides the
    // signature; dlsym checks the name only.
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

// The whole table, or false when any function is missing (a library too old or not SDL2).
bool LoadAll(void* library, SdlFunctions& t)
{
    // clang-format off
    return Load(library, t.Init,                  "SDL_Init") &&
           Load(library, t.InitSubSystem,         "SDL_InitSubSystem") &&
           Load(library, t.WasInit,               "SDL_WasInit") &&
           Load(library, t.SetHint,               "SDL_SetHint") &&
           Load(library, t.QuitSubSystem,         "SDL_QuitSubSystem") &&
           Load(library, t.Quit,                  "SDL_Quit") &&
           Load(library, t.GetError,              "SDL_GetError") &&
           Load(library, t.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver") &&
           Load(library, t.CreateWindow,          "SDL_CreateWindow") &&
           Load(library, t.DestroyWindow,         "SDL_DestroyWindow") &&
           Load(library, t.SetWindowTitle,        "SDL_SetWindowTitle") &&
           Load(library, t.GetWindowTitle,        "SDL_GetWindowTitle") &&
           Load(library, t.GetWindowSurface,      "SDL_GetWindowSurface") &&
           Load(library, t.UpdateWindowSurface,   "SDL_UpdateWindowSurface") &&
           Load(library, t.UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects") &&
           Load(library, t.MapRGB,                "SDL_MapRGB") &&
           Load(library, t.FillRect,              "SDL_FillRect") &&
           Load(library, t.LockSurface,           "SDL_LockSurface") &&
           Load(library, t.UnlockSurface,         "SDL_UnlockSurface") &&
           Load(library, t.GetMouseState,         "SDL_GetMouseState") &&
           Load(library, t.PollEvent,             "SDL_PollEvent") &&
           Load(library, t.WaitEventTimeout,      "SDL_WaitEventTimeout") &&
           Load(library, t.EventState,            "SDL_EventState") &&
           Load(library, t.PushEvent,             "SDL_PushEvent") &&
           Load(library, t.SetWindowSize,         "SDL_SetWindowSize") &&
           Load(library, t.OpenAudioDevice,       "SDL_OpenAudioDevice") &&
           Load(library, t.PauseAudioDevice,      "SDL_PauseAudioDevice") &&
           Load(library, t.CloseAudioDevice,      "SDL_CloseAudioDevice") &&
           Load(library, t.SetClipboardText,      "SDL_SetClipboardText") &&
           Load(library, t.GetClipboardText,      "SDL_GetClipboardText") &&
           Load(library, t.Free,                  "SDL_free");
    // clang-format on
}

constexpr char LibraryName[] = "libSDL2-2.0.so.0";
// Written only while Open() runs, so it no longer changes once Sdl() has returned.
std::string Problem;

const SdlFunctions* Open()
{
    // Opened once and kept for the whole run: SDL's threads and atexit handlers live in it.
    static SdlFunctions table = {};
    // Checked before dlopen, so that a static program gets a reason of its own.
    if (!ProgramCanOpenLibraries()) {
        Problem = "a static program cannot load the SDL2 library";
        return nullptr;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // instead of a later call. RTLD_LOCAL keeps its names out of the lookup for libraries loaded
    // later.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        // dlerror may return null; the library's name then stands between the brackets instead,
        // since building a string from null is undefined.
        Problem = std::string("the SDL2 library cannot be loaded (") +
                  (why != nullptr ? why : LibraryName) + ")";
        return nullptr;
    }
    // Loading stops at the first missing name and leaves the later slots null, so a partly filled
    // table is never handed out.
    if (!LoadAll(library, table)) {
        Problem =
            std::string("the SDL2 library ") + LibraryName + " is too old: a function is missing";
        return nullptr;
    }
    return &table;
}

} // namespace

const SdlFunctions* Sdl()
{
    // The language runs this initialiser once, even when several threads call at the same time:
    // the others wait for it to finish. A null result is kept too, so a failed load is not tried
    // again.
    static const SdlFunctions* functions = Open();
    return functions;
}

const std::string& SdlProblem()
{
    (void)Sdl();
    // The call above makes sure the load has been tried; without it, a caller asking for the
    // reason first would get an empty string.
    return Problem;
}
