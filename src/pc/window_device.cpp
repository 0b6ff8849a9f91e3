/*
 * Runs the machine's screen, keyboard, mouse and speaker on an SDL window, reached through the
 * function table at the end. A present compares the video state with a saved copy and, when
 * something differs, rebuilds Frame in memory, uploads it to the texture and shows it. Present,
 * wait and sleep all pump SDL's events, which become keyboard and mouse interrupts, so input
 * arrives only while one of them runs. A request to end is first recorded and later acted on by
 * CheckEndRequest. The window, renderer and texture are shared by the whole file and last from a
 * successful open until close.
 */
#include "pc/window_device.h"

#include "pc/audio_speaker.h"
#include "pc/chargen.h"
#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/end_signals.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/sdl_library.h"
#include "pc/title.h"
#include "pc/video.h"
#include "pc/window_keys.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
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

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;

// Empty until the first DrawFrame. WindowClose leaves it alone, so the last picture can still be
// read afterwards.
std::vector<uint32_t> Frame;
// What the last frame was drawn from: a present that finds all of it
// unchanged draws nothing, so waits that present cost no time.
struct FrameSourceRec {
    // Sized for the largest screen, so one fixed-size copy and compare serves every row count.
    uint16_t Cells[VideoMaxRows * VideoCols];
    uint32_t FontStamp;
    uint8_t Mode, ScreenRows, CursorRow, CursorCol, CursorFirst, CursorLast;
    bool CursorOn, PointerShown;
    uint16_t PointerX, PointerY, ScreenMask, CursorMask;
};
FrameSourceRec LastSource;
bool FrameStale = true;  // the window needs drawing whatever the source
uint32_t TitleShown = 0; // ProgramTitleSerial of the title in the title bar
// Text rows in Frame as last drawn; DrawFrame takes it from BiosScreenRows, so the two can differ
// until the next drawing.
int Rows = 25;
// Set by the first keypad digit typed under Alt and cleared when Alt goes up; AltNumpadValue means
// something only while this is true.
bool AltNumpadActive = false;
int AltNumpadValue = 0;
// Modifier and lock bits as the key events so far have left them, handed on with each keyboard
// interrupt.
uint8_t Shift = 0;

// The PC scan code of an SDL key, 0 for keys the PC keyboard lacks.
uint8_t PcScan(SDL_Scancode sc)
{
    // SDL numbers letters by the alphabet, the PC by their place on the keyboard, hence a table: A
    // is 0x1E, B is 0x30.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static const uint8_t Letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return Letters[sc - SDL_SCANCODE_A];
    }
    // SDL places 0 after 9, as the PC does, so one offset serves all ten: 0 is 0x02 + 9 = 0x0B.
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
    // Cursor keys and keypad keys share PC codes from here on, so code that must tell them apart,
    // as KeypadDigit does, needs the SDL scancode.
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

// The digit on a keypad key, or -1 for any other key, the digits of the top row included.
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

// The bit of a key that counts while held, 0 for the rest. Caps Lock and Insert are absent because
// they toggle; KeyEvent flips their bits itself.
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

// Keeps Shift up to date and raises one keyboard interrupt per key change, with the scan code, the
// BIOS word (0 if none) and the new shift state. Modifiers return early, then releases, then Alt
// with keypad digits; what is left is an ordinary press, looked up by BiosWordForKey.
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
        // Digits 6 and 5 spell 65 and type 'A'. Only the low byte is kept, so 321 gives 65 too,
        // and the word's scan code half is 0.
        if (!down && bit == ShiftAlt && AltNumpadActive) {
            // Alt with keypad digits types the code they spell, when Alt goes up.
            typed = static_cast<uint16_t>(AltNumpadValue & 0xFF);
            AltNumpadActive = false;
        }
        // Auto-repeat of a held modifier changes no bit and so raises no interrupt.
        if (before != Shift || typed != 0)
            KeyboardInterrupt(down ? scan : static_cast<uint8_t>(scan | 0x80), typed, Shift);
        return;
    }
    // Repeats are left out, or holding the key would flip the lock back and forth. The press still
    // goes on below and is reported with word 0.
    if (down && sc == SDL_SCANCODE_CAPSLOCK && !e.repeat)
        Shift ^= ShiftCapsLock;
    if (down && sc == SDL_SCANCODE_INSERT && !e.repeat)
        Shift ^= ShiftInsert;
    // A release is the scan code with bit 7 set and carries no word: A goes up as 0x9E.
    if (!down) {
        if (scan != 0)
            KeyboardInterrupt(static_cast<uint8_t>(scan | 0x80), 0, Shift);
        return;
    }
    int digit = KeypadDigit(sc);
    // The first digit starts a new number and later ones append to it. Word 0 goes out with each,
    // so the digit is seen as a key but types nothing until Alt is released.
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
    // A key the PC lacks has scan 0 and is dropped here without an interrupt.
    uint16_t word = scan != 0 ? BiosWordForKey(scan, shift, ctrl, alt, caps) : 0;
    if (scan != 0)
        KeyboardInterrupt(scan, word, Shift);
}

