#include "pc/terminal_terminfo.h"

#include <curses.h>
#include <term.h>

int TerminfoColors(int fd)
{
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK)
        return -1;
    int colors = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colors;
}
