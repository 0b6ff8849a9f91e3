// How the bytes of a key's escape sequence arrive at a program behind tmux and behind ssh,
// to choose the terminal device's lone-Esc wait (figures only, nothing asserted).
// esc_probe runs in a tmux pane or an ssh session and logs every read() with its time;
// keys are sent by `tmux send-keys` and, as xterm sends them, into a pseudo-terminal that
// runs `tmux attach` or `ssh -tt` to an sshd on loopback: each key in one write, split
// after its Esc by a gap, and a lone Esc.
// Usage: esc_arrival <esc_probe path>   (ssh part: /usr/sbin/sshd and ssh are needed)
#include "e2e/pty_harness.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct KeyCase {
    const char* TmuxName;
    const char* Bytes;
};
const KeyCase Keys[] = {
    {"Up", "\x1b[A"},
    {"Home", "\x1b[H"},
    {"F1", "\x1bOP"},
    {"F5", "\x1b[15~"},
    {"C-Up", "\x1b[1;5A"},
    {"S-F1", "\x1b[1;2P"},
    {"NPage", "\x1b[6~"},
    {"M-a", "\x1b"
            "a"},
    {"M-x", "\x1b"
            "x"},
    {"F12", "\x1b[24~"},
};
constexpr int Rounds = 20;

long long NowMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

struct ReadRec {
    long long Time;
    std::string Bytes;
};

std::vector<ReadRec> ReadLog(const std::string& path)
{
    std::vector<ReadRec> reads;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line == "ready")
            continue;
        ReadRec r;
        char* p = line.data();
        r.Time = std::strtoll(p, &p, 10);
        while (*p != 0)
            r.Bytes.push_back(static_cast<char>(std::strtol(p, &p, 16)));
        reads.push_back(r);
    }
    return reads;
}

// Waits until the log has grown past size (a read arrived), up to ms; false on timeout.
bool WaitLogGrows(int notify, const std::string& path, off_t size, int ms, PtyRunRec* outer)
{
    long long end = NowMicros() + ms * 1000LL;
    for (;;) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size > size)
            return true;
        long long left = (end - NowMicros()) / 1000;
        if (left <= 0)
            return false;
        pollfd p[2] = {{notify, POLLIN, 0}, {outer != nullptr ? outer->Master : -1, POLLIN, 0}};
        if (poll(p, 2, static_cast<int>(left > 50 ? 50 : left + 1)) > 0) {
            if (p[0].revents != 0) {
                char buf[4096];
                ssize_t ignored = read(notify, buf, sizeof buf);
                (void)ignored;
            }
            if (outer != nullptr && p[1].revents != 0)
                PtyPump(outer, 0);
        }
    }
}

off_t SizeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

bool WaitReady(int notify, const std::string& path, PtyRunRec* outer)
{
    return WaitLogGrows(notify, path, 0, 10000, outer);
}

