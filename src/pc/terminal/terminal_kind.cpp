/*
 * Matches the environment's strings against fixed name lists, where the first match decides, so
 * the order of the tests matters. A null string matches nothing.
 */
#include "pc/terminal/terminal_kind.h"

#include <cstring>
#include <initializer_list>

namespace {

bool Starts(const char* s, const char* prefix)
{
    return s != nullptr && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool Set(const char* s)
{
    return s != nullptr && *s != 0;
}

// TERM names a terminal of this family: the name itself or the name and a dash.
bool Family(const char* term, const char* family)
{
    size_t len = std::strlen(family);
    // The equal prefix guarantees that term[len] is readable. "st" takes "st-256color" but not
    // "stterm", which therefore has its own list entry.
    return term != nullptr && std::strncmp(term, family, len) == 0 &&
           (term[len] == 0 || term[len] == '-');
}

} // namespace

bool TerminalKeepsTitles(const TerminalNamesRec& names)
{
    // xterm.js in the editors and shells that embed it says xterm-256color.
    for (const char* host : {"vscode", "Hyper", "Tabby"})
        if (names.TermProgram != nullptr && std::strcmp(names.TermProgram, host) == 0)
            return false;
    // With both TMUX and STY set, tmux wins; a TERM_PROGRAM match above overrides both.
    if (Set(names.Tmux))
        return true;
    if (Set(names.Sty))
        return false;
    for (const char* family : {"xterm", "tmux", "alacritty", "foot", "kitty", "vte", "gnome",
                               "konsole", "mlterm", "wezterm", "contour", "iterm2", "mintty"})
        if (Family(names.Term, family))
            return true;
    return false;
}

int TerminalErasesInBackground(const TerminalNamesRec& names)
{
    // These must precede the list below, where "xterm-kitty" would match the xterm family and give
    // 1. The digit test lets "vte-256color" through to that list, while "vt100" stops here.
    if (Set(names.Sty) || Starts(names.Term, "screen") || Starts(names.Term, "tmux") ||
        Family(names.Term, "kitty") || Family(names.Term, "xterm-kitty") ||
        (Starts(names.Term, "vt") && names.Term[2] >= '0' && names.Term[2] <= '9') ||
        Family(names.Term, "dumb"))
        return 0;
    for (const char* family : {"xterm", "rxvt", "st", "stterm", "alacritty", "gnome", "vte",
                               "konsole", "mlterm", "putty", "linux", "foot"})
        if (Family(names.Term, family))
            return 1;
    return -1;
}
