#pragma once
// The run time's services to a program: exit procedures, the exit itself,
// standard output and the path of the running executable.
// Rules for callers:
// - A procedure installed twice runs once.
// - Exit procedures run last-installed first, once, on ProgramExit and on a
//   normal return through RunExitProcs; the device is closed after them.

#include <string>

using ExitProc = void (*)();

void AddExitProc(ExitProc proc);
void RunExitProcs();

// Runs the exit procedures, closes the device, flushes standard output and
// ends the process with the code.
[[noreturn]] void ProgramExit(int code);

// Called once when the program is ended from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT)
// after the device has given the screen back and before the exit procedures run, on the
// main thread at a point where the program waits or presents; and on a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) inside the signal handler, after the screen was given
// back (end_signals.h). It must therefore be async-signal-safe. Null: nothing to save.
extern void (*EmergencySaveHook)();

// Writes to standard output as the run time's console does (raw bytes).
void WriteStdout(const std::string& text);
// Writes to standard error (raw bytes).
void WriteStderr(const std::string& text);

// The program's command line as main was given it, kept for a program that hands the run on
// to another (the window's, window_exec.h).
void SetProgramArguments(int argc, char** argv);
[[nodiscard]] char** ProgramArguments(); // null-ended; {nullptr} until set

// The full path of the running executable as the kernel knows it; empty when
// it cannot be found.
std::string ExecutablePath();

// False in a program linked without the dynamic loader (a static program): a shared library
// opened there would bring a second C library into the process, so none is opened.
[[nodiscard]] bool ProgramCanOpenLibraries();

// The path of a program of this suite beside the running executable (name alone, no slash);
// empty when the executable's own path cannot be found.
std::string SiblingProgramPath(const char* name);
