#include "pc/headless/headless_device.h"

#include "pc/machine/clock.h"
#include "pc/machine/device.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"
#include "pc/machine/video.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

struct ScriptEvent {
    int64_t AtMicros;
    bool IsMouse;
    uint8_t Scan;
    uint16_t BiosKey;
    uint8_t Shift;
    int X, Y;
    uint16_t Buttons;
};

std::deque<ScriptEvent> Script;
std::vector<HeadlessTone> Tones;
int PresentCount = 0;

int64_t TickMicros(int32_t tick)
{
    // The first microsecond at which BiosTicks() reads `tick`.
    return (static_cast<int64_t>(tick) * 65536 * 1000000 + 1193181) / 1193182;
}

void Insert(const ScriptEvent& e)
{
    auto it = Script.begin();
    while (it != Script.end() && it->AtMicros <= e.AtMicros)
        ++it;
    Script.insert(it, e);
}

// Like a device's reader, the script waits while the program's queues are full, so nothing
// scripted is lost.
bool ProgramHasRoom()
{
    return InputRoomNow();
}

void DeliverFront()
{
    ScriptEvent e = Script.front();
    Script.pop_front();
    if (e.AtMicros > MachineMicros())
        AdvanceVirtualClock(e.AtMicros - MachineMicros());
    if (e.IsMouse)
        MouseInterrupt(e.X, e.Y, e.Buttons);
    else
        KeyboardInterrupt(e.Scan, e.BiosKey, e.Shift);
}

} // namespace

void HeadlessStarvedExit()
{
    std::fprintf(stderr, "headless: the program waits for input and nothing is scripted\n");
    DumpScreen(stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

namespace {

bool HeadlessOpen()
{
    return true;
}

void HeadlessClose() {}

void HeadlessPresent()
{
    ++PresentCount;
}

void HeadlessWaitInput(uint32_t stamp, int64_t timeoutMicros)
{
    if (InputInterruptStamp() != stamp)
        return;
    int64_t now = MachineMicros();
    if (!Script.empty() && (timeoutMicros < 0 || Script.front().AtMicros <= now + timeoutMicros)) {
        DeliverFront();
        return;
    }
    if (timeoutMicros < 0) {
        HeadlessStarved();
        return;
    }
    AdvanceVirtualClock(timeoutMicros);
}

void HeadlessSleep(int64_t micros)
{
    int64_t end = MachineMicros() + micros;
    while (!Script.empty() && Script.front().AtMicros <= end && ProgramHasRoom())
        DeliverFront();
    if (end > MachineMicros())
        AdvanceVirtualClock(end - MachineMicros());
}

void HeadlessToneOn(int hz)
{
    if (!Tones.empty() && Tones.back().EndMicros < 0)
        Tones.back().EndMicros = MachineMicros();
    Tones.push_back({hz, MachineMicros(), -1});
}

void HeadlessToneOff()
{
    if (!Tones.empty() && Tones.back().EndMicros < 0)
        Tones.back().EndMicros = MachineMicros();
}

} // namespace

void (*HeadlessStarved)() = HeadlessStarvedExit;

void HeadlessReset(uint8_t mode, uint8_t rows, bool mouse)
{
    CurrentDevice = &HeadlessDevice;
    UseVirtualClock(true);
    ResetVirtualClock();
    VideoReset(mode, rows);
    KeyboardReset();
    MouseAttached = mouse;
    (void)MouseDriverReset();
    Script.clear();
    Tones.clear();
    PresentCount = 0;
    HeadlessClipboard().clear();
    HeadlessStarved = HeadlessStarvedExit;
}

void HeadlessKeyAt(int32_t tick, uint16_t biosKey, uint8_t shiftFlags)
{
    Insert({TickMicros(tick), false, static_cast<uint8_t>(biosKey >> 8), biosKey, shiftFlags, 0, 0,
            0});
}

void HeadlessKey(uint16_t biosKey, uint8_t shiftFlags)
{
    Insert(
        {MachineMicros(), false, static_cast<uint8_t>(biosKey >> 8), biosKey, shiftFlags, 0, 0, 0});
}

void HeadlessType(const char* text)
{
    for (const char* p = text; *p != 0; ++p)
        HeadlessKey(AsciiBiosKey(static_cast<uint8_t>(*p)));
}

void HeadlessShiftAt(int32_t tick, uint8_t scan, uint8_t shiftFlags)
{
    Insert({TickMicros(tick), false, scan, 0, shiftFlags, 0, 0, 0});
}

void HeadlessMouseAt(int32_t tick, int x, int y, uint16_t buttons)
{
    Insert({TickMicros(tick), true, 0, 0, 0, x, y, buttons});
}

void HeadlessMouse(int x, int y, uint16_t buttons)
{
    Insert({MachineMicros(), true, 0, 0, 0, x, y, buttons});
}

int HeadlessPending()
{
    return static_cast<int>(Script.size());
}

void HeadlessDeliverDue()
{
    while (!Script.empty() && Script.front().AtMicros <= MachineMicros() && ProgramHasRoom())
        DeliverFront();
}

std::vector<HeadlessTone>& HeadlessTones()
{
    return Tones;
}

int HeadlessPresentCount()
{
    return PresentCount;
}

uint16_t AsciiBiosKey(uint8_t ch)
{
    // clang-format off
    // Scan codes of the US keyboard's main block, by the character's position.
    static const char Rows[] =
        "1234567890-=" "qwertyuiop[]" "asdfghjkl;'`" "\\zxcvbnm,./";
    static const uint8_t RowScans[] = {
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
        0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
        0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
    };
    static const char Shifted[] =
        "!@#$%^&*()_+" "QWERTYUIOP{}" "ASDFGHJKL:\"~" "|ZXCVBNM<>?";
    // clang-format on
    uint8_t scan = 0;
    for (int i = 0; Rows[i] != 0; ++i) {
        if (static_cast<uint8_t>(Rows[i]) == ch || static_cast<uint8_t>(Shifted[i]) == ch) {
            scan = RowScans[i];
            break;
        }
    }
    if (ch == ' ')
        scan = 0x39;
    else if (ch == 13)
        scan = 0x1C;
    else if (ch == 27)
        scan = 0x01;
    else if (ch == 8)
        scan = 0x0E;
    else if (ch == 9)
        scan = 0x0F;
    else if (ch >= 1 && ch <= 26)
        scan = static_cast<uint8_t>(AsciiBiosKey(static_cast<uint8_t>(ch + 96)) >> 8);
    return static_cast<uint16_t>(scan << 8 | ch);
}

namespace {

std::string Clipboard;

CopyResult HeadlessCopyText(const std::string& utf8)
{
    Clipboard = utf8;
    return CopyResult::Copied;
}

bool HeadlessPasteClipboard()
{
    PasteAppendUtf8(Clipboard, true);
    return true;
}

} // namespace

const Device HeadlessDevice = {
    .Name = "headless",
    .Open = HeadlessOpen,
    .Close = HeadlessClose,
    .Present = HeadlessPresent,
    .WaitInput = HeadlessWaitInput,
    .Sleep = HeadlessSleep,
    .ToneOn = HeadlessToneOn,
    .ToneOff = HeadlessToneOff,
    .CopyText = HeadlessCopyText,
    .PasteClipboard = HeadlessPasteClipboard,
};

std::string& HeadlessClipboard()
{
    return Clipboard;
}
