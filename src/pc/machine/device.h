#pragma once
// What a device must provide to show and feed the virtual PC. A device shows
// video memory, the cursor and the mouse pointer, and feeds the keyboard and
// the mouse driver (keyboard.h, mouse.h) from a reader of its own.
// Rules for callers:
// - CurrentDevice is never null: it is the headless device until PickDevice
//   chooses another one.
// - The rest of the system calls the wrappers below, never the pointers.

#include <cstdint>
#include <string>

enum class CopyResult : uint8_t {
    Copied,      // handed over (a terminal may still refuse it, unseen)
    NoClipboard, // the device has none
    TooLong,     // more than the clipboard takes
};

struct Device {
    const char* Name;
    bool (*Open)();  // false: unusable here, try the next device
    void (*Close)(); // gives the user's screen and input back; safe to call twice
    void (*Present)();
    // Sleeps until an input interrupt later than stamp, or the timeout
    // (microseconds; negative: none). Null: the machine's own wait.
    void (*WaitInput)(uint32_t stamp, int64_t timeoutMicros);
    // Sleeps for a while; input keeps arriving. Null: a plain sleep.
    void (*Sleep)(int64_t micros);
    // Optional; null when the device has no speaker.
    void (*ToneOn)(int hz);
    void (*ToneOff)();
    // Optional: the program, at work since its last halt, looks at its input; the machine's
    // time is nowMicros. A device whose reader stands aside for a while after a halt lets it
    // read from here on.
    void (*Busy)(int64_t nowMicros);
    // Optional: puts UTF-8 text on the system's clipboard.
    CopyResult (*CopyText)(const std::string& utf8);
    // Optional: hands the clipboard's text to the program as a paste (paste.h); false when the
    // device cannot read a clipboard.
    bool (*PasteClipboard)();
};

extern const Device HeadlessDevice;
extern const Device* CurrentDevice;

// Chooses and opens the device this run uses: the one named by the
// environment variable SCRIVEL_DEVICE, else the first that opens. False when
// none can show the PC; the headless device stays current then.
[[nodiscard]] bool PickDevice();

// Why the last device that was tried could not open, in words ("the display :1 did not
// answer"); empty when it had nothing to say (it is not meant for this place, say). A device's
// Open sets it before it returns false.
void NoteDeviceFailure(const std::string& why);
[[nodiscard]] const std::string& DeviceFailure();

// Registers a device that PickDevice may choose, in the order of preference.
void OfferDevice(const Device* device);

void DevicePresent();
void DeviceWaitInput(uint32_t stamp, int64_t timeoutMicros);
void DeviceSleep(int64_t micros);
void DeviceBusy(int64_t nowMicros);
void DeviceToneOn(int hz);
void DeviceToneOff();
void DeviceClose();
[[nodiscard]] CopyResult DeviceCopyText(const std::string& utf8);
[[nodiscard]] bool DevicePasteClipboard();

// The machine's own wait for an input interrupt (clock.cpp).
void WaitForInterruptAfter(uint32_t stamp, int64_t timeoutMicros);
