#include "shell/command_line.h"

#include <cstring>

namespace {

// The longest name the load prompt takes.
constexpr size_t MaxNameLength = 80;

// An argument as it may be shown in a message: control characters become "?".
std::string Shown(const char* arg)
{
    std::string out = arg;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return out;
}

CommandLineRec Wrong(const std::string& problem)
{
    return CommandLineRec{.Action = CommandLineAction::Wrong, .Problem = problem};
}

} // namespace

CommandLineRec ReadCommandLine(int argc, char** argv)
{
    CommandLineRec line;
    bool optionsEnded = false;
    int names = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg[0] == '-') {
            if (argc == 2 && std::strcmp(arg, "--help") == 0)
                return CommandLineRec{.Action = CommandLineAction::Help};
            if (argc == 2 && std::strcmp(arg, "--version") == 0)
                return CommandLineRec{.Action = CommandLineAction::Version};
            if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0)
                return Wrong(std::string(arg) + " stands alone on the command line");
            return Wrong("unknown option '" + Shown(arg) + "'");
        }
        if (++names > 1)
            return Wrong("one file at a time: '" + Shown(line.FileName.c_str()) + "' and '" +
                         Shown(arg) + "' were given");
        if (*arg == '\0')
            return Wrong("the file's name is empty");
        if (std::strlen(arg) > MaxNameLength)
            return Wrong("a file's name has at most " + std::to_string(MaxNameLength) +
                         " characters");
        line.FileName = arg;
    }
    return line;
}

std::string UsageText()
{
    return "Usage: scrivel [FILE]\n"
           "A full-screen editor for plain text files in a special alphabet.\n"
           "\n"
           "With FILE the editor starts with that file loaded, as ^K O loads it; a file that\n"
           "does not exist starts a new text of that name. Without FILE it starts a new text.\n"
           "\n"
           "  --help     show this help and end\n"
           "  --version  show the version and end\n"
           "\n"
           "The key map is SCRIVEL.MAP beside the program, or the one SCRIVEL_MAP names.\n"
           "In a terminal the special alphabet needs a UTF-8 locale (LANG=C.UTF-8).\n"
           "\n"
           "Exit status: 0 after ^K X (and after --help, --version); 1 when the editor\n"
           "cannot start (\"Wrong video mode\"); 2 for a wrong command line.\n";
}

std::string VersionText()
{
    return "scrivel " SCRIVEL_VERSION "\n";
}
