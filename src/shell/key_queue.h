#pragma once
// The key queue that feeds the main loop, and the translation of PC keys and mouse clicks into
// control-key sequences. Rules for callers:
// - Key codes: 1..255 characters and control codes, 256 + scan code for extended keys, -1 a
//   left click; 0 is never queued.
// - Call PopKey only after PollInput (or ReadCommandKey's wait) reported a waiting code.
// - KeyHead, KeyTail and RightClickBegins are editor state (shell/editor_state.h).

#include "input/key_codes.h"
#include "shell/editor_state.h"

#include <cstdint>

// 500 slots, so the queue holds at most 499 codes (one slot stays free to tell full from empty).
constexpr int KeyQueueSize = 500;
extern KeyCode KeyQueue[KeyQueueSize];
// Where the last mouse position tested by FindItemAtMouse lies.
extern ScreenZone ClickZone;

// On a full queue shows "Buffer full???", waits for one event and drops the code.
void PushKey(KeyCode code);
[[nodiscard]] KeyCode PopKey();
void FlushKeys();
// Moves at most one input event into the queue; true when a code waits.
bool PollInput();
// False while EditorReady is false, otherwise PollInput.
[[nodiscard]] bool CheckAbort();
// The second key of a prefix: redraws until a code waits, then pops it.
[[nodiscard]] KeyCode ReadCommandKey();
