#include "pc/terminal/terminal_input.h"

#include "pc/machine/char_codes.h"
#include "pc/machine/clock.h"
#include "pc/machine/device.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"
#include "pc/terminal/terminal_decoder.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A read takes what a burst of typing or a mouse drag brings at once; a paste comes in many.
constexpr size_t ReadChunk = 4096;

// How long the main thread may work after a halt before the reader takes the terminal over,
// once the program looks at its input or sleeps: a command that looks sees type-ahead from
// then on.
constexpr long ReaderLeaveMicros = 1000;

// The state below Mutex is guarded by it; the fds and the thread are set before the reader
// starts and put away after it ended.
struct TerminalInputRec {
    TerminalInputSetupRec Setup;
    bool Running = false; // main thread only
    std::thread Reader;
    int StopPipe[2] = {-1, -1}; // a byte ends the reader's poll
    // eventfd: an input interrupt during the main thread's halt. Made once and kept open, as
    // a waker called late may still write to it.
    int HaltWake = -1;
    // eventfd: a halt began while the reader polls the terminal. The reader then leaves the
    // terminal to the halt and sleeps, so that a key wakes one thread, not two.
    int ReaderKick = -1;
    std::atomic<bool> ReaderPolls{false};

    // The main thread is halted and reads the terminal itself. Changed under Mutex; the
    // reader also looks at it without Mutex, so as not to hold up the halt's reading.
    std::atomic<bool> MainReads{false};
    // timerfd: lets the reader go. Set (to go off at once) when the program, at work
    // ReaderLeaveMicros past a halt, looks at its input or sleeps; stopped when the next halt
    // begins. A key answered sooner wakes nobody but the main thread and sets no timer:
    // waking the reader would cost the answer a thread wake-up, and setting the timer as the
    // halt ends about as much as the rest of the read.
    int ReaderLeave = -1;
    bool LeavePending = false; // main thread only: a halt ended, the reader not yet let go
    int64_t LeaveAtMicros = 0; // main thread only: from then on a look at the input lets it go
    bool LeaveSet = false;     // main thread only: the timer is set

    std::mutex Mutex;
    bool Stop = false;
    bool Held = false;  // HoldTerminalInput: nothing is read or delivered
    uint32_t Halts = 0; // halts begun: a reader whose poll spanned one looks again
    bool Gone = false;  // the terminal hung up: nobody reads it again
    TerminalDecoderRec Decoder;
    int64_t LastBytesMicros = 0;        // when bytes last came: the decoder's waits count from then
    std::vector<TerminalEvent> Pending; // decoded, not yet delivered; from PendingNext on
    size_t PendingNext = 0;
};

TerminalInputRec In;
std::atomic<bool> MouseReported{false}; // a mouse report was delivered since the start

void WakeHalt()
{
    uint64_t one = 1;
    ssize_t ignored = write(In.HaltWake, &one, sizeof one);
    (void)ignored;
}

