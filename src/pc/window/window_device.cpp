#include "pc/window/window_device.h"

#include "pc/machine/chargen.h"
#include "pc/machine/clock.h"
#include "pc/machine/cp437.h"
#include "pc/machine/device.h"
#include "pc/machine/end_signals.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"
#include "pc/machine/program.h"
#include "pc/machine/title.h"
#include "pc/machine/video.h"
#include "pc/speaker/audio_speaker.h"
#include "pc/window/answer_watch.h"
#include "pc/window/sdl_library.h"
#include "pc/window/window_keys.h"
#include "pc/window/x_errors.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int FrameWidth = VideoCols * CellWidth;
// Half a blink period of the text cursor: about 16 frames of 60 Hz, as on the PC.
constexpr int64_t BlinkMicros = 267000;

// clang-format off
const uint32_t PcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

// A cell's look: its cell word, then whether the mouse pointer and the text cursor (with its
// first and last scan lines) are drawn on it.
constexpr uint32_t LookPointer = 1u << 16;
constexpr uint32_t LookCursor = 1u << 17;
constexpr int LookFirstShift = 18;
constexpr int LookLastShift = 23;
constexpr uint32_t NoLook = 0xFFFFFFFFu; // never a cell's look: the cell must be drawn

SDL_Window* Window = nullptr;
// The window's own pixels, fetched again after every change of the window; the frame sits in
// it scaled by Scale, at OffsetX, OffsetY.
SDL_Surface* Surface = nullptr;
int Scale = 1, OffsetX = 0, OffsetY = 0;

// The frame as the adapter shows it, 0xRRGGBB, and the look each cell has in it: a present draws
// only the cells whose look changed and hands only their rows' spans to the window, so a blink
// of the cursor costs one cell and an idle present nothing.
std::vector<uint32_t> Frame;
std::vector<uint32_t> ShownLook;
uint32_t ShownFont = 0;
uint8_t ShownMode = 0xFF;
bool FrameStale = true;  // the window needs drawing whole
uint32_t TitleShown = 0; // ProgramTitleSerial of the title in the title bar
int Rows = 25;
// Since when the speaker is silent; -1 while it sounds or is closed. A sound card kept open
// feeds it silence all the time, so it is closed after a while of silence and opened again by
// the next tone.
int64_t SilentSince = -1;
constexpr int64_t SilenceBeforeCloseMicros = 2000000;
bool AltNumpadActive = false;
int AltNumpadValue = 0;
uint8_t Shift = 0;

// The PC scan code of an SDL key, 0 for keys the PC keyboard lacks.
uint8_t PcScan(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static const uint8_t Letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return Letters[sc - SDL_SCANCODE_A];
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x38;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    default: return 0;
    }
}

int KeypadDigit(SDL_Scancode sc)
{
    static const SDL_Scancode Pad[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
                                         SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
                                         SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
                                         SDL_SCANCODE_KP_9};
    for (int d = 0; d < 10; ++d)
        if (Pad[d] == sc)
            return d;
    return -1;
}

uint8_t ShiftBit(SDL_Scancode sc)
{
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return ShiftLeft;
    case SDL_SCANCODE_RSHIFT: return ShiftRight;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return ShiftCtrl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return ShiftAlt;
    default: return 0;
    }
}

