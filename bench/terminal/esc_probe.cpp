// A program for a terminal (a tmux pane, an ssh session) that records how input arrives:
// one line per read() with the monotonic time in microseconds and the bytes in hex. It
// writes "ready" first and ends on a read that holds only "q" (or after 60 s).
// Usage: esc_probe <log file>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

long long NowMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    FILE* log = std::fopen(argv[1], "w");
    if (log == nullptr)
        return 1;
    termios saved{};
    tcgetattr(0, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    std::fprintf(log, "ready\n");
    std::fflush(log);
    long long end = NowMicros() + 60 * 1000000LL;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0 || NowMicros() > end)
            break;
        if (p.revents == 0)
            continue;
        unsigned char buf[256];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0)
            break;
        std::fprintf(log, "%lld", NowMicros());
        for (ssize_t i = 0; i < n; ++i)
            std::fprintf(log, " %02x", buf[i]);
        std::fprintf(log, "\n");
        std::fflush(log);
        if (n == 1 && buf[0] == 'q')
            break;
    }
    tcsetattr(0, TCSANOW, &saved);
    std::fclose(log);
    return 0;
}
