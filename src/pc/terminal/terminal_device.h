#pragma once
// The terminal device: the PC's text screen, keyboard, mouse and speaker on any
// xterm-compatible terminal (also inside tmux or over ssh).
//
// Bring-up. Open takes standard input and output when both are a terminal: raw mode (no
// echo, no line editing, no signals or flow control from keys), the alternate screen,
// mouse reporting with motion in the SGR encoding, bracketed paste, modifyOtherKeys, Alt as
// an Esc prefix (xterm's modes 1036 and 1039, the user's settings saved first and put back
// whenever the terminal is given back) and, where the terminal answers the query, the kitty
// keyboard protocol. The program's title (title.h) goes to the window title where the
// terminal is known to take one, the user's title pushed first and popped on leaving.
// Mode 3 with colours, mode 7 where terminfo knows none or NO_COLOR is set; BiosScreenRows
// is the terminal's row count. A terminal narrower than 80 columns or shorter than 14 rows opens as
// the 40-column mode 1, taking nothing, so the program says "Wrong video mode"; Close then writes
// the size needed.
//
// Size. After a resize BiosScreenRows follows the terminal's rows (VideoSetRows) and the program
// is woken to follow them; the columns stay 80, and those beyond, like rows beyond the PC's
// screen, are blank in the PC's black. A terminal that shrinks below 80x14 shows a centred
// message instead of the screen, and its input is held (HoldTerminalInput) until it grows back:
// nothing typed meanwhile is lost, and nothing acts on a screen nobody sees.
//
// Threads. The main thread presents and waits; while it waits for input it reads the terminal
// itself, and a reader thread reads it the rest of the time (terminal_input.h), one of the two
// at a time, so each key costs one thread wake-up. Before each key or report there must be
// room in the program's queues, so nothing is lost. A watcher thread turns signals into work.
//
// Signals. Every handler only does async-signal-safe things:
// - SIGWINCH, SIGCONT: a byte on a self-pipe; the watcher asks for the size to be read again
//   or a repaint (and, after SIGCONT, takes the terminal again) and wakes the main thread.
// - SIGTSTP from outside: a byte on the self-pipe; the watcher gives the terminal back
//   between two frames (it holds the output's lock) and stops the process by SIGTSTP's
//   default action, so the shell sees an ordinary stopped job. Where the kernel drops the
//   stop (an orphaned process group: no shell could continue it), the program goes on with
//   the terminal taken again.
// - SIGTERM, SIGHUP, SIGINT, SIGQUIT from outside: the handler records the signal and wakes
//   the watcher, which wakes the main thread. The main thread notices it at its next present,
//   wait or sleep (the program presents at least every 16 ms while busy), gives the terminal
//   back, calls EmergencySaveHook, runs the exit procedures and ends by the same signal. If
//   the main thread has not begun that within 3 seconds, the watcher restores the terminal,
//   calls EmergencySaveHook itself and ends the process. A second such signal does all that at
//   once.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the terminal is given back, the emergency
//   file tried, then the signal takes its default course (end_signals.h).
//
// Esc. A lone Esc is told from the start of a sequence by waiting SCRIVEL_ESC_MS
// milliseconds (default TerminalDefaultEscMs) for more bytes.

#include "pc/machine/device.h"

// Measured (bench/terminal/esc_arrival, tmux 3.3a and OpenSSH 9.2 on loopback): every key
// written whole by the terminal (arrows, F-keys, their modified forms, Alt letters; 200 each
// way) arrived in one read, behind tmux, behind ssh and from `tmux send-keys`. tmux puts a
// split sequence together itself within its escape-time and passes a lone Esc on only after
// it (500 ms by default, 10 ms when set so); ssh passes a split on as it came, gap and all
// (+0.1 to 0.3 ms). So the wait matters only where something before us split a sequence,
// and then a wait too short types the rest of it ("[A") into the text. 25 ms covers a split
// of up to 25 ms, which loopback cannot show but a slow link can, and keeps a lone Esc well
// under the 50 ms or so where a delay is felt.
constexpr int TerminalDefaultEscMs = 25;
// The longest text copied to the clipboard (OSC 52): terminals take a few megabytes at most,
// and a sequence they refuse is thrown away unseen.
constexpr size_t TerminalClipboardMax = 1 << 20;

// A terminal sends a paste in one piece: a paste that goes this long without a byte, its end
// marker not come, has ended (else every key after it would be typed as pasted text).
constexpr int TerminalPasteQuietMs = 2000;

extern const Device TerminalDevice;

// The Esc wait in force (SCRIVEL_ESC_MS when it holds 0..2000, else the default).
[[nodiscard]] int TerminalEscWaitMs();
