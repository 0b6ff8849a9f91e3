// A small program on the virtual PC for the end-to-end tests of the terminal device: it
// opens the device as the editor does, draws cells, colours and the cursor, shows every key,
// mouse report and paste it receives, and ends on "q".
//   k: the key words appear on row 6, newest first (hex BIOS word and KeyCode)
//   b: one tone (a bell on a terminal); c: the next cursor shape; m: pointer on and off
//   W, S: works (looking at its input) or sleeps until a key comes, 5 s at most, and says on
//   row 14 whether one did
//   H: hangs, looking at nothing any more (only a signal ends it)
// PC_DEMO_SAVE names a file that its emergency save (the editor's is the text's) appends a
// line "saved" to.
#include "pc/machine/char_codes.h"
#include "pc/machine/clock.h"
#include "pc/machine/device.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"
#include "pc/machine/program.h"
#include "pc/machine/speaker.h"
#include "pc/machine/title.h"
#include "pc/machine/video.h"
#include "pc/standard_devices.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Events from the reader thread (the keyboard hook and the mouse handler run there).
constexpr int RingSize = 256;
uint32_t Ring[RingSize];
std::atomic<int> RingHead{0}; // written by the producer
std::atomic<int> RingTail{0}; // written by the consumer

void Post(uint32_t v)
{
    int head = RingHead.load(std::memory_order_relaxed);
    int next = (head + 1) % RingSize;
    if (next == RingTail.load(std::memory_order_acquire))
        return;
    Ring[head] = v;
    RingHead.store(next, std::memory_order_release);
}

bool Take(uint32_t* v)
{
    int tail = RingTail.load(std::memory_order_relaxed);
    if (tail == RingHead.load(std::memory_order_acquire))
        return false;
    *v = Ring[tail];
    RingTail.store((tail + 1) % RingSize, std::memory_order_release);
    InputRoomMade();
    return true;
}

bool RingHasRoom()
{
    return (RingHead.load() + 1) % RingSize != RingTail.load();
}

void KeyHook(uint8_t)
{
    uint16_t key = 0;
    if (BiosKeyAvailable(&key)) {
        BiosReadKey();
        Post(key);
    }
}

void MouseHook(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y)
{
    Post(0x80000000u | static_cast<uint32_t>(conditions) << 24 | buttons << 16 | (y / 8) << 8 |
         (x / 8));
}

void Put(int row, int col, uint8_t attr, const std::string& s)
{
    for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < VideoCols; ++i)
        VideoRam[row * VideoCols + col + static_cast<int>(i)] =
            static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(s[i]));
}

void ClearRow(int row, uint8_t attr)
{
    for (int c = 0; c < VideoCols; ++c)
        VideoRam[row * VideoCols + c] = static_cast<uint16_t>(attr << 8 | ' ');
}

void DrawScreen()
{
    char line[81];
    for (int r = 0; r < BiosScreenRows; ++r)
        ClearRow(r, 0x0E);
    std::snprintf(line, sizeof line, "pc_demo mode %d rows %d", BiosVideoMode, BiosScreenRows);
    ClearRow(0, 0x1F);
    Put(0, 0, 0x1F, line);
    // Every code page 437 code, 64 a row, in rows 2..5.
    for (int code = 0; code < 256; ++code)
        VideoRam[(2 + code / 64) * VideoCols + code % 64] = static_cast<uint16_t>(0x0700 | code);
    // The sixteen colours as backgrounds and foregrounds on row 7.
    for (int c = 0; c < 16; ++c) {
        VideoRam[7 * VideoCols + c] = static_cast<uint16_t>(c << 12 | 0x0F00 | ('A' + c));
        VideoRam[7 * VideoCols + 20 + c] = static_cast<uint16_t>(c << 8 | ('a' + c));
    }
    ClearRow(BiosScreenRows - 1, 0x30);
    Put(BiosScreenRows - 1, 0, 0x30, "last row");
    BiosSetCursorPos(9, 4);
}

char SaveName[256];
volatile sig_atomic_t Saved = 0;

// As the editor's emergency save is: once, from any thread or a signal handler.
void DemoEmergencySave()
{
    if (Saved)
        return;
    Saved = 1;
    int fd = open(SaveName, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, "saved\n", 6);
    close(fd);
}

