#pragma once
// The program: start-up in its fixed order, the main loop and the orderly shutdown.

// Runs scrivel from start to end on the device PickDevice chooses, with the file the command
// line names (command_line.h). Returns the exit code: 0 after ^K X, --help or --version; 1 when
// no device can show the editor; 2 for a wrong command line.
int ScrivelMain(int argc, char** argv);

// The start-up sequence on the current device: input, video, menus, editor state, mouse.
void StartScrivel();
// Sets the editor state to its start-up values, creates the first line, draws the screen and
// loads the key map.
void InitEditor();
// A key code waits and no menu is active: types it or dispatches it as a command.
void EditKeyStep();
// No key code waits and no menu is active: scrolls horizontally and redraws when needed.
void IdleStep();
// One pass of the main loop. When nothing waits and nothing is due, it halts the machine
// until input arrives, so an idle editor uses no CPU.
void MainLoopPass();
// True while the main loop itself sleeps because nothing is left to do (not a command waiting
// for an answer).
extern bool MainLoopIdle;
// The shutdown after QuitFlag: menu bar closed, mouse hidden, start cursor back, screen cleared.
void ShutdownScrivel();
