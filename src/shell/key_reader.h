#pragma once
// The one reader of keys: every place that waits for the user waits here. Rules for callers:
// - WaitKey(Edit) is one step of the main loop's wait: the work between keys that the main
//   loop hands it (EditWait: a run of pasted text, the idle redraw), else a key, else a sleep
//   until input comes. True when a key code waits in the key queue for the caller to take.
// - WaitKey(Line) is one step of reading a line on row 1: a key, else a sleep until input or
//   pasted text comes (the caller takes the paste). True when a key code waits.
// - WaitKey(Answer) waits until the user does something and leaves it in CurEvent, as
//   NextAnswer does (a question, the directory listing, a message). Always true.
// - Sleeping is the halt of the virtual PC: an idle editor uses no CPU.

#include <cstdint>

enum class KeyWait : uint8_t { Edit, Line, Answer };

struct EditWaitRec {
    bool (*Between)() = nullptr;   // before a key is taken; true when it did work (a paste run)
    bool (*Idle)() = nullptr;      // when no key waits; true when it did work (a redraw)
    bool (*WorkWaits)() = nullptr; // work that ends a sleep (pasted text that can go in)
    void (*Sleeping)(bool asleep) = nullptr; // told before and after each sleep
};

// The main loop's part of the edit wait, installed at start-up.
extern EditWaitRec EditWait;

bool WaitKey(KeyWait how);