void KeyEvent(const SDL_KeyboardEvent& e)
{
    SDL_Scancode sc = e.keysym.scancode;
    uint8_t scan = PcScan(sc);
    bool down = e.type == SDL_KEYDOWN;
    uint8_t bit = ShiftBit(sc);
    if (bit != 0) {
        uint8_t before = Shift;
        Shift = down ? static_cast<uint8_t>(Shift | bit) : static_cast<uint8_t>(Shift & ~bit);
        uint16_t typed = 0;
        if (!down && bit == ShiftAlt && AltNumpadActive) {
            // Alt with keypad digits types the code they spell, when Alt goes up.
            typed = static_cast<uint16_t>(AltNumpadValue & 0xFF);
            AltNumpadActive = false;
        }
        if (before != Shift || typed != 0)
            KeyboardInterrupt(down ? scan : static_cast<uint8_t>(scan | 0x80), typed, Shift);
        return;
    }
    if (down && sc == SDL_SCANCODE_CAPSLOCK && !e.repeat)
        Shift ^= ShiftCapsLock;
    if (down && sc == SDL_SCANCODE_INSERT && !e.repeat)
        Shift ^= ShiftInsert;
    if (!down) {
        if (scan != 0)
            KeyboardInterrupt(static_cast<uint8_t>(scan | 0x80), 0, Shift);
        return;
    }
    int digit = KeypadDigit(sc);
    if ((Shift & ShiftAlt) && digit >= 0) {
        AltNumpadValue = AltNumpadActive ? AltNumpadValue * 10 + digit : digit;
        AltNumpadActive = true;
        KeyboardInterrupt(scan, 0, Shift);
        return;
    }
    bool shift = (Shift & (ShiftLeft | ShiftRight)) != 0;
    bool ctrl = (Shift & ShiftCtrl) != 0;
    bool alt = (Shift & ShiftAlt) != 0;
    bool caps = (Shift & ShiftCapsLock) != 0;
    uint16_t word = scan != 0 ? BiosWordForKey(scan, shift, ctrl, alt, caps) : 0;
    if (scan != 0)
        KeyboardInterrupt(scan, word, Shift);
}

void MouseReport(int px, int py, uint32_t state)
{
    // Frame pixel, then 1/8 cell: 8 per 8 pixels across, 8 per 16 pixels down.
    int lx = px > OffsetX ? (px - OffsetX) / Scale : 0;
    int ly = py > OffsetY ? (py - OffsetY) / Scale : 0;
    uint16_t buttons = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT))
        buttons |= MouseLeftButton;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT))
        buttons |= MouseRightButton;
    MouseInterrupt(lx, ly / 2, buttons);
}

// The display went away with the window: nothing of SDL's may be called any more. The text goes
// to the emergency file and the program ends as a terminal's hang-up ends it.
[[noreturn]] void DisplayLost()
{
    Window = nullptr;
    Surface = nullptr;
    EndBySignal(SIGHUP);
}

// The fewest rows the window shows: as the terminal device, the editor's smallest screen.
constexpr int MinWindowRows = 14;

// The rows a window of w x h pixels shows: at the largest whole scale at which the 80 columns fit
// across and MinWindowRows rows down, as many rows as fit (at least MinWindowRows, at most the
// adapter's).
int RowsForWindow(int w, int h)
{
    int scale = std::max(1, std::min(w / FrameWidth, h / (MinWindowRows * CellHeight)));
    return std::clamp(h / (CellHeight * scale), MinWindowRows, VideoMaxRows);
}

// The window changed size: the PC's screen takes the rows it now has room for, and the program,
// woken, follows them.
void FollowWindowSize(int w, int h)
{
    FrameStale = true;
    int rows = RowsForWindow(w, h);
    if (rows == BiosScreenRows)
        return;
    VideoSetRows(static_cast<uint8_t>(rows));
    RaiseInputInterrupt();
}

// Takes the window's events while the program's queues have room.
void PumpEvents(int waitMs)
{
    SDL_Event e;
    bool first = true;
    for (;;) {
        if (!InputRoomNow())
            return;
        int got = first && waitMs != 0 ? Sdl()->WaitEventTimeout(&e, waitMs) : Sdl()->PollEvent(&e);
        first = false;
        if (!got)
            return;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: KeyEvent(e.key); break;
        case SDL_MOUSEMOTION: MouseReport(e.motion.x, e.motion.y, e.motion.state); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int x, y;
            uint32_t state = Sdl()->GetMouseState(&x, &y);
            MouseReport(e.button.x, e.button.y, state);
            break;
        }
        case SDL_MOUSEWHEEL:
            // Away from the user (y > 0) turns the wheel up; flipped where the system says so.
            MouseWheelInterrupt(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y
                                                                            : -e.wheel.y);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                FollowWindowSize(e.window.data1, e.window.data2);
            FrameStale = true;
            break;
        case SDL_QUIT:
            // Closing the window is what closing a terminal is: a hang-up.
            RequestEnd(SIGHUP);
            break;
        default: break;
        }
    }
}

