#pragma once
// The command line: "scrivel [FILE]", or --help or --version alone. Rules for callers:
// - It is read before anything else starts, so that --help and a wrong command line need no
//   terminal; nothing here touches the screen.
// - A name is taken as ^K O takes a typed one: at most 80 characters.

#include <string>

enum class CommandLineAction { Edit, Help, Version, Wrong };

struct CommandLineRec {
    CommandLineAction Action = CommandLineAction::Edit;
    std::string FileName; // Edit: the file to start with; empty for a new text
    std::string Problem;  // Wrong: what is wrong, in words, without the program's name
};

[[nodiscard]] CommandLineRec ReadCommandLine(int argc, char** argv);

// What --help prints: the usage, the options, the exit codes.
[[nodiscard]] std::string UsageText();
// What --version prints.
[[nodiscard]] std::string VersionText();