// Milliseconds the decoder may still wait for more bytes (a possible lone Esc, the quiet end
// of a paste), 0 when the wait has run out; -1 when it waits for nothing.
int DecoderWaitMs()
{
    int wait = TerminalDecoderWaiting(&In.Decoder) ? In.Setup.EscMs
               : In.Decoder.InPaste                ? In.Setup.PasteQuietMs
                                                   : -1;
    if (wait < 0)
        return -1;
    int64_t left = In.LastBytesMicros + wait * 1000LL - MachineMicros();
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

// The decoder's wait ran out: what it holds counts as it stands. Should anything stay held,
// its wait begins again.
void EndDecoderWait()
{
    In.LastBytesMicros = MachineMicros();
    if (In.Decoder.InPaste)
        EndTerminalPaste(&In.Decoder, &In.Pending);
    else
        FlushTerminalDecoder(&In.Decoder, &In.Pending);
}

// Reads what the terminal has and decodes it onto Pending. False when the terminal is gone.
bool ReadTerminal()
{
    char buf[ReadChunk];
    ssize_t got = read(In.Setup.Fd, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0) {
        In.Gone = true;
        if (In.Setup.HangUp != nullptr)
            In.Setup.HangUp();
        return false;
    }
    In.LastBytesMicros = MachineMicros();
    // Characters typed beyond ASCII take their codes from the font loaded now.
    (void)CharCodesCopy(&In.Decoder.Codes);
    DecodeTerminalBytes(&In.Decoder, buf, static_cast<size_t>(got), &In.Pending);
    return true;
}

void DeliverEvent(const TerminalEvent& e)
{
    switch (e.Kind) {
    case TerminalEventKind::Key: KeyboardInterrupt(e.Scan, e.BiosKey, e.Shift); break;
    case TerminalEventKind::Mouse:
        MouseReported.store(true, std::memory_order_relaxed);
        MouseInterrupt(e.MouseCol * 8, e.MouseRow * 8, e.MouseButtons);
        break;
    case TerminalEventKind::Wheel:
        MouseReported.store(true, std::memory_order_relaxed);
        MouseWheelInterrupt(e.Wheel);
        break;
    case TerminalEventKind::Paste: PasteAppend(e.Chars, e.PasteEnded); break;
    case TerminalEventKind::NoCode: NoteLeftOut(e.Chars[0]); break;
    case TerminalEventKind::KittyAnswer:
        if (In.Setup.KittyAnswer != nullptr)
            In.Setup.KittyAnswer();
        break;
    case TerminalEventKind::DeviceAnswer: break;
    }
}

// Delivers the pending events in order. A key or a mouse report waits for room in the
// program's queues: the reader (mayWait) waits for it without the lock and goes on, unless the
// main thread has halted meanwhile and delivers the rest itself; the main thread stops there.
void DeliverPending(std::unique_lock<std::mutex>& lock, bool mayWait)
{
    while (In.PendingNext < In.Pending.size() && !In.Stop && !In.Held) {
        const TerminalEvent& e = In.Pending[In.PendingNext];
        bool needsRoom = e.Kind == TerminalEventKind::Key || e.Kind == TerminalEventKind::Mouse ||
                         e.Kind == TerminalEventKind::Wheel;
        if (needsRoom && !InputRoomNow()) {
            if (!mayWait)
                return;
            lock.unlock();
            bool room = WaitForInputRoom();
            lock.lock();
            if (!room || In.MainReads)
                return;
            continue;
        }
        ++In.PendingNext;
        DeliverEvent(e);
    }
    if (In.PendingNext == In.Pending.size()) {
        In.Pending.clear();
        In.PendingNext = 0;
    }
}

// On the main thread: the reader's timer set to go off after micros, or stopped (0).
void SetReaderLeave(long micros)
{
    itimerspec when{};
    when.it_value.tv_sec = micros / 1000000;
    when.it_value.tv_nsec = micros % 1000000 * 1000;
    (void)timerfd_settime(In.ReaderLeave, 0, &when, nullptr);
}

// On the main thread, outside a halt: the reader takes the terminal over now.
void LetReaderGo()
{
    In.LeavePending = false;
    In.LeaveSet = true;
    SetReaderLeave(1);
}

// On the reader: sleeps while the main thread reads the terminal, until its timer goes off
// or the input stops (the stop pipe's byte stays unread). A halt that ends sets the timer
// after clearing MainReads, so the reader cannot sleep past it.
void WaitWhileMainReads()
{
    while (In.MainReads.load()) {
        pollfd fds[2] = {{In.ReaderLeave, POLLIN, 0}, {In.StopPipe[0], POLLIN, 0}};
        int n = poll(fds, 2, -1);
        if (n > 0 && fds[0].revents != 0) {
            uint64_t count = 0;
            ssize_t ignored = read(In.ReaderLeave, &count, sizeof count);
            (void)ignored;
        }
        if (n > 0 && fds[1].revents != 0)
            return;
    }
}

void ReaderLoop()
{
    std::unique_lock<std::mutex> lock(In.Mutex);
    for (;;) {
        // The halted main thread reads the terminal: polling it now would only spin.
        if (In.MainReads && !In.Stop) {
            lock.unlock();
            WaitWhileMainReads();
            lock.lock();
            continue;
        }
        if (In.Stop || In.Gone)
            return;
        if (In.Held) {
            // Until the hold ends (which kicks us) or the input stops.
            lock.unlock();
            pollfd fds[2] = {{In.StopPipe[0], POLLIN, 0}, {In.ReaderKick, POLLIN, 0}};
            int n = poll(fds, 2, -1);
            if (n > 0 && fds[1].revents != 0) {
                uint64_t count = 0;
                ssize_t ignored = read(In.ReaderKick, &count, sizeof count);
                (void)ignored;
            }
            lock.lock();
            if (n > 0 && fds[0].revents != 0)
                return;
            continue;
        }
        DeliverPending(lock, true); // what a halt left, once there is room
        if (In.Stop)
            return;
        if (In.MainReads)
            continue;
        uint32_t halts = In.Halts;
        int timeout = DecoderWaitMs();
        lock.unlock();
        // A halt that begins from here on sees ReaderPolls and kicks us out of the poll; one
        // that began just before is seen here.
        In.ReaderPolls.store(true);
        if (In.MainReads.load()) {
            In.ReaderPolls.store(false);
            lock.lock();
            continue;
        }
        pollfd fds[3] = {
            {In.Setup.Fd, POLLIN, 0}, {In.StopPipe[0], POLLIN, 0}, {In.ReaderKick, POLLIN, 0}};
        int n = poll(fds, 3, timeout);
        int pollError = errno;
        In.ReaderPolls.store(false);
        if (n > 0 && fds[2].revents != 0) {
            uint64_t count = 0;
            ssize_t ignored = read(In.ReaderKick, &count, sizeof count);
            (void)ignored;
        }
        // What woke us may be the bytes the halted main thread is reading: keep off its lock.
        if (In.MainReads)
            WaitWhileMainReads();
        lock.lock();
        if (In.Stop || (n > 0 && fds[1].revents != 0))
            return;
        if (n < 0 && pollError != EINTR)
            return;
        // A halt that began meanwhile took the bytes (or the wait) the poll saw; a hold that
        // began leaves them in the terminal.
        if (In.MainReads || In.Halts != halts || In.Held)
            continue;
        if (n > 0 && fds[0].revents != 0) {
            if (!ReadTerminal())
                return;
        } else if (n == 0 && DecoderWaitMs() == 0) {
            EndDecoderWait();
        }
        DeliverPending(lock, true);
    }
}

// How long the halt may poll: the nearer of the decoder's wait and the caller's deadline
// (negative: none), in poll's milliseconds; 0 when one of them has run out.
int HaltPollMs(int decoderMs, int64_t deadline)
{
    if (deadline < 0)
        return decoderMs;
    int64_t left = deadline - MachineMicros();
    int callerMs = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
    return decoderMs >= 0 && decoderMs < callerMs ? decoderMs : callerMs;
}

} // namespace