uint32_t Foreground(uint8_t attr)
{
    if (BiosVideoMode == 7)
        return (attr & 0x77) == 0x70 ? 0x000000 : (attr & 0x08 ? 0xFFFFFF : 0xAAAAAA);
    return PcPalette[attr & 0x0F];
}

uint32_t Background(uint8_t attr)
{
    if (BiosVideoMode == 7)
        return (attr & 0x77) == 0x70 ? 0xAAAAAA : 0x000000;
    return PcPalette[(attr >> 4) & 0x0F]; // bit 7 as a bright background
}

void DrawCell(int row, int col, uint16_t cell)
{
    uint8_t ch = static_cast<uint8_t>(cell);
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    uint32_t fg = Foreground(attr);
    uint32_t bg = Background(attr);
    bool invisible = BiosVideoMode == 7 && (attr & 0x77) == 0;
    bool underline = BiosVideoMode == 7 && (attr & 0x07) == 1;
    const uint8_t* glyph = CharGenerator + ch * CellHeight;
    for (int y = 0; y < CellHeight; ++y) {
        uint8_t bits = invisible ? 0 : glyph[y];
        if (underline && y == CellHeight - 2)
            bits = 0xFF;
        uint32_t* px =
            &Frame[static_cast<size_t>((row * CellHeight + y) * FrameWidth + col * CellWidth)];
        for (int x = 0; x < CellWidth; ++x)
            px[x] = (bits & (0x80 >> x)) ? fg : bg;
    }
}

bool CursorBlinkOn()
{
    return (MachineMicros() / BlinkMicros) % 2 == 0;
}

// What the cell at row, col shows now.
uint32_t CellLook(int row, int col, bool cursorOn)
{
    uint32_t look = VideoRam[row * VideoCols + col];
    if (MousePointerShown() && MousePointerY() / 8 == row && MousePointerX() / 8 == col)
        look = ((look & MouseScreenMask()) ^ MouseCursorMask()) | LookPointer;
    int first = BiosCursorFirstLine & 0x1F, last = BiosCursorLastLine & 0x1F;
    if (cursorOn && first <= last && row == BiosCursorRow && col == BiosCursorCol)
        look |= LookCursor | static_cast<uint32_t>(first) << LookFirstShift |
                static_cast<uint32_t>(last) << LookLastShift;
    return look;
}

// Draws a look into the frame. The text cursor's scan lines are those of the adapter (8 in
// colour modes, 14 in mode 7), stretched to the 16 pixel rows of a cell, in the colour of the
// cell's own text.
void DrawLook(int row, int col, uint32_t look)
{
    DrawCell(row, col, static_cast<uint16_t>(look));
    if ((look & LookCursor) == 0)
        return;
    int first = static_cast<int>(look >> LookFirstShift) & 0x1F;
    int last = static_cast<int>(look >> LookLastShift) & 0x1F;
    int lines = BiosVideoMode == 7 ? 14 : 8;
    uint32_t color = Foreground(static_cast<uint8_t>(VideoRam[row * VideoCols + col] >> 8));
    int top = first * CellHeight / lines;
    int bottom = (last + 1) * CellHeight / lines;
    for (int y = top; y < bottom && y < CellHeight; ++y)
        for (int x = 0; x < CellWidth; ++x)
            Frame[static_cast<size_t>((row * CellHeight + y) * FrameWidth + col * CellWidth + x)] =
                color;
}

