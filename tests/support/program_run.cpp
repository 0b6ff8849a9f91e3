#include "support/program_run.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Drain(int fd, std::string* into, bool* open)
{
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
        into->append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
        *open = false;
}

} // namespace

ProgramRunRec RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& cwd)
{
    ProgramRunRec run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(99);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(98);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Standard input is fed while the output is read, so that neither side waits on the other.
    signal(SIGPIPE, SIG_IGN);
    size_t fed = 0;
    bool inOpen = true, outOpen = true, errOpen = true;
    if (input.empty()) {
        close(in[1]);
        inOpen = false;
    }
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        if (!outOpen)
            fds[0].fd = -1;
        if (!errOpen)
            fds[1].fd = -1;
        if (!inOpen)
            fds[2].fd = -1;
        if (poll(fds, 3, 30000) <= 0) { // a program that hangs is a failure, not a wait
            kill(pid, SIGKILL);
            break;
        }
        if (fds[0].revents != 0)
            Drain(out[0], &run.Out, &outOpen);
        if (fds[1].revents != 0)
            Drain(err[0], &run.Err, &errOpen);
        if (inOpen && fds[2].revents != 0) {
            ssize_t n = write(in[1], input.data() + fed, input.size() - fed);
            if (n > 0)
                fed += static_cast<size_t>(n);
            if (n < 0 || fed == input.size()) {
                close(in[1]);
                inOpen = false;
            }
        }
    }
    if (inOpen)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
