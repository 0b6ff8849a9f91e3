#pragma once
// The PC's sense of time: the BIOS tick count (18.2 ticks a second), the BIOS
// wait, and the machine's halt until an interrupt brings input.
// Rules for callers:
// - The clock runs in real time unless a device switches it to virtual time
//   (the headless device does, so that tests decide when time passes).
// - Devices call RaiseInputInterrupt after they have fed the keyboard or the
//   mouse; HaltForInput returns after such an interrupt.

#include <cstdint>

// Microseconds since the machine started.
int64_t MachineMicros();

// The BIOS tick count (0040:006C): 32 bits, 18.2 ticks a second.
int32_t BiosTicks();

// INT 15h AH = 86h: returns after about `micros` microseconds. The screen is
// presented first; input that arrives meanwhile is queued by its interrupts.
void BiosWait(uint32_t micros);

// A stamp of the input interrupts so far. Sample it before looking at the
// input queues, then halt with it, so that no interrupt is missed in between.
uint32_t InputInterruptStamp();

// Presents the screen, then sleeps until an input interrupt later than the
// stamp, or until timeoutMicros pass (negative: no limit). No busy waiting.
void HaltForInput(uint32_t stamp, int64_t timeoutMicros);

// Device side: an interrupt has fed the keyboard or the mouse.
void RaiseInputInterrupt();

// Device side, for a device whose WaitInput sleeps somewhere of its own (a poll on its input)
// rather than in the machine's wait: while a waker is set, RaiseInputInterrupt calls it after
// counting the interrupt, on the thread that raised it. Set the waker, then compare the stamp,
// then sleep: an interrupt is either seen by the comparison or calls the waker. Null: none.
// A waker may still be called a moment after it was taken away; it must be cheap and safe then.
void SetInputWaker(void (*wake)());

// For a busy program that looks at its input: presents the screen when more
// than about 16 ms passed since the last present, so that it still shows what
// it writes, and tells the device (DeviceBusy), so that type-ahead reaches it.
void PresentIfDue();

// Virtual time, for devices that script time.
void UseVirtualClock(bool on);
void AdvanceVirtualClock(int64_t micros);
// Virtual time back to 0, as at power-on.
void ResetVirtualClock();