// The window's pixel for a frame colour; the last one is remembered, since runs of one colour
// are the rule.
uint32_t WindowColour(uint32_t rgb)
{
    static uint32_t lastRgb = 0xFFFFFFFFu;
    static uint32_t lastMapped = 0;
    static const SDL_PixelFormat* lastFormat = nullptr;
    if (rgb != lastRgb || Surface->format != lastFormat) {
        lastMapped = Sdl()->MapRGB(Surface->format, static_cast<uint8_t>(rgb >> 16),
                                   static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
        lastRgb = rgb;
        lastFormat = Surface->format;
    }
    return lastMapped;
}

// Copies columns col0..col1 of a text row from the frame into the window, scaled; the part
// outside the window is left out. Returns the window's rectangle that changed.
SDL_Rect CopySpan(int row, int col0, int col1)
{
    int bpp = Surface->format->BytesPerPixel;
    int x0 = OffsetX + col0 * CellWidth * Scale;
    int x1 = std::min(OffsetX + (col1 + 1) * CellWidth * Scale, Surface->w);
    int y0 = OffsetY + row * CellHeight * Scale;
    int y1 = std::min(y0 + CellHeight * Scale, Surface->h);
    if (x0 >= x1 || y0 >= y1)
        return SDL_Rect{0, 0, 0, 0};
    auto* pixels = static_cast<uint8_t*>(Surface->pixels);
    for (int y = y0; y < y1; ++y) {
        uint8_t* out =
            pixels + static_cast<size_t>(y) * Surface->pitch + static_cast<size_t>(x0) * bpp;
        if ((y - y0) % Scale != 0) {
            // The same frame row as the window row above it.
            std::memcpy(out, out - Surface->pitch, static_cast<size_t>(x1 - x0) * bpp);
            continue;
        }
        const uint32_t* in = &Frame[static_cast<size_t>(
            (row * CellHeight + (y - y0) / Scale) * FrameWidth + col0 * CellWidth)];
        for (int x = x0; x < x1; ++x, out += bpp) {
            uint32_t mapped = WindowColour(in[(x - x0) / Scale]);
            std::memcpy(out, &mapped, static_cast<size_t>(bpp)); // the low bytes: little-endian
        }
    }
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// Starts a whole new frame: the window's pixels fetched again and cleared, the frame placed
// in them at the largest whole scale that fits, and every cell to be drawn. False when the
// window has no pixels to give.
bool StartWholeFrame()
{
    Rows = BiosScreenRows;
    Frame.assign(static_cast<size_t>(FrameWidth) * Rows * CellHeight, 0);
    ShownLook.assign(static_cast<size_t>(Rows) * VideoCols, NoLook);
    ShownFont = CharGenStamp;
    ShownMode = BiosVideoMode;
    Surface = Sdl()->GetWindowSurface(Window);
    if (Surface == nullptr || Surface->format->BytesPerPixel < 2) {
        Surface = nullptr;
        FrameStale = true; // tried again at the next present
        return false;
    }
    FrameStale = false;
    int frameHeight = Rows * CellHeight;
    Scale = std::max(1, std::min(Surface->w / FrameWidth, Surface->h / frameHeight));
    OffsetX = std::max(0, (Surface->w - FrameWidth * Scale) / 2);
    OffsetY = std::max(0, (Surface->h - frameHeight * Scale) / 2);
    Sdl()->FillRect(Surface, nullptr, WindowColour(0x000000));
    return true;
}

// Draws the cells whose look changed and shows them; the whole window after a new start.
void ShowChanges()
{
    bool whole = FrameStale || ShownFont != CharGenStamp || ShownMode != BiosVideoMode ||
                 Rows != BiosScreenRows;
    if (whole && !StartWholeFrame())
        return;
    bool cursorOn = CursorBlinkOn();
    SDL_Rect spans[VideoMaxRows];
    int count = 0;
    bool locked = false;
    for (int row = 0; row < Rows; ++row) {
        int col0 = VideoCols, col1 = -1;
        for (int col = 0; col < VideoCols; ++col) {
            uint32_t look = CellLook(row, col, cursorOn);
            uint32_t& shown = ShownLook[static_cast<size_t>(row * VideoCols + col)];
            if (look == shown)
                continue;
            DrawLook(row, col, look);
            shown = look;
            col0 = std::min(col0, col);
            col1 = col;
        }
        if (col1 < 0)
            continue;
        if (!locked && SDL_MUSTLOCK(Surface) && Sdl()->LockSurface(Surface) != 0)
            return;
        locked = true;
        SDL_Rect r = CopySpan(row, col0, col1);
        if (r.w > 0)
            spans[count++] = r;
    }
    if (locked && SDL_MUSTLOCK(Surface))
        Sdl()->UnlockSurface(Surface);
    if (whole)
        Sdl()->UpdateWindowSurface(Window);
    else if (count > 0)
        Sdl()->UpdateWindowSurfaceRects(Window, spans, count);
}

// The display a window goes to, as a message names it: control characters shown as "?".
std::string DisplayShown()
{
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value == nullptr)
            continue;
        std::string shown = std::string(name) + "=" + value;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = '?';
        return "the display " + shown;
    }
    return "no display";
}

