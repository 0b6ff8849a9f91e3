#pragma once
// How the program ends when a signal ends it, whatever device shows it.
// Rules for callers:
// - Every handler only does async-signal-safe things.
// - A device installs the handlers it needs when it opens and removes them when it closes.
//
// Crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): the handler gives the user's screen
// back at once (the device's giveBack, async-signal-safe, may be null), tries the emergency
// file through EmergencySaveHook from inside the handler, then lets the signal take its
// default course, so that the exit status and any core dump are as they would have been. A
// second crash inside the handler ends the process at once.
//
// Ends from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT), for a device whose main thread looks
// for them at its presents and waits: the handler records the signal. A watcher thread gives
// the main thread 3 seconds to begin ending (BeginEnding); when it has not (it is stuck), the
// watcher tries the emergency file and ends the process by the signal. A second signal, which
// comes when the main thread did not act on the first, does that at once from its handler.

void InstallCrashSignals(void (*giveBack)());
void RemoveCrashSignals();

void InstallEndSignals();
void RemoveEndSignals();
// The signal that asked the program to end; 0 while none did.
[[nodiscard]] int PendingEndSignal();
// Records an end as that signal would (a window closed by its user: a hang-up).
void RequestEnd(int sig);
// On the main thread, as it begins to act on an end: the watcher stands down.
void BeginEnding();

// On the main thread: closes the device, calls EmergencySaveHook, runs the exit procedures and
// ends the process by the signal sig (by exit status 128 + sig should it survive that).
[[noreturn]] void EndBySignal(int sig);
