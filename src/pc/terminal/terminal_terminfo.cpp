#include "pc/terminal/terminal_terminfo.h"

#include "pc/machine/program.h"
#include "pc/terminal/terminfo_table.h"

#include <dlfcn.h>

// The terminfo library is opened when first asked, not at every start: where TERM names 256
// colours nothing asks it, and a program that is not linked to it maps none of it. A static
// program has it linked in instead.

namespace {

template <typename F> bool Load(void* library, F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

const TerminfoFunctions* Terminfo()
{
    static TerminfoFunctions table = {};
    static int opened = 0; // 1 loaded, -1 not there
    if (LinkedTerminfo != nullptr)
        return LinkedTerminfo();
    if (opened == 0 && !ProgramCanOpenLibraries())
        opened = -1;
    if (opened == 0) {
        void* library = dlopen("libtinfo.so.6", RTLD_NOW | RTLD_LOCAL);
        opened = library != nullptr && Load(library, table.SetupTerm, "setupterm") &&
                         Load(library, table.GetNum, "tigetnum") &&
                         Load(library, table.GetStr, "tigetstr") &&
                         Load(library, table.GetFlag, "tigetflag") &&
                         Load(library, table.DelCurTerm, "del_curterm") &&
                         Load(library, table.CurTerm, "cur_term")
                     ? 1
                     : -1;
    }
    return opened == 1 ? &table : nullptr;
}

// The terminal's entry, set up for fd; null when terminfo does not know it.
const TerminfoFunctions* SetUp(int fd)
{
    const TerminfoFunctions* t = Terminfo();
    int err = 0;
    if (t == nullptr || t->SetupTerm(nullptr, fd, &err) != 0)
        return nullptr;
    return t;
}

} // namespace

int TerminfoColors(int fd)
{
    const TerminfoFunctions* t = SetUp(fd);
    if (t == nullptr)
        return -1;
    int colors = t->GetNum("colors");
    t->DelCurTerm(*t->CurTerm);
    return colors;
}

int TerminfoFlag(int fd, const char* name)
{
    const TerminfoFunctions* t = SetUp(fd);
    if (t == nullptr)
        return -1;
    int has = t->GetFlag(name) > 0 ? 1 : 0;
    t->DelCurTerm(*t->CurTerm);
    return has;
}

bool TerminfoStrings(int fd, const char* const* names, size_t count, std::string* values)
{
    const TerminfoFunctions* t = SetUp(fd);
    if (t == nullptr)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const char* v = t->GetStr(names[i]);
        bool has = v != nullptr && v != reinterpret_cast<char*>(-1);
        values[i] = has ? v : "";
    }
    t->DelCurTerm(*t->CurTerm);
    return true;
}