// SDL falls back on drivers that show nothing (offscreen, a console's) when the display named
// cannot be opened; only a driver the user chose by SDL_VIDEODRIVER, or a desktop's, counts.
bool DriverShowsAWindow()
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr)
        return true;
    const char* driver = Sdl()->GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// SDL's video started, a window made and its surface there; false with the reason noted.
bool OpenWindowOnDisplay(int rows)
{
    if (Sdl()->Init(SDL_INIT_VIDEO) != 0) {
        NoteDeviceFailure(DisplayShown() + " cannot be opened: " + Sdl()->GetError());
        return false;
    }
    if (!DriverShowsAWindow()) {
        NoteDeviceFailure(DisplayShown() + " cannot be opened");
        Sdl()->Quit();
        return false;
    }
    // The window takes no drops: without this SDL marks it as taking dragged files and text,
    // and hands each drop over in a copy the window would never use.
    for (uint32_t type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
        (void)Sdl()->EventState(type, SDL_DISABLE);
    Window = Sdl()->CreateWindow("scrivel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 FrameWidth * 2, rows * CellHeight * 2, SDL_WINDOW_RESIZABLE);
    if (Window == nullptr || Sdl()->GetWindowSurface(Window) == nullptr) {
        NoteDeviceFailure("no window can be made on " + DisplayShown() + ": " + Sdl()->GetError());
        if (Window != nullptr)
            Sdl()->DestroyWindow(Window);
        Window = nullptr;
        Sdl()->Quit();
        return false;
    }
    return true;
}

// Seconds a display has to take the window before the program gives up on it.
constexpr int DisplayAnswerSeconds = 5;

bool WindowOpen()
{
    if (!WindowDisplayNamed()) {
        NoteDeviceFailure(NoDisplayNamed);
        return false;
    }
    if (Sdl() == nullptr) {
        NoteDeviceFailure(SdlProblem());
        return false;
    }
    // The program's own handlers end it on SIGTERM and its kind, not SDL's quit event.
    Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels as the display's own shared image, not a 3D texture: a blink of the
    // cursor then sends one cell to the display, with no renderer woken for it.
    Sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL's video starts, so that what SDL keeps and puts back is these handlers.
    (void)WatchXErrors(DisplayLost);
    const char* rowsSetting = std::getenv("SCRIVEL_ROWS");
    int rows = rowsSetting != nullptr ? std::atoi(rowsSetting) : 25;
    if (rows < 14 || rows > VideoMaxRows)
        rows = 25;
    // A display that takes the connection and never answers would hold the start for ever.
    AnswerWatchBegin(DisplayShown() + " did not answer within " +
                         std::to_string(DisplayAnswerSeconds) + " seconds",
                     DisplayAnswerSeconds);
    bool opened = OpenWindowOnDisplay(rows);
    AnswerWatchEnd();
    if (!opened)
        return false;
    FrameStale = true;
    TitleShown = 0;
    UseVirtualClock(false);
    VideoReset(3, static_cast<uint8_t>(rows));
    CharGenRefresh();
    MouseAttached = true;
    // The sound card is opened by the first tone, not before: an open one keeps a thread busy.
    SilentSince = -1;
    InstallEndSignals();
    // After a crash the window goes with the process: nothing to give back first.
    InstallCrashSignals(nullptr);
    return true;
}

void WindowClose()
{
    if (Window == nullptr)
        return;
    RemoveCrashSignals();
    RemoveEndSignals();
    SquareWaveSpeaker.Close();
    Sdl()->DestroyWindow(Window);
    Window = nullptr;
    Surface = nullptr;
    Sdl()->Quit();
}

// The program's title in the title bar, each code as the character the loaded font's table
// gives it.
void ShowProgramTitle()
{
    if (ProgramTitleSerial() == TitleShown)
        return;
    TitleShown = ProgramTitleSerial();
    std::string utf8;
    for (char c : ProgramTitle()) {
        char32_t u = CharGenUnicode[static_cast<uint8_t>(c)];
        char bytes[4];
        utf8.append(bytes, static_cast<size_t>(EncodeUtf8(ShowableCharacter(u) ? u : '?', bytes)));
    }
    Sdl()->SetWindowTitle(Window, utf8.c_str());
}

// On the main thread: a signal or the close button asked the program to end.
void CheckEndRequest()
{
    int sig = PendingEndSignal();
    if (sig == 0 || Window == nullptr)
        return;
    // The text first: closing the window talks to the display and the sound server, and either
    // may fail or hang.
    BeginEnding();
    if (EmergencySaveHook != nullptr)
        EmergencySaveHook();
    EndBySignal(sig);
}

void WindowPresent()
{
    CheckEndRequest();
    if (Window == nullptr)
        return;
    CharGenRefresh();
    ShowProgramTitle();
    ShowChanges();
    PumpEvents(0);
}

void WindowWaitInput(uint32_t stamp, int64_t timeoutMicros)
{
    int64_t end = timeoutMicros < 0 ? -1 : MachineMicros() + timeoutMicros;
    while (InputInterruptStamp() == stamp) {
        CheckEndRequest();
        int64_t now = MachineMicros();
        if (end >= 0 && now >= end)
            return;
        // Wake for the next blink of the cursor or a change of the font.
        int64_t wait = BlinkMicros - now % BlinkMicros;
        if (end >= 0 && end - now < wait)
            wait = end - now;
        PumpEvents(static_cast<int>(wait / 1000) + 1);
        if (SilentSince >= 0 && MachineMicros() - SilentSince > SilenceBeforeCloseMicros) {
            SquareWaveSpeaker.Close();
            SilentSince = -1;
        }
        if (InputInterruptStamp() == stamp)
            WindowPresent();
    }
}

void WindowSleep(int64_t micros)
{
    int64_t end = MachineMicros() + micros;
    for (int64_t now = MachineMicros(); now < end; now = MachineMicros()) {
        CheckEndRequest();
        PumpEvents(static_cast<int>((end - now) / 1000) + 1);
    }
    CheckEndRequest();
}

void WindowToneOn(int hz)
{
    (void)SquareWaveSpeaker.ToneOn(hz);
    SilentSince = -1;
}

// The clipboard is SDL's: the desktop's clipboard selection.
CopyResult WindowCopyText(const std::string& utf8)
{
    if (Window == nullptr)
        return CopyResult::NoClipboard;
    return Sdl()->SetClipboardText(utf8.c_str()) == 0 ? CopyResult::Copied
                                                      : CopyResult::NoClipboard;
}

// An empty clipboard is an empty paste: nothing goes in.
bool WindowPasteClipboard()
{
    if (Window == nullptr)
        return false;
    char* text = Sdl()->GetClipboardText();
    if (text == nullptr)
        return false;
    PasteAppendUtf8(text, true);
    Sdl()->Free(text);
    return true;
}

void WindowToneOff()
{
    SquareWaveSpeaker.ToneOff();
    SilentSince = MachineMicros();
}

} // namespace

const uint32_t* WindowFramePixels()
{
    return Frame.data();
}

int WindowFrameHeight()
{
    return Rows * CellHeight;
}

const char* WindowTitle()
{
    return Window != nullptr ? Sdl()->GetWindowTitle(Window) : "";
}

const Device WindowDevice = {
    .Name = "window",
    .Open = WindowOpen,
    .Close = WindowClose,
    .Present = WindowPresent,
    .WaitInput = WindowWaitInput,
    .Sleep = WindowSleep,
    .ToneOn = WindowToneOn,
    .ToneOff = WindowToneOff,
    .CopyText = WindowCopyText,
    .PasteClipboard = WindowPasteClipboard,
};

bool WindowDisplayNamed()
{
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("SDL_VIDEODRIVER") != nullptr;
}
