#pragma once
// What terminfo says the terminal can do; kept apart because <term.h> defines a macro for
// every capability name.

// The number of colours of the terminal named by TERM; -1 when terminfo does not know it.
[[nodiscard]] int TerminfoColors(int fd);

// Whether terminfo says the terminal takes a window title: a status line that is its title
// (tsl), or xterm's extensions (XT).
[[nodiscard]] bool TerminfoHasTitle(int fd);
