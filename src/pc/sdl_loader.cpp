#include "pc/sdl_loader.h"

#include <dlfcn.h>

namespace {

constexpr const char* SdlLibrary = "libSDL2-2.0.so.0";

const char* LibraryName = SdlLibrary;
bool Loaded = false;

template <typename F> bool Find(void* library, const char* name, F* slot)
{
    void* found = dlsym(library, name);
    *slot = reinterpret_cast<F>(found);
    return found != nullptr;
}

bool FindAll(void* library, SdlFunctionsRec* f)
{
    return Find(library, "SDL_Init", &f->Init) && Find(library, "SDL_Quit", &f->Quit) &&
           Find(library, "SDL_InitSubSystem", &f->InitSubSystem) &&
           Find(library, "SDL_QuitSubSystem", &f->QuitSubSystem) &&
           Find(library, "SDL_WasInit", &f->WasInit) && Find(library, "SDL_SetHint", &f->SetHint) &&
           Find(library, "SDL_CreateWindow", &f->CreateWindow) &&
           Find(library, "SDL_DestroyWindow", &f->DestroyWindow) &&
           Find(library, "SDL_CreateRenderer", &f->CreateRenderer) &&
           Find(library, "SDL_DestroyRenderer", &f->DestroyRenderer) &&
           Find(library, "SDL_RenderSetLogicalSize", &f->RenderSetLogicalSize) &&
           Find(library, "SDL_RenderSetIntegerScale", &f->RenderSetIntegerScale) &&
           Find(library, "SDL_GetRendererOutputSize", &f->GetRendererOutputSize) &&
           Find(library, "SDL_RenderGetScale", &f->RenderGetScale) &&
           Find(library, "SDL_RenderGetViewport", &f->RenderGetViewport) &&
           Find(library, "SDL_RenderClear", &f->RenderClear) &&
           Find(library, "SDL_RenderCopy", &f->RenderCopy) &&
           Find(library, "SDL_RenderPresent", &f->RenderPresent) &&
           Find(library, "SDL_CreateTexture", &f->CreateTexture) &&
           Find(library, "SDL_DestroyTexture", &f->DestroyTexture) &&
           Find(library, "SDL_UpdateTexture", &f->UpdateTexture) &&
           Find(library, "SDL_PollEvent", &f->PollEvent) &&
           Find(library, "SDL_WaitEventTimeout", &f->WaitEventTimeout) &&
           Find(library, "SDL_GetMouseState", &f->GetMouseState) &&
           Find(library, "SDL_OpenAudioDevice", &f->OpenAudioDevice) &&
           Find(library, "SDL_PauseAudioDevice", &f->PauseAudioDevice) &&
           Find(library, "SDL_CloseAudioDevice", &f->CloseAudioDevice);
}

} // namespace

SdlFunctionsRec Sdl = {};

bool LoadSdl()
{
    if (Loaded)
        return true;
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    SdlFunctionsRec found = {};
    if (!FindAll(library, &found)) {
        dlclose(library);
        return false;
    }
    Sdl = found;
    Loaded = true;
    return true;
}

void SdlUseLibrary(const char* fileName)
{
    LibraryName = fileName != nullptr ? fileName : SdlLibrary;
    Sdl = {};
    Loaded = false;
}
