/*
 * Runs a private Xvfb as a child process and finds programs on the PATH. A start tries one display
 * number after another until a server reports through a pipe that it is ready. The caller's record
 * then holds the process id and display name, and stopping the server clears both.
 */
#include "e2e/x_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int ReadyMs = 15000;
constexpr int Attempts = 20;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One server on display; true once it says it takes connections (an end of file first: the
// display was in use and the server gave up).
bool StartOn(XServerRec* server, const std::string& path, const std::string& display,
             const std::string& errorLog)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    server->Pid = fork();
    if (server->Pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        // Appending keeps the messages of earlier attempts when several displays are tried.
        int err =
            errorLog.empty() ? -1 : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err >= 0 ? err : null, 2);
        // The write end stays open across the exec, so the server can be given its number as an
        // argument.
        std::string fd = std::to_string(fds[1]);
        execl(path.c_str(), "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
              "1024x768x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this the parent would hold the pipe open itself, and a server that exits early would
    // give no end of file, only the timeout.
    close(fds[1]);
    std::string number;
    int64_t end = NowMs() + ReadyMs;
    for (;;) {
        // One deadline covers all the bytes, so slow output can't extend the wait.
        int left = static_cast<int>(end - NowMs());
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (left <= 0 || poll(&p, 1, left) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (server->Pid > 0 && !number.empty()) {
        server->Display = display;
        return true;
    }
    StopXServer(server);
    return false;
}

} // namespace

std::string ProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string candidate = dirs.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return "";
}

bool StartXServer(XServerRec* server, const std::string& errorLog)
{
    std::string path = ProgramOnPath("Xvfb");
    if (path.empty())
        return false;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Process 1234 starts at :538 (8638 % 500 = 138) and tries :539 next; the numbers stay
        // within 400 to 899.
        std::string display = ":" + std::to_string(400 + (getpid() * 7 + attempt) % 500);
        if (StartOn(server, path, display, errorLog))
            return true;
    }
    return false;
}

void StopXServer(XServerRec* server)
{
    if (server->Pid > 0) {
        kill(server->Pid, SIGTERM);
        int status = 0;
        waitpid(server->Pid, &status, 0);
    }
    // Makes a second stop harmless.
    server->Pid = -1;
    server->Display.clear();
}
