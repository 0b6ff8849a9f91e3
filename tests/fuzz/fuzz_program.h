#pragma once
// A program's whole main run inside a fuzz target, as a user runs it from a shell: its command
// line, the files it names, its exit code and what it says on standard error.

#include <string>
#include <vector>

// Runs programMain with argv[0] = the program's name and then args. *err gets what it wrote to
// standard error (the process's standard error is its own again afterwards; sanitizer reports
// always go to the real one).
int RunFuzzProgram(int (*programMain)(int, char**), const std::vector<std::string>& args,
                   std::string* err);

// A directory of the target's own in the scratch directory, made on first use, with a trailing
// "/".
const std::string& FuzzTargetDir(const char* name);

// The file's bytes, and whether it exists.
bool FuzzFileExists(const std::string& path);
std::string ReadFuzzFile(const std::string& path);

// The number written at text[*pos] in decimal, moving *pos past it; -1 when there is none.
long FuzzNumberAt(const std::string& text, size_t* pos);