void MouseReport(int px, int py, uint32_t state)
{
    int w = 0, h = 0;
    Sdl()->GetRendererOutputSize(Renderer, &w, &h);
    float sx = 1, sy = 1;
    Sdl()->RenderGetScale(Renderer, &sx, &sy);
    SDL_Rect view;
    Sdl()->RenderGetViewport(Renderer, &view);
    // Logical pixel, then 1/8 cell: 8 per 8 pixels across, 8 per 16 pixels down.
    int lx = static_cast<int>(px / sx) - view.x;
    int ly = static_cast<int>(py / sy) - view.y;
    uint16_t buttons = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT))
        buttons |= MouseLeftButton;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT))
        buttons |= MouseRightButton;
    MouseInterrupt(lx, ly / 2, buttons);
}

// Takes the window's events while the program's queues have room.
void PumpEvents(int waitMs)
{
    SDL_Event e;
    bool first = true;
    for (;;) {
        // Asked before each event is taken: without room the rest stay in SDL's queue for a later
        // call instead of being lost.
        if (!InputRoomNow())
            return;
        // Only the first fetch may block, for up to waitMs; the rest just empty the queue. With
        // waitMs 0 nothing blocks.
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
            // A button event names just the button that changed, while MouseReport wants all that
            // are down, so the full state is fetched.
            uint32_t state = Sdl()->GetMouseState(&x, &y);
            MouseReport(e.button.x, e.button.y, state);
            break;
        }
        // Resizing or uncovering may have spoilt the picture although video memory is the same, so
        // the next present has to draw.
        case SDL_WINDOWEVENT: FrameStale = true; break;
        case SDL_QUIT:
            // Closing the window is what closing a terminal is: a hang-up.
            RequestEnd(SIGHUP);
            break;
        default: break;
        }
    }
}

// Mode 7 has no colours: 0x70 is black on grey, and otherwise bit 3 chooses white over grey. The
// mask 0x77 leaves out the bright and blink bits, so 0xF0 counts as reverse too.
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

// Paints one character cell into Frame, which must already have its full size; row and col are not
// checked here.
void DrawCell(int row, int col, uint16_t cell)
{
    uint8_t ch = static_cast<uint8_t>(cell);
    uint8_t attr = static_cast<uint8_t>(cell >> 8);
    uint32_t fg = Foreground(attr);
    uint32_t bg = Background(attr);
    // In mode 7 an attribute such as 0x00 or 0x08 shows nothing: the glyph bits are dropped and
    // only background remains.
    bool invisible = BiosVideoMode == 7 && (attr & 0x77) == 0;
    bool underline = BiosVideoMode == 7 && (attr & 0x07) == 1;
    // Each glyph is 16 bytes, one per pixel row, so code 65 starts at byte 1040.
    const uint8_t* glyph = CharGenerator + ch * CellHeight;
    for (int y = 0; y < CellHeight; ++y) {
        uint8_t bits = invisible ? 0 : glyph[y];
        if (underline && y == CellHeight - 2)
            bits = 0xFF;
        // Row 1, column 2, top line: 16 * 640 + 16 = pixel 10256.
        uint32_t* px =
            &Frame[static_cast<size_t>((row * CellHeight + y) * FrameWidth + col * CellWidth)];
        // Bit 7 is the leftmost pixel.
        for (int x = 0; x < CellWidth; ++x)
            px[x] = (bits & (0x80 >> x)) ? fg : bg;
    }
}

// Derived from the clock alone, so nothing has to be toggled: the cursor is on in even half
// periods and off in odd ones.
bool CursorBlinkOn()
{
    return (MachineMicros() / BlinkMicros) % 2 == 0;
}

