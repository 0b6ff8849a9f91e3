#include "alphabet/program_dir.h"

#include "pc/machine/program.h"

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

std::string BesideProgram(const std::string& name, const std::string& ext)
{
    size_t dirEnd = name.find_last_of("\\/:");
    size_t nameStart = dirEnd == std::string::npos ? 0 : dirEnd + 1;
    std::string path = name;
    if (path.find('.', nameStart) == std::string::npos)
        path += ext;
    if (dirEnd != std::string::npos)
        return path;
    std::string dir = ProgramDir();
    return dir.empty() ? std::string() : dir + path;
}

void SetProgramDirForTest(const std::string& dir)
{
    ProgramDirOverride = WithSeparator(dir);
}
