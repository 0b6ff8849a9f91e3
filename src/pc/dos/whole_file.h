#pragma once
// Whole files for the alphabet tools: read at once, and written so that a failure never leaves
// one half written: the bytes go to a new file in the target's own directory, are put on the
// disk, and only then take the target's name in one rename.
// Rules for callers:
// - Names are Linux paths, taken exactly as given.
// - On failure the target is as it was before and no temporary file is left behind.
// - A symbolic link is followed: its target is replaced and the link stays.
// - An existing file keeps its permission bits; a new one gets the user's default (umask).

#include <string>

// The most ReadWholeFile takes: a bit more than the largest text the editor holds, and far more
// than any font or table.
constexpr size_t WholeFileLimit = size_t{64} << 20;

// Reads the whole file: a regular file named by its path, or standard input for "-" (whatever
// it is). False with a reason in *error, and nothing kept, for anything else (a directory, a
// device, a FIFO) and for more than limit bytes, which are never all read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                                 size_t limit = WholeFileLimit);

// Writes all of bytes to standard output. False with a reason in *error.
[[nodiscard]] bool WriteStandardOutput(const std::string& bytes, std::string* error);

// Replaces (or creates) the file path with bytes. False with a reason in *error.
[[nodiscard]] bool ReplaceFile(const std::string& path, const std::string& bytes,
                               std::string* error);

// Test hook: the nth rename from now fails once (writes and commits fail through DosFailCall).
void ReplaceFailRename(int nth);