// A busy program that looks at its input, or one that sleeps, gets the keys typed meanwhile.
void AwaitKeyWhile(bool sleeping)
{
    const char* what = sleeping ? "sleeping" : "working";
    ClearRow(14, 0x0E);
    Put(14, 0, 0x0E, what);
    int64_t end = MachineMicros() + 5000000;
    bool came = false;
    while (!came && MachineMicros() < end) {
        if (sleeping)
            BiosWait(10000);
        else
            PresentIfDue();
        came = RingHead.load() != RingTail.load();
    }
    ClearRow(14, 0x0E);
    Put(14, 0, 0x0E, std::string(came ? "a key came while " : "no key came while ") + what);
}

} // namespace

int main()
{
    OfferStandardDevices();
    if (!PickDevice()) {
        WriteStdout(std::string("Wrong video mode\n") + NoDeviceMessage() + "\n");
        return 0;
    }
    if (BiosVideoMode != 3 && BiosVideoMode != 7) {
        WriteStdout("Wrong video mode\n");
        ProgramExit(0);
    }
    SetProgramTitle("pc_demo");
    KeyboardVector = KeyHook;
    InputHasRoom = RingHasRoom;
    if (MouseDriverReset()) {
        MouseDriverTextCursor(0x00FF, 0x7F00);
        MouseDriverSetHandler(31, MouseHook);
    }
    DrawScreen();
    int keys = 0;
    int shape = 0;
    bool pointer = false;
    std::string history;
    // PC_DEMO_KEYS names a file that gets each key's code, one a line.
    const char* keyLogName = std::getenv("PC_DEMO_KEYS");
    FILE* keyLog = keyLogName != nullptr ? std::fopen(keyLogName, "w") : nullptr;
    const char* saveName = std::getenv("PC_DEMO_SAVE");
    if (saveName != nullptr && std::strlen(saveName) < sizeof SaveName) {
        std::strcpy(SaveName, saveName);
        EmergencySaveHook = DemoEmergencySave;
    }
    for (;;) {
        uint32_t stamp = InputInterruptStamp();
        uint32_t v = 0;
        if (PasteAvailable() > 0) {
            NoCodeRec missed;
            std::string text = PastedAsCodes(Cp437Codes(), PasteTake(1 << 20).Chars, &missed);
            static size_t pasted = 0;
            pasted += text.size();
            char line[81];
            std::snprintf(line, sizeof line, "paste %zu ended %d", pasted, PastesEnded());
            ClearRow(12, 0x0E);
            Put(12, 0, 0x0E, line);
            ClearRow(13, 0x0E);
            Put(13, 0, 0x0E, text.substr(0, 80));
            continue;
        }
        if (!Take(&v)) {
            HaltForInput(stamp, -1);
            continue;
        }
        char line[81];
        if (v & 0x80000000u) {
            std::snprintf(line, sizeof line, "mouse %02X buttons %d at %d,%d", (v >> 24) & 0x7F,
                          (v >> 16) & 0xFF, v & 0xFF, (v >> 8) & 0xFF);
            ClearRow(10, 0x0E);
            Put(10, 0, 0x0E, line);
            continue;
        }
        uint16_t key = static_cast<uint16_t>(v);
        int code = (key & 0xFF) != 0 ? (key & 0xFF) : 256 + (key >> 8);
        ++keys;
        std::snprintf(line, sizeof line, "key %04X code %d count %d", key, code, keys);
        ClearRow(8, 0x0E);
        Put(8, 0, 0x0E, line);
        std::snprintf(line, sizeof line, "%d ", code);
        history = line + history;
        if (history.size() > 80)
            history.resize(80);
        ClearRow(6, 0x0E);
        Put(6, 0, 0x0E, history);
        if (keyLog != nullptr) {
            std::fprintf(keyLog, "%d\n", code);
            std::fflush(keyLog);
        }
        if ((key & 0xFF) == 'q')
            break;
        if ((key & 0xFF) == 'b') {
            SpeakerOn(440);
            BiosWait(50000);
            SpeakerOff();
        } else if ((key & 0xFF) == 'c') {
            static const uint8_t Shapes[4][2] = {{6, 7}, {4, 7}, {1, 7}, {1, 0}};
            shape = (shape + 1) % 4;
            BiosSetCursorShape(Shapes[shape][0], Shapes[shape][1]);
        } else if ((key & 0xFF) == 'H') {
            ClearRow(14, 0x0E);
            Put(14, 0, 0x0E, "hanging");
            DevicePresent();
            for (;;)
                pause();
        } else if ((key & 0xFF) == 'W' || (key & 0xFF) == 'S') {
            AwaitKeyWhile((key & 0xFF) == 'S');
        } else if ((key & 0xFF) == 'm') {
            pointer = !pointer;
            if (pointer)
                MouseDriverShow();
            else
                MouseDriverHide();
        }
    }
    ProgramExit(0);
}
