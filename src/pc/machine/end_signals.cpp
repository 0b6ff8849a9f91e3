#include "pc/machine/end_signals.h"

#include "pc/machine/device.h"
#include "pc/machine/program.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int EndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction OldCrash[5], OldEnd[4];
bool CrashInstalled = false;
bool EndInstalled = false;

void (*volatile GiveBack)() = nullptr;
volatile sig_atomic_t EndSignal = 0;

// The watcher of an end: the first end signal's handler writes 'T' into the pipe, the main
// thread 'Q' as it begins to end, the close 'X'.
constexpr int MainThreadGraceMs = 3000;
int WatchRead = -1;
volatile int WatchWrite = -1; // -1 once the watcher is told to go
std::thread Watcher;

void TellWatcher(char c)
{
    int fd = WatchWrite;
    if (fd >= 0)
        (void)!write(fd, &c, 1);
}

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
    int saved = errno;
    TellWatcher('T');
    errno = saved;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives the main thread its grace after an end signal; when it has not begun to end by then
// (it is stuck, say in a call to a display that no longer answers), tries the emergency file
// from here and lets the signal take its course.
void WatchEnd()
{
    // The end signals are left to the other threads: a handler run here would write into the
    // pipe this thread is reading.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : EndSignals)
        sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int64_t deadline = -1;
    for (;;) {
        pollfd p{WatchRead, POLLIN, 0};
        int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (EmergencySaveHook != nullptr)
                EmergencySaveHook();
            int sig = EndSignal;
            DefaultCourse(sig);
            _exit(128 + sig);
        }
        char c = 0;
        if (ready < 0 || read(WatchRead, &c, 1) != 1 || c == 'Q' || c == 'X')
            return;
        if (c == 'T' && deadline < 0)
            deadline = NowMs() + MainThreadGraceMs;
    }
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
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        WatchRead = fds[0];
        WatchWrite = fds[1];
        Watcher = std::thread(WatchEnd);
    }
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
    int fd = WatchWrite;
    if (fd >= 0) {
        WatchWrite = -1; // before the close: a handler running late writes nowhere
        (void)!write(fd, "X", 1);
        if (Watcher.joinable())
            Watcher.join();
        close(WatchRead);
        close(fd);
        WatchRead = -1;
    }
}

void BeginEnding()
{
    TellWatcher('Q');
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
    BeginEnding();
    DeviceClose();
    if (EmergencySaveHook != nullptr)
        EmergencySaveHook();
    RunExitProcs();
    std::fflush(stdout);
    DefaultCourse(sig);
    _exit(128 + sig);
}
