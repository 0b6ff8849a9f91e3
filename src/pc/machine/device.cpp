/*
 * Keeps the list of offered devices, opens one of them as the current device and routes the
 * machine's calls to it. PickDevice sees only what OfferDevice has registered before it runs. The
 * wrappers read CurrentDevice at the call and check an optional pointer for null, so a device
 * fills in just what it supports.
 */
#include "pc/machine/device.h"

#include "pc/machine/clock.h"

#include <cstdlib>
#include <cstring>
#include <thread>

const Device* CurrentDevice = &HeadlessDevice;

namespace {

constexpr int MaxDevices = 8;
const Device* OfferedDevices[MaxDevices];
int OfferedCount = 0;
std::string FailureNoted;

// Opens one device; what an earlier one said of its own failure is forgotten first.
bool TryOpen(const Device* device)
{
    FailureNoted.clear();
    return device->Open();
}

} // namespace

void OfferDevice(const Device* device)
{
    // Offering a device twice keeps its first place in the order; once eight are held, a further
    // one is dropped silently.
    for (int i = 0; i < OfferedCount; ++i)
        if (OfferedDevices[i] == device)
            return;
    if (OfferedCount < MaxDevices)
        OfferedDevices[OfferedCount++] = device;
}

bool PickDevice()
{
    const char* wanted = std::getenv("SCRIVEL_DEVICE");
    if (wanted != nullptr && *wanted != 0) {
        // One place more than the offered devices can fill, for the headless one.
        const Device* all[MaxDevices + 1];
        int n = 0;
        all[n++] = &HeadlessDevice;
        for (int i = 0; i < OfferedCount; ++i)
            all[n++] = OfferedDevices[i];
        for (int i = 0; i < n; ++i) {
            // The name is compared first, so a device that was not asked for is never opened, not
            // even when the named one fails.
            if (std::strcmp(all[i]->Name, wanted) == 0 && TryOpen(all[i])) {
                CurrentDevice = all[i];
                return true;
            }
        }
        return false;
    }
    // The headless device is not tried here unless it was offered; CurrentDevice changes only
    // after a successful Open.
    for (int i = 0; i < OfferedCount; ++i) {
        if (TryOpen(OfferedDevices[i])) {
            CurrentDevice = OfferedDevices[i];
            return true;
        }
    }
    return false;
}

void NoteDeviceFailure(const std::string& why)
{
    FailureNoted = why;
}

const std::string& DeviceFailure()
{
    return FailureNoted;
}

void DevicePresent()
{
    if (CurrentDevice->Present != nullptr)
        CurrentDevice->Present();
}

void DeviceWaitInput(uint32_t stamp, int64_t timeoutMicros)
{
    // Either way the stamp is passed on: with stamp 7 and a count already at 8, the machine's own
    // wait returns at once.
    if (CurrentDevice->WaitInput != nullptr)
        CurrentDevice->WaitInput(stamp, timeoutMicros);
    else
        WaitForInterruptAfter(stamp, timeoutMicros);
}

void DeviceSleep(int64_t micros)
{
    // Without a Sleep of the device's own, zero or a negative time returns immediately.
    if (CurrentDevice->Sleep != nullptr)
        CurrentDevice->Sleep(micros);
    else if (micros > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void DeviceBusy(int64_t nowMicros)
{
    if (CurrentDevice->Busy != nullptr)
        CurrentDevice->Busy(nowMicros);
}

void DeviceToneOn(int hz)
{
    if (CurrentDevice->ToneOn != nullptr)
        CurrentDevice->ToneOn(hz);
}

void DeviceToneOff()
{
    if (CurrentDevice->ToneOff != nullptr)
        CurrentDevice->ToneOff();
}

void DeviceClose()
{
    if (CurrentDevice->Close != nullptr)
        CurrentDevice->Close();
}

CopyResult DeviceCopyText(const std::string& utf8)
{
    if (CurrentDevice->CopyText == nullptr)
        return CopyResult::NoClipboard;
    return CurrentDevice->CopyText(utf8);
}

bool DevicePasteClipboard()
{
    // A device without the pointer gives the same false as one that cannot read a clipboard.
    return CurrentDevice->PasteClipboard != nullptr && CurrentDevice->PasteClipboard();
}
