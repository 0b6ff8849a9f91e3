#include "pc/machine/clock.h"

#include "pc/machine/device.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point MachineStart = SteadyClock::now();
bool VirtualTime = false;
int64_t VirtualMicros = 0;
int64_t LastPresentMicros = -1000000;

// The count and the waker are sequentially consistent: a halt stores its waker and then reads
// the count, an interrupt adds to the count and then reads the waker, so one of the two always
// sees the other.
std::atomic<uint32_t> InterruptCount{0};
std::atomic<void (*)()> InputWaker{nullptr};
std::mutex WakeMutex;
std::condition_variable WakeSignal;

// 16 ms: about one frame of a 60 Hz display.
constexpr int64_t PresentIntervalMicros = 16000;

void PresentNow()
{
    LastPresentMicros = MachineMicros();
    DevicePresent();
}

} // namespace

int64_t MachineMicros()
{
    if (VirtualTime)
        return VirtualMicros;
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - MachineStart)
        .count();
}

int32_t BiosTicks()
{
    // 18.2065 ticks a second: 1193182 / 65536.
    int64_t ticks = MachineMicros() * 1193182 / 65536 / 1000000;
    return static_cast<int32_t>(ticks & 0x7FFFFFFF);
}

void BiosWait(uint32_t micros)
{
    PresentNow();
    DeviceSleep(micros);
}

uint32_t InputInterruptStamp()
{
    return InterruptCount.load();
}

void HaltForInput(uint32_t stamp, int64_t timeoutMicros)
{
    PresentNow();
    DeviceWaitInput(stamp, timeoutMicros);
    // Nothing was written while the machine slept: the screen shown is the screen now, and the
    // next present is due a frame from now, not at once (which would put a present with
    // nothing new in it before the work of the key that woke us).
    LastPresentMicros = MachineMicros();
}

void RaiseInputInterrupt()
{
    {
        std::lock_guard<std::mutex> lock(WakeMutex);
        InterruptCount.fetch_add(1);
    }
    WakeSignal.notify_all();
    void (*wake)() = InputWaker.load();
    if (wake != nullptr)
        wake();
}

void SetInputWaker(void (*wake)())
{
    InputWaker.store(wake);
}

void WaitForInterruptAfter(uint32_t stamp, int64_t timeoutMicros)
{
    std::unique_lock<std::mutex> lock(WakeMutex);
    auto changed = [stamp] { return InterruptCount.load(std::memory_order_acquire) != stamp; };
    if (timeoutMicros < 0)
        WakeSignal.wait(lock, changed);
    else
        WakeSignal.wait_for(lock, std::chrono::microseconds(timeoutMicros), changed);
}

void PresentIfDue()
{
    int64_t now = MachineMicros();
    DeviceBusy(now);
    if (now - LastPresentMicros >= PresentIntervalMicros)
        PresentNow();
}

void UseVirtualClock(bool on)
{
    VirtualTime = on;
}

void AdvanceVirtualClock(int64_t micros)
{
    if (micros > 0)
        VirtualMicros += micros;
}

void ResetVirtualClock()
{
    VirtualMicros = 0;
}
