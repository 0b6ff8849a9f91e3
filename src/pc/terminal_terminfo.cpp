/*
 * Each query sets up the terminfo entry for TERM, reads from it and frees it again, so no entry
 * stays loaded between calls.
 */
#include "pc/terminal_terminfo.h"

#include <curses.h>
#include <term.h>

int TerminfoColors(int fd)
{
    int err = 0;
    // With a null err, setupterm would print a message and exit the program on failure.
    if (setupterm(nullptr, fd, &err) != OK)
        return -1;
    int colors = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colors;
}

bool TerminfoHasTitle(int fd)
{
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK)
        return false;
    const char* tsl = tigetstr(const_cast<char*>("tsl"));
    bool has = (tsl != nullptr && tsl != reinterpret_cast<char*>(-1)) ||
               tigetflag(const_cast<char*>("XT")) > 0;
    del_curterm(cur_term);
    return has;
}
