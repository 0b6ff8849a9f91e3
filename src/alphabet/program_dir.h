#pragma once
// The directory of the running program's executable, shared by scrivel and glyphin.

#include <string>

// Drive and directory with a trailing backslash, at most 67 characters.
[[nodiscard]] std::string ProgramDir();
