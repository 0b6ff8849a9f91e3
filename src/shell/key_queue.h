#pragma once
// The key queue that feeds the main loop, the command dispatch, line input and the menus.
// Rules for callers:
// - Key codes: 1..255 characters and control codes, 256 + scan code for extended keys, -1 a
//   left click; 0 is never queued.
// - Input events come in untranslated (PollInput) and wait in the queue; an event becomes key
//   codes, with its effects (a hover, a click that moves the cursor, menus closed), only when
//   a key is taken (KeyReady, PopKey), never while a frame is drawn.
// - Call PopKey only after KeyReady (or a wait that ended when it was true) reported a code.
// - KeyHead, KeyTail and EditorReady are editor state (shell/editor_state.h).
// - The queue calls nothing above the input and screen libraries. What an event means (the
//   translation of PC keys and mouse actions) and what a push does besides queueing (the
//   prompt line's clearing) reach it through the hooks below, which start-up installs.

#include "input/event_queue.h"
#include "input/key_codes.h"
#include "shell/editor_state.h"

#include <cstdint>

// 500 slots, so the queue holds at most 499 codes (one slot stays free to tell full from empty).
constexpr int KeyQueueSize = 500;
// Events taken from the input library and not yet translated; the same room.
constexpr int WaitingEventsSize = 500;

extern KeyCode KeyQueue[KeyQueueSize];
extern EventRec WaitingEvents[WaitingEventsSize];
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
// The next code; the waiting events are translated first when no code waits (0: none gave one).
[[nodiscard]] KeyCode PopKey();
// Drops every code and every event that waits.
void FlushKeys();
// Moves at most one input event into the queue, untranslated, and leaves CurEvent as it was;
// true when a code waits, or an event that can give one (anything but a mouse move).
bool PollInput();
// Translates waiting events, and takes further input, until a code waits; true when one does.
bool KeyReady();
// Events wait in the queue untranslated.
[[nodiscard]] bool EventsWaiting();
// The oldest waiting event, taken untranslated; false when none waits.
bool TakeWaitingEvent(EventRec& event);
// The next input for a wait that takes it as it comes (a question, the directory listing, a
// message), left in CurEvent untranslated: a code already in the queue first, as a key event
// of that code (the left click's as a left click), then the events that wait, then the next
// event, waited for. Keys typed together thus do what they would do typed one at a time.
void NextAnswer();
// False while EditorReady is false, otherwise PollInput.
[[nodiscard]] bool CheckAbort();
