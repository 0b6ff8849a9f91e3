#pragma once
// The screen's height while the editor runs: a terminal or a window may change its rows at any
// time, and the editor then goes on as if it had started at the new height. Rules for callers:
// - FollowScreenRows runs on the main thread whenever input is polled (the key queue's
//   ScreenRowsHook) and at every pass of the main loop; it does nothing while the display's rows
//   (GetScreenRows) are those of ScreenRows, or before the editor is ready.
// - The columns never change: the screen stays 80 wide.

#include <cstdint>

// The fewest rows the editor lays its screen out for: the status line, the menu bar, the
// tallest pull-down and a few text rows. The devices show a message in place of a smaller one.
constexpr uint8_t MinEditorRows = 14;

// ScreenRows, the text window and the mouse's range follow the display's rows; the cursor keeps
// its line, which stays in the window. Rows that come into view are drawn at once (with a menu
// open too: they lie below it); the whole window is drawn again at the next idle step.
void FollowScreenRows();
