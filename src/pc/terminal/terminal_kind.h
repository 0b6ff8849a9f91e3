#pragma once
// What kind of terminal the device is on, told from the environment (TERM and the variables
// terminals and their hosts set), where terminfo cannot say or would cost every start a read
// of its database. Pure functions of their arguments, so that every case can be tested.

// The environment that tells terminals apart.
struct TerminalNamesRec {
    const char* Term = nullptr;        // TERM
    const char* TermProgram = nullptr; // TERM_PROGRAM: the host of an embedded terminal
    const char* Tmux = nullptr;        // TMUX: inside tmux, whatever TERM says
    const char* Sty = nullptr;         // STY: inside GNU screen
};

// Whether the terminal keeps a stack of window titles (XTWINOPS 22 and 23), so that a title
// pushed before the program's is shown comes back when it is popped: xterm, the VTE terminals,
// kitty, foot, alacritty, konsole, mlterm, wezterm, contour, iTerm2, mintty and tmux. Not GNU
// screen, rxvt and st, which have none (the program's title would stay after it), nor xterm.js
// (VS Code, Hyper, Tabby: TERM_PROGRAM), which takes no window operations by default, nor a
// terminal the program does not know.
[[nodiscard]] bool TerminalKeepsTitles(const TerminalNamesRec& names);

// Whether erasing fills with the background colour in force (bce) for the terminals known by
// name: 1 yes, 0 no (GNU screen, tmux, kitty, the VT100 and its kin), -1 unknown (ask terminfo).
[[nodiscard]] int TerminalErasesInBackground(const TerminalNamesRec& names);
