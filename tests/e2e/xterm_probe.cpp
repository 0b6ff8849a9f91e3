// The program a real xterm runs for the xterm end-to-end test: it gives the window a title of
// its own, asks the terminal for its modes (DECRQM), runs the program under test on the same
// terminal, asks again once that has ended, and writes both answers and the program's exit
// status to a file. Then it waits for a key (or half a minute) so that the test can see the
// title that came back, and ends.
//   xterm_probe RESULT PROGRAM
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The modes whose state must come back: the keyboard (Alt, keypad), the screen, the mouse
// and paste.
const int Modes[] = {1, 7, 25, 1000, 1002, 1003, 1006, 1034, 1036, 1039, 1049, 2004};

void WriteAll(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        ssize_t w = write(1, text.data() + at, text.size() - at);
        if (w <= 0)
            return;
        at += static_cast<size_t>(w);
    }
}

// Whether answers hold the answer to the device attributes query (ESC [ ? ... c), which every
// terminal gives and gives after the answers to the queries before it.
bool HasDeviceAnswer(const std::string& answers)
{
    for (size_t at = answers.find("\x1b[?"); at != std::string::npos;
         at = answers.find("\x1b[?", at + 1)) {
        size_t end = answers.find_first_not_of("0123456789;", at + 3);
        if (end != std::string::npos && answers[end] == 'c')
            return true;
    }
    return false;
}

// "1036=2 1039=2 ...": each mode with the terminal's answer (1 set, 2 reset, 0 unknown), "?"
// where none came: a terminal that does not know the query answers only the device attributes
// asked after it (or nothing within two seconds).
std::string AskModes()
{
    termios saved{}, raw{};
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSAFLUSH, &raw);
    std::string query;
    for (int mode : Modes)
        query += "\x1b[?" + std::to_string(mode) + "$p";
    WriteAll(query + "\x1b[c");
    std::string answers;
    // Until the last answer: the device attributes', so that none is left for the program.
    while (!HasDeviceAnswer(answers)) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        char buf[256];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0)
            break;
        answers.append(buf, static_cast<size_t>(n));
    }
    tcsetattr(0, TCSAFLUSH, &saved);
    std::string result;
    for (int mode : Modes) {
        std::string key = "\x1b[?" + std::to_string(mode) + ";";
        size_t at = answers.find(key);
        std::string value = "?";
        if (at != std::string::npos && at + key.size() < answers.size())
            value = answers.substr(at + key.size(), 1);
        result += std::to_string(mode) + "=" + value + " ";
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    WriteAll("\x1b]2;scrivel-probe\x1b\\");
    std::string before = AskModes();
    pid_t child = fork();
    if (child == 0) {
        execl(argv[2], argv[2], static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string after = AskModes();
    std::string temp = std::string(argv[1]) + ".part";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr)
        return 1;
    std::fprintf(f, "before %s\nafter %s\nexit %d\n", before.c_str(), after.c_str(),
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::fclose(f);
    std::rename(temp.c_str(), argv[1]);
    termios saved{}, raw{};
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 30000);
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
