// Terminfo linked into the program: the table of terminfo_table.h from the library's own
// functions. Only a static program is built with this file (and the library's archive).
#include "pc/terminal/terminfo_table.h"

#include <curses.h>
#include <term.h>

namespace {

int DelCurTerm(void* terminal)
{
    return del_curterm(static_cast<TERMINAL*>(terminal));
}

int SetupTerm(const char* term, int fd, int* err)
{
    return setupterm(term, fd, err);
}

int GetNum(const char* name)
{
    return tigetnum(name);
}

char* GetStr(const char* name)
{
    return tigetstr(name);
}

int GetFlag(const char* name)
{
    return tigetflag(name);
}

} // namespace

const TerminfoFunctions* LinkedTerminfo()
{
    static const TerminfoFunctions table = {
        .SetupTerm = SetupTerm,
        .GetNum = GetNum,
        .GetStr = GetStr,
        .GetFlag = GetFlag,
        .DelCurTerm = DelCurTerm,
        .CurTerm = reinterpret_cast<void**>(&cur_term),
    };
    return &table;
}
