#pragma once
// The terminal's input: bytes read from the terminal, decoded (terminal_decoder.h) and
// delivered as the PC's keyboard and mouse interrupts and as pasted text.
//
// Two threads read it, never both at once. While the main thread halts for input it reads
// the terminal itself, as the interrupt handler for the length of the halt, so the key that
// ends a halt costs one thread wake-up. The rest of the time a reader thread reads, so that
// type-ahead reaches the program's queues while it works (a redraw gives way to it, a long
// command sees it). Whoever reads holds one lock from the read to the last delivery: the
// decoder and the order of the events belong to one thread at a time. The reader keeps out
// of the way while the main thread is halted, and after a halt until the program, at work for
// a millisecond by then, looks at its input (TerminalInputBusy) or sleeps
// (TerminalInputSleeps), so that a key answered sooner wakes no thread but the main one and
// costs no timer; what is typed meanwhile for a command that never looks waits in the terminal
// for the next halt. Anything else that raises an input interrupt during a halt (the watcher's
// resize, continue and end, the lone-Esc and paste waits, the caller's timeout) ends it too.
//
// Before a key or a mouse report is delivered there must be room in the program's queues
// (keyboard.h), so nothing is lost: the reader waits for room; the halted main thread, which
// cannot wait for itself, leaves what does not fit to the reader (or to its next halt).
// Rules for callers:
// - StartTerminalInput once the terminal is in raw mode, StopTerminalInput before it is
//   given back; both on the main thread, which is also the only caller of
//   HaltOnTerminalInput, TerminalInputBusy and TerminalInputSleeps.

#include "pc/terminal/terminal_decoder.h"

#include <cstdint>
#include <vector>

struct TerminalInputSetupRec {
    int Fd = 0;
    bool Utf8 = true;                // the decoder's character encoding
    int EscMs = 25;                  // the lone-Esc wait
    int PasteQuietMs = 2000;         // a paste silent this long has ended
    void (*KittyAnswer)() = nullptr; // the terminal speaks the kitty keyboard protocol
    // The keys of the terminal's own entry (terminal_keys.h), for the decoder; null: none.
    const std::vector<TerminalKeyRec>* (*ExtraKeys)() = nullptr;
    // The terminal hung up (end of file or an error on read); called once, by whichever
    // thread read it.
    void (*HangUp)() = nullptr;
};

// Starts the reader thread. False, nothing started, when the system has no pipe left.
[[nodiscard]] bool StartTerminalInput(const TerminalInputSetupRec& setup);

// Stops and joins the reader, also where it waits for room in the program's queues: the
// program takes no more events. Safe to call when nothing was started.
void StopTerminalInput();

// The terminal has sent a mouse report since StartTerminalInput; any thread may ask.
[[nodiscard]] bool TerminalMouseReported();

// On the main thread, outside a halt: the program looks at its input at the machine's time
// nowMicros. Once it has worked a millisecond past the halt, the reader takes the terminal over.
void TerminalInputBusy(int64_t nowMicros);

// On the main thread, outside a halt: the program sleeps, and input keeps arriving; the
// reader takes the terminal over at once.
void TerminalInputSleeps();

// On the main thread: while held (the terminal is too small to show the screen) nothing more is
// read from the terminal or delivered to the program; what was read waits, and what is typed
// waits in the terminal, until the hold ends. Nothing is lost and nothing reaches the program
// out of order.
void HoldTerminalInput(bool hold);

// On the main thread: sleeps until an input interrupt later than stamp, or until
// timeoutMicros pass (negative: no limit), reading and delivering the terminal's input
// meanwhile. Without a started input (or after a hang-up), the machine's own wait.
void HaltOnTerminalInput(uint32_t stamp, int64_t timeoutMicros);
