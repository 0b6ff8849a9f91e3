#include "pc/end_signals.h"

#include "pc/device.h"
#include "pc/program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int EndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction OldCrash[5], OldEnd[4];
bool CrashInstalled = false;
bool EndInstalled = false;

void (*volatile GiveBack)() = nullptr;
volatile sig_atomic_t EndSignal = 0;

void DefaultCourse(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void OnCrashSignal(int sig)
{
    int saved = errno;
    void (*giveBack)() = GiveBack;
    if (giveBack != nullptr)
        giveBack();
    if (EmergencySaveHook != nullptr)
        EmergencySaveHook();
    DefaultCourse(sig);
    errno = saved;
}

void OnEndSignal(int sig)
{
    if (EndSignal != 0) {
        // A second request: the main thread did not act on the first (it may be stuck in a
        // call to a display that no longer answers). The emergency file is tried from here, as
        // after a crash, and the signal takes its course.
        if (EmergencySaveHook != nullptr)
            EmergencySaveHook();
        DefaultCourse(sig);
        return;
    }
    EndSignal = sig;
}

void Install(int sig, void (*handler)(int), struct sigaction* old, int flags)
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, old);
}

} // namespace

void InstallCrashSignals(void (*giveBack)())
{
    GiveBack = giveBack;
    if (CrashInstalled)
        return;
    // The handler runs once: a fault inside it takes the default action at once.
    for (int i = 0; i < 5; ++i)
        Install(CrashSignals[i], OnCrashSignal, &OldCrash[i], SA_RESETHAND | SA_NODEFER);
    CrashInstalled = true;
}

void RemoveCrashSignals()
{
    if (!CrashInstalled)
        return;
    for (int i = 0; i < 5; ++i)
        sigaction(CrashSignals[i], &OldCrash[i], nullptr);
    CrashInstalled = false;
    GiveBack = nullptr;
}

void InstallEndSignals()
{
    EndSignal = 0;
    if (EndInstalled)
        return;
    for (int i = 0; i < 4; ++i)
        Install(EndSignals[i], OnEndSignal, &OldEnd[i], SA_RESTART);
    EndInstalled = true;
}

void RemoveEndSignals()
{
    if (!EndInstalled)
        return;
    for (int i = 0; i < 4; ++i)
        sigaction(EndSignals[i], &OldEnd[i], nullptr);
    EndInstalled = false;
}

int PendingEndSignal()
{
    return EndSignal;
}

void RequestEnd(int sig)
{
    if (EndSignal == 0)
        EndSignal = sig;
}

void EndBySignal(int sig)
{
    DeviceClose();
    if (EmergencySaveHook != nullptr)
        EmergencySaveHook();
    RunExitProcs();
    std::fflush(stdout);
    DefaultCourse(sig);
    _exit(128 + sig);
}
