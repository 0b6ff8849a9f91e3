#pragma once
// The key queue that feeds the main loop, the command dispatch, line input and the menus.
// Rules for callers:
// - Key codes: 1..255 characters and control codes, 256 + scan code for extended keys, -1 a
//   left click; 0 is never queued.
// - Call PopKey only after PollInput (or a wait that ended when it was true) reported a code.
// - KeyHead, KeyTail and EditorReady are editor state (shell/editor_state.h).
// - The queue calls nothing above the input and screen libraries. What an event means (the
//   translation of PC keys and mouse actions) and what a push does besides queueing (the
//   prompt line's clearing) reach it through the hooks below, which start-up installs.

#include "input/key_codes.h"
#include "shell/editor_state.h"

#include <cstdint>

// 500 slots, so the queue holds at most 499 codes (one slot stays free to tell full from empty).
constexpr int KeyQueueSize = 500;

extern KeyCode KeyQueue[KeyQueueSize];
// Turns CurEvent, just taken by PollInput, into key codes: pushes any prefix itself and returns
// the code still to push, 0 for none. Null: a key event gives its code, any other event none.
extern KeyCode (*TranslateEventHook)();
// Runs before a code goes into the queue (not when the queue is full). Null: nothing.
extern void (*KeyPushHook)();
// Runs in PollInput, before it looks at the input, when the display's rows (GetScreenRows) are
// no longer ScreenRows: the terminal or the window changed size. Null: nothing.
extern void (*ScreenRowsHook)();

// On a full queue shows "Buffer full???", waits for one event and drops the code.
void PushKey(KeyCode code);
[[nodiscard]] KeyCode PopKey();
void FlushKeys();
// Moves at most one input event into the queue; true when a code waits.
bool PollInput();
// A key typed ahead of a wait for the user: takes the next code already in the queue, false
// when none waits. A wait that reads input events itself takes these first, in order, so that
// keys typed together do what they would do typed one at a time.
bool TakeTypedAhead(KeyCode& code);
// False while EditorReady is false, otherwise PollInput.
[[nodiscard]] bool CheckAbort();
