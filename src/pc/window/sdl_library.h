#pragma once
// SDL2, opened when a device first asks for it instead of when the program starts: linked in,
// its library and the forty-odd it needs (X11, Wayland, PulseAudio, ...) cost every start some
// 8 ms in the dynamic loader, also where the terminal device is all that runs.
// Rules for callers:
// - Call SDL only through the table Sdl() returns, never by SDL's own names (the program does
//   not link SDL, so those names stay undefined). A new SDL function needs its entry here.
// - Sdl() is null when the library, or one of the functions of the table, is missing: a device
//   that needs SDL is not available then. A device asks once, when it opens, and calls through
//   the table from then on.

#include <SDL.h>
#include <string>

struct SdlFunctions {
    decltype(&SDL_Init) Init;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_WasInit) WasInit;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_SetWindowTitle) SetWindowTitle;
    decltype(&SDL_GetWindowTitle) GetWindowTitle;
    decltype(&SDL_GetWindowSurface) GetWindowSurface;
    decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
    decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&SDL_MapRGB) MapRGB;
    decltype(&SDL_FillRect) FillRect;
    decltype(&SDL_LockSurface) LockSurface;
    decltype(&SDL_UnlockSurface) UnlockSurface;
    decltype(&SDL_GetMouseState) GetMouseState;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&SDL_EventState) EventState;
    decltype(&SDL_PushEvent) PushEvent;         // the tests' events
    decltype(&SDL_SetWindowSize) SetWindowSize; // the tests' resizes
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_SetClipboardText) SetClipboardText;
    decltype(&SDL_GetClipboardText) GetClipboardText;
    decltype(&SDL_free) Free;
};

// The table, loaded on the first call (from any thread); null without a complete library.
[[nodiscard]] const SdlFunctions* Sdl();
// Why Sdl() is null, in words; empty while it is not.
[[nodiscard]] const std::string& SdlProblem();