// True when the frame must be drawn again; remembers what it is drawn from.
bool FrameSourceChanged()
{
    FrameSourceRec now{};
    std::memcpy(now.Cells, VideoRam, sizeof now.Cells);
    now.FontStamp = CharGenStamp;
    now.Mode = BiosVideoMode;
    now.ScreenRows = BiosScreenRows;
    now.CursorRow = BiosCursorRow;
    now.CursorCol = BiosCursorCol;
    now.CursorFirst = BiosCursorFirstLine;
    now.CursorLast = BiosCursorLastLine;
    // Part of the source so that a blink alone makes the next present draw.
    now.CursorOn = CursorBlinkOn();
    now.PointerShown = MousePointerShown();
    now.PointerX = MousePointerX();
    now.PointerY = MousePointerY();
    now.ScreenMask = MouseScreenMask();
    now.CursorMask = MouseCursorMask();
    // Calling this uses up the change: the copy is replaced and FrameStale cleared, so a caller
    // told true must draw.
    bool changed = FrameStale || std::memcmp(&now, &LastSource, sizeof now) != 0;
    std::memcpy(&LastSource, &now, sizeof now); // padding too, for the next comparison
    FrameStale = false;
    return changed;
}

// Rebuilds the whole of Frame in layers: the text, the mouse pointer's cell over it, then the
// cursor lines on top.
void DrawFrame()
{
    Rows = BiosScreenRows;
    Frame.assign(static_cast<size_t>(FrameWidth) * Rows * CellHeight, 0);
    for (int row = 0; row < Rows; ++row)
        for (int col = 0; col < VideoCols; ++col)
            DrawCell(row, col, VideoRam[row * VideoCols + col]);
    // The pointer is no shape of its own: its cell is drawn again with character and attribute
    // passed through the two masks. Video memory stays as it was.
    if (MousePointerShown()) {
        int col = MousePointerX() / 8;
        int row = MousePointerY() / 8;
        if (row < Rows && col < VideoCols) {
            uint16_t cell = VideoRam[row * VideoCols + col];
            DrawCell(row, col,
                     static_cast<uint16_t>((cell & MouseScreenMask()) ^ MouseCursorMask()));
        }
    }
    // The text cursor blinks; its scan lines are those of the adapter (8 in
    // colour modes, 14 in mode 7), stretched to the 16 pixel rows of a cell.
    bool on = CursorBlinkOn();
    int first = BiosCursorFirstLine & 0x1F, last = BiosCursorLastLine & 0x1F;
    int lines = BiosVideoMode == 7 ? 14 : 8;
    // A first line below the last hides the cursor, and a position outside the screen is skipped
    // so that nothing is written past Frame.
    if (on && first <= last && BiosCursorRow < Rows && BiosCursorCol < VideoCols) {
        uint32_t color = Foreground(
            static_cast<uint8_t>(VideoRam[BiosCursorRow * VideoCols + BiosCursorCol] >> 8));
        int top = first * CellHeight / lines;
        int bottom = (last + 1) * CellHeight / lines;
        // The second test cuts off a last line beyond the adapter's height, which would otherwise
        // run into the cell below.
        for (int y = top; y < bottom && y < CellHeight; ++y)
            for (int x = 0; x < CellWidth; ++x)
                Frame[static_cast<size_t>((BiosCursorRow * CellHeight + y) * FrameWidth +
                                          BiosCursorCol * CellWidth + x)] = color;
    }
}

// Sets up the window, then the machine's state, then sound and signals. False means no window
// could be had.
bool WindowOpen()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!display && driver == nullptr)
        return false;
    if (Sdl() == nullptr)
        return false;
    // The program's own handlers end it on SIGTERM and its kind, not SDL's quit event.
    Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hint above has to come before this, since SDL installs its handlers during
    // initialisation.
    if (Sdl()->Init(SDL_INIT_VIDEO) != 0)
        return false;
    const char* rowsSetting = std::getenv("SCRIVEL_ROWS");
    int rows = rowsSetting != nullptr ? std::atoi(rowsSetting) : 25;
    // Also catches text that is no number, which atoi turns into 0.
    if (rows < 14 || rows > VideoMaxRows)
        rows = 25;
    // Opens at twice the frame's size: 25 rows give 1280 x 800.
    Window = Sdl()->CreateWindow("scrivel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 FrameWidth * 2, rows * CellHeight * 2, SDL_WINDOW_RESIZABLE);
    if (Window == nullptr) {
        Sdl()->Quit();
        return false;
    }
    Renderer = Sdl()->CreateRenderer(Window, -1, 0);
    // Any driver SDL picks will do; software rendering is the fallback where none of them works.
    if (Renderer == nullptr)
        Renderer = Sdl()->CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer == nullptr) {
        Sdl()->DestroyWindow(Window);
        Sdl()->Quit();
        return false;
    }
    Sdl()->RenderSetLogicalSize(Renderer, FrameWidth, rows * CellHeight);
    // Whole steps keep every glyph pixel the same size; what is left of the window stays as a
    // border.
    Sdl()->RenderSetIntegerScale(Renderer, SDL_TRUE);
    Texture = Sdl()->CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   FrameWidth, rows * CellHeight);
    // Together with TitleShown at 0, makes the first present draw the frame and set a title chosen
    // before the window opened.
    FrameStale = true;
    TitleShown = 0;
    UseVirtualClock(false);
    VideoReset(3, static_cast<uint8_t>(rows));
    CharGenRefresh();
    MouseAttached = true;
    (void)SquareWaveSpeaker.Open(); // a window without sound is still a window
    InstallEndSignals();
    // After a crash the window goes with the process: nothing to give back first.
    InstallCrashSignals(nullptr);
    return true;
}

