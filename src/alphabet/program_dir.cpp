#include "alphabet/program_dir.h"

#include "pc/program.h"

namespace {

std::string ProgramDirOverride;

std::string WithSeparator(const std::string& dir)
{
    if (dir.empty() || dir.back() == '/')
        return dir;
    return dir + '/';
}

} // namespace

std::string ProgramDir()
{
    if (!ProgramDirOverride.empty())
        return ProgramDirOverride;
    // The kernel gives the full, resolved path; keep everything up to its last separator.
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

void SetProgramDirForTest(const std::string& dir)
{
    ProgramDirOverride = WithSeparator(dir);
}
