#pragma once
// Replacing a file by a complete new one, the old file becoming its ".BAK" backup, so that no
// failure at any step costs the file or its backup. Rules for callers:
// - Paths are true names (DosTrueName): a link has been followed to the file it names.
// - The new file is complete and committed to the disk before ReplaceFile is called.
// - Where the file system has hard links, the file keeps its name the whole time: other
//   programs see the old file or the new one, never none. Elsewhere the file is renamed to its
//   backup first, and for a moment has no name of its own.

#include <string>

// path's backup: its extension replaced by ".BAK" ("READ.ME" gives "READ.BAK"); path itself
// for a ".BAK" file, which is its own backup.
[[nodiscard]] std::string BackupNameOf(const std::string& path);

// An empty file of the mode (-1: the bits a new file gets) under a name beside path that nobody
// can foresee, by an exclusive create that follows no link: path with the extension ("$$$" for
// instance) and six random letters and digits. Its handle, or -1 (errno says why); *name is its
// name.
[[nodiscard]] int CreateTemporary(const std::string& path, const char* extension, int mode,
                                  std::string* name);

enum class ReplaceResult : uint8_t {
    Replaced,     // temp is path now, the old path its backup, the directory committed
    BackupFailed, // the backup could not be made (a directory in the way, a rename refused)
    Failed,       // the new file could not be put in place, or the directory not committed
};
// Puts temp in the place of path: the old backup is kept under a second name, the old file
// becomes the backup, temp becomes path and the directory is committed; only then is the old
// backup deleted. On any failure every file gets its old name back and temp is deleted; errno
// then says why the failed step failed.
[[nodiscard]] ReplaceResult ReplaceFile(const std::string& temp, const std::string& path);
