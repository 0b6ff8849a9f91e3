// SDL2, loaded when a device first asks for it instead of when the program starts: linked
// in, its library and the forty-odd it needs (X11, Wayland, PulseAudio, ...) cost every
// start some 8 ms in the dynamic loader, also where the terminal device is all that runs.
// Each SDL function the devices call is defined here under its own name and passes the call
// on to the library's; the library is opened on the first call. Without it, SDL_Init and
// SDL_InitSubSystem fail (-1) and a device that needs SDL is not available.
// Rules for callers: none; include <SDL.h> and call SDL as usual. A new SDL function used
// by a device needs its forwarder here (the link fails without one).
#include <SDL.h>
#include <dlfcn.h>

namespace {

void* OpenLibrary()
{
    static void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The library's own function, or null where the library is missing.
template <auto Self> decltype(Self) Real(const char* name)
{
    static decltype(Self) real = [name] {
        void* library = OpenLibrary();
        return library == nullptr ? nullptr
                                  : reinterpret_cast<decltype(Self)>(dlsym(library, name));
    }();
    return real;
}

} // namespace

extern "C" {

int SDL_Init(Uint32 flags)
{
    auto f = Real<&SDL_Init>("SDL_Init");
    return f != nullptr ? f(flags) : -1;
}

int SDL_InitSubSystem(Uint32 flags)
{
    auto f = Real<&SDL_InitSubSystem>("SDL_InitSubSystem");
    return f != nullptr ? f(flags) : -1;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    auto f = Real<&SDL_WasInit>("SDL_WasInit");
    return f != nullptr ? f(flags) : 0;
}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    auto f = Real<&SDL_SetHint>("SDL_SetHint");
    return f != nullptr ? f(name, value) : SDL_FALSE;
}

void SDL_QuitSubSystem(Uint32 flags)
{
    if (auto f = Real<&SDL_QuitSubSystem>("SDL_QuitSubSystem"))
        f(flags);
}

void SDL_Quit(void)
{
    if (auto f = Real<&SDL_Quit>("SDL_Quit"))
        f();
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    auto f = Real<&SDL_CreateWindow>("SDL_CreateWindow");
    return f != nullptr ? f(title, x, y, w, h, flags) : nullptr;
}

void SDL_SetWindowTitle(SDL_Window* window, const char* title)
{
    if (auto f = Real<&SDL_SetWindowTitle>("SDL_SetWindowTitle"))
        f(window, title);
}

const char* SDL_GetWindowTitle(SDL_Window* window)
{
    auto f = Real<&SDL_GetWindowTitle>("SDL_GetWindowTitle");
    return f != nullptr ? f(window) : "";
}

void SDL_DestroyWindow(SDL_Window* window)
{
    if (auto f = Real<&SDL_DestroyWindow>("SDL_DestroyWindow"))
        f(window);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    auto f = Real<&SDL_CreateRenderer>("SDL_CreateRenderer");
    return f != nullptr ? f(window, index, flags) : nullptr;
}

void SDL_DestroyRenderer(SDL_Renderer* renderer)
{
    if (auto f = Real<&SDL_DestroyRenderer>("SDL_DestroyRenderer"))
        f(renderer);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
    auto f = Real<&SDL_CreateTexture>("SDL_CreateTexture");
    return f != nullptr ? f(renderer, format, access, w, h) : nullptr;
}

void SDL_DestroyTexture(SDL_Texture* texture)
{
    if (auto f = Real<&SDL_DestroyTexture>("SDL_DestroyTexture"))
        f(texture);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    auto f = Real<&SDL_UpdateTexture>("SDL_UpdateTexture");
    return f != nullptr ? f(texture, rect, pixels, pitch) : -1;
}

int SDL_RenderClear(SDL_Renderer* renderer)
{
    auto f = Real<&SDL_RenderClear>("SDL_RenderClear");
    return f != nullptr ? f(renderer) : -1;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect)
{
    auto f = Real<&SDL_RenderCopy>("SDL_RenderCopy");
    return f != nullptr ? f(renderer, texture, srcrect, dstrect) : -1;
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    if (auto f = Real<&SDL_RenderPresent>("SDL_RenderPresent"))
        f(renderer);
}

void SDL_RenderGetScale(SDL_Renderer* renderer, float* scaleX, float* scaleY)
{
    if (auto f = Real<&SDL_RenderGetScale>("SDL_RenderGetScale"))
        f(renderer, scaleX, scaleY);
}

void SDL_RenderGetViewport(SDL_Renderer* renderer, SDL_Rect* rect)
{
    if (auto f = Real<&SDL_RenderGetViewport>("SDL_RenderGetViewport"))
        f(renderer, rect);
}

int SDL_RenderSetIntegerScale(SDL_Renderer* renderer, SDL_bool enable)
{
    auto f = Real<&SDL_RenderSetIntegerScale>("SDL_RenderSetIntegerScale");
    return f != nullptr ? f(renderer, enable) : -1;
}

int SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h)
{
    auto f = Real<&SDL_RenderSetLogicalSize>("SDL_RenderSetLogicalSize");
    return f != nullptr ? f(renderer, w, h) : -1;
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    auto f = Real<&SDL_GetRendererOutputSize>("SDL_GetRendererOutputSize");
    return f != nullptr ? f(renderer, w, h) : -1;
}

Uint32 SDL_GetMouseState(int* x, int* y)
{
    auto f = Real<&SDL_GetMouseState>("SDL_GetMouseState");
    return f != nullptr ? f(x, y) : 0;
}

int SDL_PollEvent(SDL_Event* event)
{
    auto f = Real<&SDL_PollEvent>("SDL_PollEvent");
    return f != nullptr ? f(event) : 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout)
{
    auto f = Real<&SDL_WaitEventTimeout>("SDL_WaitEventTimeout");
    return f != nullptr ? f(event, timeout) : 0;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes)
{
    auto f = Real<&SDL_OpenAudioDevice>("SDL_OpenAudioDevice");
    return f != nullptr ? f(device, iscapture, desired, obtained, allowed_changes) : 0;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
    if (auto f = Real<&SDL_PauseAudioDevice>("SDL_PauseAudioDevice"))
        f(dev, pause_on);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev)
{
    if (auto f = Real<&SDL_CloseAudioDevice>("SDL_CloseAudioDevice"))
        f(dev);
}

} // extern "C"
