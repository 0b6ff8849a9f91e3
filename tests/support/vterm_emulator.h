#pragma once
// A real terminal emulator (libvterm) for the tests of what the terminal writer sends: the
// screen it shows, and the cursor's shape and visibility as the output sets them. Whoever
// includes this links libvterm.

#include <string>
#include <vterm.h>

struct Emulator {
    VTerm* Vt = nullptr;
    VTermScreen* Screen = nullptr;
    int Rows = 0, Cols = 0;
    int CursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool CursorVisible = true;
};

inline int OnEmulatorProp(VTermProp prop, VTermValue* val, void* user)
{
    auto* e = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORSHAPE)
        e->CursorShape = val->number;
    else if (prop == VTERM_PROP_CURSORVISIBLE)
        e->CursorVisible = val->boolean;
    return 1;
}

inline void CloseEmulator(Emulator* e)
{
    if (e->Vt != nullptr)
        vterm_free(e->Vt);
    *e = Emulator{};
}

// A fresh rows x cols UTF-8 terminal in e, in place of the one it had.
inline void OpenEmulator(Emulator* e, int rows, int cols)
{
    static VTermScreenCallbacks callbacks = {.settermprop = OnEmulatorProp};
    CloseEmulator(e);
    e->Rows = rows;
    e->Cols = cols;
    e->Vt = vterm_new(rows, cols);
    vterm_set_utf8(e->Vt, 1);
    e->Screen = vterm_obtain_screen(e->Vt);
    vterm_screen_set_callbacks(e->Screen, &callbacks, e);
    vterm_screen_reset(e->Screen, 1);
}

inline void Feed(Emulator* e, const std::string& bytes)
{
    vterm_input_write(e->Vt, bytes.data(), bytes.size());
}