bool StartTerminalInput(const TerminalInputSetupRec& setup)
{
    if (In.Running)
        return true;
    if (In.HaltWake < 0)
        In.HaltWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (In.ReaderKick < 0)
        In.ReaderKick = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (In.ReaderLeave < 0)
        In.ReaderLeave = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (In.HaltWake < 0 || In.ReaderKick < 0 || In.ReaderLeave < 0 ||
        pipe2(In.StopPipe, O_CLOEXEC) != 0)
        return false;
    In.Setup = setup;
    In.Stop = false;
    In.MainReads = false;
    In.LeavePending = false;
    In.LeaveSet = false;
    In.Halts = 0;
    In.Gone = false;
    In.Held = false;
    ResetTerminalDecoder(&In.Decoder, setup.Utf8);
    In.Decoder.ExtraKeys = setup.ExtraKeys;
    In.LastBytesMicros = 0;
    In.Pending.clear();
    In.PendingNext = 0;
    MouseReported.store(false, std::memory_order_relaxed);
    ResumeInputRoomWait();
    In.Reader = std::thread(ReaderLoop);
    In.Running = true;
    return true;
}

void StopTerminalInput()
{
    if (!In.Running)
        return;
    {
        std::lock_guard<std::mutex> lock(In.Mutex);
        In.Stop = true;
        In.MainReads = false;
    }
    char stop = 'Q';
    ssize_t ignored = write(In.StopPipe[1], &stop, 1);
    (void)ignored;
    CancelInputRoomWait();
    if (In.Reader.joinable())
        In.Reader.join();
    close(In.StopPipe[0]);
    close(In.StopPipe[1]);
    In.StopPipe[0] = In.StopPipe[1] = -1;
    In.Running = false;
}

