#pragma once
// A virtual X server (Xvfb) of a test's own, for the end-to-end tests of the window and of
// scrivel in a real xterm.
// Rules for callers:
// - The server runs with -noreset: without it, it starts afresh whenever its last client
//   leaves, and a client that comes meanwhile (the next program, or xdotool looking for a
//   window) is turned away.
// - Its display number lies well above those that servers started elsewhere with -displayfd
//   alone take (they count from 0), so that another server ending cannot take our display's
//   socket with it.

#include <string>
#include <sys/types.h>

struct XServerRec {
    pid_t Pid = -1;
    std::string Display; // ":N" once the server takes connections
};

// The full path of a program on PATH; empty when it is not there.
[[nodiscard]] std::string ProgramOnPath(const std::string& name);

// Starts Xvfb with one 1024x768 screen of 24 bits; errors (the server's standard error) go to
// errorLog when it is not empty. False when no server could be started within a few seconds.
[[nodiscard]] bool StartXServer(XServerRec* server, const std::string& errorLog = "");
void StopXServer(XServerRec* server);
