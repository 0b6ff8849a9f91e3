#pragma once
// What terminfo says the terminal can do; kept apart because <term.h> defines a macro for
// every capability name.

#include <cstddef>
#include <string>

// The number of colours of the terminal named by TERM; -1 when terminfo does not know it.
[[nodiscard]] int TerminfoColors(int fd);

// A boolean capability of the terminal named by TERM (bce, ...): 1 or 0; -1 when terminfo
// does not know the terminal.
[[nodiscard]] int TerminfoFlag(int fd, const char* name);

// The string capabilities names[0..count) of the terminal named by TERM, each empty where the
// entry has none (extended names such as kUP5 too); false when terminfo does not know it.
[[nodiscard]] bool TerminfoStrings(int fd, const char* const* names, size_t count,
                                   std::string* values);
