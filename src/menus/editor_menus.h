#pragma once
// The editor's menu bar on row 2, its eight pull-downs, and the keys and mouse in menu mode.
// Every item pushes the same key sequence the user could type.

#include "input/key_codes.h"

#include <cstdint>

// Labels and frames: white on blue.
constexpr uint8_t MenuTextAttr = 0x1F;
// Hot letters: light cyan on blue.
constexpr uint8_t MenuHotAttr = 0x1B;

// Clears the screen, builds all nine menus, draws the bar and sets the mouse up; MenuActive false.
void InitMenus();
// Menu mode: pops one code and applies it to the menus.
void MenuKey();
void MenuLeft();
void MenuRight();
// Esc or F10 in edit mode: menu mode on the bar, no pull-down open.
void OpenMenuBar();
// Any code the dispatch has no command for: opens the pull-down whose bar hot letter it names.
void MenuShortcut(KeyCode code);
// A left click in edit mode: opens a clicked bar entry, or types from the keyboard display, or
// moves the cursor in the text window (by ClickZone).
void ClickMenuBar();
// Every mouse movement, in either mode: highlights the item under the pointer.
void HoverMenu();