// Undoes WindowOpen, freeing texture, renderer and window in that order because each depends on
// the next. A second call finds Window null and does nothing.
void WindowClose()
{
    if (Window == nullptr)
        return;
    RemoveCrashSignals();
    RemoveEndSignals();
    SquareWaveSpeaker.Close();
    Sdl()->DestroyTexture(Texture);
    Sdl()->DestroyRenderer(Renderer);
    Sdl()->DestroyWindow(Window);
    // Cleared because present, the end check and WindowTitle go by Window to know whether there is
    // one.
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    Sdl()->Quit();
}

// The program's title in the title bar, each code as the character the loaded font's table
// gives it.
void ShowProgramTitle()
{
    // The serial stands in for comparing text, so an unchanged title costs nothing on each
    // present.
    if (ProgramTitleSerial() == TitleShown)
        return;
    TitleShown = ProgramTitleSerial();
    std::string utf8;
    for (char c : ProgramTitle()) {
        char32_t u = CharGenUnicode[static_cast<uint8_t>(c)];
        // Four bytes hold the longest UTF-8 character; no terminator is needed, as append is given
        // the length.
        char bytes[4];
        utf8.append(bytes, static_cast<size_t>(EncodeUtf8(ShowableCharacter(u) ? u : '?', bytes)));
    }
    Sdl()->SetWindowTitle(Window, utf8.c_str());
}

// On the main thread: a signal or the close button asked the program to end.
void CheckEndRequest()
{
    int sig = PendingEndSignal();
    if (sig != 0 && Window != nullptr)
        EndBySignal(sig);
}

// Checks for an end request, then draws if anything changed. Events are pumped either way, so a
// program that only presents still gets its input.
void WindowPresent()
{
    CheckEndRequest();
    if (Window == nullptr)
        return;
    // Comes before the comparison, which reads CharGenStamp to notice a new font.
    CharGenRefresh();
    ShowProgramTitle();
    if (!FrameSourceChanged()) {
        PumpEvents(0);
        return;
    }
    DrawFrame();
    // The pitch is in bytes: 640 pixels of 4 bytes each.
    Sdl()->UpdateTexture(Texture, nullptr, Frame.data(), FrameWidth * 4);
    Sdl()->RenderClear(Renderer);
    Sdl()->RenderCopy(Renderer, Texture, nullptr, nullptr);
    Sdl()->RenderPresent(Renderer);
    PumpEvents(0);
}

// Returns once the input stamp differs from the caller's, or at the timeout; a negative timeout
// waits without limit. Input that came after the caller read its stamp ends the wait at once, so
// none is missed.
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
        // Rounded up to at least 1 ms: 400 microseconds would become 0, which PumpEvents takes as
        // not waiting, and the loop would spin.
        PumpEvents(static_cast<int>(wait / 1000) + 1);
        // Nothing arrived, so the screen is refreshed, which is what keeps the cursor blinking
        // during a wait.
        if (InputInterruptStamp() == stamp)
            WindowPresent();
    }
}

// Unlike WindowWaitInput, input does not cut this short: each event is taken in and the rest of
// the time slept. Nothing is drawn meanwhile.
void WindowSleep(int64_t micros)
{
    int64_t end = MachineMicros() + micros;
    for (int64_t now = MachineMicros(); now < end; now = MachineMicros()) {
        CheckEndRequest();
        PumpEvents(static_cast<int>((end - now) / 1000) + 1);
    }
    // Catches a request that came during the last stretch, or when micros is 0 and the loop never
    // ran.
    CheckEndRequest();
}

void WindowToneOn(int hz)
{
    (void)SquareWaveSpeaker.ToneOn(hz);
}

void WindowToneOff()
{
    SquareWaveSpeaker.ToneOff();
}

} // namespace

// The pointer holds until the next DrawFrame, which may move the pixels; there are none to read
// before the first.
const uint32_t* WindowFramePixels()
{
    return Frame.data();
}

int WindowFrameHeight()
{
    return Rows * CellHeight;
}

// The string belongs to SDL; without a window it is empty.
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
};