bool TerminalMouseReported()
{
    return MouseReported.load(std::memory_order_relaxed);
}

void TerminalInputBusy(int64_t nowMicros)
{
    if (In.LeavePending && nowMicros >= In.LeaveAtMicros)
        LetReaderGo();
}

void TerminalInputSleeps()
{
    if (In.LeavePending)
        LetReaderGo();
}

void HoldTerminalInput(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(In.Mutex);
        if (In.Held == hold)
            return;
        In.Held = hold;
        // The decoder's waits (a lone Esc, the quiet end of a paste) count from the end of the
        // hold: the bytes they wait for are in the terminal, unread.
        if (!hold)
            In.LastBytesMicros = MachineMicros();
    }
    if (!hold && In.ReaderKick >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(In.ReaderKick, &one, sizeof one);
        (void)ignored;
    }
}

void HaltOnTerminalInput(uint32_t stamp, int64_t timeoutMicros)
{
    std::unique_lock<std::mutex> lock(In.Mutex);
    if (!In.Running || In.Gone) {
        lock.unlock();
        WaitForInterruptAfter(stamp, timeoutMicros);
        return;
    }
    int64_t deadline = timeoutMicros < 0 ? -1 : MachineMicros() + timeoutMicros;
    In.MainReads.store(true);
    In.LeavePending = false;
    if (In.LeaveSet) {
        In.LeaveSet = false;
        SetReaderLeave(0);
    }
    ++In.Halts;
    if (In.ReaderPolls.load()) {
        uint64_t one = 1;
        ssize_t ignored = write(In.ReaderKick, &one, sizeof one);
        (void)ignored;
    }
    DeliverPending(lock, false);
    // A wait of the decoder that ran out while nobody read the terminal (the program worked
    // without looking at its input) ends on what the terminal holds by now: bytes that came
    // meanwhile may belong to the key or the paste it waits for.
    if (DecoderWaitMs() == 0 && In.Pending.empty() && !In.Held) {
        pollfd fd{In.Setup.Fd, POLLIN, 0};
        if (poll(&fd, 1, 0) > 0 && ReadTerminal())
            DeliverPending(lock, false);
    }
    // A terminal that hung up is read no more (its hang-up was reported once).
    while (!In.Gone) {
        // While held nothing is read, so no wait of the decoder can run out.
        if (DecoderWaitMs() == 0 && !In.Held) {
            EndDecoderWait();
            DeliverPending(lock, false);
        }
        int timeout = HaltPollMs(In.Held ? -1 : DecoderWaitMs(), deadline);
        if (InputInterruptStamp() != stamp || timeout == 0)
            break;
        // Only once everything read is delivered does the halt read more: what does not fit
        // stays in the terminal meanwhile, as it does behind a reader that waits for room.
        bool mayRead = In.Pending.empty() && !In.Held;
        lock.unlock();
        SetInputWaker(WakeHalt);
        int n = 0;
        pollfd fds[2] = {{In.HaltWake, POLLIN, 0}, {In.Setup.Fd, POLLIN, 0}};
        if (InputInterruptStamp() == stamp)
            n = poll(fds, mayRead ? 2 : 1, timeout);
        // The deliveries below are our own: they need no wake-up.
        SetInputWaker(nullptr);
        if (n > 0 && fds[0].revents != 0) {
            uint64_t count = 0;
            ssize_t ignored = read(In.HaltWake, &count, sizeof count);
            (void)ignored;
        }
        lock.lock();
        if (n > 0 && mayRead && fds[1].revents != 0) {
            if (!ReadTerminal())
                break;
            DeliverPending(lock, false);
        }
    }
    In.MainReads = false;
    lock.unlock();
    In.LeavePending = true;
    In.LeaveAtMicros = MachineMicros() + ReaderLeaveMicros;
}
