#include "pc/machine/program.h"

#include "pc/machine/device.h"

#include <cstdio>
#include <cstdlib>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

void (*EmergencySaveHook)() = nullptr;

namespace {

constexpr int MaxExitProcs = 16;
ExitProc ExitProcs[MaxExitProcs];
int ExitProcCount = 0;

} // namespace

void AddExitProc(ExitProc proc)
{
    for (int i = 0; i < ExitProcCount; ++i)
        if (ExitProcs[i] == proc)
            return;
    if (ExitProcCount < MaxExitProcs)
        ExitProcs[ExitProcCount++] = proc;
}

void RunExitProcs()
{
    while (ExitProcCount > 0) {
        ExitProc proc = ExitProcs[--ExitProcCount];
        proc();
    }
}

void ProgramExit(int code)
{
    RunExitProcs();
    DeviceClose();
    std::fflush(stdout);
    std::exit(code);
}

void WriteStdout(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void WriteStderr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

namespace {

char* NoArguments[] = {nullptr};
char** Arguments = NoArguments;

} // namespace

void SetProgramArguments(int argc, char** argv)
{
    Arguments = argc > 0 && argv != nullptr ? argv : NoArguments;
}

char** ProgramArguments()
{
    return Arguments;
}

std::string ExecutablePath()
{
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

bool ProgramCanOpenLibraries()
{
    // The kernel names the dynamic loader's base only where it started one.
    return getauxval(AT_BASE) != 0;
}

std::string SiblingProgramPath(const char* name)
{
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1) + name;
}