int Run(const std::string& command)
{
    return std::system(command.c_str());
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Keys typed into the outer terminal, as xterm writes them, and what reached the probe.
void TypeThrough(const char* path, PtyRunRec* outer, int notify, const std::string& log)
{
    int whole = 0, sent = 0;
    std::vector<double> latency;
    for (int round = 0; round < Rounds; ++round) {
        for (const KeyCase& k : Keys) {
            off_t size = SizeOf(log);
            long long t0 = NowMicros();
            PtySend(outer, k.Bytes);
            ++sent;
            if (!WaitLogGrows(notify, log, size, 2000, outer))
                continue;
            // Let any further part arrive before looking.
            (void)WaitLogGrows(notify, log, SizeOf(log), 30, outer);
            std::vector<ReadRec> reads = ReadLog(log);
            std::string got;
            long long first = 0;
            int pieces = 0;
            for (const ReadRec& r : reads) {
                if (r.Time < t0)
                    continue;
                if (pieces++ == 0)
                    first = r.Time;
                got += r.Bytes;
            }
            if (pieces == 1 && got[0] == '\x1b') // tmux may translate (Home: CSI 1 ~)
                ++whole;
            latency.push_back(static_cast<double>(first - t0) / 1000);
        }
    }
    std::printf("%s: keys written whole: %d of %d arrived in one read; median latency %.2f ms\n",
                path, whole, sent, Median(latency));

    // Split after the Esc: how the two parts arrive.
    for (int gapMs : {1, 5, 20}) {
        int together = 0, apart = 0;
        std::vector<double> gaps;
        for (int round = 0; round < 10; ++round) {
            off_t size = SizeOf(log);
            long long t0 = NowMicros();
            PtySend(outer, "\x1b");
            usleep(static_cast<useconds_t>(gapMs * 1000));
            PtySend(outer, "[A");
            if (!WaitLogGrows(notify, log, size, 2000, outer))
                continue;
            (void)WaitLogGrows(notify, log, SizeOf(log), 100 + gapMs, outer);
            std::vector<ReadRec> reads = ReadLog(log);
            std::vector<ReadRec> mine;
            for (const ReadRec& r : reads)
                if (r.Time >= t0)
                    mine.push_back(r);
            if (mine.size() == 1)
                ++together;
            else if (mine.size() >= 2) {
                ++apart;
                gaps.push_back(static_cast<double>(mine[1].Time - mine[0].Time) / 1000);
            }
        }
        std::printf("%s: Esc, %d ms, then [A: %d in one read, %d in two (median gap %.2f ms)\n",
                    path, gapMs, together, apart, Median(gaps));
    }

    // A lone Esc: when it reaches the program.
    std::vector<double> lone;
    for (int round = 0; round < 5; ++round) {
        off_t size = SizeOf(log);
        long long t0 = NowMicros();
        PtySend(outer, "\x1b");
        if (!WaitLogGrows(notify, log, size, 3000, outer))
            continue;
        std::vector<ReadRec> reads = ReadLog(log);
        lone.push_back(static_cast<double>(reads.back().Time - t0) / 1000);
        (void)WaitLogGrows(notify, log, SizeOf(log), 20, outer);
    }
    std::printf("%s: a lone Esc reaches the program after (median) %.2f ms\n", path, Median(lone));
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

void WriteScript(const std::string& path, const std::string& body)
{
    std::ofstream f(path);
    f << "#!/bin/sh\n" << body << "\n";
    f.close();
    chmod(path.c_str(), 0755);
}

void ThroughTmux(const std::string& probe, const std::string& dir, int notify)
{
    std::string sock = "scrivel-esc-" + std::to_string(getpid());
    std::string log = dir + "/tmux.log";
    std::string tmux = "tmux -L " + sock + " -f /dev/null ";
    for (int escapeTime : {500, 10}) {
        std::remove(log.c_str());
        if (Run(tmux + "new-session -d -s p -x 80 -y 25 " + Quote(probe + " " + log)) != 0) {
            std::printf("tmux: cannot start a session\n");
            return;
        }
        Run(tmux + "set -g escape-time " + std::to_string(escapeTime));
        int watch = -1;
        for (int i = 0; i < 100 && watch < 0; ++i) {
            watch = inotify_add_watch(notify, log.c_str(), IN_MODIFY);
            if (watch < 0)
                usleep(10000); // the pane has not created its log yet
        }
        if (!WaitReady(notify, log, nullptr)) {
            std::printf("tmux: the probe did not start\n");
            Run(tmux + "kill-server");
            return;
        }
        if (escapeTime == 500) {
            // tmux's own keys: send-keys writes each key's sequence into the pane.
            off_t size = SizeOf(log);
            for (int round = 0; round < Rounds; ++round)
                for (const KeyCase& k : Keys)
                    Run(tmux + "send-keys -t p " + k.TmuxName);
            (void)WaitLogGrows(notify, log, size, 500, nullptr);
            (void)WaitLogGrows(notify, log, SizeOf(log), 200, nullptr);
            std::vector<ReadRec> reads = ReadLog(log);
            int whole = 0;
            for (const ReadRec& r : reads)
                whole += r.Bytes.size() > 1 && r.Bytes[0] == '\x1b' &&
                         r.Bytes.find('\x1b', 1) == std::string::npos;
            std::printf("tmux send-keys: %zu keys sent, %zu reads, %d of them one whole key\n",
                        static_cast<size_t>(Rounds) * (sizeof Keys / sizeof Keys[0]), reads.size(),
                        whole);
        }
        std::string attach = dir + "/attach.sh";
        WriteScript(attach, "exec " + tmux + "attach -t p");
        PtyRunRec outer;
        if (PtyStart(&outer, attach, 25, 80)) {
            (void)PtySettle(&outer, 200, 3000);
            std::string name = "tmux (escape-time " + std::to_string(escapeTime) + " ms)";
            TypeThrough(name.c_str(), &outer, notify, log);
        }
        PtyStop(&outer);
        inotify_rm_watch(notify, watch);
        Run(tmux + "kill-server 2>/dev/null");
    }
}

void ThroughSsh(const std::string& probe, const std::string& dir, int notify)
{
    if (access("/usr/sbin/sshd", X_OK) != 0) {
        std::printf("ssh: no sshd here (/usr/sbin/sshd), not measured\n");
        return;
    }
    std::string port = std::to_string(20000 + getpid() % 20000);
    Run("ssh-keygen -q -t ed25519 -N '' -f " + dir + "/host");
    Run("ssh-keygen -q -t ed25519 -N '' -f " + dir + "/id");
    Run("cp " + dir + "/id.pub " + dir + "/auth");
    Run("mkdir -p /run/sshd");
    {
        std::ofstream c(dir + "/sshd_config");
        c << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << dir << "/host\n"
          << "AuthorizedKeysFile " << dir << "/auth\nPidFile " << dir << "/sshd.pid\n"
          << "StrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n";
    }
    pid_t sshd = fork();
    if (sshd == 0) {
        execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (dir + "/sshd_config").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(300000); // sshd binds its port
    std::string log = dir + "/ssh.log";
    std::string client = dir + "/ssh.sh";
    WriteScript(client, "exec ssh -tt -p " + port + " -i " + dir + "/id" +
                            " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null" +
                            " -o LogLevel=ERROR root@127.0.0.1 " + probe + " " + log + " 2>" + dir +
                            "/ssh.err");
    PtyRunRec outer;
    int watch = -1;
    if (PtyStart(&outer, client, 25, 80)) {
        for (int i = 0; i < 300 && watch < 0; ++i) {
            watch = inotify_add_watch(notify, log.c_str(), IN_MODIFY);
            if (watch < 0)
                PtyPump(&outer, 10); // the session is still being set up
        }
        if (watch >= 0 && WaitReady(notify, log, &outer))
            TypeThrough("ssh (loopback)", &outer, notify, log);
        else
            std::printf("ssh: the session did not start (see %s/ssh.err)\n", dir.c_str());
    }
    PtyStop(&outer);
    if (watch >= 0)
        inotify_rm_watch(notify, watch);
    kill(sshd, SIGTERM);
    waitpid(sshd, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: esc_arrival <esc_probe>\n");
        return 2;
    }
    char probe[4096];
    if (realpath(argv[1], probe) == nullptr)
        return 2;
    char dirTemplate[] = "/tmp/scrivel-esc-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr)
        return 1;
    std::string dir = dirTemplate;
    int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ThroughTmux(probe, dir, notify);
    ThroughSsh(probe, dir, notify);
    close(notify);
    Run("rm -rf " + dir);
    return 0;
}
