#include "pc/speaker/speaker_relay.h"

#include "pc/machine/program.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How long the player may take to open the sound card, and to end once told to.
constexpr int OpenWaitMs = 3000;
constexpr int EndWaitMs = 500;

int Socket = -1; // ours; the player holds the other end on its standard input
pid_t Player = -1;
bool OpenTried = false; // since the last Close

// Waits up to ms for fd to be readable; false on timeout or error.
bool WaitReadable(int fd, int ms)
{
    pollfd p = {fd, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r >= 0)
            return r == 1;
        if (errno != EINTR)
            return false;
    }
}

// Ends the player: it has been told (its socket is closed) or has to be made to.
void ReapPlayer()
{
    if (Player <= 0)
        return;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, Player, 0));
    bool ended = false;
    if (pidfd >= 0) {
        ended = WaitReadable(pidfd, EndWaitMs);
        close(pidfd);
    }
    if (!ended)
        kill(Player, SIGKILL);
    while (waitpid(Player, nullptr, 0) < 0 && errno == EINTR) {
    }
    Player = -1;
}

void RelayClose()
{
    OpenTried = false;
    if (Socket >= 0) {
        close(Socket);
        Socket = -1;
    }
    ReapPlayer();
}

bool RelayOpen()
{
    if (Socket >= 0)
        return true;
    OpenTried = true;
    std::string path = SiblingProgramPath("scrivel-speaker");
    if (path.empty())
        return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    // Sound libraries that find no card say so on standard error, which would land on the
    // terminal's screen.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The program's own signal handlers and blocked signals are not the player's.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pair[1]);
    if (spawned != 0) {
        close(pair[0]);
        return false;
    }
    Socket = pair[0];
    Player = pid;
    // The player answers one byte once it has tried the card: 1 when a tone can sound.
    uint8_t answer = 0;
    if (!WaitReadable(Socket, OpenWaitMs) || recv(Socket, &answer, 1, 0) != 1 || answer != 1) {
        RelayClose();
        OpenTried = true;
        return false;
    }
    return true;
}

// Sends one pitch (0: silence); false when the player is gone.
bool Send(int32_t hz)
{
    if (Socket < 0)
        return false;
    ssize_t n = send(Socket, &hz, sizeof hz, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof hz) || (n < 0 && errno == EAGAIN))
        return true;
    RelayClose();
    OpenTried = true;
    return false;
}

bool RelayToneOn(int hz)
{
    if (hz <= 0)
        return false;
    if (Socket < 0 && !OpenTried)
        (void)RelayOpen();
    return Send(hz);
}

void RelayToneOff()
{
    (void)Send(0);
}

bool RelayIsOpen()
{
    return Socket >= 0;
}

} // namespace

const SquareWaveSpeakerRec SpeakerRelay = {
    .Open = RelayOpen,
    .Close = RelayClose,
    .ToneOn = RelayToneOn,
    .ToneOff = RelayToneOff,
    .IsOpen = RelayIsOpen,
};
