#pragma once
// Test support: a program run as a separate process, with bytes for its standard input and its
// standard output, standard error and exit code collected.

#include <string>
#include <vector>

struct ProgramRunRec {
    int ExitCode = -1; // -1 when the program did not end normally
    std::string Out;
    std::string Err;
};

// Runs argv[0] (a path) with the arguments in the directory cwd (empty: the test's own), feeding
// input to its standard input.
ProgramRunRec RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::string& cwd = "");
