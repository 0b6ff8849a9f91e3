#pragma once
// SDL2, loaded from libSDL2-2.0.so.0 the first time the window device or the
// sound card speaker asks for it, so that a run on the terminal without a tone
// never maps it and its libraries. The build needs SDL2's headers only.
// Rules for callers:
// - Call LoadSdl, and go on only when it gives true, before any call through
//   Sdl; without the library (or with one that lacks a function below) it
//   gives false, Sdl stays empty, and the device that asked is not there.
// - Once loaded, SDL stays loaded for the rest of the run.

#include <SDL.h>

// The SDL functions the devices use, each under its name without "SDL_".
struct SdlFunctionsRec {
    decltype(&SDL_Init) Init;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_WasInit) WasInit;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_RenderSetLogicalSize) RenderSetLogicalSize;
    decltype(&SDL_RenderSetIntegerScale) RenderSetIntegerScale;
    decltype(&SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&SDL_RenderGetScale) RenderGetScale;
    decltype(&SDL_RenderGetViewport) RenderGetViewport;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&SDL_GetMouseState) GetMouseState;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

extern SdlFunctionsRec Sdl;

[[nodiscard]] bool LoadSdl();

// Test hook: the library the next LoadSdl opens (null: the real one). It
// forgets a library loaded before, which stays mapped; only while no device
// uses SDL.
void SdlUseLibrary(const char* fileName);
