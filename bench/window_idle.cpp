// CPU time of scrivel idling in a window: the real binary on an X display (a private Xvfb unless
// a display is named), left alone with its cursor blinking; the CPU time of all its threads over
// the measured seconds, from the kernel's per-thread run time in nanoseconds.
//
//     window_idle [--display :N] [--seconds S] [--runs R]
//
// Needs Xvfb (Debian package xvfb) when no display is named.
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The run time of every thread of the process so far, in nanoseconds; -1 when it is gone.
int64_t ProcessRunNanos(pid_t pid)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return -1;
    int64_t total = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string path = dir + "/" + e->d_name + "/schedstat";
        FILE* f = std::fopen(path.c_str(), "r");
        if (f == nullptr)
            continue;
        long long ns = 0;
        if (std::fscanf(f, "%lld", &ns) == 1)
            total += ns;
        std::fclose(f);
    }
    closedir(d);
    return total;
}

// A private Xvfb; its display name, or "" when it did not start.
std::string StartXvfb(pid_t* pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    *pid = fork();
    if (*pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, 10000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

pid_t StartScrivel(const std::string& display, const std::string& dir)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SCRIVEL_DEVICE", "window", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(SCRIVEL_BINARY, "scrivel", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::string display;
    int seconds = 5;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--display") == 0)
            display = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    pid_t xvfb = -1;
    if (display.empty()) {
        display = StartXvfb(&xvfb);
        if (display.empty()) {
            std::fprintf(stderr, "window_idle: Xvfb did not start (Debian package xvfb)\n");
            return 1;
        }
    }
    char dir[] = "/tmp/scrivel-window-idle-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return 1;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        pid_t pid = StartScrivel(display, dir);
        // Settled: the window is up and drawn, and the sound card of a start-up tone closed.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        int64_t before = ProcessRunNanos(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        int64_t after = ProcessRunNanos(pid);
        Stop(pid);
        if (before < 0 || after < 0) {
            std::fprintf(stderr, "window_idle: scrivel ended early\n");
            ++failed;
            continue;
        }
        std::printf("run %d: %.2f ms of CPU over %d s idle\n", run + 1,
                    static_cast<double>(after - before) / 1e6, seconds);
    }
    Stop(xvfb);
    rmdir(dir);
    return failed == 0 ? 0 : 1;
}
