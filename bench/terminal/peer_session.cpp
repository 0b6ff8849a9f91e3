/*
 * Times an editor running in a pseudo-terminal by writing keys to the pty master and pumping what
 * comes back. QuietAfter is the shared wait: Latency and Answer use it to let the screen settle,
 * TimeToStable to find the time of the last output. All times come from the steady clock in
 * milliseconds, so they can be subtracted from each other. Separate helpers reduce samples to a
 * median or mean and build repeatable text lines.
 */
#include "terminal/peer_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <unistd.h>

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double QuietAfter(PtyRunRec* run, double since, int quietMs, int timeoutMs)
{
    double last = since;
    double end = NowMs() + timeoutMs;
    while (!run->Exited) {
        double now = NowMs();
        // Rounded up because poll takes whole milliseconds: with 0.4 ms left, truncation would
        // give 0 and end the wait early.
        int wait = static_cast<int>(std::ceil(quietMs - (now - last)));
        if (wait <= 0 || now > end)
            break;
        pollfd p{run->Master, POLLIN, 0};
        if (poll(&p, 1, wait) > 0) {
            // poll also reports a hang-up, so a pump that brings nothing sleeps 1 ms instead of
            // spinning.
            if (PtyPump(run, 0))
                last = NowMs();
            else
                usleep(1000);
        }
    }
    return last;
}

void Send(PtyRunRec* run, const std::string& keys)
{
    if (!keys.empty())
        PtySend(run, keys);
}

std::string KeyBytes(PtyRunRec* run, VTermKey key)
{
    vterm_keyboard_key(run->Vt, key, VTERM_MOD_NONE);
    std::string bytes;
    char buf[64];
    size_t n;
    while ((n = vterm_output_read(run->Vt, buf, sizeof buf)) > 0)
        bytes.append(buf, n);
    return bytes;
}

double Latency(PtyRunRec* run, const std::string& keys, int quietMs)
{
    double start = NowMs();
    if (write(run->Master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        return -1;
    pollfd p{run->Master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
        return -1;
    // Taken before any pumping, so the emulator's work is not counted.
    double first = NowMs() - start;
    (void)QuietAfter(run, NowMs(), quietMs);
    return first;
}

double TimeToStable(PtyRunRec* run, const std::string& keys, int quietMs)
{
    double start = NowMs();
    if (write(run->Master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        return -1;
    // Without output QuietAfter returns start, which makes the result 0.
    return QuietAfter(run, start, quietMs) - start;
}

void Answer(PtyRunRec* run, const std::string& keys, int quietMs)
{
    Send(run, keys);
    (void)QuietAfter(run, NowMs(), quietMs);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // An even count averages the middle pair: 1, 2, 3, 4 gives 2.5.
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? NAN : sum / static_cast<double>(v.size());
}

std::string FindProgram(const std::string& name)
{
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0)
            return std::string(dir) + name;
    return "";
}

std::string BenchTextLine(int number, int digits, uint32_t* seed)
{
    static const char* words[] = {"lorem", "ipsum", "dolor", "sit",        "amet",   "consectetur",
                                  "do",    "sed",   "elit",  "adipiscing", "tempor", "eiusmod"};
    auto next = [seed] {
        *seed = *seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the upper half picks the word.
        return (*seed >> 16) % 12;
    };
    char num[16];
    std::snprintf(num, sizeof num, "%0*d", digits, number);
    std::string line = num;
    int want = 58 + static_cast<int>(next() % 7);
    while (static_cast<int>(line.size()) < want) {
        std::string w = words[next()];
        // With want 60, a line of 56 takes "tempor" (63) but ends before "eiusmod" (64).
        if (static_cast<int>(line.size() + 1 + w.size()) > want + 3)
            break;
        line += " " + w;
    }
    return line;
}
