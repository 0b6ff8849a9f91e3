#pragma once
// The directory of the running program's executable, shared by scrivel and glyphin.
// Rules for callers:
// - The result ends with the directory separator, so a file name can be appended directly; it
//   is as long as the real path is (no DOS length limit).
// - It is empty when the system cannot tell where the executable lives.

#include <string>

[[nodiscard]] std::string ProgramDir();

// A file named as glyphin names a font: a name without a directory (no "/", "\\" or ":") lies in
// ProgramDir, and one without an extension gets ext (".MAP"). Empty when ProgramDir is needed
// and empty.
[[nodiscard]] std::string BesideProgram(const std::string& name, const std::string& ext);

// Tests only: makes ProgramDir return dir (a separator is added when missing); an empty dir
// goes back to the executable's own directory.
void SetProgramDirForTest(const std::string& dir);
